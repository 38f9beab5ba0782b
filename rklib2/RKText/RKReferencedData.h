#pragma once
// The counted byte block of the text library's class table.
#include "rklib2/RKText/IRKReferencedData.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKReferencedData : public RKUnknown, public virtual IRKReferencedData {
public:
    RKReferencedData() = default;
    ~RKReferencedData() override;
    RKReferencedData(const RKReferencedData&) = delete;
    RKReferencedData& operator=(const RKReferencedData&) = delete;

    // The creator of the class table: the IRKUnknown part with one reference.
    static IRKUnknown* Create(void* argument);

    bool QueryInterface(RKREFIID iid, void** out) override;

    void SetData(uint8_t* data, int32_t size) override
    {
        m_data = data;
        m_size = size;
    }
    uint8_t* GetData() override { return m_data; }
    int32_t GetSize() override { return m_size; }

private:
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
};
