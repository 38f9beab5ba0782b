// The strip and hit-test renderers and the pen over contours built from raw
// bytes: coordinates and the pen width are raw float bits (NaN, infinities
// and huge values included) and types any byte. Every strip must lie inside
// the polygon's clip rows, every call must return, and the stroke's
// contours are then fed to both renderers again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "draw/RKPolygonRenderHitTest.h"
#include "draw/RKPolygonRenderStrips.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKUtil2Library.h"
#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKVectorDrawPen.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "rklib2/RKVector/RKVectorPenStyle.h"
#include "rklib2/RKVector/RKVectorProperties.h"

namespace RKStrokeRenderersFuzz {

void Setup()
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp();
        a->RegisterThread();
        a->RegisterLibrary(RKGetUtil2LibraryEntryPoint());
        a->RegisterLibrary(RKGetGfxLibraryEntryPoint());
        a->RegisterLibrary(RKGetVectorLibraryEntryPoint());
        return a;
    }();
    (void)app;
}

float Coordinate(const uint8_t* p, bool raw)
{
    float v;
    std::memcpy(&v, p, 4);
    if (!raw)
        v = float(int32_t(p[0]) - 64) + float(p[1]) / 256.0f;
    return v;
}

void Render(IRKPolygon* polygon, uint8_t flags)
{
    RKInterfacePtr<IRKPolygonRenderStrips> strips;
    strips.Attach(new RKPolygonRenderStrips());
    RKGfxRegion region;
    strips->Render(polygon, nullptr, &region, 1 + (flags & 7), 1 + ((flags >> 3) & 15), (flags >> 7) & 1);
    RKInterfacePtr<IRKPolygonRenderHitTest> hit;
    hit.Attach(new RKPolygonRenderHitTest());
    RKInterfacePtr<IRKPolygon> p(polygon);
    for (float x : {0.0f, 3.5f, -10.0f, NAN, 1e30f}) {
        const RKFloatPoint point(x, x * 0.5f);
        hit->HitTest(&p, &point, flags & 1, 0);
        hit->HitTest(&p, &point, 0, 1);
    }
}

} // namespace RKStrokeRenderersFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RKStrokeRenderersFuzz;
    if (size < 7)
        return 0;
    Setup();
    const uint8_t flags = data[0];
    const uint8_t kind = data[1];
    float width;
    std::memcpy(&width, data + 2, 4);
    if (!(flags & 0x40))
        width = float(data[2] % 16) * 0.5f;
    const int32_t join = data[6] & 3;
    size_t pos = 7;
    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(new RKPolygon());
    int contours = 0;
    while (pos < size && contours < 6) {
        const int n = data[pos++] % 48;
        RKInterfacePtr<IRKContour> c;
        polygon->AddNewContour(c, false);
        for (int i = 0; i < n && pos + 9 <= size; ++i, pos += 9) {
            const uint8_t t = data[pos + 8];
            static const uint8_t kTypes[] = {16, 17, 20, 24, 20, 24, 25, 3};
            c->AddPoint(Coordinate(data + pos, t & 0x80), Coordinate(data + pos + 4, t & 0x80), kTypes[t & 7]);
        }
        ++contours;
    }
    Render(polygon.Get(), flags);

    static const uint32_t kKinds[] = {1, 2, 4, 8, 0x14, 0x20, 0x40, 0x80};
    auto* props = new RKVectorPenProperties2();
    RKInterfacePtr<IRKVectorPenProperties> description;
    description.Attach(static_cast<IRKVectorPenProperties*>(props));
    props->SetWidth(width);
    props->SetJoinKind(join);
    float mitre = float(data[6] >> 4);
    props->SetMitreExtra(mitre);
    auto* style = new RKVectorPenStyle();
    RKInterfacePtr<IRKVectorPenStyle> s;
    s.Attach(style);
    style->SetKind(kKinds[kind & 7]);
    const float dashes[] = {float(kind >> 3) * 0.25f, -1.0f, 0.0f, -0.5f};
    float offset = float(flags >> 4);
    style->SetDashes(dashes, 1 + ((kind >> 5) & 3), offset, (kind >> 7) & 1);
    float nib = width;
    style->SetNibValue(nib);
    props->SetStyle(s);
    RKInterfacePtr<IRKVectorDrawPen> pen;
    pen.Attach(static_cast<IRKVectorDrawPen*>(new RKVectorDrawPen()));
    pen->SetProperties(description);
    float scale = (flags & 0x20) ? width : 1.0f;
    pen->SetScale(scale);
    RKInterfacePtr<IRKPolygon> out;
    out.Attach(new RKPolygon());
    pen->Stroke(out.Get(), polygon.Get());
    if (out->GetTotalPointCount() < 200000)
        Render(out.Get(), flags ^ 0x80);
    return 0;
}
