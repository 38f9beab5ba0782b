#pragma once
// The base of the brushes that map a source onto the area (gradients,
// textures, alpha effects, bump maps): it owns the mapping points and the
// span context and turns both fill operations into one call of Fill.
#include <cstdint>

#include "rklib2/RKGfxLib2/RKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKGfxMapPointData.h"
#include "rklib2/RKGfxLib2/RKGfxSpanContext.h"
#include "rklib2/RKVector/IRKPolygon.h"

inline constexpr RKGUID IID_IRKGfxBrushMapBase = RKMakeGUID("{EE9B58C2-EB87-496B-99CE-106B5FC01C58}");

class IRKGfxBrushMapBase : public virtual IRKUnknown {
public:
    virtual void SetInvert(uint8_t invert) = 0;
    virtual void SetPolygonPreTransformed(uint8_t value) = 0;
    virtual void SetSourceRect(const RKRect& rect) = 0;

protected:
    ~IRKGfxBrushMapBase() = default;
};

class RKGfxBrushMapBase : public RKGfxBrush, public virtual IRKGfxBrushMapBase {
public:
    RKGfxBrushMapBase();
    ~RKGfxBrushMapBase() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool FillTransformed(IRKGfxDrawTarget* target, IRKPolygon* polygon, uint8_t option,
                         const RKGfxTransformChain* transform, const RKGfxDrawRequest* request, IRKAlphaSurface* mask,
                         const RKPoint* maskOffset) override;
    bool FillAt(IRKGfxDrawTarget* target, IRKAlphaSurface* mask, const RKPoint* offset,
                const RKGfxDrawRequest* request) override;
    void SetFill(RKInterfacePtr<IRKGfxFill>& fill) override { m_fill = fill; }
    RKInterfacePtr<IRKGfxFill>& GetFill() override { return m_fill; }

    void SetInvert(uint8_t invert) override { m_context.invert = invert; }
    void SetPolygonPreTransformed(uint8_t value) override { m_polygonPreTransformed = value; }
    void SetSourceRect(const RKRect& rect) override { m_sourceRect = rect; }

    // The concrete brush's painting of the prepared context.
    virtual bool Fill(IRKGfxDrawTarget* target, const RKGfxDrawRequest* request, uint8_t option) = 0;

    int32_t GetTransformed() const { return m_transformed; }
    const RKRect& GetDestRect() const { return m_destRect; }
    const RKGfxSpanContext& GetContext() const { return m_context; }
    const RKGfxMapPointData& GetPoints() const { return m_points; }

protected:
    void SetTransform(const RKGfxTransformChain* chain);
    void SetOffset(const RKPoint* offset);
    void SetPolygon(IRKPolygon* polygon);
    void SetMask(IRKAlphaSurface* mask);

    int32_t m_transformed = 0;
    uint8_t m_polygonPreTransformed = 0;
    const RKGfxTransformChain* m_chain = nullptr;
    RKRect m_destRect;
    RKRect m_sourceRect;
    RKInterfacePtr<IRKPolygon> m_transformedPolygon;
    RKGfxSpanContext m_context;
    RKGfxMapPointData m_points;
};
