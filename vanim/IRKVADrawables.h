#pragma once
// The interfaces through which creators fill the five drawable kinds: a
// library shape, one polygon with pen and brush, a bitmap, a run of letters
// and an image.
#include <cstdint>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "vanim/IRKVAObject.h"

class IRKGfxFill;
class IRKGfxImage;
class IRKGfxSurface;
class IRKLetterRenderItem;
class IRKPolygon;
class IRKTemplateVector;
class IRKVectorBrushProperties;
class IRKVectorPenProperties;

inline constexpr RKGUID IID_IRKVAVectorObject = RKMakeGUID("{9A2DE8A8-5F0B-4A4B-B295-5E971740C5B2}");
inline constexpr RKGUID IID_IRKVASubVectorObject = RKMakeGUID("{69111CF6-B5D6-4790-9280-812AC9A1C71E}");
inline constexpr RKGUID IID_IRKVABitmapObject = RKMakeGUID("{DB131CEE-7D1F-4C6D-9A8C-56CA0FF6EB86}");
inline constexpr RKGUID IID_IRKVALetterObject = RKMakeGUID("{06A6C2DC-C543-490C-A802-C22734176857}");
inline constexpr RKGUID IID_IRKVAFillObject = RKMakeGUID("{2A8445DE-0009-4DCA-B945-EC5677A2458C}");
inline constexpr RKGUID IID_IRKVAImageObject = RKMakeGUID("{A6EFB0E1-08A7-4A51-B22A-CEDB4B56EF52}");
// What a bitmap object's bounds source answers.
inline constexpr RKGUID IID_IRKVABoundsSource = RKMakeGUID("{E3A90C1B-6F2D-4B78-9A15-2C84D07E61F9}");

class IRKVAVectorObject : public virtual IRKUnknown {
public:
    // Keeps a copy of count colours (none for a null array).
    virtual void SetColours(const uint32_t* colours, int32_t count) = 0;
    virtual void SetVector(const RKInterfacePtr<IRKTemplateVector>& vector, const float& scale) = 0;
    virtual const uint32_t* GetColours() = 0;
    virtual RKInterfacePtr<IRKTemplateVector>* GetVector(RKInterfacePtr<IRKTemplateVector>* out, float* scale) = 0;

protected:
    ~IRKVAVectorObject() = default;
};

class IRKVASubVectorObject : public virtual IRKUnknown {
public:
    virtual void SetPolygon(const RKInterfacePtr<IRKPolygon>& polygon) = 0;
    virtual void SetBrush(const RKInterfacePtr<IRKVectorBrushProperties>& brush) = 0;
    virtual void SetPen(const RKInterfacePtr<IRKVectorPenProperties>& pen) = 0;
    virtual RKInterfacePtr<IRKPolygon>* GetPolygon(RKInterfacePtr<IRKPolygon>* out) = 0;
    virtual RKInterfacePtr<IRKVectorBrushProperties>* GetBrush(RKInterfacePtr<IRKVectorBrushProperties>* out) = 0;
    virtual RKInterfacePtr<IRKVectorPenProperties>* GetPen(RKInterfacePtr<IRKVectorPenProperties>* out) = 0;

protected:
    ~IRKVASubVectorObject() = default;
};

class IRKVABoundsSource : public virtual IRKUnknown {
public:
    virtual void GetFloatBounds(RKFloatRect& out) = 0;

protected:
    ~IRKVABoundsSource() = default;
};

class IRKVABitmapObject : public virtual IRKUnknown {
public:
    virtual void SetBoundsSource(const RKInterfacePtr<IRKVABoundsSource>& source) = 0;
    virtual void SetBitmap(const RKInterfacePtr<IRKGfxSurface>& bitmap) = 0;

protected:
    ~IRKVABitmapObject() = default;
};

class IRKVALetterObject : public virtual IRKUnknown {
public:
    // At the head of the letters (newest first).
    virtual void AddLetter(const RKInterfacePtr<IRKLetterRenderItem>& letter) = 0;
    virtual void SetFill(const RKInterfacePtr<IRKGfxFill>& fill) = 0;
    virtual RKVAPosition GetFirstLetterPosition() = 0;
    virtual RKInterfacePtr<IRKLetterRenderItem>* GetNextLetter(RKInterfacePtr<IRKLetterRenderItem>* out,
                                                               RKVAPosition* position) = 0;

protected:
    ~IRKVALetterObject() = default;
};

class IRKVAFillObject : public virtual IRKUnknown {
public:
    virtual RKInterfacePtr<IRKGfxFill>* GetFillSlot() = 0;

protected:
    ~IRKVAFillObject() = default;
};

class IRKVAImageObject : public virtual IRKUnknown {
public:
    virtual void SetImage(const RKInterfacePtr<IRKGfxImage>& image) = 0;

protected:
    ~IRKVAImageObject() = default;
};
