#pragma once
// The component behind IRKTextKern (CLSID_RKTextKern): the named kerning
// tables in 11 buckets by the hash of their normalised names. One per
// thread through the application's singleton cache; not locked.
#include <cstdint>

#include "rklib2/RKText/IRKTextKern.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKTextKern : public RKUnknown, public virtual IRKTextKern {
public:
    static constexpr uint32_t kBuckets = 11;

    RKTextKern() = default;
    ~RKTextKern() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    RKTextKernTable* FindTable(const char* name) override;
    void SetPair(const char* name, int32_t key, int32_t value) override;
    void RemovePair(const char* name, int32_t key) override;
    int32_t GetTableCount() override { return m_count; }
    intptr_t GetFirstTablePosition() override { return m_count ? -1 : 0; }
    RKTextKernTable* GetNextTable(intptr_t& position) override;
    void RemoveTable(const char* name) override;
    bool HasTable(const char* name) override;
    void CopyTable(const char* source, const char* target) override;

    // The name with the ignored characters taken out.
    static RKString NormaliseName(const char* name);

private:
    struct Node {
        RKString key;
        RKTextKernTable* table;
        Node* next;
    };
    Node* FindNode(const RKString& key) const;
    static uint32_t BucketOf(const RKString& key);

    Node* m_buckets[kBuckets] = {};
    int32_t m_count = 0;
};

// Creator for the text library's class table.
IRKUnknown* RKCreateTextKern(void* argument);
