// The shape builder with parameters from stored records: any rectangle,
// radii, widths, counts, kinds and masks (NaN and infinities included) must
// build bounded contours without a crash. Each 24-byte step: an operation
// byte, three bytes of small values, then five floats.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "rklib2/RKVector/RKPolygon.h"
#include "rklib2/RKVector/RKPolygonCreator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    RKPolygonCreator creator;
    RKInterfacePtr<IRKPolygon> polygon;
    polygon.Attach(new RKPolygon());
    for (size_t at = 0; at + 24 <= size; at += 24) {
        const uint8_t op = data[at] % 14;
        const int32_t small = int8_t(data[at + 1]);
        int32_t count = 0;
        std::memcpy(&count, data + at, 4);
        count = data[at + 2] & 1 ? small : count >> 8;
        float f[5];
        std::memcpy(f, data + at + 4, sizeof f);
        const RKFloatRect rect(f[0], f[1], f[2], f[3]);
        const RKFloatPoint radii(f[4], f[3]);
        const float width = f[4];
        const int32_t mask = data[at + 3];
        switch (op) {
        case 0: creator.AddRectangle(polygon, &rect, mask & 1); break;
        case 1: creator.AddRoundedRectangle(polygon, &rect, &radii, mask & 1); break;
        case 2: creator.AddPartRoundedRectangle(polygon, &rect, &radii, mask); break;
        case 3: creator.AddEllipse(polygon, &rect, mask & 1); break;
        case 4: creator.AddRegularPolygon(polygon, &rect, count); break;
        case 5: creator.AddStar(polygon, &rect, count, 0); break;
        case 6: creator.AddCurveShape(polygon, &rect, small, &width); break;
        case 7: creator.AddRectangleFrame(polygon, &rect, &width); break;
        case 8: creator.AddBorderSides(polygon, &rect, &width, mask); break;
        case 9: creator.AddRoundedFrame(polygon, &rect, &width, &radii); break;
        case 10: creator.AddRoundedBorderSides(polygon, &rect, &width, &radii, mask); break;
        case 11: creator.AddEllipseFrame(polygon, &rect, &width); break;
        case 12: creator.AddCornerBracket(polygon, &rect, &small, &width); break;
        default: {
            RKInterfacePtr<IRKContour> c;
            polygon->AddNewContour(c, mask & 1);
            c->SetPointCount(data[at + 1] % 20, true);
            creator.FillRoundedRectangle(c, &rect, &radii, mask & 2);
        }
        }
    }
    // Every step is bounded by what the builder may make: a polygon of
    // 65535 corners, or a spiral of 3 * 10000 - 2 points.
    if (int64_t(polygon->GetTotalPointCount()) > 65535 * int64_t(size / 24))
        std::abort();
    RKFloatRect bounds;
    polygon->GetBounds(bounds);
    return 0;
}
