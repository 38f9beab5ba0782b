#pragma once
// The component behind IRKRandomNumberManager (class CLSID_RKRandomNumberManager):
// created with 5,000 floats and 5,000 integers. Not synchronised.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/IRKRandomNumberManager.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKRandomNumberManager : public RKUnknown, public virtual IRKRandomNumberManager {
public:
    RKRandomNumberManager();

    bool QueryInterface(RKREFIID iid, void** out) override;

    void Fill(int32_t count) override;
    void Shuffle(int32_t* array, int32_t count) override;
    void StartCursor(int32_t seed, int32_t* cursor) override;
    float Next(int32_t* cursor) override;

    int32_t GetFloatCount() const { return m_count; }
    int32_t GetCapacity() const { return m_count; }

private:
    // The tables are made on first use from the generator's state at the
    // fill, which moved past them then: most runs never draw from them.
    void MakeTables();

    std::vector<float> m_floats;
    std::vector<int32_t> m_integers;
    int32_t m_count = 0;
    bool m_pending = false;
    uint32_t m_floatState = 0;
    uint32_t m_integerState = 0;
};

// Creator for the base library's class table.
IRKUnknown* RKCreateRandomNumberManager(void* argument);
