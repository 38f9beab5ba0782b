#pragma once
// Pairs of object codes through which copied elements renumber the codes
// they hold: by the first code to the second, or back with the direction set.
#include <cstdint>
#include <list>

#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXObjectCodeRemap {
public:
    PLXObjectCodeRemap() = default;
    PLXObjectCodeRemap(const PLXObjectCodeRemap& other) { CopyFrom(other); }
    PLXObjectCodeRemap& operator=(const PLXObjectCodeRemap& other)
    {
        CopyFrom(other);
        return *this;
    }

    void Clear()
    {
        m_pairs.clear();
        m_cache = nullptr;
    }
    void AddPair(const PLXObjectCode& first, const PLXObjectCode& second) { m_pairs.push_back(Pair{first, second}); }
    bool Remap(PLXObjectCode& code);
    bool Contains(const PLXObjectCode& code) { return Find(code) != nullptr; }
    PLXObjectCode Lookup(const PLXObjectCode& code);
    bool TryLookup(const PLXObjectCode& code, PLXObjectCode& partner);
    void CopyFrom(const PLXObjectCodeRemap& other);
    void SetReverse(bool reverse) { m_reverse = reverse; }
    int32_t GetCount() const { return int32_t(m_pairs.size()); }

private:
    struct Pair {
        PLXObjectCode first, second;
    };
    const Pair* Find(const PLXObjectCode& code);
    const PLXObjectCode& Key(const Pair& p) const { return m_reverse ? p.second : p.first; }
    const PLXObjectCode& Partner(const Pair& p) const { return m_reverse ? p.first : p.second; }

    std::list<Pair> m_pairs;
    const Pair* m_cache = nullptr;
    bool m_reverse = false;
};
