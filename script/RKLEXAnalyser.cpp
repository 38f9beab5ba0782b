#include "script/RKLEXAnalyser.h"

#include <cstring>

RKYACCParser* RKLEXAnalyser::GetParser()
{
    return m_parser;
}

void RKLEXAnalyser::SetInput(const char* text, int32_t length)
{
    m_text = text ? text : "";
    if (length < 0)
        length = static_cast<int32_t>(std::strlen(m_text));
    m_length = length;
    m_offset = 0;
}

void RKLEXAnalyser::Advance(int32_t count)
{
    for (int32_t i = 0; i < count && m_offset < m_length; ++i)
        if (m_text[m_offset++] == '\n')
            ++m_line;
}
