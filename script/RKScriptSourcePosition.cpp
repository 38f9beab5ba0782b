#include "script/RKScriptSourcePosition.h"

void RKScriptSourcePosition::Assign(const RKScriptSourcePosition& other)
{
    if (this == &other)
        return;
    m_sourceName = other.m_sourceName;
    m_line = other.m_line;
    m_column = other.m_column;
}
