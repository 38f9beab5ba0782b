#pragma once
// A drawable movie object of fixed area that records its draws, for the
// movie, cell and player tests, and the pixels a frame left on a surface.
#include <cstring>
#include <vector>

#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"

#include "rklib2/RKGfxUtil/RKGfxObjectRect.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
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
