#include "rklib2/RKUtil2/RKNameValuePair.h"

#include <cstring>
#include <string>

namespace {

RKString TrimOneSpace(std::string s)
{
    if (!s.empty() && s.front() == ' ')
        s.erase(0, 1);
    if (!s.empty() && s.back() == ' ')
        s.pop_back();
    return RKString(s.c_str());
}

} // namespace

RKNameValuePair::RKNameValuePair(const char* text, const char* separator)
{
    if (!text || !separator || !*separator)
        return;
    const char* at = std::strstr(text, separator);
    if (!at || at == text)
        return;
    m_found = true;
    m_name = TrimOneSpace(std::string(text, at));
    // The value starts after the separator's first character.
    m_value = TrimOneSpace(std::string(at + 1));
}
