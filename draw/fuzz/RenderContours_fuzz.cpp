// The scan-line renderer over contours built from raw bytes: coordinates
// are raw float bits (NaN, infinities and huge values included) and types
// any byte. Every row must stay inside the clip, in order, with spans that
// do not run backwards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"
#include "rklib2/RKUtil2/RKMatrix4x4.h"
#include "rklib2/RKVector/RKPolygon.h"

namespace {

struct Check {
    RKRect clip;
    int32_t lastRow = INT32_MIN;
    uint32_t sum = 0;
};

void OnLine(void* user, RKGfxSpanLine* line)
{
    auto* c = static_cast<Check*>(user);
    if (line->y <= c->lastRow || line->y < c->clip.top || line->y >= c->clip.bottom) {
        std::fprintf(stderr, "row %d after %d\n", line->y, c->lastRow);
        std::abort();
    }
    c->lastRow = line->y;
    int32_t previous = INT32_MIN;
    for (int32_t i = 0; i < line->count; ++i) {
        const RKGfxSpan& s = line->spans[i];
        if (s.x1 < s.x0 || s.x0 < previous || s.x0 < c->clip.left || s.x1 > c->clip.right) {
            std::fprintf(stderr, "row %d span %d..%d kind %d after %d\n", line->y, s.x0, s.x1, s.kind, previous);
            std::abort();
        }
        previous = s.x1;
        if (s.kind == 2)
            for (int32_t x = s.x0; x < s.x1; ++x)
                c->sum += *line->CoverageAt(x);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t flags = data[0];
    size_t pos = 1;
    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(new RKPolygon());
    int contours = 0;
    while (pos < size && contours < 8) {
        int n = data[pos++] % 64;
        RKInterfacePtr<IRKContour> c;
        polygon->AddNewContour(c, false);
        for (int i = 0; i < n && pos + 9 <= size; ++i, pos += 9) {
            float x, y;
            std::memcpy(&x, data + pos, 4);
            std::memcpy(&y, data + pos + 4, 4);
            // Mostly small coordinates so that real shapes come up; the
            // raw bits when the type byte says so.
            uint8_t t = data[pos + 8];
            if (!(t & 0x80)) {
                x = float(int32_t(data[pos]) - 64) + float(data[pos + 1]) / 256.0f;
                y = float(int32_t(data[pos + 4]) - 64) + float(data[pos + 5]) / 256.0f;
            }
            static const uint8_t kTypes[] = {16, 17, 20, 24, 20, 24, 20, 3};
            c->AddPoint(x, y, kTypes[t & 7]);
        }
        ++contours;
    }
    Check check;
    check.clip = RKRect(-20, -20, 200, 150);
    RKGfxDrawRequest request(RKGfxRegion(check.clip), 255);
    RKMatrix4x4 m;
    m[0] = 1.5f;
    m[1] = 0.5f;
    m[4] = -0.25f;
    m[5] = 2.0f;
    m.SetFlags(RK_MATRIX_LINEAR_XY | RK_MATRIX_SCALE_XY);
    RKGfxTransformChain chain(m);
    RKInterfacePtr<IRKPolygonRenderer> renderer;
    renderer.Attach(new RKPolygonRenderer());
    renderer->RenderPolygon(OnLine, &check, polygon.Get(), (flags & 2) ? &chain : nullptr, &request, flags & 1, 0,
                            (flags >> 2) & 1, nullptr, nullptr);
    return 0;
}
