#include "PLXCommon/RichText/RKRichTextIdList.h"

#include <algorithm>

RKRichText::IdList& RKRichText::IdList::operator=(const IdList& other)
{
    if (this != &other) {
        m_ids.clear();
        CopyFrom(other);
    }
    return *this;
}

void RKRichText::IdList::CopyFrom(const IdList& other)
{
    const std::vector<int32_t> source = other.m_ids; // other may be this list
    for (int32_t id : source)
        Add(id);
}

void RKRichText::IdList::Union(const IdList& other)
{
    const std::vector<int32_t> source = other.m_ids;
    for (int32_t id : source)
        if (!Contains(id))
            Add(id);
}

bool RKRichText::IdList::Contains(int32_t id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

bool RKRichText::IdList::operator==(const IdList& other) const
{
    if (m_ids.size() != other.m_ids.size())
        return false;
    for (int32_t id : m_ids)
        if (!other.Contains(id))
            return false;
    for (int32_t id : other.m_ids)
        if (!Contains(id))
            return false;
    return true;
}
