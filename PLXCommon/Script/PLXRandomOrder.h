#pragma once
// A shuffled order of the indices 0 to n-1 with a cursor. Walking past
// either end reshuffles, and a reshuffle never shows the same index twice in
// a row across the wrap.
#include <cstdint>
#include <vector>

class PLXRandomOrder {
public:
    PLXRandomOrder() = default;

    void SetCount(int32_t count);
    // pinned: an index to put first, -1 for none.
    void Shuffle(int32_t pinned);
    int32_t GetCount() const { return m_count; }
    int32_t GetCursor() const { return m_cursor; }

    // With no indices every cursor operation answers -1.
    int32_t Current() const;
    int32_t Next();
    int32_t Previous();
    int32_t PeekNext() const;
    int32_t PeekPrevious() const;

    const std::vector<int32_t>& GetOrder() const { return m_indices; }

private:
    std::vector<int32_t> m_indices;
    int32_t m_count = 0;
    int32_t m_cursor = 0;
    bool m_reshuffle = true;
};
