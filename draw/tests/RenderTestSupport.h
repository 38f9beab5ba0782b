#pragma once
// Helpers of the renderer tests: polygons from point lists, a recording
// line callback and an 8-bit plane in memory.
#include <map>
#include <vector>

#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKVector/RKPolygon.h"

struct RecordedRow {
    int32_t y = 0;
    std::vector<RKGfxSpan> spans;
    std::map<int32_t, int32_t> value; // pixel -> coverage (kind 1 = 255, kind 0 = -1)
};

struct Recorder {
    std::vector<RecordedRow> rows;

    static void Callback(void* user, RKGfxSpanLine* line)
    {
        auto* self = static_cast<Recorder*>(user);
        RecordedRow row;
        row.y = line->y;
        for (int32_t i = 0; i < line->count; ++i) {
            const RKGfxSpan& s = line->spans[i];
            row.spans.push_back(s);
            for (int32_t x = s.x0; x < s.x1; ++x)
                row.value[x] = s.kind == 1 ? 255 : s.kind == 2 ? *line->CoverageAt(x) : -1;
        }
        self->rows.push_back(row);
    }
    const RecordedRow* Row(int32_t y) const
    {
        for (const RecordedRow& r : rows)
            if (r.y == y)
                return &r;
        return nullptr;
    }
    int32_t At(int32_t x, int32_t y) const
    {
        const RecordedRow* r = Row(y);
        if (!r)
            return 0;
        auto it = r->value.find(x);
        return it == r->value.end() ? 0 : it->second;
    }
};

inline RKInterfacePtr<IRKPolygon> PolygonOf(const std::vector<std::vector<std::pair<float, float>>>& contours,
                                            uint8_t first = 16)
{
    RKInterfacePtr<IRKPolygon> p;
    p.Attach(new RKPolygon());
    for (const auto& pts : contours) {
        RKInterfacePtr<IRKContour> c;
        p->AddNewContour(c, false);
        for (size_t i = 0; i < pts.size(); ++i)
            c->AddPoint(pts[i].first, pts[i].second, i == 0 ? first : 20);
    }
    return p;
}

inline RKInterfacePtr<IRKPolygon> RectPolygon(float l, float t, float r, float b)
{
    return PolygonOf({{{l, t}, {r, t}, {r, b}, {l, b}}});
}

// An 8-bit plane in plain memory over a rectangle, filled with a value.
inline RKInterfacePtr<RKDIBAlphaSurface> MakePlane(const RKRect& rect, uint8_t fill)
{
    RKInterfacePtr<RKDIBAlphaSurface> plane;
    plane.Attach(new RKDIBAlphaSurface(nullptr, nullptr));
    plane->InitInMemory(rect, fill);
    return plane;
}

inline uint8_t& PlaneAt(RKDIBAlphaSurface* plane, int32_t x, int32_t y)
{
    RKGfxPixelBuffer* bits = plane->LockBits(plane->GetRect(), 0, 0);
    uint8_t* p = bits->GetPixelAddress(x, y);
    plane->UnlockBits();
    return *p;
}
