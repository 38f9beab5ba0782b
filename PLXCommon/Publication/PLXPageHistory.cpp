#include "PLXCommon/Publication/PLXPageHistory.h"

void PLXPageHistory::Push(const PLXObjectCode& code)
{
    if (m_current == kEntries - 1) {
        for (int32_t i = 1; i < kEntries; ++i)
            m_entries[i - 1] = m_entries[i];
    } else {
        ++m_current;
    }
    m_entries[m_current] = code;
    m_top = m_current;
}

bool PLXPageHistory::GoBack(PLXObjectCode& out)
{
    if (m_current < 1)
        return false;
    --m_current;
    out = m_entries[m_current];
    return true;
}

bool PLXPageHistory::GoForward(PLXObjectCode& out)
{
    if (m_current >= m_top)
        return false;
    ++m_current;
    out = m_entries[m_current];
    return true;
}
