#pragma once
// A drawable movie object of fixed area that records its draws, for the
// movie, cell and player tests; a letter the drawing library fills; and
// the pixels a frame left on a surface.
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/IRKPolygon.h"
#include "vanim/RKGfxPolygonDrawData.h"
#include "vanim/RKVADrawObject.h"

struct VATestDraw {
    float ratio = 0.0f;
    int32_t opacity = 0;
    bool hadParent = false;
    RKMatrix4x4 combined;
};

class VATestObject : public RKVADrawObject {
public:
    explicit VATestObject(const RKFloatRect& area = RKFloatRect(0.0f, 0.0f, 10.0f, 10.0f)) : m_area(area) {}

    void Draw(IRKGfxDrawTarget*, const RKGfxTransformChain* local, const RKGfxTransformChain* parent, float ratio,
              RKGfxPolygonDrawData* data) override
    {
        VATestDraw d;
        d.ratio = ratio;
        d.opacity = data ? data->drawState.opacity : -1;
        d.hadParent = parent != nullptr;
        RKGfxTransformChain full = parent ? *parent : RKGfxTransformChain();
        if (local)
            full.Append(*local);
        full.GetCombinedMatrix(d.combined);
        draws.push_back(d);
        DrawChildren(nullptr, local, parent, data);
    }
    void GetObjectRect(RKGfxObjectRect* out) override { out->SetFloatRect(m_area); }

    std::vector<VATestDraw> draws;

private:
    RKFloatRect m_area;
};

// A 12 x 16 letter of the outline, filled by the brush under the full
// transform chain.
class VATestFilledLetter : public RKVADrawObject {
public:
    VATestFilledLetter(IRKPolygon* outline, IRKGfxBrush* brush) : m_outline(outline), m_brush(brush) {}
    void Draw(IRKGfxDrawTarget* target, const RKGfxTransformChain* local, const RKGfxTransformChain* parent, float,
              RKGfxPolygonDrawData* data) override
    {
        RKGfxTransformChain chain = parent ? *parent : RKGfxTransformChain();
        if (local)
            chain.Append(*local);
        m_brush->FillTransformed(target, m_outline.Get(), 1, &chain, data ? &data->drawState : nullptr, nullptr,
                                 nullptr);
    }
    void GetObjectRect(RKGfxObjectRect* out) override { out->SetFloatRect(RKFloatRect(0, 0, 12, 16)); }

private:
    RKInterfacePtr<IRKPolygon> m_outline;
    RKInterfacePtr<IRKGfxBrush> m_brush;
};

template <class T, class... A>
RKInterfacePtr<T> VANew(A&&... args)
{
    RKInterfacePtr<T> p;
    p.Attach(new T(std::forward<A>(args)...));
    return p;
}

// The top-left width x height pixels of a 32-bit surface, row by row.
inline std::vector<uint32_t> VATestPixels(RKDIBSurface* s, int width, int height)
{
    std::vector<uint32_t> out(size_t(width) * height);
    RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(&out[size_t(y) * width + size_t(x)], b->GetPixelAddress(x, y), 4);
    s->UnlockDib();
    return out;
}
