// The texture, alpha-effect and bump-map fills drawn with transforms,
// rectangles and opacities taken from the bytes (publications choose them),
// on one forced processor path: no read outside the texture, its plane or
// the mask, no write outside the target (the sanitizers watch).
//
// Bytes: kind, path, depth, flags, opacity, mapping mode, then the texture's
// and target's sizes (two bytes each, the target's width may reach a pitch
// beyond 32 KB), the source rectangle (four int16), the polygon (four
// int16), and sixteen matrix floats, any of them NaN, infinite or huge.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "draw/RKDrawLibrary.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxBrushTexture.h"
#include "rklib2/RKGfxLib2/RKGfxFillAlphaEffect.h"
#include "rklib2/RKGfxLib2/RKGfxFillBumpMap.h"
#include "rklib2/RKGfxLib2/RKGfxFillTexture.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxLib2/RKGfxSpanSelectors.h"
#include "rklib2/RKGfxLib2/spans/RKTextureSpans.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | Byte() << 8); }
    int16_t Short() { return int16_t(Word()); }
    float Float()
    {
        // Selected specials turn up often enough for the fuzzer to keep them.
        switch (Byte() & 15) {
        case 0:
            return std::nanf("");
        case 1:
            return INFINITY;
        case 2:
            return -INFINITY;
        case 3:
            return 3e38f;
        case 4:
            return 0;
        default: {
            uint32_t bits = uint32_t(Word()) | uint32_t(Word()) << 16;
            float v;
            std::memcpy(&v, &bits, 4);
            return v;
        }
        }
    }
};

// Every row of the selectors answers the chosen path's routines.
void ForcePath(int path)
{
    static const int depths[4] = {15, 16, 24, 32};
    for (int row = 0; row < 4; ++row) {
        for (int family = RK_TEXTURE_NEAREST; family <= RK_TEXTURE_COPY_TRANSLUCENT; ++family)
            for (int kind = 0; kind < 4; ++kind)
                for (int column = 0; column < 4; ++column)
                    RKGfxSpanSelectors::RegisterTextureRoutine(row, family, kind, column,
                                                               RKTextureSpans::Routine(path, family, kind,
                                                                                       depths[column]));
        const RKGfxSpanRoutine effects[4] = {RKSpanAlphaEffect, RKSpanAlphaEffect_MMX, RKSpanAlphaEffect_3DNow,
                                             RKSpanAlphaEffect_SSE};
        RKGfxSpanSelectors::RegisterAlphaEffectRoutine(row, effects[path]);
    }
}

struct Session : RKUnknown, virtual IRKGfxSession {
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (out && IsEqualGUID(iid, IID_IRKGfxSession))
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& format) override { format.SetDepth(32, false); }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
};

struct World {
    World()
    {
        for (IRKLibraryEntryPoint* e :
             {RKGetGfxLibraryEntryPoint(), RKGetDrawLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            app.RegisterLibrary(e);
            e->Release();
        }
        session.Attach(new Session);
    }
    RKInterfacePtr<RKDIBSurface> Make(int w, int h, int depth, bool alpha, uint8_t value)
    {
        RKInterfacePtr<RKDIBSurface> s;
        s.Attach(new RKDIBSurface(nullptr, session.Get()));
        if (alpha)
            s->SetAlphaMode(1);
        if (!s->CreateWithDepth(RKRect(0, 0, w, h), depth))
            return {};
        if (RKGfxPixelBuffer* b = s->LockDib(s->GetRect(), 0)) {
            for (int y = 0; y < h; ++y)
                std::memset(b->GetPixelAddress(0, y), value, size_t(w) * size_t(b->BitsPerPixel() / 8));
            s->UnlockDib();
        }
        return s;
    }
    RKTestApp app;
    RKInterfacePtr<Session> session;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    Reader in{data, size};
    const int kind = in.Byte() % 3;
    ForcePath(in.Byte() % 4);
    static const int depths[4] = {15, 16, 24, 32};
    const int depth = depths[in.Byte() % 4];
    const uint8_t flags = in.Byte();
    const uint8_t opacity = in.Byte();
    const uint8_t mode = in.Byte() % 3;
    const int tw = 1 + in.Byte() % 64, th = 1 + in.Byte() % 64;
    // Up to 8300 pixels wide: at 32 bits a pitch beyond 32 KB.
    const int dw = 1 + in.Word() % 8300, dh = 1 + in.Byte() % 48;
    RKRect source(in.Short(), in.Short(), 0, 0);
    source.right = source.left + in.Short() % 200;
    source.bottom = source.top + in.Short() % 200;
    const float px = in.Short() / 4.0f, py = in.Short() / 4.0f;
    const float pw = in.Short() / 4.0f, ph = in.Short() / 4.0f;
    RKMatrix4x4 m;
    for (int i = 0; i < 16; ++i)
        if (flags & 0x80 || i == 0 || i == 1 || i == 3 || i == 4 || i == 5 || i == 7)
            m[i] = in.Float();
    m.SetFlags(flags & 0x80 ? 0x77u : RK_MATRIX_LINEAR_XY | RK_MATRIX_SCALE_XY | RK_MATRIX_TRANSLATE_XY);
    RKGfxTransformChain chain(m);

    const int textureDepth = kind == 0 ? depth : 8;
    auto texture = world.Make(tw, th, textureDepth, kind == 0 && (flags & 1), 0xA5);
    auto target = world.Make(dw, dh, depth, kind == 1 || (flags & 2), 0x3C);
    if (!texture || !target)
        return 0;
    RKInterfacePtr<IRKGfxFill> fill;
    RKInterfacePtr<IRKGfxSurface> t(static_cast<IRKGfxSurface*>(texture.Get()));
    if (kind == 0) {
        auto* f = new RKGfxFillTexture();
        f->SetTexture(t);
        f->SetOpacity(opacity);
        fill.Attach(f);
    } else if (kind == 1) {
        auto* f = new RKGfxFillAlphaEffect();
        f->SetTexture(t);
        f->SetOpacity(opacity);
        fill.Attach(f);
    } else {
        auto* f = new RKGfxFillBumpMap();
        f->SetTexture(t);
        f->SetStrength(in.Float());
        fill.Attach(f);
    }
    RKInterfacePtr<IRKGfxBrush> brush;
    fill->CreateBrush(brush);
    auto* map = brush ? dynamic_cast<IRKGfxBrushMapBase*>(brush.Get()) : nullptr;
    if (!map)
        return 0;
    map->SetPolygonPreTransformed(0);
    map->SetSourceRect(source);
    if (auto* textured = dynamic_cast<IRKGfxBrushTexture*>(brush.Get()))
        textured->SetMappingMode(mode);

    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(new RKPolygon());
    RKInterfacePtr<IRKContour> contour;
    polygon->AddNewContour(contour, false);
    const float corners[4][2] = {{px, py}, {px + pw, py}, {px + pw, py + ph}, {px, py + ph}};
    for (int i = 0; i < 4; ++i)
        contour->AddPoint(corners[i][0], corners[i][1], i == 0 ? 16 : 20);
    RKGfxDrawRequest request{RKGfxRegion(RKRect(in.Short(), in.Short(), in.Short(), in.Short())), in.Byte()};
    brush->FillTransformed(target.Get(), polygon.Get(), flags >> 2 & 1, &chain, flags & 8 ? &request : nullptr,
                           nullptr, nullptr);
    if (flags & 16) {
        const RKPoint offset(in.Short(), in.Short());
        brush->FillAt(target.Get(), nullptr, &offset, flags & 8 ? &request : nullptr);
    }
    texture->Close();
    target->Close();
    return 0;
}
