#include "rklib2/RKText/RKLetterRenderItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKGfxBrush.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxFillColour.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKVector/IRKPolygon.h"

namespace {

// An edge to a whole pixel: rounded after moving it outwards by 0.499,
// NaN 0, saturated to what a mask can hold.
int32_t RKLetterEdge(double v)
{
    if (!(v == v))
        return 0;
    v = std::floor(v + 0.5);
    if (v > 1e8)
        return 100000000;
    if (v < -1e8)
        return -100000000;
    return int32_t(v);
}

RKRect RKLetterEnclosing(const RKFloatRect& r)
{
    return RKRect(RKLetterEdge(double(r.left) - 0.499), RKLetterEdge(double(r.top) - 0.499),
                  RKLetterEdge(double(r.right) + 0.499), RKLetterEdge(double(r.bottom) + 0.499));
}

// The mask holds 255 less the coverage: ink is any byte but 255. Sixteen
// bytes of row from at, a bit for each inked one.
inline uint32_t RKLetterInkBits(const uint8_t* row, int32_t at)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xFF))))) ^
           0xFFFFu;
}

// The first inked byte of row (n bytes) in [from, to), or to; whole
// sixteen-byte loads wherever the row holds them.
int32_t RKLetterFirstInk(const uint8_t* row, int32_t from, int32_t to, int32_t n)
{
    while (from < to) {
        if (from + 16 > n) {
            while (from < to && row[from] == 255)
                ++from;
            return from;
        }
        uint32_t bits = RKLetterInkBits(row, from);
        if (to - from < 16)
            bits &= (1u << (to - from)) - 1u;
        if (bits)
            return from + __builtin_ctz(bits);
        from += 16;
    }
    return to;
}

// One past the last inked byte of row in [from, to), or from.
int32_t RKLetterEndOfInk(const uint8_t* row, int32_t from, int32_t to)
{
    while (to > from) {
        const int32_t start = to - 16;
        if (start < 0) {
            while (to > from && row[to - 1] == 255)
                --to;
            return to;
        }
        uint32_t bits = RKLetterInkBits(row, start);
        if (start < from)
            bits &= ~((1u << (from - start)) - 1u);
        if (bits)
            return to + 16 - __builtin_clz(bits);
        to = start;
    }
    return from;
}

} // namespace

RKLetterRenderItem::RKLetterRenderItem()
{
    if (RKApp* app = RKApp::GetCurrent()) {
        app->CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, m_mask);
        app->CreateInstance(CLSID_RKDIBAlphaSurface, IID_IRKAlphaSurface, m_inkMask);
    }
    if (m_mask)
        m_mask->SetUserFlag(1);
    if (m_inkMask)
        m_inkMask->SetUserFlag(1);
}

RKLetterRenderItem::~RKLetterRenderItem()
{
    if (m_mask)
        m_mask->Close();
    if (m_inkMask)
        m_inkMask->Close();
}

void RKLetterRenderItem::SetFill(const RKInterfacePtr<IRKGfxFill>& fill)
{
    m_fill = fill;
    m_colourFill = dynamic_cast<RKGfxFillColour*>(fill.Get()) != nullptr;
}

void RKLetterRenderItem::KeepInk()
{
    m_ink = RKRect(0, 0, 0, 0);
    m_inkKept = false;
    if (!m_mask->IsInverted())
        return;
    const RKRect rect = m_mask->GetRect();
    RKGfxSurfaceLock lock;
    lock.Lock(m_mask.Get(), rect, 0);
    const RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits || bits->format.bitsPerPixel != 8)
        return;
    const int32_t w = rect.Width(), h = rect.Height();
    auto row = [&](int32_t y) { return bits->GetPixelAddress(rect.left, rect.top + y); };
    // The first and last inked rows, then only what lies beyond the sides
    // found so far in the rows between.
    int32_t top = 0;
    while (top < h && RKLetterFirstInk(row(top), 0, w, w) == w)
        ++top;
    if (top == h) {
        m_inkKept = true; // no ink: nothing to paint
        return;
    }
    int32_t bottom = h;
    while (RKLetterEndOfInk(row(bottom - 1), 0, w) == 0)
        --bottom;
    int32_t left = w, right = 0;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* r = row(y);
        left = RKLetterFirstInk(r, 0, left, w);
        right = RKLetterEndOfInk(r, right, w);
    }
    m_ink = RKRect(left, top, right, bottom);
    bool recreated = false;
    if (!m_inkMask || !m_inkMask->SetRect(RKRect(0, 0, m_ink.Width(), m_ink.Height()), &recreated))
        return;
    RKGfxSurfaceLock inkLock;
    inkLock.Lock(m_inkMask.Get(), m_inkMask->GetRect(), 0);
    const RKGfxPixelBuffer* ink = inkLock.GetBits();
    if (!ink || ink->format.bitsPerPixel != 8)
        return;
    for (int32_t y = 0; y < m_ink.Height(); ++y)
        std::memcpy(ink->GetPixelAddress(0, y), bits->GetPixelAddress(rect.left + left, rect.top + top + y),
                    static_cast<size_t>(m_ink.Width()));
    m_inkKept = true;
}

IRKUnknown* RKLetterRenderItem::Create(void*)
{
    auto* item = new RKLetterRenderItem();
    void* unknown = nullptr;
    item->QueryInterface(IID_IRKUnknown, &unknown);
    item->Release();
    return static_cast<IRKUnknown*>(unknown);
}

bool RKLetterRenderItem::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKLetterRenderItem))
        return Answer(static_cast<IRKLetterRenderItem*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

void RKLetterRenderItem::SetLetter(const int16_t* code, const RKInterfacePtr<IRKTextStyle2>& style)
{
    if (!code || !style)
        return;
    m_code = *code;
    m_style = style;
    RKFloatRect box;
    const uint16_t glyph = uint16_t(m_code);
    m_style->GetGlyphBox(&glyph, box);
    m_centre = RKFloatPoint((box.left + box.right) * 0.5f, (box.top + box.bottom) * 0.5f);
    m_box = box.Offset(-m_centre.x, -m_centre.y);
    const RKRect area = RKLetterEnclosing(m_box);
    m_drawable = std::isfinite(m_box.left) && std::isfinite(m_box.top) && std::isfinite(m_box.right) &&
                 std::isfinite(m_box.bottom) && area.Width() > 0 && area.Height() > 0 &&
                 area.Width() <= kMaxMaskSide && area.Height() <= kMaxMaskSide;
    m_maskArea = m_drawable ? area : RKRect(0, 0, 0, 0);
    if (m_mask && m_drawable)
        m_mask->InitFilled(RKRect(0, 0, area.Width(), area.Height()), 255);
    m_dirty = 1;
}

void RKLetterRenderItem::GetLetter(int16_t* code, RKInterfacePtr<IRKTextStyle2>& style)
{
    if (code)
        *code = m_code;
    style = m_style;
}

void RKLetterRenderItem::Draw(IRKGfxDrawTarget* target, const RKMatrix4x4* matrix, const RKGfxDrawRequest* request,
                              const RKInterfacePtr<IRKPolygon>& clip)
{
    if (!matrix || !m_style || !m_mask)
        return;
    if (!m_dirty && !(*matrix == m_lastMatrix))
        m_dirty = 1;
    const float* m = matrix->GetElements();
    const float tx = m[3], ty = m[7];
    if (!std::isfinite(tx) || !std::isfinite(ty) || std::fabs(tx) > 1e8f || std::fabs(ty) > 1e8f)
        return;
    const float wholeX = std::floor(tx), wholeY = std::floor(ty);
    if (m_dirty) {
        m_lastMatrix = *matrix;
        m_dirty = 0;
        m_inkKept = false;
        m_inkSought = false;
        // The box through the matrix's linear part: relative to the translation.
        const float xs[4] = {m_box.left, m_box.right, m_box.right, m_box.left};
        const float ys[4] = {m_box.top, m_box.top, m_box.bottom, m_box.bottom};
        RKFloatRect moved(1e30f, 1e30f, -1e30f, -1e30f);
        for (int i = 0; i < 4; ++i) {
            const float x = m[0] * xs[i] + m[1] * ys[i];
            const float y = m[4] * xs[i] + m[5] * ys[i];
            moved.left = std::fmin(moved.left, x);
            moved.right = std::fmax(moved.right, x);
            moved.top = std::fmin(moved.top, y);
            moved.bottom = std::fmax(moved.bottom, y);
        }
        const RKRect area = RKLetterEnclosing(moved);
        m_drawable = std::isfinite(moved.left) && std::isfinite(moved.right) && std::isfinite(moved.top) &&
                     std::isfinite(moved.bottom) && area.Width() > 0 && area.Height() > 0 &&
                     area.Width() <= kMaxMaskSide && area.Height() <= kMaxMaskSide;
        if (!m_drawable)
            return;
        m_maskArea = area;
        bool recreated = false;
        if (!m_mask->SetRect(RKRect(0, 0, area.Width(), area.Height()), &recreated))
            return;
        // The centre through the matrix, relative to the translation.
        const RKFloatPoint centre(m[0] * m_centre.x + m[1] * m_centre.y, m[4] * m_centre.x + m[5] * m_centre.y);
        // The mask starts at the area's corner: the glyph goes to the
        // sub-pixel remainder from there, less the centre.
        RKMatrix4x4 local = *matrix;
        local[3] = (tx - wholeX) - float(area.left);
        local[7] = (ty - wholeY) - float(area.top);
        const uint16_t glyph = uint16_t(m_code);
        m_style->RenderGlyph(m_mask, &glyph, &local, &centre);
        ++m_renderCount;
        m_paintedOnce = false;
    }
    if (!m_drawable)
        return;
    m_paintOrigin = RKPoint(int32_t(wholeX) + m_maskArea.left, int32_t(wholeY) + m_maskArea.top);
    if (!m_fill || !target)
        return;
    // A colour gives the pixels beyond the ink no coverage, so only the
    // ink's box need be painted. A mask painted once (a matrix that changes
    // every frame) is painted whole; from its second paint on, the box is
    // found and kept.
    if (m_colourFill && !m_wholeMask && m_paintedOnce && !m_inkKept && !m_inkSought) {
        KeepInk();
        m_inkSought = true;
    }
    m_paintedOnce = true;
    const bool inkOnly = m_colourFill && m_inkKept && !m_wholeMask;
    if (inkOnly && m_ink.IsEmpty())
        return;
    RKInterfacePtr<IRKGfxBrush> brush;
    m_fill->CreateBrush(brush);
    if (!brush)
        return;
    IRKAlphaSurface* mask = inkOnly ? m_inkMask.Get() : m_mask.Get();
    const RKPoint origin =
        inkOnly ? RKPoint(m_paintOrigin.x + m_ink.left, m_paintOrigin.y + m_ink.top) : m_paintOrigin;
    if (clip)
        brush->FillTransformed(target, clip.Get(), 0, nullptr, request, mask, &origin);
    else
        brush->FillAt(target, mask, &origin, request);
}
