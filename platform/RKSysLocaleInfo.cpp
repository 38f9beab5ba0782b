#include "platform/RKSysLocaleInfo.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <string>

namespace RKSysLocaleInfoDetail {

std::string AddressItem(nl_item item)
{
    locale_t loc = newlocale(LC_ADDRESS_MASK, "", locale_t(0));
    if (!loc)
        loc = newlocale(LC_ADDRESS_MASK, "C", locale_t(0));
    if (!loc)
        return {};
    const char* text = nl_langinfo_l(item, loc);
    std::string result = text ? text : "";
    freelocale(loc);
    return result;
}

} // namespace RKSysLocaleInfoDetail

int32_t RKSysGetLocaleInfo(uint32_t locale, uint32_t type, char* data, int32_t size)
{
    if (locale != RK_LOCALE_USER_DEFAULT && locale != RK_LOCALE_SYSTEM_DEFAULT && locale != 0)
        return 0;
    nl_item item;
    switch (type) {
    case RK_LOCALE_SABBREVCTRYNAME: item = _NL_ADDRESS_COUNTRY_AB3; break;
    case RK_LOCALE_SISO639LANGNAME: item = _NL_ADDRESS_LANG_AB; break;
    case RK_LOCALE_SISO3166CTRYNAME: item = _NL_ADDRESS_COUNTRY_AB2; break;
    default: return 0;
    }
    const std::string text = RKSysLocaleInfoDetail::AddressItem(item);
    const int32_t needed = int32_t(text.size()) + 1;
    if (size == 0)
        return needed;
    if (!data || size < needed)
        return 0;
    std::memcpy(data, text.c_str(), size_t(needed));
    return needed;
}
