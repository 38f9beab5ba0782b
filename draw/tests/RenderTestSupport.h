#pragma once
// Helpers of the renderer tests: polygons from point lists, a recording
// line callback and an 8-bit plane in memory.
#include <map>
#include <vector>

#include "draw/RKPolygonRenderer.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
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

class MemoryPlane : public RKUnknown, public virtual IRKAlphaSurface {
public:
    MemoryPlane(const RKRect& rect, uint8_t fill) : m_rect(rect), m_bytes(size_t(rect.Area()), fill)
    {
        m_format.bitsPerPixel = 8;
    }
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKAlphaSurface)
            return Answer(static_cast<IRKAlphaSurface*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    void GetBounds(RKRect& out) override { out = m_rect; }
    RKGfxPixelBuffer* LockBits(const RKRect& rect, uint8_t, uint8_t) override
    {
        if (m_failLocks)
            return nullptr;
        ++m_locks;
        m_buffer = RKGfxPixelBuffer(m_format, m_rect, m_rect.Width(), m_bytes.data());
        (void)rect;
        return &m_buffer;
    }
    void UnlockBits() override { ++m_unlocks; }
    bool IsInverted() override { return m_inverted; }

    uint8_t& At(int32_t x, int32_t y) { return m_bytes[size_t((y - m_rect.top) * m_rect.Width() + x - m_rect.left)]; }

    RKRect m_rect;
    std::vector<uint8_t> m_bytes;
    RKGfxPixelFormat m_format;
    RKGfxPixelBuffer m_buffer;
    bool m_inverted = false;
    bool m_failLocks = false;
    int m_locks = 0;
    int m_unlocks = 0;
};
