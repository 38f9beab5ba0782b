#pragma once
// The text of an object in a look: a character style for the whole text
// and, when not empty, a text in place of the object's own.
#include "PLXCommon/Appearance/PLXAppearanceElement.h"
#include "PLXCommon/RichText/RKRichTextTextStyle.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXModifyTextAppearanceElement : public PLXAppearanceElement {
public:
    PLXModifyTextAppearanceElement() : PLXAppearanceElement(kModifyText) {}
    PLXModifyTextAppearanceElement(const PLXModifyTextAppearanceElement& other) = default;

    void Read(RKFolderFile& file) override;
    PLXAppearanceElement* Clone() const override { return new PLXModifyTextAppearanceElement(*this); }

    RKRichText::TextStyle textStyle;
    RKString text;
};
