#pragma once
// The solid-colour brush: locks the destination (and its alpha plane),
// picks one of the colour span routines and lets the renderer call it for
// every scan line of the shape.
#include <cstdint>

#include "rklib2/RKGfxLib2/IRKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKGfxColourSpans.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"


class IRKGfxBrushColour : public virtual IRKGfxBrush {
protected:
    ~IRKGfxBrushColour() = default;
};

class RKGfxBrushColour : public RKGfxBrush, public virtual IRKGfxBrushColour {
public:
    static constexpr int32_t kTableSize = 96;

    RKGfxBrushColour() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool FillTransformed(IRKGfxDrawTarget* target, IRKPolygon* polygon, uint8_t option,
                         const RKGfxTransformChain* transform, const RKGfxDrawRequest* request, IRKAlphaSurface* mask,
                         const RKPoint* maskOffset) override;
    bool FillAt(IRKGfxDrawTarget* target, IRKAlphaSurface* mask, const RKPoint* offset,
                const RKGfxDrawRequest* request) override;
    void SetFill(RKInterfacePtr<IRKGfxFill>& fill) override;
    RKInterfacePtr<IRKGfxFill>& GetFill() override { return m_fill; }

    // The table entry for the destination's depth, the alpha handling, the
    // translucency and the fill's mode value; null for depths other than 15,
    // 16, 24 and 32 bits.
    virtual RKGfxColourSpanRoutine SelectColourRoutine(const RKGfxPixelBuffer* destination, bool alphaPlane,
                                                       bool writeAlpha, bool translucent, const int32_t* modeValue);

    // Half (0-1) x processor path (0-1) x mode (0-5) x depth (0-3).
    static const RKGfxColourSpanRoutine* GetTable();
    const RKGfxColourSpanContext& GetContext() const { return m_context; }

private:
    bool Paint(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, bool forPolygon, IRKPolygon* polygon,
               uint8_t option, const RKGfxTransformChain* transform, IRKAlphaSurface* mask, const RKPoint* offset);

    RKGfxColourSpanContext m_context;
};

IRKUnknown* RKCreateGfxBrushColour(void* argument);
