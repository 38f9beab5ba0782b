#pragma once
// The ids a style carries: positive ids name hypertext links and narration
// cues, a negative id -k marks the run that shows expression k. Newest
// first.
#include <cstdint>
#include <vector>

#include "PLXCommon/RichText/RKRichText.h"

class RKRichText::IdList {
public:
    IdList() = default;
    // A copy adds the source's ids one by one at the front, so it holds
    // them in reverse order.
    IdList(const IdList& other) { CopyFrom(other); }
    IdList& operator=(const IdList& other);

    void Add(int32_t id) { m_ids.insert(m_ids.begin(), id); }
    void CopyFrom(const IdList& other);
    // Adds every id of other that is missing here.
    void Union(const IdList& other);
    bool Contains(int32_t id) const;
    void Clear() { m_ids.clear(); }
    int32_t GetCount() const { return int32_t(m_ids.size()); }
    bool IsEmpty() const { return m_ids.empty(); }
    int32_t GetAt(int32_t index) const { return m_ids[size_t(index)]; }
    const std::vector<int32_t>& Ids() const { return m_ids; }
    // Same length, and every id of one is in the other.
    bool operator==(const IdList& other) const;
    bool operator!=(const IdList& other) const { return !(*this == other); }

private:
    std::vector<int32_t> m_ids; // front first
};
