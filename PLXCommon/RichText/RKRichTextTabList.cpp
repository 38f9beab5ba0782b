#include "PLXCommon/RichText/RKRichTextTabList.h"

#include <algorithm>

void RKRichText::TabList::Add(int32_t kind, int32_t position)
{
    auto at = std::lower_bound(m_stops.begin(), m_stops.end(), position,
                               [](const Stop& s, int32_t p) { return s.position < p; });
    m_stops.insert(at, Stop{kind, position});
}

void RKRichText::TabList::CopyFrom(const TabList& other)
{
    if (this == &other)
        return;
    for (const Stop& s : other.m_stops)
        Add(s.kind, s.position);
}
