#pragma once
// Which children a look shows: listed children by their stored byte, the
// rest hidden or shown as one.
#include <cstdint>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceElement.h"
#include "PLXCommon/Objects/PLXObjectCode.h"

class PLXObjectCodeRemap;

class PLXSubObjectAppearanceElement : public PLXAppearanceElement {
public:
    PLXSubObjectAppearanceElement() : PLXAppearanceElement(kSubObjectVisibility) {}
    PLXSubObjectAppearanceElement(const PLXSubObjectAppearanceElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXSubObjectAppearanceElement(*this); }

    // The stored byte of a listed child; otherwise 1 when unlisted children
    // are shown, 0 when they are hidden.
    uint8_t IsChildShown(const PLXObjectCode& code) const;
    // Adds a child, replacing the byte of one already listed.
    void SetChildFlag(const PLXObjectCode& code, uint8_t shown);
    void RemapObjectCodes(PLXObjectCodeRemap& map);
    int32_t GetChildCount() const { return int32_t(m_children.size()); }

    uint8_t hideUnlisted = 1;

private:
    std::vector<std::pair<PLXObjectCode, uint8_t>> m_children;
};
