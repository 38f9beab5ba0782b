#pragma once
// One font of the text engine: a font file or a font in memory, known to
// the drawing module, with the names, weight, metrics and code pages that
// choosing and laying out fonts need.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKList.h"

class IRKTextTransformMan;
class RKString;

inline constexpr RKGUID IID_IRKTextFont = RKMakeGUID("{9A8B4EBF-7929-486A-9C8B-0DBDD2D8A2D1}");

// A place in a font's alternate names.
using RKTextFontNamePosition = RKList<RKString*>::Position;

class IRKTextFont : public virtual IRKUnknown {
public:
    virtual const char* GetPath() = 0;
    virtual const char* GetFullName() = 0;
    virtual const char* GetFamilyName() = 0;
    virtual const char* GetStyleName() = 0;
    // Weight 1 (thin) to 9 (black), plus 16 italic or 32 oblique.
    virtual int16_t GetWeightCode() = 0;
    virtual int16_t GetAlternateNameCount() = 0;
    virtual const char* GetFirstAlternateName(RKTextFontNamePosition* position) = 0;
    virtual const char* GetNextAlternateName(RKTextFontNamePosition* position) = 0;
    virtual uint16_t GetDesignValue() = 0;
    virtual uint16_t GetUnitsPerEm() = 0;
    virtual int16_t GetBoxXMin() = 0;
    virtual int16_t GetBoxYMin() = 0;
    virtual int16_t GetBoxXMax() = 0;
    virtual int16_t GetBoxYMax() = 0;
    // A value of the drawing module's font record by selector (0: the
    // advance of a space); 1 without a record.
    virtual int16_t GetEngineValue(int16_t selector) = 0;
    virtual IRKTextTransformMan* GetTransformMan() = 0; // reference added
    virtual int16_t GetFormat() = 0;
    virtual int32_t GetEngineProperty() = 0;
    virtual int32_t SelectCodePage(int32_t wanted) = 0;
    virtual bool IsSymbolFont() = 0;
    virtual bool IsSlanted() = 0;
    virtual bool IsLoaded() = 0;
    virtual int32_t GetExtraValue(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = 0;
    virtual bool HasGlyph(int16_t code) = 0;
    virtual void AddUse() = 0;
    virtual void ReleaseUse() = 0;
    virtual bool Load() = 0;
    virtual void Unload() = 0;
    virtual int32_t GetUseCount() = 0;
    virtual bool IsResident() = 0;

protected:
    ~IRKTextFont() = default;
};
