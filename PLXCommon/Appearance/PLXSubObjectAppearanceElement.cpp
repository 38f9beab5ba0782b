#include "PLXCommon/Appearance/PLXSubObjectAppearanceElement.h"

#include "PLXCommon/Actions/PLXObjectCodeRemap.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXSubObjectAppearanceElement::Read(RKFolderFile& file)
{
    using R = PLXFieldReader;
    PLXFolderScope scope(file);
    OpenRecord(scope);
    m_children.clear();
    hideUnlisted = R::U8(file);
    const uint16_t count = R::U16(file);
    // Each entry is read before it is kept, so a count beyond the record
    // ends with the record's error rather than a large table.
    for (uint16_t i = 0; i < count; ++i) {
        const PLXObjectCode code = R::Code(file);
        const uint8_t shown = R::U8(file);
        SetChildFlag(code, shown);
    }
}

uint8_t PLXSubObjectAppearanceElement::IsChildShown(const PLXObjectCode& code) const
{
    for (const auto& c : m_children)
        if (c.first == code)
            return c.second;
    return hideUnlisted == 0 ? 1 : 0;
}

void PLXSubObjectAppearanceElement::SetChildFlag(const PLXObjectCode& code, uint8_t shown)
{
    for (auto& c : m_children)
        if (c.first == code) {
            c.second = shown;
            return;
        }
    m_children.emplace_back(code, shown);
}

void PLXSubObjectAppearanceElement::RemapObjectCodes(PLXObjectCodeRemap& map)
{
    for (auto& c : m_children)
        map.Remap(c.first);
}
