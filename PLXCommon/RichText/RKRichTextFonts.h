#pragma once
// Fonts of rich text by name, from the thread's font manager: a family of
// the text engine stands for a font (its faces give bold and italic).
#include "rklib2/RKText/IRKTextFontFamilyMan.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class RKRichTextFonts {
public:
    // Null when the thread has no font manager or it knows no such font.
    static RKInterfacePtr<IRKTextFontFamilyMan> Find(const char* name);
    static RKInterfacePtr<IRKTextFontFamilyMan> Default();
    static const char* NameOf(IRKTextFontFamilyMan* font);
};
