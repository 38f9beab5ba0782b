#include "PLXCommon/Script/PLXRandomOrder.h"

#include <cstddef>
#include <utility>

#include "rklib2/RKUtil2/RKRand.h"

void PLXRandomOrder::SetCount(int32_t count)
{
    if (count < 0)
        count = 0;
    m_indices.assign(size_t(count), 0);
    m_count = count;
    for (int32_t i = 0; i < count; ++i)
        m_indices[size_t(i)] = i;
    m_cursor = 0;
    Shuffle(-1);
}

void PLXRandomOrder::Shuffle(int32_t pinned)
{
    const int32_t n = m_count;
    if (n == 0)
        return;
    const int32_t oldFirst = m_indices[0];
    const int32_t oldLast = m_indices[size_t(n - 1)];
    for (int32_t i = 0; i < n; ++i)
        m_indices[size_t(i)] = i;
    int32_t start = 0;
    if (pinned >= 0 && pinned < n) {
        std::swap(m_indices[0], m_indices[size_t(pinned)]);
        start = 1;
    }
    for (int32_t i = start; i < n - 1; ++i) {
        const int32_t j = i + RKRand() % (n - i);
        std::swap(m_indices[size_t(i)], m_indices[size_t(j)]);
    }
    if (pinned < 0 || pinned >= n) {
        if (oldFirst == m_indices[size_t(n - 1)] || oldLast == m_indices[0])
            std::swap(m_indices[0], m_indices[size_t(n - 1)]);
    }
    m_cursor = 0;
}

int32_t PLXRandomOrder::Current() const
{
    return m_count ? m_indices[size_t(m_cursor)] : -1;
}

int32_t PLXRandomOrder::Next()
{
    if (!m_count)
        return -1;
    const int32_t index = m_indices[size_t(m_cursor)];
    if (++m_cursor >= m_count) {
        if (m_reshuffle)
            Shuffle(-1);
        m_cursor = 0;
    }
    return index;
}

int32_t PLXRandomOrder::Previous()
{
    if (!m_count)
        return -1;
    if (--m_cursor < 0) {
        if (m_reshuffle)
            Shuffle(-1);
        m_cursor = m_count - 1;
    }
    return m_indices[size_t(m_cursor)];
}

int32_t PLXRandomOrder::PeekNext() const
{
    if (!m_count)
        return -1;
    return m_indices[size_t(m_cursor + 1 < m_count ? m_cursor + 1 : 0)];
}

int32_t PLXRandomOrder::PeekPrevious() const
{
    if (!m_count)
        return -1;
    return m_indices[size_t(m_cursor > 0 ? m_cursor - 1 : m_count - 1)];
}
