#pragma once
// A drawing style: one style record of the drawing object's engine (kind,
// value, extra and a colour), shared through the style manager.
#include <cstdint>

#include "rklib2/RKUtil2/IRKDrawObject.h"

inline constexpr RKGUID IID_IRKDrawStyle = RKMakeGUID("{6E930999-D86F-4379-A7F0-CB34576BB36A}");

class IRKDrawStyle : public virtual IRKUnknown {
public:
    virtual void GetKindAndValue(int16_t* kind, int16_t* value) = 0;
    virtual int16_t* GetKindRef() = 0;
    virtual int16_t* GetValueRef() = 0;
    virtual uint32_t* GetColourRef() = 0;
    virtual void GetColour(uint32_t* out) = 0;
    virtual int16_t* GetExtraRef() = 0;
    virtual void GetExtra(int16_t* out) = 0;
    // Each setter marks the style modified.
    virtual void SetKindAndValue(const int16_t* kind, const int16_t* value) = 0;
    virtual void SetKind(const int16_t* kind) = 0;
    virtual void SetValue(const int16_t* value) = 0;
    virtual void SetColour(const uint32_t* colour) = 0; // 0x00BBGGRR
    virtual void SetExtra(const int16_t* extra) = 0;

protected:
    ~IRKDrawStyle() = default;
};
