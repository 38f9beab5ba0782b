#pragma once
// A font family: the fonts of one family name, itself a draw object of the
// font manager.
#include <cstdint>

#include "rklib2/RKUtil2/IRKDrawObjectMan.h"

inline constexpr RKGUID IID_IRKTextFontFamilyMan = RKMakeGUID("{0813EF22-C08C-432B-A423-3D739E91910F}");

class IRKTextFontFamilyMan : public virtual IRKDrawObjectMan, public virtual IRKDrawObject {
public:
    // The id of the font nearest the wanted weight and style code (which
    // receives the code chosen), -1 when none.
    virtual int16_t SelectBestFont(int32_t* code, bool exactOnly) = 0;
    virtual const char* GetName() = 0;

protected:
    ~IRKTextFontFamilyMan() = default;
};
