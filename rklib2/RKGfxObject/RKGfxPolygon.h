#pragma once
// The drawable that shows one vector shape: a polygon filled with a brush
// description and outlined with a pen description, optionally under its own
// transform. It is also a size source of its painted extent.
#include <cstdint>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxGetObjectSize.h"
#include "rklib2/RKGfxObject/IRKGfxPolygon.h"
#include "rklib2/RKGfxObject/RKGfxObject.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"

class RKGfxPolygon : public RKGfxObject, public virtual IRKGfxPolygon, public virtual IRKGfxGetObjectSize {
public:
    RKGfxPolygon();
    ~RKGfxPolygon() override;

    bool QueryInterface(RKREFIID iid, void** out) override;
    bool Init(IRKGfxDrawContextGroup* group, IRKGfxGetObjectSize* sizeSource) override;

    // IRKGfxPolygon
    void SetTransform(const RKGfxTransformChain& chain) override;
    void SetPolygon(IRKPolygon* polygon) override { m_polygon = polygon; }
    void SetPen(IRKVectorPenProperties* pen) override { m_pen = pen; }
    void SetBrush(IRKVectorBrushProperties* brush) override { m_brush = brush; }
    RKInterfacePtr<IRKVectorBrushProperties> GetBrush() override { return m_brush; }
    RKInterfacePtr<IRKVectorPenProperties> GetPen() override { return m_pen; }
    RKInterfacePtr<IRKUnknown> GetPolygonObject() override;
    RKInterfacePtr<IRKPolygon> GetPolygon() override { return m_polygon; }
    void UpdateArea(bool changed) override;
    void RefreshCache() override {}
    void SetUserValue(int32_t value) override { m_userValue = value; }

    // IRKGfxGetObjectSize
    const RKGfxObjectRect& GetObjectRect() override { return m_paintArea; }
    void AddSizeNotify(IRKGfxObjectSizeNotify* listener) override;
    void RemoveSizeNotify(IRKGfxObjectSizeNotify* listener) override;

    void UpdateDrawState(RKGfxDrawContextState& state) override;

    // The shape's bounds under the transform, grown by the pen's outset; an
    // alpha-fill brush works on the whole target.
    RKFloatRect GetPaintBounds();
    bool IsTransformed() const { return m_transformed; }
    const RKFloatRect& GetAnnouncedArea() const { return m_announcedArea; }
    int32_t GetUserValue() const { return m_userValue; }

protected:
    void DrawRequest(IRKGfxDrawTarget* target, const RKGfxTransformChain& chain,
                     const RKGfxDrawRequest& request) override;
    virtual void UpdateTransformedPolygon();

private:
    bool BrushIsAlpha();

    RKInterfacePtr<IRKPolygon> m_polygon;
    RKInterfacePtr<IRKPolygon> m_transformedPolygon;
    RKInterfacePtr<IRKVectorBrushProperties> m_brush;
    RKInterfacePtr<IRKVectorPenProperties> m_pen;
    RKMatrix4x4 m_matrix;
    RKGfxObjectRect m_paintArea;
    std::vector<IRKGfxObjectSizeNotify*> m_listeners; // each holds a reference
    int32_t m_userValue = 0;
    bool m_transformed = false;
    RKFloatRect m_announcedArea;
};

IRKUnknown* RKCreateGfxPolygon(void* argument);
