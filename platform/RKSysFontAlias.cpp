#include "platform/RKSysFontAlias.h"

#include <strings.h>

namespace RKSysFontAliasDetail {

// Liberation has the same advances as the faces it replaces, so lines break
// as authored; Standard Symbols PS has Symbol's widths.
constexpr RKSysFontAliasEntry kTable[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Symbol", "Standard Symbols PS"},
};

} // namespace RKSysFontAliasDetail

std::span<const RKSysFontAliasEntry> RKSysFontAlias::GetTable()
{
    return RKSysFontAliasDetail::kTable;
}

const char* RKSysFontAlias::FindStandIn(const char* face)
{
    if (!face)
        return nullptr;
    for (const RKSysFontAliasEntry& entry : RKSysFontAliasDetail::kTable) {
        if (strcasecmp(entry.face, face) == 0)
            return entry.standIn;
    }
    return nullptr;
}

std::string RKSysFontAlias::MakeFontconfigRules()
{
    std::string rules;
    for (const RKSysFontAliasEntry& entry : RKSysFontAliasDetail::kTable) {
        rules += "  <match target=\"pattern\">\n    <test name=\"family\" qual=\"first\" compare=\"eq\" "
                 "ignore-blanks=\"true\"><string>";
        rules += entry.face;
        rules += "</string></test>\n    <edit name=\"family\" mode=\"assign_replace\" binding=\"strong\"><string>";
        rules += entry.standIn;
        rules += "</string></edit>\n  </match>\n";
    }
    return rules;
}
