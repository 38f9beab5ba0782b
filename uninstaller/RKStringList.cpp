#include "uninstaller/RKStringList.h"

#include "platform/RKSysCodePage.h"

bool RKStringList::EqualNoCase(const char* a, const char* b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (; *p && *q; ++p, ++q)
        if (RKSysCharLower(*p) != RKSysCharLower(*q))
            return false;
    return *p == *q;
}

bool RKStringList::ContainsNoCase(const char* text) const
{
    for (const Node* node = GetHead(); node; node = node->next)
        if (EqualNoCase(node->element, text))
            return true;
    return false;
}
