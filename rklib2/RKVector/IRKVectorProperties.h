#pragma once
// Pen and brush descriptions: how a vector shape's outline is stroked and
// how its interior is filled.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKFileBuffer.h"
#include "rklib2/RKGfxLib2/IRKGfxFill.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKVector/IRKVectorPenStyle.h"

inline constexpr RKGUID IID_IRKVectorBrushProperties = RKMakeGUID("{62CF9E39-60C8-414A-959E-BE01631BF28D}");
inline constexpr RKGUID IID_IRKVectorPenProperties = RKMakeGUID("{96BF7E69-C598-4353-AAAA-BC0A20CEB898}");
inline constexpr RKGUID IID_IRKVectorPenProperties2 = RKMakeGUID("{7D5B9578-85D8-412C-83B3-3F8826B24E50}");

inline constexpr RKGUID CLSID_RKVectorBrushProperties = RKMakeGUID("{08F3E648-0522-4011-AD80-9016506CFFE1}");
inline constexpr RKGUID CLSID_RKVectorPenProperties2 = RKMakeGUID("{27169E91-BED0-4161-8D53-BE694C4A0D10}");

// Corner kinds of a stroke.
enum : int32_t {
    kRKJoinNone = 0,
    kRKJoinBevel = 1,
    kRKJoinRound = 2,
    kRKJoinMitre = 3,
};

class IRKVectorBrushProperties : public virtual IRKUnknown {
public:
    virtual void CopyFrom(RKInterfacePtr<IRKVectorBrushProperties>& other) = 0;
    virtual RKInterfacePtr<IRKVectorBrushProperties> Clone() = 0;
    virtual RKInterfacePtr<IRKVectorBrushProperties> Interpolate(RKInterfacePtr<IRKVectorBrushProperties>& other,
                                                                 double t) = 0;
    virtual RKInterfacePtr<IRKGfxFill> GetFill() = 0;
    virtual RKInterfacePtr<IRKGfxFill>& GetFillReference() = 0;
    virtual void SetFill(RKInterfacePtr<IRKGfxFill> fill) = 0;
    virtual bool IsEqual(IRKVectorBrushProperties* other) = 0;

protected:
    ~IRKVectorBrushProperties() = default;
};

class IRKVectorPenProperties : public virtual IRKFileBuffer {
public:
    virtual bool IsEqual(IRKUnknown* other) = 0;
    virtual void CopyFrom(IRKUnknown* other) = 0;
    virtual RKInterfacePtr<IRKVectorPenProperties> Clone() = 0;
    virtual RKInterfacePtr<IRKVectorPenProperties> Interpolate(RKInterfacePtr<IRKVectorPenProperties>& other,
                                                               double t) = 0;
    virtual const float& GetWidth() = 0;
    virtual void SetWidth(const float& width) = 0;
    virtual const float& GetMitreExtra() = 0;
    virtual void SetMitreExtra(const float& value) = 0;
    virtual const int32_t& GetJoinKind() = 0;
    virtual void SetJoinKind(const int32_t& value) = 0;
    virtual float GetHalfExtent() = 0;
    virtual RKInterfacePtr<IRKGfxFill> GetFill() = 0;
    virtual RKInterfacePtr<IRKGfxFill>& GetFillReference() = 0;
    virtual void SetFill(RKInterfacePtr<IRKGfxFill> fill) = 0;
    virtual bool IsDifferent(IRKUnknown* other) = 0;

protected:
    ~IRKVectorPenProperties() = default;
};

class IRKVectorPenProperties2 : public virtual IRKVectorPenProperties {
public:
    virtual void SetStyle(RKInterfacePtr<IRKVectorPenStyle>& style) = 0;
    virtual IRKVectorPenStyle* GetStyle() = 0;
    virtual RKInterfacePtr<IRKVectorPenStyle>& GetStyleReference() = 0;
    virtual void SetDashedStyle() = 0;
    virtual void SetLegacyFormat(bool on) = 0;

protected:
    ~IRKVectorPenProperties2() = default;
};
