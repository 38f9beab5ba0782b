#pragma once
// A solid-colour fill: one colour (0x00BBGGRR) and a colour-scheme reference.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKGfxFillColour = RKMakeGUID("{4A0924CB-3D90-4B0C-BD97-90A4556D22FE}");
inline constexpr RKGUID IID_IRKGfxBrushColour = RKMakeGUID("{9FD2C0E7-B41C-4004-826D-82EBF688500C}");

class IRKGfxFillColour : public virtual IRKUnknown {
public:
    virtual void SetColour(uint32_t colour) = 0;
    virtual uint32_t GetColour() = 0;
    virtual void SetSchemeRef(int32_t reference) = 0;
    virtual int32_t GetSchemeRef() = 0;

protected:
    ~IRKGfxFillColour() = default;
};
