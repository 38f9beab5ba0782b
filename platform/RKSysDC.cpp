#include "platform/RKSysDC.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysBrush.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysFont.h"
#include "platform/RKSysMetaRecorder.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysPalette.h"
#include "platform/RKSysPen.h"
#include "platform/RKSysScreenDC.h"

namespace RKSysDCImpl {

int32_t DcClamp32(int64_t v)
{
    if (v > INT32_MAX / 2)
        return INT32_MAX / 2;
    if (v < INT32_MIN / 2)
        return INT32_MIN / 2;
    return static_cast<int32_t>(v);
}

uint32_t DcRop2(int mode, uint32_t p, uint32_t d)
{
    switch (mode) {
    case RKSYS_R2_BLACK: return 0;
    case RKSYS_R2_NOTMERGEPEN: return ~(d | p);
    case RKSYS_R2_MASKNOTPEN: return d & ~p;
    case RKSYS_R2_NOTCOPYPEN: return ~p;
    case RKSYS_R2_MASKPENNOT: return p & ~d;
    case RKSYS_R2_NOT: return ~d;
    case RKSYS_R2_XORPEN: return d ^ p;
    case RKSYS_R2_NOTMASKPEN: return ~(d & p);
    case RKSYS_R2_MASKPEN: return d & p;
    case RKSYS_R2_NOTXORPEN: return ~(d ^ p);
    case RKSYS_R2_NOP: return d;
    case RKSYS_R2_MERGENOTPEN: return d | ~p;
    case RKSYS_R2_COPYPEN: return p;
    case RKSYS_R2_MERGEPENNOT: return p | ~d;
    case RKSYS_R2_MERGEPEN: return d | p;
    case RKSYS_R2_WHITE: return ~0u;
    default: return p;
    }
}

// The ROP3 index's truth table: bit (P << 2 | S << 1 | D) gives the result.
uint32_t DcRop3(uint32_t index, uint32_t p, uint32_t s, uint32_t d)
{
    switch (index) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x55: return ~d;
    case 0x33: return ~s;
    case 0x0F: return ~p;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x5A: return p ^ d;
    case 0x11: return ~(s | d);
    case 0x44: return s & ~d;
    case 0xBB: return ~s | d;
    case 0xC0: return p & s;
    case 0xFB: return p | ~s | d;
    case 0xB8: return (p & ~s) | (s & d);
    case 0xE2: return (d & ~s) | (p & s);
    default: break;
    }
    uint32_t r = 0;
    for (uint32_t k = 0; k < 8; ++k) {
        if ((index >> k) & 1)
            r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    return r;
}

bool DcRopUsesSource(uint32_t index) { return ((index >> 2) & 0x33) != (index & 0x33); }
bool DcRopUsesPattern(uint32_t index) { return ((index >> 4) & 0x0F) != (index & 0x0F); }

// Dash patterns of one-pixel pens: on/off run lengths.
std::span<const uint32_t> DcDashPattern(uint32_t style)
{
    static const uint32_t kDash[] = {18, 6};
    static const uint32_t kDot[] = {3, 3};
    static const uint32_t kDashDot[] = {9, 6, 3, 6};
    static const uint32_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case RKSYS_PS_DASH: return kDash;
    case RKSYS_PS_DOT: return kDot;
    case RKSYS_PS_DASHDOT: return kDashDot;
    case RKSYS_PS_DASHDOTDOT: return kDashDotDot;
    default: return {};
    }
}

bool DcDashOn(uint32_t style, uint32_t counter, bool* known)
{
    auto pattern = DcDashPattern(style);
    *known = !pattern.empty();
    if (pattern.empty())
        return true;
    uint32_t total = 0;
    for (uint32_t v : pattern)
        total += v;
    uint32_t pos = counter % total;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pos < pattern[i])
            return (i % 2) == 0;
        pos -= pattern[i];
    }
    return true;
}

RKSysRect DcIntersect(const RKSysRect& a, const RKSysRect& b)
{
    RKSysRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return {0, 0, 0, 0};
    return r;
}

bool DcEmpty(const RKSysRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Row copies between distinct bitmaps. String moves keep their speed when
// the two rows sit a multiple of 4 KB apart, as separately allocated
// bitmaps of a page-sized pitch do, where vector copies stall.
inline void DcCopyRow(uint8_t* d, const uint8_t* s, size_t n)
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    size_t words = n / 8, rest = n % 8;
    asm volatile("rep movsq" : "+D"(d), "+S"(s), "+c"(words) : : "memory");
    asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(rest) : : "memory");
#else
    std::memcpy(d, s, n);
#endif
}

// Writes a row that is not read again soon past the caches, then orders
// the writes before anything that follows.
inline void DcStreamRow(uint32_t* d, const uint32_t* s, size_t n)
{
#if defined(__SSE2__)
    size_t i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15) != 0; ++i)
        d[i] = s[i];
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
    for (; i < n; ++i)
        d[i] = s[i];
    _mm_sfence();
#else
    std::memcpy(d, s, n * 4);
#endif
}

// Copies a point or size of the state out, where the caller asked for it.
template <class T>
bool ReadInto(const T& field, T* out)
{
    if (!out)
        return false;
    *out = field;
    return true;
}

// Sets a point of the state, handing the one before out where asked.
bool SwapPoint(RKSysPoint& field, int32_t x, int32_t y, RKSysPoint* previous)
{
    if (previous)
        *previous = field;
    field = {x, y};
    return true;
}

// Sets a window or viewport extent, which only the scaling map modes take;
// an extent with a zero side is refused.
bool SwapExtent(int mapMode, RKSysSize& field, int32_t x, int32_t y, RKSysSize* previous)
{
    if (previous)
        *previous = field;
    if (mapMode != RKSYS_MM_ANISOTROPIC && mapMode != RKSYS_MM_ISOTROPIC)
        return true;
    if (x == 0 || y == 0)
        return false;
    field = {x, y};
    return true;
}

// Sets a mode and answers the one before, or 0 (keeping the old one) when
// the new one is none the context knows.
int SwapMode(int& field, int mode, bool known)
{
    if (!known)
        return 0;
    std::swap(mode, field);
    return mode;
}

} // namespace RKSysDCImpl

using namespace RKSysDCImpl;

// What a span is painted with: a colour, a hatch or an 8x8 pattern, under a
// ROP2 mode (shapes) or as ROP3 patterns (blits).
struct RKSysDC::Paint {
    enum Type { Solid, Hatch, Pattern };
    Type type = Solid;
    uint32_t raw = 0;
    uint32_t bgRaw = 0;
    bool bgTransparent = false;
    const RKSysBrush* brush = nullptr;
    // Written whole for a pattern brush and read only for one: not cleared,
    // since every shape call makes its pen and brush paints afresh.
    std::array<uint32_t, 64> pattern;
    int32_t orgX = 0, orgY = 0;
    int rop2 = RKSYS_R2_COPYPEN;
    uint32_t mask = ~0u;

    // The pattern value at (x, y), false where a transparent hatch leaves it.
    bool At(int32_t x, int32_t y, uint32_t* value) const
    {
        if (type == Solid) {
            *value = raw;
            return true;
        }
        int px = (x - orgX) & 7, py = (y - orgY) & 7;
        if (type == Pattern) {
            *value = pattern[py * 8 + px];
            return true;
        }
        if (brush->IsForeground(px, py)) {
            *value = raw;
            return true;
        }
        *value = bgRaw;
        return !bgTransparent;
    }
};

class RKSysDC::ChangeScope {
public:
    explicit ChangeScope(RKSysDC* dc) : m_dc(dc) { ++dc->m_changeDepth; }
    ~ChangeScope()
    {
        if (--m_dc->m_changeDepth == 0 && !DcEmpty(m_dc->m_dirty)) {
            RKSysRect r = m_dc->m_dirty;
            m_dc->m_dirty = {0, 0, 0, 0};
            if (m_dc->m_changed)
                m_dc->m_changed(r);
        }
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    RKSysDC* m_dc;
};

// ---------------------------------------------------------------- creation

namespace RKSysDCImpl {

bool RecordPoints(RKSysMetaRecorder& recorder, uint16_t function, const RKSysPoint* points, int count)
{
    if (!points || count < 1 || count > 0x3FFF)
        return false;
    std::vector<uint16_t> params{uint16_t(count)};
    for (int i = 0; i < count; ++i) {
        params.push_back(uint16_t(points[i].x));
        params.push_back(uint16_t(points[i].y));
    }
    recorder.Record(function, params);
    return true;
}

bool RecordPolyPolygon(RKSysMetaRecorder& recorder, const RKSysPoint* points, const int* counts, int polygons)
{
    if (!points || !counts || polygons < 1 || polygons > 0x3FFF)
        return false;
    std::vector<uint16_t> params{uint16_t(polygons)};
    size_t total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 1)
            return false;
        params.push_back(uint16_t(counts[i]));
        total += size_t(counts[i]);
    }
    if (total > 0x3FFF)
        return false;
    for (size_t i = 0; i < total; ++i) {
        params.push_back(uint16_t(points[i].x));
        params.push_back(uint16_t(points[i].y));
    }
    recorder.Record(0x0538, params);
    return true;
}

bool RecordText(RKSysMetaRecorder& recorder, int32_t x, int32_t y, const char* text, int count)
{
    if (count < 0 || count > 0x7FFF || (count > 0 && !text))
        return false;
    std::vector<uint16_t> params{uint16_t(count)};
    for (int i = 0; i < count; i += 2) {
        uint8_t lo = uint8_t(text[i]), hi = i + 1 < count ? uint8_t(text[i + 1]) : 0;
        params.push_back(uint16_t(lo | (hi << 8)));
    }
    params.push_back(uint16_t(y));
    params.push_back(uint16_t(x));
    recorder.Record(0x0521, params);
    return true;
}

} // namespace RKSysDCImpl

RKSysDC::RKSysDC()
{
    m_state.pen = static_cast<RKSysPen*>(RKSysGdiObject::GetStockObject(RKSYS_BLACK_PEN));
    m_state.brush = static_cast<RKSysBrush*>(RKSysGdiObject::GetStockObject(RKSYS_WHITE_BRUSH));
    m_state.font = static_cast<RKSysFont*>(RKSysGdiObject::GetStockObject(RKSYS_SYSTEM_FONT));
    m_state.palette = static_cast<RKSysPalette*>(RKSysGdiObject::GetStockObject(RKSYS_DEFAULT_PALETTE));
}

RKSysDC* RKSysDC::CreateCompatibleDC(const RKSysDC*)
{
    auto* dc = new RKSysDC();
    static RKSysBitmap* stockMono = RKSysBitmap::MakeStockMono();
    dc->m_state.bitmap = stockMono;
    dc->m_bitmap = stockMono;
    dc->Hold(dc->m_state);
    return dc;
}

RKSysDC* RKSysDC::CreateOverStore(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch, ChangedHook changed)
{
    RKSysBitmap* store = RKSysBitmap::CreateOverStore(pixels, width, height, pitch);
    if (!store)
        return nullptr;
    auto* dc = new RKSysDC();
    dc->m_storeDC = true;
    dc->m_storeBitmap = store;
    dc->m_bitmap = store;
    dc->m_state.bitmap = store;
    dc->m_changed = std::move(changed);
    dc->Hold(dc->m_state);
    return dc;
}

bool RKSysDC::DeleteDC(RKSysDC* dc)
{
    if (!dc)
        return false;
    delete dc;
    return true;
}

void RKSysDC::SetRecorder(std::unique_ptr<RKSysMetaRecorder> recorder)
{
    m_recorder = std::move(recorder);
}

RKSysDC::~RKSysDC()
{
    for (const State& s : m_saved)
        Drop(s);
    Drop(m_state);
    delete m_storeBitmap;
}

void RKSysDC::Hold(const State& s)
{
    for (RKSysGdiObject* o : {static_cast<RKSysGdiObject*>(s.pen), static_cast<RKSysGdiObject*>(s.brush),
                              static_cast<RKSysGdiObject*>(s.font), static_cast<RKSysGdiObject*>(s.palette),
                              static_cast<RKSysGdiObject*>(s.bitmap)}) {
        if (o && o != m_storeBitmap)
            o->AddSelection();
    }
}

void RKSysDC::Drop(const State& s)
{
    for (RKSysGdiObject* o : {static_cast<RKSysGdiObject*>(s.pen), static_cast<RKSysGdiObject*>(s.brush),
                              static_cast<RKSysGdiObject*>(s.font), static_cast<RKSysGdiObject*>(s.palette),
                              static_cast<RKSysGdiObject*>(s.bitmap)}) {
        if (o && o != m_storeBitmap)
            o->ReleaseSelection();
    }
}

void RKSysDC::SetObject(RKSysGdiObject*& slot, RKSysGdiObject* object)
{
    if (object != m_storeBitmap)
        object->AddSelection();
    RKSysGdiObject* old = slot;
    slot = object;
    if (old && old != m_storeBitmap)
        old->ReleaseSelection();
}

void RKSysDC::SetDeviceOrigin(int32_t x, int32_t y)
{
    m_deviceOrigin = {x, y};
    InvalidateClip();
}

void RKSysDC::SetVisibleRegion(const RKSysRegion* region)
{
    if (region) {
        m_visible.emplace();
        m_visible->CopyFrom(*region);
    } else {
        m_visible.reset();
    }
    InvalidateClip();
}

// ---------------------------------------------------------------- objects

RKSysGdiObject* RKSysDC::SelectObject(RKSysGdiObject* object)
{
    if (m_recorder && object && !m_recorder->Select(object))
        return nullptr;
    if (!object)
        return nullptr;
    RKSysGdiObject* previous = nullptr;
    switch (object->GetKind()) {
    case RKSysGdiObject::Kind::Pen: {
        previous = m_state.pen;
        RKSysGdiObject* slot = m_state.pen;
        SetObject(slot, object);
        m_state.pen = static_cast<RKSysPen*>(slot);
        break;
    }
    case RKSysGdiObject::Kind::Brush: {
        previous = m_state.brush;
        RKSysGdiObject* slot = m_state.brush;
        SetObject(slot, object);
        m_state.brush = static_cast<RKSysBrush*>(slot);
        break;
    }
    case RKSysGdiObject::Kind::Font: {
        previous = m_state.font;
        RKSysGdiObject* slot = m_state.font;
        SetObject(slot, object);
        m_state.font = static_cast<RKSysFont*>(slot);
        break;
    }
    case RKSysGdiObject::Kind::Palette:
        return SelectPalette(static_cast<RKSysPalette*>(object), false);
    case RKSysGdiObject::Kind::Bitmap: {
        auto* bitmap = static_cast<RKSysBitmap*>(object);
        if (m_storeDC)
            return nullptr;
        // A bitmap is in one memory context at a time.
        if (bitmap->IsSelected() && bitmap != m_state.bitmap && !bitmap->IsStock())
            return nullptr;
        previous = m_state.bitmap;
        RKSysGdiObject* slot = m_state.bitmap;
        SetObject(slot, object);
        m_state.bitmap = static_cast<RKSysBitmap*>(slot);
        m_bitmap = m_state.bitmap;
        // Selecting a bitmap resets the clip to the whole bitmap.
        m_state.clip.reset();
        InvalidateClip();
        break;
    }
    }
    return previous;
}

RKSysGdiObject* RKSysDC::GetCurrentObject(int kind) const
{
    switch (static_cast<RKSysGdiObject::Kind>(kind)) {
    case RKSysGdiObject::Kind::Pen: return m_state.pen;
    case RKSysGdiObject::Kind::Brush: return m_state.brush;
    case RKSysGdiObject::Kind::Font: return m_state.font;
    case RKSysGdiObject::Kind::Palette: return m_state.palette;
    case RKSysGdiObject::Kind::Bitmap: return m_state.bitmap;
    }
    return nullptr;
}

RKSysPalette* RKSysDC::SelectPalette(RKSysPalette* palette, bool)
{
    if (!palette)
        return nullptr;
    RKSysPalette* previous = m_state.palette;
    RKSysGdiObject* slot = m_state.palette;
    SetObject(slot, palette);
    m_state.palette = static_cast<RKSysPalette*>(slot);
    return previous;
}

int RKSysDC::RealizePalette()
{
    if (!m_state.palette)
        return -1;
    // On a palette screen the palette's colours go into the system palette,
    // and 8-bit pictures made for that screen follow it.
    if (m_bitmap && m_bitmap->FollowsSystemPalette() && RKSysGetScreenBitsPerPixel() == 8) {
        int mapped = RKSysRealizeSystemPalette(m_state.palette);
        RKSysRGBQuad table[256];
        RKSysGetSystemPaletteTable(table);
        m_bitmap->SetColourTable(0, 256, table);
        m_state.palette->Realize();
        return mapped;
    }
    return m_state.palette->Realize();
}

void RKSysDC::MarkScreen(int32_t width, int32_t height, int bitsPerPixel)
{
    m_screen = true;
    m_screenWidth = width;
    m_screenHeight = height;
    m_screenBits = bitsPerPixel;
}

int RKSysDC::GetDeviceCaps(int index) const
{
    int bits = m_screen ? m_screenBits : m_bitmap ? m_bitmap->GetBitCount() : 32;
    bool paletteDevice = m_screen && bits == 8;
    switch (index) {
    case RKSYS_HORZRES: return m_screen ? m_screenWidth : m_bitmap ? m_bitmap->GetWidth() : 0;
    case RKSYS_VERTRES: return m_screen ? m_screenHeight : m_bitmap ? m_bitmap->GetHeight() : 0;
    case RKSYS_BITSPIXEL: return bits;
    case RKSYS_PLANES: return 1;
    case RKSYS_NUMCOLORS: return paletteDevice ? 20 : bits <= 8 ? (1 << bits) : -1;
    case RKSYS_RASTERCAPS:
        return RKSYS_RC_BITBLT | RKSYS_RC_DI_BITMAP | RKSYS_RC_DIBTODEV | RKSYS_RC_STRETCHBLT | RKSYS_RC_STRETCHDIB |
               (paletteDevice ? RKSYS_RC_PALETTE : 0);
    case RKSYS_LOGPIXELSX: return m_dpiX;
    case RKSYS_LOGPIXELSY: return m_dpiY;
    case RKSYS_SIZEPALETTE: return paletteDevice ? 256 : 0;
    case RKSYS_NUMRESERVED: return 20;
    case RKSYS_COLORRES: return 24;
    // The layer's pages are the whole sheet: no margin lies outside the
    // printable area.
    case RKSYS_PHYSICALWIDTH: return GetDeviceCaps(RKSYS_HORZRES);
    case RKSYS_PHYSICALHEIGHT: return GetDeviceCaps(RKSYS_VERTRES);
    case RKSYS_PHYSICALOFFSETX:
    case RKSYS_PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

int RKSysDC::SaveDC()
{
    if (m_recorder)
        m_recorder->Record(0x001E, {});
    if (m_saved.size() >= 4096)
        return 0;
    Hold(m_state);
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

bool RKSysDC::RestoreDC(int level)
{
    if (m_recorder)
        m_recorder->Record(0x0127, {level});
    int depth = static_cast<int>(m_saved.size());
    if (level < 0)
        level = depth + 1 + level;
    if (level < 1 || level > depth)
        return false;
    while (static_cast<int>(m_saved.size()) > level) {
        Drop(m_saved.back());
        m_saved.pop_back();
    }
    State restored = std::move(m_saved.back());
    m_saved.pop_back();
    // The saved copy already holds its objects; the current state lets go.
    Drop(m_state);
    if (m_storeDC)
        restored.bitmap = m_storeBitmap;
    m_state = std::move(restored);
    m_bitmap = m_state.bitmap;
    InvalidateClip();
    return true;
}

// ---------------------------------------------------------------- attributes

RKSysColorRef RKSysDC::SetTextColor(RKSysColorRef colour)
{
    if (m_recorder)
        m_recorder->Record(0x0209, {int32_t(colour & 0xFFFF), int32_t(colour >> 16)});
    std::swap(colour, m_state.textColour);
    return colour;
}

RKSysColorRef RKSysDC::SetBkColor(RKSysColorRef colour)
{
    if (m_recorder)
        m_recorder->Record(0x0201, {int32_t(colour & 0xFFFF), int32_t(colour >> 16)});
    std::swap(colour, m_state.bkColour);
    return colour;
}

int RKSysDC::SetBkMode(int mode)
{
    if (m_recorder)
        m_recorder->Record(0x0102, {mode});
    return RKSysDCImpl::SwapMode(m_state.bkMode, mode, mode == RKSYS_TRANSPARENT || mode == RKSYS_OPAQUE);
}

int RKSysDC::SetROP2(int mode)
{
    return RKSysDCImpl::SwapMode(m_state.rop2, mode, mode >= RKSYS_R2_BLACK && mode <= RKSYS_R2_WHITE);
}

int RKSysDC::SetPolyFillMode(int mode)
{
    if (m_recorder)
        m_recorder->Record(0x0106, {mode});
    return RKSysDCImpl::SwapMode(m_state.polyFillMode, mode, mode == RKSYS_ALTERNATE || mode == RKSYS_WINDING);
}

int RKSysDC::SetStretchBltMode(int mode)
{
    return RKSysDCImpl::SwapMode(m_state.stretchMode, mode, mode >= RKSYS_BLACKONWHITE && mode <= RKSYS_HALFTONE);
}

uint32_t RKSysDC::SetTextAlign(uint32_t align)
{
    if (m_recorder)
        m_recorder->Record(0x012E, {int32_t(align & 0xFFFF)});
    std::swap(align, m_state.textAlign);
    return align;
}

bool RKSysDC::SetBrushOrgEx(int32_t x, int32_t y, RKSysPoint* previous)
{
    return RKSysDCImpl::SwapPoint(m_state.brushOrg, x, y, previous);
}

bool RKSysDC::GetBrushOrgEx(RKSysPoint* point) const
{
    return RKSysDCImpl::ReadInto(m_state.brushOrg, point);
}

bool RKSysDC::SetTextJustification(int32_t extra, int32_t count)
{
    m_state.justifyExtra = extra;
    m_state.justifyCount = extra ? std::max(count, 0) : 0;
    return true;
}

int RKSysDC::SetTextCharacterExtra(int extra)
{
    if (m_recorder)
        m_recorder->Record(0x0108, {extra});
    std::swap(extra, m_state.charExtra);
    return extra;
}

// ---------------------------------------------------------------- mapping

int RKSysDC::SetMapMode(int mode)
{
    if (m_recorder)
        m_recorder->Record(0x0103, {mode});
    if (mode != RKSYS_MM_TEXT && mode != RKSYS_MM_ISOTROPIC && mode != RKSYS_MM_ANISOTROPIC)
        return 0;
    int previous = m_state.mapMode;
    m_state.mapMode = mode;
    if (mode == RKSYS_MM_TEXT) {
        m_state.windowExt = {1, 1};
        m_state.viewportExt = {1, 1};
    }
    return previous;
}

bool RKSysDC::SetWindowOrgEx(int32_t x, int32_t y, RKSysPoint* previous)
{
    if (m_recorder)
        m_recorder->Record(0x020B, {y, x});
    return RKSysDCImpl::SwapPoint(m_state.windowOrg, x, y, previous);
}

bool RKSysDC::SetViewportOrgEx(int32_t x, int32_t y, RKSysPoint* previous)
{
    if (m_recorder)
        m_recorder->Record(0x020D, {y, x});
    return RKSysDCImpl::SwapPoint(m_state.viewportOrg, x, y, previous);
}

bool RKSysDC::SetWindowExtEx(int32_t x, int32_t y, RKSysSize* previous)
{
    if (m_recorder)
        m_recorder->Record(0x020C, {y, x});
    return RKSysDCImpl::SwapExtent(m_state.mapMode, m_state.windowExt, x, y, previous);
}

bool RKSysDC::SetViewportExtEx(int32_t x, int32_t y, RKSysSize* previous)
{
    if (m_recorder)
        m_recorder->Record(0x020E, {y, x});
    return RKSysDCImpl::SwapExtent(m_state.mapMode, m_state.viewportExt, x, y, previous);
}

bool RKSysDC::GetWindowOrgEx(RKSysPoint* p) const { return RKSysDCImpl::ReadInto(m_state.windowOrg, p); }
bool RKSysDC::GetViewportOrgEx(RKSysPoint* p) const { return RKSysDCImpl::ReadInto(m_state.viewportOrg, p); }
bool RKSysDC::GetWindowExtEx(RKSysSize* s) const { return RKSysDCImpl::ReadInto(m_state.windowExt, s); }
bool RKSysDC::GetViewportExtEx(RKSysSize* s) const { return RKSysDCImpl::ReadInto(m_state.viewportExt, s); }

bool RKSysDC::OffsetViewportOrgEx(int32_t dx, int32_t dy, RKSysPoint* previous)
{
    return SetViewportOrgEx(m_state.viewportOrg.x + dx, m_state.viewportOrg.y + dy, previous);
}

bool RKSysDC::OffsetWindowOrgEx(int32_t dx, int32_t dy, RKSysPoint* previous)
{
    return SetWindowOrgEx(m_state.windowOrg.x + dx, m_state.windowOrg.y + dy, previous);
}

bool RKSysDC::Scales() const
{
    return m_state.windowExt.cx != m_state.viewportExt.cx || m_state.windowExt.cy != m_state.viewportExt.cy;
}

// Device (context) coordinates of a logical point, plus the device origin:
// store pixels.
RKSysPoint RKSysDC::ToDevice(int32_t x, int32_t y) const
{
    const State& s = m_state;
    int64_t dx = static_cast<int64_t>(x) - s.windowOrg.x;
    int64_t dy = static_cast<int64_t>(y) - s.windowOrg.y;
    if (Scales()) {
        double fx = static_cast<double>(dx) * s.viewportExt.cx / s.windowExt.cx;
        double fy = static_cast<double>(dy) * s.viewportExt.cy / s.windowExt.cy;
        dx = static_cast<int64_t>(std::floor(fx + 0.5));
        dy = static_cast<int64_t>(std::floor(fy + 0.5));
    }
    return {DcClamp32(dx + s.viewportOrg.x + m_deviceOrigin.x), DcClamp32(dy + s.viewportOrg.y + m_deviceOrigin.y)};
}

RKSysRect RKSysDC::ToDevice(const RKSysRect& r) const
{
    RKSysPoint a = ToDevice(r.left, r.top), b = ToDevice(r.right, r.bottom);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int32_t RKSysDC::ScaleX(int32_t w) const
{
    if (!Scales())
        return w;
    double f = std::fabs(static_cast<double>(w) * m_state.viewportExt.cx / m_state.windowExt.cx);
    return DcClamp32(static_cast<int64_t>(std::floor(f + 0.5)));
}

int32_t RKSysDC::PenWidth() const
{
    int32_t w = m_state.pen ? ScaleX(m_state.pen->GetWidth()) : 1;
    return w < 1 ? 1 : w;
}

bool RKSysDC::LPtoDP(RKSysPoint* points, int count) const
{
    if (!points || count < 0)
        return false;
    for (int i = 0; i < count; ++i) {
        RKSysPoint d = ToDevice(points[i]);
        points[i] = {d.x - m_deviceOrigin.x, d.y - m_deviceOrigin.y};
    }
    return true;
}

bool RKSysDC::DPtoLP(RKSysPoint* points, int count) const
{
    if (!points || count < 0)
        return false;
    const State& s = m_state;
    for (int i = 0; i < count; ++i) {
        double x = static_cast<double>(points[i].x) - s.viewportOrg.x;
        double y = static_cast<double>(points[i].y) - s.viewportOrg.y;
        x = x * s.windowExt.cx / s.viewportExt.cx;
        y = y * s.windowExt.cy / s.viewportExt.cy;
        points[i] = {DcClamp32(static_cast<int64_t>(std::floor(x + 0.5)) + s.windowOrg.x),
                     DcClamp32(static_cast<int64_t>(std::floor(y + 0.5)) + s.windowOrg.y)};
    }
    return true;
}

// ---------------------------------------------------------------- clipping

const std::vector<RKSysRect>& RKSysDC::ClipRects() const
{
    if (m_clipValid)
        return m_clipRects;
    m_clipValid = true;
    m_clipRects.clear();
    if (!m_bitmap)
        return m_clipRects;
    // A visible area and a clip of at most one rectangle each (what nearly
    // every drawing call sees) meet as one intersection, without regions.
    const std::vector<RKSysRect>* visible = m_visible ? &m_visible->GetRects() : nullptr;
    const std::vector<RKSysRect>* clip = m_state.clip ? &m_state.clip->GetRects() : nullptr;
    if ((!visible || visible->size() <= 1) && (!clip || clip->size() <= 1)) {
        RKSysRect r{0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight()};
        if (visible)
            r = visible->empty() ? RKSysRect{0, 0, 0, 0} : DcIntersect(r, visible->front());
        if (clip) {
            auto moved = [](int32_t v, int32_t d) {
                return static_cast<int32_t>(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
            };
            const RKSysRect& c = clip->empty() ? RKSysRect{0, 0, 0, 0} : clip->front();
            RKSysRect m{moved(c.left, m_deviceOrigin.x), moved(c.top, m_deviceOrigin.y),
                        moved(c.right, m_deviceOrigin.x), moved(c.bottom, m_deviceOrigin.y)};
            r = clip->empty() ? RKSysRect{0, 0, 0, 0} : DcIntersect(r, m);
        }
        if (!DcEmpty(r))
            m_clipRects.push_back(r);
        return m_clipRects;
    }
    RKSysRegion area(0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight());
    if (m_visible)
        area.Combine(area, *m_visible, RKSysRegion::RGN_AND);
    if (m_state.clip) {
        RKSysRegion clip;
        clip.CopyFrom(*m_state.clip);
        clip.Offset(m_deviceOrigin.x, m_deviceOrigin.y);
        area.Combine(area, clip, RKSysRegion::RGN_AND);
    }
    m_clipRects = area.GetRects();
    return m_clipRects;
}

int RKSysDC::SelectClipRgn(const RKSysRegion* region)
{
    return ExtSelectClipRgn(region, RKSysRegion::RGN_COPY);
}

int RKSysDC::ExtSelectClipRgn(const RKSysRegion* region, int mode)
{
    if (!region) {
        if (mode != RKSysRegion::RGN_COPY)
            return RKSysRegion::ERROR_REGION;
        m_state.clip.reset();
    } else if (mode == RKSysRegion::RGN_COPY || !m_state.clip) {
        RKSysRegion next;
        if (mode == RKSysRegion::RGN_COPY || mode == RKSysRegion::RGN_AND || mode == RKSysRegion::RGN_OR ||
            mode == RKSysRegion::RGN_XOR) {
            // The region may be the clip itself: copy before replacing.
            if (m_state.clip && region != &*m_state.clip) {
                m_state.clip->CopyFrom(*region);
                InvalidateClip();
                RKSysRect box;
                return GetClipBox(&box);
            }
            next.CopyFrom(*region);
        } else if (mode == RKSysRegion::RGN_DIFF) {
            // Without a clip, the whole surface minus the region.
            int32_t w = m_bitmap ? m_bitmap->GetWidth() : 0, h = m_bitmap ? m_bitmap->GetHeight() : 0;
            RKSysRegion all(-m_deviceOrigin.x, -m_deviceOrigin.y, w - m_deviceOrigin.x, h - m_deviceOrigin.y);
            next.Combine(all, *region, RKSysRegion::RGN_DIFF);
        } else {
            return RKSysRegion::ERROR_REGION;
        }
        m_state.clip.emplace();
        m_state.clip->CopyFrom(next);
    } else {
        if (mode < RKSysRegion::RGN_AND || mode > RKSysRegion::RGN_COPY)
            return RKSysRegion::ERROR_REGION;
        m_state.clip->Combine(*m_state.clip, *region, mode);
    }
    InvalidateClip();
    RKSysRect box;
    return GetClipBox(&box);
}

int RKSysDC::IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_recorder)
        m_recorder->Record(0x0416, {bottom, right, top, left});
    RKSysRect r = ToDevice(RKSysRect{left, top, right, bottom});
    RKSysRegion rect(r.left - m_deviceOrigin.x, r.top - m_deviceOrigin.y, r.right - m_deviceOrigin.x,
                     r.bottom - m_deviceOrigin.y);
    return ExtSelectClipRgn(&rect, RKSysRegion::RGN_AND);
}

int RKSysDC::ExcludeClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    RKSysRect r = ToDevice(RKSysRect{left, top, right, bottom});
    RKSysRegion rect(r.left - m_deviceOrigin.x, r.top - m_deviceOrigin.y, r.right - m_deviceOrigin.x,
                     r.bottom - m_deviceOrigin.y);
    return ExtSelectClipRgn(&rect, RKSysRegion::RGN_DIFF);
}

int RKSysDC::OffsetClipRgn(int32_t dx, int32_t dy)
{
    if (m_state.clip) {
        RKSysPoint a = ToDevice(0, 0), b = ToDevice(dx, dy);
        m_state.clip->Offset(b.x - a.x, b.y - a.y);
        InvalidateClip();
    }
    RKSysRect box;
    return GetClipBox(&box);
}

int RKSysDC::GetClipBox(RKSysRect* box) const
{
    if (!box)
        return RKSysRegion::ERROR_REGION;
    const auto& rects = ClipRects();
    if (rects.empty()) {
        *box = {0, 0, 0, 0};
        return RKSysRegion::NULLREGION;
    }
    RKSysRect b = rects.front();
    for (const RKSysRect& r : rects) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
        b.top = std::min(b.top, r.top);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    RKSysPoint p[2] = {{b.left - m_deviceOrigin.x, b.top - m_deviceOrigin.y},
                       {b.right - m_deviceOrigin.x, b.bottom - m_deviceOrigin.y}};
    DPtoLP(p, 2);
    *box = {std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)};
    return rects.size() == 1 ? RKSysRegion::SIMPLEREGION : RKSysRegion::COMPLEXREGION;
}

int RKSysDC::GetClipRgn(RKSysRegion* region) const
{
    if (!region)
        return -1;
    if (!m_state.clip)
        return 0;
    region->CopyFrom(*m_state.clip);
    return 1;
}

bool RKSysDC::PtVisible(int32_t x, int32_t y) const
{
    RKSysPoint p = ToDevice(x, y);
    for (const RKSysRect& r : ClipRects()) {
        if (p.y >= r.top && p.y < r.bottom && p.x >= r.left && p.x < r.right)
            return true;
    }
    return false;
}

void RKSysDC::Touched(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (x0 >= x1 || y0 >= y1)
        return;
    if (DcEmpty(m_dirty)) {
        m_dirty = {x0, y0, x1, y1};
        return;
    }
    m_dirty.left = std::min(m_dirty.left, x0);
    m_dirty.top = std::min(m_dirty.top, y0);
    m_dirty.right = std::max(m_dirty.right, x1);
    m_dirty.bottom = std::max(m_dirty.bottom, y1);
}

// ---------------------------------------------------------------- raster core

RKSysColorRef RKSysDC::ResolveColour(RKSysColorRef colour) const
{
    if ((colour >> 24) == 0x01 && m_state.palette)
        return m_state.palette->IndexToColour(colour & 0xFFFF);
    return colour & 0xFFFFFF;
}

uint32_t RKSysDC::ColourToRaw(RKSysColorRef colour) const
{
    return m_bitmap ? m_bitmap->ColourToRaw(ResolveColour(colour)) : 0;
}

RKSysColorRef RKSysDC::RawToColour(uint32_t raw) const
{
    return m_bitmap ? m_bitmap->RawToColour(raw) : 0;
}

namespace RKSysDCImpl {

uint32_t DcValueMask(const RKSysBitmap* b)
{
    int bits = b->GetBitCount();
    if (bits < 16)
        return (1u << bits) - 1;
    if (bits == 24)
        return 0xFFFFFF;
    const uint32_t* m = b->GetMasks();
    return m[0] | m[1] | m[2];
}

} // namespace RKSysDCImpl

bool RKSysDC::MakePenPaint(Paint* paint) const
{
    if (!m_bitmap || !m_state.pen || m_state.pen->IsNull())
        return false;
    paint->type = Paint::Solid;
    paint->raw = ColourToRaw(m_state.pen->GetColour());
    paint->bgRaw = ColourToRaw(m_state.bkColour);
    paint->bgTransparent = m_state.bkMode == RKSYS_TRANSPARENT;
    paint->rop2 = m_state.rop2;
    paint->mask = DcValueMask(m_bitmap);
    return true;
}

bool RKSysDC::MakeBrushPaint(Paint* paint, const RKSysBrush* brush, bool rop3Pattern) const
{
    if (!m_bitmap || !brush || brush->IsNull())
        return false;
    paint->brush = brush;
    paint->rop2 = m_state.rop2;
    paint->mask = DcValueMask(m_bitmap);
    RKSysPoint org = ToDevice(0, 0);
    paint->orgX = m_state.brushOrg.x + m_deviceOrigin.x;
    paint->orgY = m_state.brushOrg.y + m_deviceOrigin.y;
    (void)org;
    switch (brush->GetStyle()) {
    case RKSYS_BS_SOLID:
        paint->type = Paint::Solid;
        paint->raw = ColourToRaw(brush->GetColour());
        break;
    case RKSYS_BS_HATCHED:
        paint->type = Paint::Hatch;
        paint->raw = ColourToRaw(brush->GetColour());
        paint->bgRaw = ColourToRaw(m_state.bkColour);
        paint->bgTransparent = !rop3Pattern && m_state.bkMode == RKSYS_TRANSPARENT;
        break;
    case RKSYS_BS_PATTERN:
        paint->type = Paint::Pattern;
        for (int i = 0; i < 64; ++i) {
            RKSysColorRef c = brush->IsMonoPattern()
                                  ? (brush->IsForeground(i % 8, i / 8) ? m_state.textColour : m_state.bkColour)
                                  : brush->PatternColour(i % 8, i / 8);
            paint->pattern[i] = ColourToRaw(c);
        }
        break;
    default: return false;
    }
    return true;
}

void RKSysDC::PaintSpan(int32_t y, int32_t x0, int32_t x1, const Paint& paint)
{
    if (x0 >= x1)
        return;
    for (const RKSysRect& c : ClipRects()) {
        if (y < c.top)
            break;
        if (y >= c.bottom)
            continue;
        int32_t a = std::max(x0, c.left), e = std::min(x1, c.right);
        if (a >= e)
            continue;
        Touched(a, y, e, y + 1);
        PaintRun(y, a, e, paint);
    }
}

void RKSysDC::PaintBlock(int32_t y0, int32_t y1, int32_t x0, int32_t x1, const Paint& paint)
{
    if (x0 >= x1 || y0 >= y1)
        return;
    for (const RKSysRect& c : ClipRects()) {
        const int32_t top = std::max(y0, c.top), bottom = std::min(y1, c.bottom);
        const int32_t a = std::max(x0, c.left), e = std::min(x1, c.right);
        if (top >= bottom || a >= e)
            continue;
        Touched(a, top, e, bottom);
        if (PaintSolidBlock(top, bottom, a, e, paint))
            continue;
        for (int32_t y = top; y < bottom; ++y)
            PaintRun(y, a, e, paint);
    }
}

// The block of solid runs that PaintRun stores one row at a time, with the
// row address stepped instead of looked up: false when the paint or the
// depth takes the general run.
bool RKSysDC::PaintSolidBlock(int32_t top, int32_t bottom, int32_t a, int32_t e, const Paint& paint)
{
    RKSysBitmap* b = m_bitmap;
    if (paint.type != Paint::Solid || paint.rop2 != RKSYS_R2_COPYPEN)
        return false;
    const ptrdiff_t step = b->GetRowStep();
    uint8_t* row = b->Row(top);
    if (b->GetBitCount() == 32) {
        for (int32_t y = top; y < bottom; ++y, row += step)
            std::fill(reinterpret_cast<uint32_t*>(row) + a, reinterpret_cast<uint32_t*>(row) + e, paint.raw);
        return true;
    }
    if (b->GetBitCount() == 8) {
        const uint8_t value = uint8_t(paint.raw & paint.mask);
        const size_t n = size_t(e - a);
        // Short runs (a mask's small rectangles) cost less stored 8 bytes
        // at a time than as library calls.
        if (n >= 64) {
            for (int32_t y = top; y < bottom; ++y, row += step)
                std::memset(row + a, value, n);
            return true;
        }
        const uint64_t word = 0x0101010101010101ull * value;
        for (int32_t y = top; y < bottom; ++y, row += step) {
            uint8_t* p = row + a;
            size_t k = n;
            for (; k >= 8; k -= 8, p += 8)
                std::memcpy(p, &word, 8);
            for (; k > 0; --k)
                *p++ = value;
        }
        return true;
    }
    return false;
}

void RKSysDC::PaintRun(int32_t y, int32_t a, int32_t e, const Paint& paint)
{
    RKSysBitmap* b = m_bitmap;
    if (paint.type == Paint::Solid && paint.rop2 == RKSYS_R2_COPYPEN && b->GetBitCount() == 32) {
        auto* row = reinterpret_cast<uint32_t*>(b->Row(y));
        std::fill(row + a, row + e, paint.raw);
        return;
    }
    // Masks and alpha planes are byte stores: a solid run is one fill.
    if (paint.type == Paint::Solid && paint.rop2 == RKSYS_R2_COPYPEN && b->GetBitCount() == 8) {
        std::memset(b->Row(y) + a, int(uint8_t(paint.raw & paint.mask)), size_t(e - a));
        return;
    }
    for (int32_t x = a; x < e; ++x) {
        uint32_t p;
        if (!paint.At(x, y, &p))
            continue;
        uint32_t d = paint.rop2 == RKSYS_R2_COPYPEN ? 0 : b->GetRaw(x, y);
        b->SetRaw(x, y, DcRop2(paint.rop2, p, d) & paint.mask);
    }
}

void RKSysDC::PaintPixel(int32_t x, int32_t y, const Paint& paint)
{
    PaintSpan(y, x, x + 1, paint);
}

void RKSysDC::FillSpans(const std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>& spans, const Paint& paint)
{
    for (const auto& s : spans)
        PaintSpan(s.first, s.second.first, s.second.second, paint);
}

// Scan conversion with samples at whole pixel coordinates: a pixel is inside
// when its point lies inside, edges at the top and left belong to the shape,
// those at the bottom and right do not.
void RKSysDC::FillPolygonDevice(std::span<const std::vector<std::pair<double, double>>> contours, int fillMode,
                                const Paint& paint)
{
    if (!m_bitmap)
        return;
    PolygonSpans(contours, fillMode, 0, m_bitmap->GetHeight(),
                 [&](int32_t y, int32_t a, int32_t b) { PaintSpan(y, a, b, paint); });
}

void RKSysDC::PolygonSpans(std::span<const std::vector<std::pair<double, double>>> contours, int fillMode,
                           int32_t rowFrom, int32_t rowTo, const std::function<void(int32_t, int32_t, int32_t)>& span)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    double minY = 1e18, maxY = -1e18;
    for (const auto& c : contours) {
        size_t n = c.size();
        for (size_t i = 0; i < n; ++i) {
            auto a = c[i], b = c[(i + 1) % n];
            if (a.second == b.second)
                continue;
            int dir = 1;
            if (a.second > b.second) {
                std::swap(a, b);
                dir = -1;
            }
            edges.push_back({a.first, a.second, b.first, b.second, dir});
            minY = std::min(minY, a.second);
            maxY = std::max(maxY, b.second);
        }
    }
    if (edges.empty())
        return;
    int32_t y0 = static_cast<int32_t>(std::max(std::ceil(minY), static_cast<double>(rowFrom)));
    int32_t y1 = static_cast<int32_t>(std::min(std::ceil(maxY), static_cast<double>(rowTo)));
    // Edges by their top; the active ones are those the row crosses.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    std::vector<const Edge*> active;
    size_t next = 0;
    std::vector<std::pair<double, int>> xs;
    for (int32_t y = y0; y < y1; ++y) {
        while (next < edges.size() && edges[next].y0 <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* e) { return y >= e->y1; });
        xs.clear();
        for (const Edge* e : active) {
            if (y < e->y0)
                continue;
            double t = (y - e->y0) / (e->y1 - e->y0);
            xs.push_back({e->x0 + t * (e->x1 - e->x0), e->dir});
        }
        std::sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        int winding = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            winding += fillMode == RKSYS_WINDING ? xs[i].second : 1;
            bool inside = fillMode == RKSYS_WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside)
                continue;
            double a = std::max(xs[i].first, -1e9), b = std::min(xs[i + 1].first, 1e9);
            span(y, static_cast<int32_t>(std::ceil(a)), static_cast<int32_t>(std::ceil(b)));
        }
    }
}

void RKSysDC::DrawThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Paint& paint, bool last,
                           uint32_t* styleCounter)
{
    uint32_t style = m_state.pen ? m_state.pen->GetStyle() : RKSYS_PS_SOLID;
    int64_t dx = std::llabs(static_cast<int64_t>(x1) - x0), dy = -std::llabs(static_cast<int64_t>(y1) - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    int64_t x = x0, y = y0;
    // Lines far outside the store are clipped to it by parameter first.
    int64_t steps = std::max(dx, -dy);
    int64_t limitW = m_bitmap ? m_bitmap->GetWidth() + 2 : 0, limitH = m_bitmap ? m_bitmap->GetHeight() + 2 : 0;
    bool outside = x0 < -2 || y0 < -2 || x1 < -2 || y1 < -2 || x0 > limitW || x1 > limitW || y0 > limitH || y1 > limitH;
    if (outside && steps > 4) {
        // A line this long cannot be walked pixel by pixel; it is trimmed to
        // the store by stepping only through the visible range.
        double w = m_bitmap ? m_bitmap->GetWidth() : 0, h = m_bitmap ? m_bitmap->GetHeight() : 0;
        double t0 = 0, t1 = 1, fx = x1 - static_cast<double>(x0), fy = y1 - static_cast<double>(y0);
        auto clip = [&](double p, double q) {
            if (p == 0)
                return q >= 0;
            double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!clip(-fx, x0 + 1.0) || !clip(fx, w - x0 + 1) || !clip(-fy, y0 + 1.0) || !clip(fy, h - y0 + 1))
            return;
        int32_t nx0 = DcClamp32(std::llround(x0 + t0 * fx)), ny0 = DcClamp32(std::llround(y0 + t0 * fy));
        int32_t nx1 = DcClamp32(std::llround(x0 + t1 * fx)), ny1 = DcClamp32(std::llround(y0 + t1 * fy));
        nx0 = std::clamp<int32_t>(nx0, -1, static_cast<int32_t>(limitW) - 1);
        nx1 = std::clamp<int32_t>(nx1, -1, static_cast<int32_t>(limitW) - 1);
        ny0 = std::clamp<int32_t>(ny0, -1, static_cast<int32_t>(limitH) - 1);
        ny1 = std::clamp<int32_t>(ny1, -1, static_cast<int32_t>(limitH) - 1);
        DrawThinLine(nx0, ny0, nx1, ny1, paint, last, styleCounter);
        return;
    }
    // Solid copies into a 32-bit store with one clip rectangle: the common
    // case, written directly.
    const std::vector<RKSysRect>& rects = ClipRects();
    if (style == RKSYS_PS_SOLID && paint.type == Paint::Solid && paint.rop2 == RKSYS_R2_COPYPEN && rects.size() == 1 &&
        m_bitmap->GetBitCount() == 32) {
        const RKSysRect c = rects.front();
        uint32_t* base = reinterpret_cast<uint32_t*>(m_bitmap->Row(0));
        ptrdiff_t step = m_bitmap->GetRowStep() / 4;
        int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        for (;;) {
            bool end = x == x1 && y == y1;
            if (end && !last)
                break;
            if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
                base[y * step + x] = paint.raw;
                minX = std::min<int32_t>(minX, static_cast<int32_t>(x));
                maxX = std::max<int32_t>(maxX, static_cast<int32_t>(x));
                minY = std::min<int32_t>(minY, static_cast<int32_t>(y));
                maxY = std::max<int32_t>(maxY, static_cast<int32_t>(y));
            }
            ++*styleCounter;
            if (end)
                break;
            int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        if (minX <= maxX)
            Touched(minX, minY, maxX + 1, maxY + 1);
        return;
    }
    Paint gap = paint;
    gap.raw = paint.bgRaw;
    for (;;) {
        bool end = x == x1 && y == y1;
        if (end && !last)
            break;
        bool known = false;
        bool on = DcDashOn(style, *styleCounter, &known);
        if (on)
            PaintPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), paint);
        else if (!paint.bgTransparent)
            PaintPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), gap);
        ++*styleCounter;
        if (end)
            break;
        int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void RKSysDC::FillRound(double cx, double cy, double r, const Paint& paint)
{
    if (!m_bitmap || !(r >= 0))
        return;
    double top = std::max(std::ceil(cy - r), 0.0), bottom = std::min(std::floor(cy + r), m_bitmap->GetHeight() - 1.0);
    for (int32_t y = static_cast<int32_t>(top); y <= static_cast<int32_t>(bottom); ++y) {
        double d = r * r - (y - cy) * (y - cy);
        if (d < 0)
            continue;
        double h = std::sqrt(d);
        PaintSpan(y, static_cast<int32_t>(std::ceil(cx - h)), static_cast<int32_t>(std::floor(cx + h)) + 1, paint);
    }
}

void RKSysDC::DrawWideLine(RKSysPoint a, RKSysPoint b, int32_t width, const Paint& paint)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double len = std::sqrt(dx * dx + dy * dy);
    double r = width / 2.0;
    if (len > 0) {
        double nx = -dy / len * r, ny = dx / len * r;
        std::vector<std::pair<double, double>> quad = {
            {a.x + nx + 0.5, a.y + ny + 0.5}, {b.x + nx + 0.5, b.y + ny + 0.5},
            {b.x - nx + 0.5, b.y - ny + 0.5}, {a.x - nx + 0.5, a.y - ny + 0.5}};
        FillPolygonDevice(std::span(&quad, 1), RKSYS_WINDING, paint);
    }
    // Round caps and joins.
    FillRound(a.x, a.y, r - 0.5, paint);
    FillRound(b.x, b.y, r - 0.5, paint);
}

// Points are store pixels. skipLast leaves out the final point (LineTo).
void RKSysDC::StrokeDevicePolyline(std::span<const RKSysPoint> points, bool closed, bool skipLast)
{
    Paint paint;
    if (points.empty() || !MakePenPaint(&paint))
        return;
    int32_t width = PenWidth();
    size_t n = points.size();
    size_t segments = closed ? n : n - 1;
    if (width <= 1) {
        uint32_t counter = 0;
        if (n == 1) {
            if (!skipLast)
                PaintPixel(points[0].x, points[0].y, paint);
            return;
        }
        for (size_t i = 0; i < segments; ++i) {
            const RKSysPoint& a = points[i];
            const RKSysPoint& b = points[(i + 1) % n];
            bool lastSegment = i + 1 == segments;
            DrawThinLine(a.x, a.y, b.x, b.y, paint, lastSegment && !skipLast && !closed, &counter);
        }
        return;
    }
    for (size_t i = 0; i < std::max<size_t>(segments, 1); ++i)
        DrawWideLine(points[i], points[(i + 1) % n], width, paint);
}

// ---------------------------------------------------------------- lines

bool RKSysDC::MoveToEx(int32_t x, int32_t y, RKSysPoint* previous)
{
    if (m_pathState == PathState::Open)
        PathPoint(ToDevice(x, y), true);
    return RKSysDCImpl::SwapPoint(m_state.position, x, y, previous);
}

// ---------------------------------------------------------------- paths

void RKSysDC::PathPoint(RKSysPoint device, bool startFigure)
{
    const std::pair<double, double> p{static_cast<double>(device.x), static_cast<double>(device.y)};
    if (!startFigure && (m_path.empty() || m_path.back().closed)) {
        // After a closed figure the next one starts at the current position.
        const RKSysPoint from = ToDevice(m_state.position);
        m_path.push_back({{{static_cast<double>(from.x), static_cast<double>(from.y)}, p}, false});
        return;
    }
    if (startFigure) {
        // A move replaces a figure that holds only its start.
        if (!m_path.empty() && !m_path.back().closed && m_path.back().points.size() == 1)
            m_path.back().points[0] = p;
        else
            m_path.push_back({{p}, false});
        return;
    }
    m_path.back().points.push_back(p);
}

void RKSysDC::AddPathFigure(const std::vector<RKSysPoint>& device, bool closed)
{
    if (device.empty())
        return;
    // A lone start left by a move gives way to the new figure.
    if (!m_path.empty() && !m_path.back().closed && m_path.back().points.size() == 1)
        m_path.pop_back();
    PathFigure f;
    for (const RKSysPoint& p : device)
        f.points.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    f.closed = closed;
    m_path.push_back(std::move(f));
}

bool RKSysDC::BeginPath()
{
    m_pathWidened = false;
    m_path.clear();
    m_pathState = PathState::Open;
    // A figure begins at the current position until a move says otherwise.
    PathPoint(ToDevice(m_state.position), true);
    return true;
}

bool RKSysDC::EndPath()
{
    if (m_pathState != PathState::Open)
        return false;
    std::erase_if(m_path, [](const PathFigure& f) { return f.points.size() < 2; });
    m_pathState = PathState::Closed;
    return true;
}

bool RKSysDC::AbortPath()
{
    m_pathWidened = false;
    m_path.clear();
    m_pathState = PathState::None;
    return true;
}

bool RKSysDC::CloseFigure()
{
    if (m_pathState != PathState::Open || m_path.empty() || m_path.back().closed)
        return false;
    m_path.back().closed = true;
    return true;
}

bool RKSysDC::PaintPath(bool fill, bool stroke)
{
    if (m_pathState != PathState::Closed)
        return false;
    ChangeScope scope(this);
    std::vector<PathFigure> figures = std::move(m_path);
    m_path.clear();
    m_pathState = PathState::None;
    const int fillMode = m_pathWidened ? RKSYS_WINDING : m_state.polyFillMode;
    m_pathWidened = false;
    if (fill) {
        std::vector<std::vector<std::pair<double, double>>> contours;
        for (const PathFigure& f : figures)
            contours.push_back(f.points);
        Paint brush;
        if (!contours.empty() && MakeBrushPaint(&brush, m_state.brush, false))
            FillPolygonDevice(contours, fillMode, brush);
    }
    if (stroke)
        for (const PathFigure& f : figures) {
            std::vector<RKSysPoint> outline;
            for (const auto& [x, y] : f.points)
                outline.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
            // Filling closes every figure; a stroke closes those closed.
            StrokeDevicePolyline(outline, fill || f.closed, false);
        }
    return true;
}

bool RKSysDC::StrokeAndFillPath()
{
    return PaintPath(true, true);
}

bool RKSysDC::FillPath()
{
    return PaintPath(true, false);
}

bool RKSysDC::StrokePath()
{
    return PaintPath(false, true);
}

bool RKSysDC::FlattenPath()
{
    return m_pathState == PathState::Closed;
}

bool RKSysDC::WidenPath()
{
    if (m_pathState != PathState::Closed)
        return false;
    const double half = std::max(PenWidth(), 1) / 2.0;
    std::vector<PathFigure> outline;
    auto round = [&](double cx, double cy) {
        PathFigure f;
        for (int i = 0; i < 16; ++i) {
            const double a = i * 3.14159265358979323846 / 8;
            f.points.push_back({cx + half * std::cos(a), cy + half * std::sin(a)});
        }
        f.closed = true;
        outline.push_back(std::move(f));
    };
    for (const PathFigure& f : m_path) {
        const size_t n = f.points.size();
        const size_t segments = f.closed ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const auto [x0, y0] = f.points[i];
            const auto [x1, y1] = f.points[(i + 1) % n];
            const double length = std::hypot(x1 - x0, y1 - y0);
            if (length > 0) {
                // The segment's band, every one the same way round.
                const double nx = -(y1 - y0) / length * half, ny = (x1 - x0) / length * half;
                outline.push_back({{{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, true});
            }
        }
        for (const auto& [x, y] : f.points)
            round(x, y);
    }
    m_path = std::move(outline);
    m_pathWidened = true;
    return true;
}

bool RKSysDC::SelectClipPath(int mode)
{
    if (m_pathState != PathState::Closed)
        return false;
    std::vector<std::vector<std::pair<double, double>>> contours;
    for (const PathFigure& f : m_path)
        contours.push_back(f.points);
    const int fillMode = m_pathWidened ? RKSYS_WINDING : m_state.polyFillMode;
    m_path.clear();
    m_pathState = PathState::None;
    m_pathWidened = false;
    // Rows beyond the surface cannot be drawn on: the region stops there.
    const int32_t rows = m_bitmap ? m_bitmap->GetHeight() : 0;
    std::vector<RKSysRect> rects;
    PolygonSpans(contours, fillMode, 0, rows, [&](int32_t y, int32_t a, int32_t b) {
        if (b > a)
            rects.push_back({a - m_deviceOrigin.x, y - m_deviceOrigin.y, b - m_deviceOrigin.x, y + 1 - m_deviceOrigin.y});
    });
    auto region = RKSysRegion::CreateFromRects(rects);
    return region && ExtSelectClipRgn(region.get(), mode) != RKSysRegion::ERROR_REGION;
}

bool RKSysDC::GetCurrentPositionEx(RKSysPoint* point) const
{
    return RKSysDCImpl::ReadInto(m_state.position, point);
}

bool RKSysDC::LineTo(int32_t x, int32_t y)
{
    if (m_pathState == PathState::Open) {
        PathPoint(ToDevice(x, y), false);
        m_state.position = {x, y};
        return true;
    }
    ChangeScope scope(this);
    RKSysPoint pts[2] = {ToDevice(m_state.position), ToDevice(x, y)};
    StrokeDevicePolyline(pts, false, true);
    m_state.position = {x, y};
    return true;
}

bool RKSysDC::Polyline(const RKSysPoint* points, int count)
{
    if (m_recorder)
        return RKSysDCImpl::RecordPoints(*m_recorder, 0x0325, points, count);
    if (!points || count < 2)
        return false;
    if (m_pathState == PathState::Open) {
        std::vector<RKSysPoint> d(points, points + count);
        for (auto& p : d)
            p = ToDevice(p);
        AddPathFigure(d, false);
        return true;
    }
    ChangeScope scope(this);
    std::vector<RKSysPoint> d(points, points + count);
    for (auto& p : d)
        p = ToDevice(p);
    // Each segment leaves out its end point, as LineTo does.
    StrokeDevicePolyline(d, false, true);
    return true;
}

bool RKSysDC::PolylineTo(const RKSysPoint* points, int count)
{
    if (!points || count < 1)
        return false;
    if (m_pathState == PathState::Open) {
        for (int i = 0; i < count; ++i)
            PathPoint(ToDevice(points[i]), false);
        m_state.position = points[count - 1];
        return true;
    }
    ChangeScope scope(this);
    std::vector<RKSysPoint> d;
    d.push_back(ToDevice(m_state.position));
    for (int i = 0; i < count; ++i)
        d.push_back(ToDevice(points[i]));
    StrokeDevicePolyline(d, false, true);
    m_state.position = points[count - 1];
    return true;
}

bool RKSysDC::PolyPolyline(const RKSysPoint* points, const uint32_t* counts, int lines)
{
    if (!points || !counts || lines < 1)
        return false;
    size_t at = 0;
    for (int i = 0; i < lines; ++i) {
        Polyline(points + at, static_cast<int>(counts[i]));
        at += counts[i];
    }
    return true;
}

bool RKSysDC::PolyPolygon(const RKSysPoint* points, const int* counts, int polygons)
{
    if (m_recorder)
        return RKSysDCImpl::RecordPolyPolygon(*m_recorder, points, counts, polygons);
    if (!points || !counts || polygons < 1)
        return false;
    if (m_pathState == PathState::Open) {
        size_t at = 0;
        for (int i = 0; i < polygons; ++i) {
            if (counts[i] < 2)
                return false;
            std::vector<RKSysPoint> d(points + at, points + at + counts[i]);
            for (auto& p : d)
                p = ToDevice(p);
            AddPathFigure(d, true);
            at += static_cast<size_t>(counts[i]);
        }
        return true;
    }
    ChangeScope scope(this);
    std::vector<std::vector<std::pair<double, double>>> contours;
    std::vector<std::vector<RKSysPoint>> outlines;
    size_t at = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return false;
        contours.emplace_back();
        outlines.emplace_back();
        for (int k = 0; k < counts[i]; ++k) {
            RKSysPoint d = ToDevice(points[at + k]);
            contours.back().push_back({static_cast<double>(d.x), static_cast<double>(d.y)});
            outlines.back().push_back(d);
        }
        at += static_cast<size_t>(counts[i]);
    }
    Paint brush;
    if (MakeBrushPaint(&brush, m_state.brush, false))
        FillPolygonDevice(contours, m_state.polyFillMode, brush);
    for (const auto& o : outlines)
        StrokeDevicePolyline(o, true, false);
    return true;
}

bool RKSysDC::Polygon(const RKSysPoint* points, int count)
{
    if (m_recorder)
        return RKSysDCImpl::RecordPoints(*m_recorder, 0x0324, points, count);
    return PolyPolygon(points, &count, 1);
}

void RKSysDC::BezierPoints(const RKSysPoint& p0, const RKSysPoint& p1, const RKSysPoint& p2, const RKSysPoint& p3,
                           std::vector<RKSysPoint>* out) const
{
    double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                 std::hypot(p3.x - p2.x, p3.y - p2.y);
    int steps = std::clamp(static_cast<int>(len / 2), 1, 4096);
    for (int i = 1; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
        double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
        RKSysPoint p{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
        if (out->empty() || out->back().x != p.x || out->back().y != p.y)
            out->push_back(p);
    }
}

bool RKSysDC::PolyBezier(const RKSysPoint* points, int count)
{
    if (!points || count < 1 || (count - 1) % 3 != 0)
        return false;
    std::vector<RKSysPoint> d;
    d.push_back(ToDevice(points[0]));
    for (int i = 1; i + 2 < count; i += 3)
        BezierPoints(ToDevice(points[i - 1]), ToDevice(points[i]), ToDevice(points[i + 1]), ToDevice(points[i + 2]), &d);
    if (m_pathState == PathState::Open) {
        AddPathFigure(d, false);
        return true;
    }
    ChangeScope scope(this);
    // A Bezier includes its end point.
    StrokeDevicePolyline(d, false, false);
    return true;
}

bool RKSysDC::PolyBezierTo(const RKSysPoint* points, int count)
{
    if (!points || count < 3 || count % 3 != 0)
        return false;
    if (m_pathState == PathState::Open) {
        std::vector<RKSysPoint> d;
        for (int i = 0; i + 2 < count; i += 3)
            BezierPoints(ToDevice(i == 0 ? m_state.position : points[i - 1]), ToDevice(points[i]),
                         ToDevice(points[i + 1]), ToDevice(points[i + 2]), &d);
        for (const RKSysPoint& p : d)
            PathPoint(p, false);
        m_state.position = points[count - 1];
        return true;
    }
    ChangeScope scope(this);
    std::vector<RKSysPoint> d;
    RKSysPoint start = m_state.position;
    d.push_back(ToDevice(start));
    for (int i = 0; i + 2 < count; i += 3) {
        BezierPoints(ToDevice(i == 0 ? start : points[i - 1]), ToDevice(points[i]), ToDevice(points[i + 1]),
                     ToDevice(points[i + 2]), &d);
    }
    StrokeDevicePolyline(d, false, false);
    m_state.position = points[count - 1];
    return true;
}

// ---------------------------------------------------------------- shapes

namespace RKSysDCImpl {

// The pixels [xl, xr) of row y of a box with rounded corners of the given
// full width and height (the box itself for an ellipse), sampled at pixel
// centres.
bool DcRowSpan(const RKSysRect& box, double cw, double ch, int32_t y, int32_t* xl, int32_t* xr)
{
    if (y < box.top || y >= box.bottom || box.left >= box.right)
        return false;
    double w = static_cast<double>(box.right) - box.left, h = static_cast<double>(box.bottom) - box.top;
    double rx = std::min(cw, w) / 2, ry = std::min(ch, h) / 2;
    double inset = 0;
    if (rx > 0 && ry > 0) {
        double yc = y + 0.5, dy = 0;
        if (yc < box.top + ry)
            dy = box.top + ry - yc;
        else if (yc > box.bottom - ry)
            dy = yc - (box.bottom - ry);
        if (dy > 0) {
            double f = 1 - (dy / ry) * (dy / ry);
            inset = rx - rx * std::sqrt(f < 0 ? 0 : f);
        }
    }
    *xl = static_cast<int32_t>(std::ceil(box.left + inset - 0.5));
    *xr = static_cast<int32_t>(std::floor(box.right - inset - 0.5)) + 1;
    return *xl < *xr;
}

} // namespace RKSysDCImpl

// Rectangle, RoundRect and Ellipse: the outline in the pen (one pixel: the
// shape's boundary pixels; wider: a band centred on it, or inside it for
// PS_INSIDEFRAME), the inside in the brush. Without a pen the shape loses
// its right column and bottom row, as in GDI.
void RKSysDC::ShapeByRows(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t cornerW, int32_t cornerH)
{
    RKSysRect box = ToDevice(RKSysRect{left, top, right, bottom});
    double cw = cornerW < 0 ? box.right - box.left : ScaleX(cornerW);
    double ch = cornerH < 0 ? box.bottom - box.top : cornerH;
    if (cornerH >= 0 && Scales())
        ch = std::fabs(static_cast<double>(cornerH) * m_state.viewportExt.cy / m_state.windowExt.cy);
    Paint pen, brush;
    bool hasPen = MakePenPaint(&pen);
    bool hasBrush = MakeBrushPaint(&brush, m_state.brush, false);
    int32_t w = PenWidth();
    RKSysRect outer = box, inner{};
    bool wide = hasPen && w > 1;
    if (!hasPen) {
        outer.right -= 1;
        outer.bottom -= 1;
    } else if (wide) {
        if (m_state.pen->GetStyle() != RKSYS_PS_INSIDEFRAME) {
            outer = {box.left - (w - 1) / 2, box.top - (w - 1) / 2, box.right + w / 2, box.bottom + w / 2};
            if (cornerW >= 0) {
                cw += w - 1;
                ch += w - 1;
            } else {
                cw = outer.right - outer.left;
                ch = outer.bottom - outer.top;
            }
        }
        inner = {outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
    }
    double icw = cornerW < 0 ? inner.right - inner.left : std::max(0.0, cw - 2.0 * w);
    double ich = cornerW < 0 ? inner.bottom - inner.top : std::max(0.0, ch - 2.0 * w);
    if (outer.left >= outer.right || outer.top >= outer.bottom)
        return;
    int32_t y0 = std::max(outer.top, 0), y1 = std::min(outer.bottom, m_bitmap ? m_bitmap->GetHeight() : 0);
    if (!(cw > 0 && ch > 0) && (!wide || !(icw > 0 && ich > 0))) {
        RectangleByBlocks(outer, hasPen, wide, inner, pen, hasBrush, brush, y0, y1);
        return;
    }
    for (int32_t y = y0; y < y1; ++y) {
        int32_t xl, xr;
        if (!DcRowSpan(outer, cw, ch, y, &xl, &xr))
            continue;
        if (!hasPen) {
            if (hasBrush)
                PaintSpan(y, xl, xr, brush);
            continue;
        }
        int32_t fillL = xr, fillR = xr;
        if (wide) {
            int32_t il, ir;
            if (DcRowSpan(inner, icw, ich, y, &il, &ir)) {
                fillL = std::max(il, xl);
                fillR = std::min(ir, xr);
            }
        } else if (y != outer.top && y != outer.bottom - 1) {
            int32_t pl, pr, nl, nr;
            bool prev = DcRowSpan(outer, cw, ch, y - 1, &pl, &pr);
            bool next = DcRowSpan(outer, cw, ch, y + 1, &nl, &nr);
            if (prev && next) {
                fillL = std::min(xr, std::max(xl + 1, std::max(pl, nl)));
                fillR = std::max(fillL, std::min(xr - 1, std::min(pr, nr)));
            }
        }
        if (fillL >= fillR) {
            PaintSpan(y, xl, xr, pen);
            continue;
        }
        PaintSpan(y, xl, fillL, pen);
        if (hasBrush)
            PaintSpan(y, fillL, fillR, brush);
        PaintSpan(y, fillR, xr, pen);
    }
}

bool RKSysDC::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_recorder) {
        m_recorder->Record(0x041B, {bottom, right, top, left});
        return true;
    }
    if (m_pathState == PathState::Open) {
        // A path's rectangle ends a pixel inside, as the shape's own edge does.
        const RKSysRect r = ToDevice(RKSysRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                               std::max(top, bottom)});
        AddPathFigure({{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}}, true);
        return true;
    }
    ChangeScope scope(this);
    ShapeByRows(left, top, right, bottom, 0, 0);
    return true;
}

bool RKSysDC::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, int32_t height)
{
    ChangeScope scope(this);
    ShapeByRows(left, top, right, bottom, std::abs(width), std::abs(height));
    return true;
}

bool RKSysDC::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (m_recorder) {
        m_recorder->Record(0x0418, {bottom, right, top, left});
        return true;
    }
    if (m_pathState == PathState::Open) {
        const RKSysRect r = ToDevice(RKSysRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                                               std::max(top, bottom)});
        const double cx = (r.left + r.right - 1) / 2.0, cy = (r.top + r.bottom - 1) / 2.0;
        const double rx = (r.right - 1 - r.left) / 2.0, ry = (r.bottom - 1 - r.top) / 2.0;
        const int steps = std::clamp(static_cast<int>((rx + ry) * 1.6), 8, 4096);
        PathFigure f;
        for (int i = 0; i < steps; ++i) {
            const double a = i * 2 * 3.14159265358979323846 / steps;
            f.points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
        }
        f.closed = true;
        if (!m_path.empty() && !m_path.back().closed && m_path.back().points.size() == 1)
            m_path.pop_back();
        m_path.push_back(std::move(f));
        return true;
    }
    ChangeScope scope(this);
    ShapeByRows(left, top, right, bottom, -1, -1);
    return true;
}

// Square corners: every row's spans are those of the rows above, so the
// outline's bands and the inside are painted as blocks, the same pixels as
// the row walk gives.
void RKSysDC::RectangleByBlocks(const RKSysRect& outer, bool hasPen, bool wide, const RKSysRect& inner,
                                const Paint& pen, bool hasBrush, const Paint& brush, int32_t y0, int32_t y1)
{
    const int32_t xl = outer.left, xr = outer.right;
    if (!hasPen) {
        if (hasBrush)
            PaintBlock(y0, y1, xl, xr, brush);
        return;
    }
    // A pen and brush of one solid colour paint the whole box alike.
    if (hasBrush && pen.type == Paint::Solid && brush.type == Paint::Solid && pen.raw == brush.raw &&
        pen.mask == brush.mask && pen.rop2 == brush.rop2) {
        PaintBlock(y0, y1, xl, xr, pen);
        return;
    }
    // The rows between the pen's top and bottom bands, and the inside's columns.
    int32_t midTop, midBottom, fillL, fillR;
    if (wide) {
        const bool open = inner.left < inner.right && inner.top < inner.bottom;
        midTop = open ? inner.top : outer.bottom;
        midBottom = open ? inner.bottom : outer.bottom;
        fillL = std::max(inner.left, xl);
        fillR = std::min(inner.right, xr);
    } else {
        midTop = outer.top + 1;
        midBottom = outer.bottom - 1;
        fillL = std::min(xr, xl + 1);
        fillR = std::max(fillL, xr - 1);
    }
    midTop = std::clamp(midTop, y0, std::max(y0, y1));
    midBottom = std::clamp(midBottom, midTop, std::max(midTop, y1));
    PaintBlock(y0, midTop, xl, xr, pen);
    PaintBlock(midBottom, y1, xl, xr, pen);
    if (fillL >= fillR) {
        PaintBlock(midTop, midBottom, xl, xr, pen);
        return;
    }
    PaintBlock(midTop, midBottom, xl, fillL, pen);
    if (hasBrush)
        PaintBlock(midTop, midBottom, fillL, fillR, brush);
    PaintBlock(midTop, midBottom, fillR, xr, pen);
}

// kind 0: Arc, 1: Chord, 2: Pie, 3: ArcTo. Counter-clockwise from the
// start radial to the end radial.
bool RKSysDC::ArcShape(int kind, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xs, int32_t ys,
                       int32_t xe, int32_t ye)
{
    ChangeScope scope(this);
    RKSysRect box = ToDevice(RKSysRect{left, top, right, bottom});
    if (box.right - box.left < 2 || box.bottom - box.top < 2)
        return false;
    double cx = (box.left + box.right - 1) / 2.0, cy = (box.top + box.bottom - 1) / 2.0;
    double rx = (box.right - box.left - 1) / 2.0, ry = (box.bottom - box.top - 1) / 2.0;
    RKSysPoint s = ToDevice(xs, ys), e = ToDevice(xe, ye);
    double a0 = std::atan2(-(s.y - cy) / ry, (s.x - cx) / rx);
    double a1 = std::atan2(-(e.y - cy) / ry, (e.x - cx) / rx);
    const double twoPi = 6.283185307179586;
    double sweep = a1 - a0;
    if (sweep <= 1e-12)
        sweep += twoPi;
    int steps = std::clamp(static_cast<int>(std::max(rx, ry) * sweep / 2) + 4, 4, 8192);
    std::vector<RKSysPoint> pts;
    for (int i = 0; i <= steps; ++i) {
        double a = a0 + sweep * i / steps;
        RKSysPoint p{static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                     static_cast<int32_t>(std::lround(cy - ry * std::sin(a)))};
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y)
            pts.push_back(p);
    }
    if (kind == 3) {
        RKSysPoint line[2] = {ToDevice(m_state.position), pts.front()};
        StrokeDevicePolyline(line, false, true);
    }
    if (kind == 0 || kind == 3) {
        StrokeDevicePolyline(pts, false, false);
        if (kind == 3) {
            RKSysPoint p{pts.back().x - m_deviceOrigin.x, pts.back().y - m_deviceOrigin.y};
            DPtoLP(&p, 1);
            m_state.position = p;
        }
        return true;
    }
    if (kind == 2)
        pts.insert(pts.begin(), RKSysPoint{static_cast<int32_t>(std::lround(cx)), static_cast<int32_t>(std::lround(cy))});
    std::vector<std::pair<double, double>> contour;
    for (const auto& p : pts)
        contour.push_back({static_cast<double>(p.x), static_cast<double>(p.y)});
    Paint brush;
    if (MakeBrushPaint(&brush, m_state.brush, false))
        FillPolygonDevice(std::span(&contour, 1), RKSYS_ALTERNATE, brush);
    StrokeDevicePolyline(pts, true, false);
    return true;
}

bool RKSysDC::Arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye)
{
    if (m_recorder) {
        m_recorder->Record(0x0817, {ye, xe, ys, xs, b, r, t, l});
        return true;
    }
    return ArcShape(0, l, t, r, b, xs, ys, xe, ye);
}

bool RKSysDC::ArcTo(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye)
{
    return ArcShape(3, l, t, r, b, xs, ys, xe, ye);
}

bool RKSysDC::Chord(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye)
{
    if (m_recorder) {
        m_recorder->Record(0x0830, {ye, xe, ys, xs, b, r, t, l});
        return true;
    }
    return ArcShape(1, l, t, r, b, xs, ys, xe, ye);
}

bool RKSysDC::Pie(int32_t l, int32_t t, int32_t r, int32_t b, int32_t xs, int32_t ys, int32_t xe, int32_t ye)
{
    if (m_recorder) {
        m_recorder->Record(0x081A, {ye, xe, ys, xs, b, r, t, l});
        return true;
    }
    return ArcShape(2, l, t, r, b, xs, ys, xe, ye);
}

bool RKSysDC::FloodFill(int32_t x, int32_t y, RKSysColorRef colour)
{
    return ExtFloodFill(x, y, colour, RKSYS_FLOODFILLBORDER);
}

bool RKSysDC::ExtFloodFill(int32_t x, int32_t y, RKSysColorRef colour, uint32_t type)
{
    Paint brush;
    if (!m_bitmap || !MakeBrushPaint(&brush, m_state.brush, false))
        return false;
    RKSysPoint p = ToDevice(x, y);
    if (!PtVisible(x, y))
        return false;
    ChangeScope scope(this);
    int32_t w = m_bitmap->GetWidth(), h = m_bitmap->GetHeight();
    uint32_t key = ColourToRaw(colour);
    auto fillable = [&](int32_t px, int32_t py) {
        uint32_t raw = m_bitmap->GetRaw(px, py);
        return type == RKSYS_FLOODFILLSURFACE ? raw == key : raw != key;
    };
    if (!fillable(p.x, p.y))
        return false;
    // Which pixels may be reached: inside the clip.
    std::vector<uint8_t> state(static_cast<size_t>(w) * h, 0); // 1 = allowed, 2 = done
    for (const RKSysRect& c : ClipRects())
        for (int32_t yy = c.top; yy < c.bottom; ++yy)
            std::memset(&state[static_cast<size_t>(yy) * w + c.left], 1, static_cast<size_t>(c.right - c.left));
    std::vector<RKSysPoint> stack{p};
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> spans;
    while (!stack.empty()) {
        RKSysPoint q = stack.back();
        stack.pop_back();
        size_t row = static_cast<size_t>(q.y) * w;
        if (state[row + q.x] != 1 || !fillable(q.x, q.y))
            continue;
        int32_t l = q.x, r = q.x;
        while (l > 0 && state[row + l - 1] == 1 && fillable(l - 1, q.y))
            --l;
        while (r + 1 < w && state[row + r + 1] == 1 && fillable(r + 1, q.y))
            ++r;
        std::memset(&state[row + l], 2, static_cast<size_t>(r - l + 1));
        spans.push_back({q.y, {l, r + 1}});
        for (int32_t ny : {q.y - 1, q.y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            size_t nrow = static_cast<size_t>(ny) * w;
            for (int32_t xx = l; xx <= r; ++xx) {
                if (state[nrow + xx] == 1 && fillable(xx, ny)) {
                    stack.push_back({xx, ny});
                    while (xx <= r && state[nrow + xx] == 1 && fillable(xx, ny))
                        ++xx;
                }
            }
        }
    }
    FillSpans(spans, brush);
    return true;
}

RKSysColorRef RKSysDC::SetPixel(int32_t x, int32_t y, RKSysColorRef colour)
{
    if (!m_bitmap || !PtVisible(x, y))
        return RKSYS_CLR_INVALID;
    ChangeScope scope(this);
    RKSysPoint p = ToDevice(x, y);
    uint32_t raw = ColourToRaw(colour);
    m_bitmap->SetRaw(p.x, p.y, raw);
    Touched(p.x, p.y, p.x + 1, p.y + 1);
    return RawToColour(raw);
}

RKSysColorRef RKSysDC::GetPixel(int32_t x, int32_t y) const
{
    if (!m_bitmap || !PtVisible(x, y))
        return RKSYS_CLR_INVALID;
    RKSysPoint p = ToDevice(x, y);
    return RawToColour(m_bitmap->GetRaw(p.x, p.y));
}

RKSysColorRef RKSysDC::GetNearestColor(RKSysColorRef colour) const
{
    return RawToColour(ColourToRaw(colour));
}

void RKSysDC::PatRect(const RKSysRect& r, uint32_t rop, const RKSysBrush* brush)
{
    if (!m_bitmap || DcEmpty(r))
        return;
    uint32_t index = (rop >> 16) & 0xFF;
    Paint pattern;
    if (DcRopUsesPattern(index) && !MakeBrushPaint(&pattern, brush, true))
        return;
    PatRectWith(r, rop, pattern);
}

void RKSysDC::SolidRect(const RKSysRect& r, RKSysColorRef colour)
{
    if (!m_bitmap || DcEmpty(r))
        return;
    Paint paint;
    paint.rop2 = m_state.rop2;
    paint.mask = DcValueMask(m_bitmap);
    paint.orgX = m_state.brushOrg.x + m_deviceOrigin.x;
    paint.orgY = m_state.brushOrg.y + m_deviceOrigin.y;
    paint.type = Paint::Solid;
    paint.raw = ColourToRaw(colour);
    PatRectWith(r, RKSYS_PATCOPY, paint);
}

void RKSysDC::PatRectWith(const RKSysRect& r, uint32_t rop, const Paint& pattern)
{
    uint32_t index = (rop >> 16) & 0xFF;
    bool usesPattern = DcRopUsesPattern(index);
    uint32_t mask = DcValueMask(m_bitmap);
    for (const RKSysRect& c0 : ClipRects()) {
        RKSysRect c = DcIntersect(c0, r);
        if (DcEmpty(c))
            continue;
        Touched(c.left, c.top, c.right, c.bottom);
        for (int32_t y = c.top; y < c.bottom; ++y) {
            if (index == 0xF0 && pattern.type == Paint::Solid && m_bitmap->GetBitCount() == 32) {
                auto* row = reinterpret_cast<uint32_t*>(m_bitmap->Row(y));
                std::fill(row + c.left, row + c.right, pattern.raw);
                continue;
            }
            for (int32_t x = c.left; x < c.right; ++x) {
                uint32_t p = 0;
                if (usesPattern)
                    pattern.At(x, y, &p);
                uint32_t d = m_bitmap->GetRaw(x, y);
                m_bitmap->SetRaw(x, y, DcRop3(index, p, 0, d) & mask);
            }
        }
    }
}

bool RKSysDC::FillRect(const RKSysRect& rect, RKSysBrush* brush)
{
    if (!brush)
        return false;
    ChangeScope scope(this);
    PatRect(ToDevice(rect), RKSYS_PATCOPY, brush);
    return true;
}

bool RKSysDC::FrameRect(const RKSysRect& rect, RKSysBrush* brush)
{
    if (!brush || rect.left >= rect.right || rect.top >= rect.bottom)
        return false;
    ChangeScope scope(this);
    RKSysRect d = ToDevice(rect);
    PatRect({d.left, d.top, d.right, d.top + 1}, RKSYS_PATCOPY, brush);
    PatRect({d.left, d.bottom - 1, d.right, d.bottom}, RKSYS_PATCOPY, brush);
    PatRect({d.left, d.top + 1, d.left + 1, d.bottom - 1}, RKSYS_PATCOPY, brush);
    PatRect({d.right - 1, d.top + 1, d.right, d.bottom - 1}, RKSYS_PATCOPY, brush);
    return true;
}

bool RKSysDC::InvertRect(const RKSysRect& rect)
{
    ChangeScope scope(this);
    PatRect(ToDevice(rect), RKSYS_DSTINVERT, nullptr);
    return true;
}

bool RKSysDC::FillRgn(const RKSysRegion* region, RKSysBrush* brush)
{
    if (!region || !brush)
        return false;
    ChangeScope scope(this);
    for (const RKSysRect& r : region->GetRects())
        PatRect(ToDevice(r), RKSYS_PATCOPY, brush);
    return true;
}

bool RKSysDC::PaintRgn(const RKSysRegion* region)
{
    return FillRgn(region, m_state.brush);
}

bool RKSysDC::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop)
{
    ChangeScope scope(this);
    int64_t x1 = static_cast<int64_t>(x) + width, y1 = static_cast<int64_t>(y) + height;
    RKSysRect r{std::min<int32_t>(x, DcClamp32(x1)), std::min<int32_t>(y, DcClamp32(y1)), std::max<int32_t>(x, DcClamp32(x1)),
                std::max<int32_t>(y, DcClamp32(y1))};
    PatRect(ToDevice(r), rop, m_state.brush);
    return true;
}

// ---------------------------------------------------------------- blits

namespace RKSysDCImpl {

bool DcSameFormat(const RKSysBitmap* a, const RKSysBitmap* b)
{
    if (a->GetBitCount() != b->GetBitCount() || a->IsMonoDDB() != b->IsMonoDDB())
        return false;
    if (a->GetBitCount() > 8)
        return a->GetBitCount() == 24 || std::memcmp(a->GetMasks(), b->GetMasks(), 12) == 0;
    const auto& ta = a->GetColourTable();
    const auto& tb = b->GetColourTable();
    return ta.size() == tb.size() && std::memcmp(ta.data(), tb.data(), ta.size() * sizeof(RKSysRGBQuad)) == 0;
}

} // namespace RKSysDCImpl

// Destination (dx, dy, dw, dh) and source (sx, sy, sw, sh) in store pixels;
// negative extents mirror. Nearest sampling at pixel centres.
bool RKSysDC::BlitCore(int32_t dx, int32_t dy, int32_t dw, int32_t dh, const RKSysBitmap* src, RKSysColorRef srcBk,
                       int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop, bool srcMono)
{
    RKSysBitmap* dst = m_bitmap;
    if (!dst)
        return false;
    uint32_t index = (rop >> 16) & 0xFF;
    bool usesSource = DcRopUsesSource(index);
    if (!usesSource) {
        int64_t x1 = static_cast<int64_t>(dx) + dw, y1 = static_cast<int64_t>(dy) + dh;
        PatRect({std::min<int32_t>(dx, DcClamp32(x1)), std::min<int32_t>(dy, DcClamp32(y1)),
                 std::max<int32_t>(dx, DcClamp32(x1)), std::max<int32_t>(dy, DcClamp32(y1))},
                rop, m_state.brush);
        return true;
    }
    if (!src || dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return false;
    bool mirrorX = (dw < 0) != (sw < 0), mirrorY = (dh < 0) != (sh < 0);
    if (dw < 0) { dx += dw; dw = -dw; }
    if (dh < 0) { dy += dh; dh = -dh; }
    // A negative source extent counts from its first pixel back: x, x - 1,
    // ... x + width + 1, the mirrored copy of a whole bitmap starting at
    // its last column or row.
    if (sw < 0) { sx += sw + 1; sw = -sw; }
    if (sh < 0) { sy += sh + 1; sh = -sh; }
    Paint pattern;
    bool usesPattern = DcRopUsesPattern(index);
    if (usesPattern && !MakeBrushPaint(&pattern, m_state.brush, true))
        usesPattern = false;
    uint32_t mask = DcValueMask(dst);
    bool oneToOne = dw == sw && dh == sh && !mirrorX && !mirrorY;
    bool same = DcSameFormat(src, dst);
    srcMono = srcMono || src->IsMonoDDB();

    // Source raw -> destination raw.
    std::vector<uint32_t> lut;
    int conv = 0; // 0 same, 1 table, 2 colour to mono, 3 by colour
    if (same) {
        conv = 0;
    } else if (src->GetBitCount() <= 8) {
        conv = 1;
        lut.resize(size_t{1} << src->GetBitCount());
        for (size_t i = 0; i < lut.size(); ++i) {
            if (srcMono && !dst->IsMonoDDB())
                lut[i] = ColourToRaw(i ? m_state.bkColour : m_state.textColour);
            else if (dst->IsMonoDDB())
                lut[i] = src->RawToColour(static_cast<uint32_t>(i)) == (srcBk & 0xFFFFFF) ? 1 : 0;
            else
                lut[i] = dst->ColourToRaw(src->RawToColour(static_cast<uint32_t>(i)));
        }
    } else {
        conv = dst->IsMonoDDB() ? 2 : 3;
    }
    uint32_t lastIn = 0, lastOut = 0;
    bool haveLast = false;
    auto convert = [&](uint32_t raw) -> uint32_t {
        switch (conv) {
        case 0: return raw;
        case 1: return raw < lut.size() ? lut[raw] : 0;
        case 2: return src->RawToColour(raw) == (srcBk & 0xFFFFFF) ? 1 : 0;
        default:
            if (!haveLast || raw != lastIn) {
                lastIn = raw;
                lastOut = dst->ColourToRaw(src->RawToColour(raw));
                haveLast = true;
            }
            return lastOut;
        }
    };

    // A blit within one bitmap reads a snapshot of the source.
    std::unique_ptr<RKSysBitmap> snapshotOwner;
    std::vector<uint8_t> snapshot;
    const uint8_t* snapBase = nullptr;
    size_t snapStride = 0;
    int32_t srcW = src->GetWidth(), srcH = src->GetHeight();
    int32_t sx0 = std::max(sx, 0), sy0 = std::max(sy, 0);
    int32_t sx1 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(sx) + sw, srcW));
    int32_t sy1 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(sy) + sh, srcH));
    if (sx0 >= sx1 || sy0 >= sy1)
        return true;
    if (src == dst) {
        int bpp = src->GetBitCount();
        snapStride = src->GetStride();
        snapshot.resize(snapStride * static_cast<size_t>(sy1 - sy0));
        for (int32_t y = sy0; y < sy1; ++y)
            std::memcpy(&snapshot[snapStride * static_cast<size_t>(y - sy0)], src->Row(y), snapStride);
        snapBase = snapshot.data();
        (void)bpp;
    }
    auto srcRow = [&](int32_t y) -> const uint8_t* {
        return snapBase ? snapBase + snapStride * static_cast<size_t>(y - sy0) : src->Row(y);
    };
    auto readRaw = [&](const uint8_t* row, int32_t x) { return RKSysBitmap::ReadRaw(row, x, src->GetBitCount()); };
    // 24-bit colour is blue, green, red: the same word as a blue-first pixel.
    const bool rgbTo32 = src->GetBitCount() == 24 && dst->IsBgrx() && !srcMono && !dst->IsMonoDDB();

    RKSysRect dstRect{dx, dy, DcClamp32(static_cast<int64_t>(dx) + dw), DcClamp32(static_cast<int64_t>(dy) + dh)};
    // The column map, -1 where the source has no pixel, over the part of
    // the destination that can be drawn (never wider than the bitmap).
    int32_t colFrom = std::max(dstRect.left, 0), colTo = std::min(dstRect.right, dst->GetWidth());
    if (colFrom >= colTo)
        return true;
    // Bands of one picture stretched row by row ask for the same columns
    // each time: the thread keeps the last map.
    struct ColumnMap {
        int64_t key[9] = {};
        std::vector<int32_t> map;
        // The map as runs of one source column (column, count), when it has
        // no gap: an enlarged row reads each source pixel once.
        std::vector<std::pair<int32_t, int32_t>> runs;
    };
    thread_local ColumnMap columns;
    const int64_t key[9] = {dx, dw, sx, sw, mirrorX, colFrom, colTo, sx0, sx1};
    if (columns.map.size() != static_cast<size_t>(colTo - colFrom) || !std::equal(key, key + 9, columns.key)) {
        std::copy(key, key + 9, columns.key);
        columns.map.resize(static_cast<size_t>(colTo - colFrom));
        // Column x takes source column ((2i + 1) sw) / (2 dw), i = x - dx,
        // stepped by its quotient and remainder rather than divided.
        const int64_t den = 2 * static_cast<int64_t>(dw), step = 2 * static_cast<int64_t>(sw);
        const int64_t first = (2 * (static_cast<int64_t>(colFrom) - dx) + 1) * sw;
        const int64_t stepQ = step / den, stepR = step % den;
        int64_t q = first / den, r = first % den;
        for (int32_t x = colFrom; x < colTo; ++x) {
            int64_t c = mirrorX ? sw - 1 - q : q;
            c += sx;
            columns.map[static_cast<size_t>(x - colFrom)] = (c < sx0 || c >= sx1) ? -1 : static_cast<int32_t>(c);
            q += stepQ;
            r += stepR;
            if (r >= den) {
                r -= den;
                ++q;
            }
        }
        columns.runs.clear();
        for (int32_t c : columns.map) {
            if (c < 0) {
                columns.runs.clear();
                break;
            }
            if (!columns.runs.empty() && columns.runs.back().first == c)
                ++columns.runs.back().second;
            else
                columns.runs.emplace_back(c, 1);
        }
        // Runs pay only when columns repeat.
        if (columns.runs.size() * 2 > columns.map.size())
            columns.runs.clear();
    }
    const std::vector<int32_t>& colMap = columns.map;
    auto col = [&](int32_t x) { return colMap[static_cast<size_t>(x - colFrom)]; };
    int bpp = dst->GetBitCount();
    for (const RKSysRect& c0 : ClipRects()) {
        RKSysRect c = DcIntersect(c0, dstRect);
        if (DcEmpty(c))
            continue;
        int64_t lastRy = -1;
        int32_t lastY = INT32_MIN, lastA = 0, lastE = 0;
        for (int32_t y = c.top; y < c.bottom; ++y) {
            int64_t ry = ((2 * (static_cast<int64_t>(y) - dy) + 1) * sh) / (2 * static_cast<int64_t>(dh));
            if (mirrorY)
                ry = sh - 1 - ry;
            ry += sy;
            if (ry < sy0 || ry >= sy1)
                continue;
            const uint8_t* srow = srcRow(static_cast<int32_t>(ry));
            int32_t a = c.left, e = c.right;
            // Trim the columns the source does not cover.
            while (a < e && col(a) < 0)
                ++a;
            while (e > a && col(e - 1) < 0)
                --e;
            if (a >= e)
                continue;
            Touched(a, y, e, y + 1);
            uint8_t* drow = dst->Row(y);
            if (index == 0xCC && conv == 0 && bpp >= 8) {
                if (oneToOne) {
                    size_t bytesPer = static_cast<size_t>(bpp / 8);
                    // Distinct bitmaps here (a blit within one reads a snapshot).
                    DcCopyRow(drow + bytesPer * a, srow + bytesPer * col(a), bytesPer * (e - a));
                    continue;
                }
                if (bpp == 32) {
                    auto* d32 = reinterpret_cast<uint32_t*>(drow);
                    // A row that repeats the previous source row copies the
                    // row just made.
                    if (ry == lastRy && y == lastY + 1 && a == lastA && e == lastE) {
                        DcCopyRow(drow + 4 * static_cast<size_t>(a), dst->Row(lastY) + 4 * static_cast<size_t>(a),
                                  4 * static_cast<size_t>(e - a));
                    } else {
                        // Packed bits after an odd-sized header need not be
                        // word-aligned: each pixel is loaded bytewise.
                        const int32_t* map = colMap.data() + (a - colFrom);
                        for (int32_t x = a; x < e; ++x)
                            std::memcpy(&d32[x], srow + 4 * static_cast<size_t>(*map++), 4);
                    }
                    lastRy = ry;
                    lastY = y;
                    lastA = a;
                    lastE = e;
                    continue;
                }
            }
            // Copies of pictures to a 32-bit blue-first surface (a table for
            // indexes, plain colour from 24 bits) go by rows: this is every
            // decoded picture's way to the screen. At their own size the
            // source columns run on without a gap.
            if (index == 0xCC && bpp == 32 && oneToOne &&
                ((conv == 3 && rgbTo32) || (conv == 1 && src->GetBitCount() == 8 && lut.size() == 256))) {
                uint32_t* d32 = reinterpret_cast<uint32_t*>(drow) + a;
                const int32_t n = e - a;
                if (conv == 3) {
                    const uint8_t* q = srow + 3 * static_cast<size_t>(col(a));
                    for (int32_t i = 0; i < n; ++i, q += 3)
                        d32[i] = (uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16) & mask;
                } else {
                    const uint8_t* q = srow + col(a);
                    const uint32_t* table = lut.data();
                    for (int32_t i = 0; i < n; ++i)
                        d32[i] = table[q[i]] & mask;
                }
                continue;
            }
            if (index == 0xCC && bpp == 32 && conv == 3 && rgbTo32) {
                // The row is made once in the thread's scratch row and
                // streamed to every destination row that repeats it: the
                // paper is written, never read back, so its lines are not
                // fetched first.
                thread_local std::vector<uint32_t> made;
                if (!(ry == lastRy && y == lastY + 1 && a == lastA && e == lastE)) {
                    made.resize(static_cast<size_t>(e - a));
                    const int32_t* map = colMap.data() + (a - colFrom);
                    const int32_t lastColumn = srcW - 1;
                    const uint32_t keep = mask & 0xFFFFFFu;
                    uint32_t* out = made.data();
                    // Four bytes read at once, but never past the row's last pixel.
                    auto pixel = [&](int32_t sc) {
                        const uint8_t* p = srow + 3 * static_cast<size_t>(sc);
                        uint32_t raw;
                        if (sc < lastColumn)
                            std::memcpy(&raw, p, 4);
                        else
                            raw = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                        return raw & keep;
                    };
                    if (a == colFrom && e == colTo && !columns.runs.empty()) {
                        for (std::pair<int32_t, int32_t> run : columns.runs) {
                            // Copies: the rows written could otherwise be the run's own memory.
                            const int32_t count = run.second;
                            const uint32_t raw = pixel(run.first);
                            for (int32_t k = 0; k < count; ++k)
                                *out++ = raw;
                        }
                    } else {
                        for (int32_t x = a; x < e; ++x)
                            *out++ = pixel(*map++);
                    }
                    lastRy = ry;
                    lastA = a;
                    lastE = e;
                }
                lastY = y;
                DcStreamRow(reinterpret_cast<uint32_t*>(drow) + a, made.data(), static_cast<size_t>(e - a));
                continue;
            }
            if (index == 0xCC && bpp == 32 && conv == 1) {
                auto* d32 = reinterpret_cast<uint32_t*>(drow);
                // A stretched row repeated copies the row just made.
                if (ry == lastRy && y == lastY + 1 && a == lastA && e == lastE) {
                    DcCopyRow(drow + 4 * static_cast<size_t>(a), dst->Row(lastY) + 4 * static_cast<size_t>(a),
                              4 * static_cast<size_t>(e - a));
                    lastY = y;
                    continue;
                }
                lastRy = ry;
                lastY = y;
                lastA = a;
                lastE = e;
                const int srcBits = src->GetBitCount();
                for (int32_t x = a; x < e; ++x) {
                    const int32_t sc = col(x);
                    if (sc < 0)
                        continue;
                    const uint8_t* p = srow + 3 * static_cast<size_t>(sc);
                    const uint32_t raw = srcBits == 24 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                         : srcBits == 8 ? srow[sc]
                                                        : readRaw(srow, sc);
                    d32[x] = (conv == 1 ? (raw < lut.size() ? lut[raw] : 0) : raw) & mask;
                }
                continue;
            }
            for (int32_t x = a; x < e; ++x) {
                int32_t sc = col(x);
                if (sc < 0)
                    continue;
                uint32_t s = convert(readRaw(srow, sc));
                if (index == 0xCC) {
                    dst->SetRaw(x, y, s & mask);
                    continue;
                }
                uint32_t p = 0;
                if (usesPattern)
                    pattern.At(x, y, &p);
                uint32_t d = dst->GetRaw(x, y);
                dst->SetRaw(x, y, DcRop3(index, p, s, d) & mask);
            }
        }
    }
    return true;
}

bool RKSysDC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                     int32_t ySrc, uint32_t rop)
{
    ChangeScope scope(this);
    RKSysPoint d0 = ToDevice(x, y), d1 = ToDevice(x + width, y + height);
    uint32_t index = (rop >> 16) & 0xFF;
    if (!DcRopUsesSource(index))
        return BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, nullptr, 0, 0, 0, 0, 0, rop, false);
    if (!source || !source->m_bitmap)
        return false;
    RKSysPoint s0 = source->ToDevice(xSrc, ySrc), s1 = source->ToDevice(xSrc + width, ySrc + height);
    return BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, source->m_bitmap, source->ResolveColour(source->m_state.bkColour),
                    s0.x, s0.y, s1.x - s0.x, s1.y - s0.y, rop, false);
}

bool RKSysDC::StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const RKSysDC* source, int32_t xSrc,
                         int32_t ySrc, int32_t widthSrc, int32_t heightSrc, uint32_t rop)
{
    ChangeScope scope(this);
    RKSysPoint d0 = ToDevice(x, y), d1 = ToDevice(x + width, y + height);
    uint32_t index = (rop >> 16) & 0xFF;
    if (!DcRopUsesSource(index))
        return BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, nullptr, 0, 0, 0, 0, 0, rop, false);
    if (!source || !source->m_bitmap)
        return false;
    RKSysPoint s0 = source->ToDevice(xSrc, ySrc), s1 = source->ToDevice(xSrc + widthSrc, ySrc + heightSrc);
    return BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, source->m_bitmap, source->ResolveColour(source->m_state.bkColour),
                    s0.x, s0.y, s1.x - s0.x, s1.y - s0.y, rop, false);
}

namespace RKSysDCImpl {

// A bitmap over DIB bits of `rows` rows in the header's format, the bits
// checked against what the caller says exists.
std::unique_ptr<RKSysBitmap> DcDibOver(const RKSysBitmapInfo* info, uint32_t usage, const void* bits, uint32_t rows,
                                     size_t bitsBytes, const RKSysPalette* palette, RKSysDibFormat* format)
{
    if (!bits || !RKSysBitmap::ParseBitmapInfo(info, usage, format) || rows == 0)
        return nullptr;
    if (rows > static_cast<uint32_t>(format->height))
        rows = static_cast<uint32_t>(format->height);
    uint64_t need = static_cast<uint64_t>(format->stride) * rows;
    if (need > bitsBytes)
        return nullptr;
    // A header of our own with the rows present and a resolved table.
    std::vector<uint8_t> header(40 + 12 + 256 * 4, 0);
    RKSysBitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = format->width;
    h.biHeight = format->topDown ? -static_cast<int32_t>(rows) : static_cast<int32_t>(rows);
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(format->bitCount);
    bool fields = format->bitCount == 16 || format->bitCount == 32;
    h.biCompression = fields ? RKSYS_BI_BITFIELDS : RKSYS_BI_RGB;
    std::memcpy(header.data(), &h, 40);
    if (fields) {
        std::memcpy(header.data() + 40, format->masks, 12);
    } else if (format->bitCount <= 8) {
        std::vector<RKSysRGBQuad> table = format->colours;
        if (usage == RKSYS_DIB_PAL_COLORS) {
            table.clear();
            for (uint16_t i : format->paletteIndices) {
                RKSysColorRef c = palette ? palette->IndexToColour(i) : 0;
                table.push_back({RKSysGetB(c), RKSysGetG(c), RKSysGetR(c), 0});
            }
        }
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(table.size(), 256));
        reinterpret_cast<RKSysBitmapInfoHeader*>(header.data())->biClrUsed = n ? n : 0;
        if (n == 0) {
            table.assign(1, RKSysRGBQuad{0, 0, 0, 0});
            n = 1;
            reinterpret_cast<RKSysBitmapInfoHeader*>(header.data())->biClrUsed = 1;
        }
        std::memcpy(header.data() + 40, table.data(), n * 4);
    }
    return std::unique_ptr<RKSysBitmap>(RKSysBitmap::CreateOverPixels(
        reinterpret_cast<const RKSysBitmapInfo*>(header.data()), const_cast<void*>(bits)));
}

} // namespace RKSysDCImpl

int RKSysDC::SetDIBitsToDevice(int32_t x, int32_t y, uint32_t width, uint32_t height, int32_t xSrc, int32_t ySrc,
                               uint32_t startScan, uint32_t lines, const void* bits, const RKSysBitmapInfo* info,
                               uint32_t usage, size_t bitsBytes)
{
    RKSysDibFormat f;
    auto dib = DcDibOver(info, usage, bits, lines, bitsBytes, m_state.palette, &f);
    if (!dib || width > static_cast<uint32_t>(INT32_MAX) || height > static_cast<uint32_t>(INT32_MAX))
        return 0;
    ChangeScope scope(this);
    int32_t rows = dib->GetHeight();
    int64_t tempTop;
    if (f.topDown)
        tempTop = static_cast<int64_t>(ySrc) - startScan;
    else
        // Bottom-up: ySrc counts from the bottom row; the buffer's first
        // line is scan line startScan.
        tempTop = static_cast<int64_t>(rows) + startScan - ySrc - height;
    RKSysPoint d = ToDevice(x, y);
    BlitCore(d.x, d.y, static_cast<int32_t>(width), static_cast<int32_t>(height), dib.get(), 0, xSrc,
             DcClamp32(tempTop), static_cast<int32_t>(width), static_cast<int32_t>(height), RKSYS_SRCCOPY, false);
    return rows;
}

int RKSysDC::StretchDIBits(int32_t x, int32_t y, int32_t width, int32_t height, int32_t xSrc, int32_t ySrc,
                           int32_t widthSrc, int32_t heightSrc, const void* bits, const RKSysBitmapInfo* info,
                           uint32_t usage, uint32_t rop, size_t bitsBytes)
{
    RKSysDibFormat f;
    uint32_t index = (rop >> 16) & 0xFF;
    if (!DcRopUsesSource(index)) {
        ChangeScope scope(this);
        RKSysPoint d0 = ToDevice(x, y), d1 = ToDevice(x + width, y + height);
        BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, nullptr, 0, 0, 0, 0, 0, rop, false);
        return std::abs(height);
    }
    if (!info)
        return 0;
    auto dib = DcDibOver(info, usage, bits, static_cast<uint32_t>(std::abs(static_cast<int64_t>(info->bmiHeader.biHeight)) & 0x7FFFFFFF),
                       bitsBytes, m_state.palette, &f);
    if (!dib)
        return 0;
    ChangeScope scope(this);
    int64_t top = ySrc;
    int64_t h = heightSrc;
    if (!f.topDown) {
        // Measured from the bottom row.
        top = static_cast<int64_t>(f.height) - ySrc - heightSrc;
    }
    RKSysPoint d0 = ToDevice(x, y), d1 = ToDevice(x + width, y + height);
    int32_t sTop = DcClamp32(top), sH = DcClamp32(h);
    BlitCore(d0.x, d0.y, d1.x - d0.x, d1.y - d0.y, dib.get(), 0, xSrc, sTop, widthSrc, sH, rop, false);
    return f.height;
}

bool RKSysDC::ScrollDC(int32_t dx, int32_t dy, const RKSysRect* scroll, const RKSysRect* clip, RKSysRegion* update,
                       RKSysRect* updateRect)
{
    if (!m_bitmap)
        return false;
    ChangeScope scope(this);
    RKSysRect all{-m_deviceOrigin.x, -m_deviceOrigin.y, m_bitmap->GetWidth() - m_deviceOrigin.x,
                  m_bitmap->GetHeight() - m_deviceOrigin.y};
    RKSysPoint lt = {all.left, all.top}, rb = {all.right, all.bottom};
    DPtoLP(&lt, 1);
    DPtoLP(&rb, 1);
    RKSysRect area = scroll ? *scroll : RKSysRect{lt.x, lt.y, rb.x, rb.y};
    if (clip)
        area = DcIntersect(area, *clip);
    RKSysRect devArea = ToDevice(area);
    RKSysPoint o = ToDevice(0, 0), m = ToDevice(dx, dy);
    int32_t ddx = m.x - o.x, ddy = m.y - o.y;
    // The destination is limited to the area: copy from area shifted back.
    RKSysRect moved{devArea.left + ddx, devArea.top + ddy, devArea.right + ddx, devArea.bottom + ddy};
    RKSysRect target = DcIntersect(moved, devArea);
    if (!DcEmpty(target))
        BlitCore(target.left, target.top, target.right - target.left, target.bottom - target.top, m_bitmap, 0,
                 target.left - ddx, target.top - ddy, target.right - target.left, target.bottom - target.top,
                 RKSYS_SRCCOPY, false);
    RKSysRegion uncovered(devArea);
    RKSysRegion covered(target);
    uncovered.Combine(uncovered, covered, RKSysRegion::RGN_DIFF);
    uncovered.Offset(-m_deviceOrigin.x, -m_deviceOrigin.y);
    if (update)
        update->CopyFrom(uncovered);
    if (updateRect) {
        RKSysRect box;
        uncovered.GetBox(&box);
        RKSysPoint p[2] = {{box.left, box.top}, {box.right, box.bottom}};
        DPtoLP(p, 2);
        *updateRect = uncovered.IsEmpty() ? RKSysRect{0, 0, 0, 0} : RKSysRect{p[0].x, p[0].y, p[1].x, p[1].y};
    }
    return true;
}

// ---------------------------------------------------------------- text

namespace RKSysDCImpl {

// The pen advance of each character: glyph advance, character extra, the
// justification spread over the break characters, or the caller's widths.
std::vector<int32_t> DcAdvances(const RKSysFont* font, const char* text, uint32_t count, const int32_t* dx,
                              int32_t charExtra, int32_t justifyExtra, int32_t justifyCount)
{
    std::vector<int32_t> adv(count, 0);
    int32_t breaks = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (static_cast<uint8_t>(text[i]) == 0x20)
            ++breaks;
    int32_t spread = justifyCount > 0 ? justifyExtra : 0;
    int32_t seen = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (dx) {
            adv[i] = dx[i];
            continue;
        }
        adv[i] = (font ? font->GetAdvance(c) : 0) + charExtra;
        if (spread && c == 0x20 && breaks > 0) {
            // The extra is shared out, earlier breaks taking the remainder.
            int32_t share = spread / breaks + (seen < spread % breaks ? 1 : 0);
            adv[i] += share;
            ++seen;
        }
    }
    return adv;
}

} // namespace RKSysDCImpl

void RKSysDC::DrawTextLine(int32_t x, int32_t y, const char* text, uint32_t count, const int32_t* dx,
                           const RKSysRect* clip)
{
    // x, y: store pixels of the baseline start.
    const RKSysFont* font = m_state.font;
    if (!font || !m_bitmap)
        return;
    std::vector<int32_t> adv =
        DcAdvances(font, text, count, dx, m_state.charExtra, m_state.justifyExtra, m_state.justifyCount);
    RKSysColorRef textColour = ResolveColour(m_state.textColour);
    uint32_t textRaw = ColourToRaw(textColour);
    uint32_t mask = DcValueMask(m_bitmap);
    std::vector<RKSysRect> rects = ClipRects();
    if (clip) {
        std::vector<RKSysRect> narrowed;
        for (const RKSysRect& r : rects) {
            RKSysRect c = DcIntersect(r, *clip);
            if (!DcEmpty(c))
                narrowed.push_back(c);
        }
        rects.swap(narrowed);
    }
    auto plot = [&](int32_t px, int32_t py, uint8_t coverage) {
        for (const RKSysRect& c : rects) {
            if (py < c.top || py >= c.bottom || px < c.left || px >= c.right)
                continue;
            Touched(px, py, px + 1, py + 1);
            if (coverage == 255) {
                m_bitmap->SetRaw(px, py, textRaw & mask);
            } else {
                RKSysColorRef d = m_bitmap->RawToColour(m_bitmap->GetRaw(px, py));
                auto mix = [&](uint8_t a, uint8_t b) {
                    return static_cast<uint8_t>((a * coverage + b * (255 - coverage) + 127) / 255);
                };
                RKSysColorRef c = RKSysRGB(mix(RKSysGetR(textColour), RKSysGetR(d)), mix(RKSysGetG(textColour), RKSysGetG(d)),
                                           mix(RKSysGetB(textColour), RKSysGetB(d)));
                m_bitmap->SetRaw(px, py, m_bitmap->ColourToRaw(c) & mask);
            }
            return;
        }
    };
    if (rects.empty())
        return;
    RKSysRect bounds = rects.front();
    for (const RKSysRect& r : rects) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    int64_t penX = x;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t advance = adv[i];
        if (penX > bounds.right + 4096 || penX < bounds.left - 4096 - font->GetMetrics().tmMaxCharWidth) {
            // Far outside what can be drawn: only the pen moves.
            penX += advance;
            continue;
        }
        const RKSysFont::Glyph& g = font->GetGlyph(static_cast<uint8_t>(text[i]));
        int32_t gx = static_cast<int32_t>(penX) + g.left, gy = y - g.top;
        if (gx >= bounds.right || gx + g.width <= bounds.left || gy >= bounds.bottom || gy + g.rows <= bounds.top) {
            penX += advance;
            continue;
        }
        for (int32_t row = 0; row < g.rows; ++row) {
            const uint8_t* cov = g.coverage.data() + static_cast<size_t>(row) * g.width;
            for (int32_t col = 0; col < g.width; ++col)
                if (cov[col])
                    plot(gx + col, gy + row, cov[col]);
        }
        penX += advance;
    }
    penX = std::clamp<int64_t>(penX, INT32_MIN / 2, INT32_MAX / 2);
    const RKSysLogFontA& lf = font->GetLogFont();
    int32_t thick = font->GetLineThickness();
    auto line = [&](int32_t top) {
        int32_t from = std::max<int32_t>(x, bounds.left), to = std::min<int32_t>(static_cast<int32_t>(penX), bounds.right);
        for (int32_t yy = top; yy < top + thick; ++yy)
            for (int32_t xx = from; xx < to; ++xx)
                plot(xx, yy, 255);
    };
    if (lf.lfUnderline)
        line(y + font->GetUnderlinePosition());
    if (lf.lfStrikeOut)
        line(y - font->GetStrikeoutPosition());
}

bool RKSysDC::ExtTextOut(int32_t x, int32_t y, uint32_t options, const RKSysRect* rect, const char* text,
                         uint32_t count, const int32_t* dx)
{
    if (count > 0 && !text)
        return false;
    if (count > 1 << 20)
        return false;
    ChangeScope scope(this);
    const RKSysFont* font = m_state.font;
    RKSysRect devRect{};
    if (rect)
        devRect = ToDevice(*rect);
    if ((options & RKSYS_ETO_OPAQUE) && rect)
        SolidRect(devRect, m_state.bkColour);
    if (count == 0 || !font)
        return true;
    const RKSysTextMetricA& tm = font->GetMetrics();
    std::vector<int32_t> adv =
        DcAdvances(font, text, count, dx, m_state.charExtra, m_state.justifyExtra, m_state.justifyCount);
    int64_t width = 0;
    for (int32_t a : adv)
        width += a;
    uint32_t align = m_state.textAlign;
    RKSysPoint ref = (align & RKSYS_TA_UPDATECP) ? m_state.position : RKSysPoint{x, y};
    RKSysPoint d = ToDevice(ref);
    int32_t w = DcClamp32(width);
    int32_t left = d.x;
    if ((align & RKSYS_TA_CENTER) == RKSYS_TA_CENTER)
        left -= w / 2;
    else if (align & RKSYS_TA_RIGHT)
        left -= w;
    int32_t baseline = d.y + tm.tmAscent;
    if ((align & RKSYS_TA_BASELINE) == RKSYS_TA_BASELINE)
        baseline = d.y;
    else if (align & RKSYS_TA_BOTTOM)
        baseline = d.y - tm.tmDescent;
    if (m_state.bkMode == RKSYS_OPAQUE && !(options & RKSYS_ETO_OPAQUE)) {
        RKSysBrush* bk = RKSysBrush::CreateSolidBrush(m_state.bkColour);
        RKSysRect cell{left, baseline - tm.tmAscent, left + w, baseline + tm.tmDescent};
        if (options & RKSYS_ETO_CLIPPED && rect)
            cell = DcIntersect(cell, devRect);
        PatRect(cell, RKSYS_PATCOPY, bk);
        RKSysGdiObject::DeleteObject(bk);
    }
    DrawTextLine(left, baseline, text, count, dx, (options & RKSYS_ETO_CLIPPED) && rect ? &devRect : nullptr);
    if (align & RKSYS_TA_UPDATECP) {
        if ((align & RKSYS_TA_CENTER) == RKSYS_TA_CENTER) {
        } else if (align & RKSYS_TA_RIGHT) {
            m_state.position.x -= w;
        } else {
            m_state.position.x += w;
        }
    }
    return true;
}

bool RKSysDC::TextOut(int32_t x, int32_t y, const char* text, int count)
{
    if (m_recorder)
        return RKSysDCImpl::RecordText(*m_recorder, x, y, text, count);
    if (count < 0)
        return false;
    return ExtTextOut(x, y, 0, nullptr, text, static_cast<uint32_t>(count), nullptr);
}

bool RKSysDC::TextOutW(int32_t x, int32_t y, const char16_t* text, int count)
{
    if (count < 0 || (count > 0 && !text) || count > 1 << 20)
        return false;
    if (count == 0)
        return TextOut(x, y, "", 0);
    const bool symbol = m_state.font && m_state.font->GetLogFont().lfCharSet == RKSYS_SYMBOL_CHARSET;
    const uint32_t page = symbol ? 42u : RK_CP_ACP;
    std::string narrow(static_cast<size_t>(count) * 2, '\0');
    const int written = RKSysWideCharToMultiByte(page, text, count, narrow.data(), static_cast<int>(narrow.size()));
    if (written <= 0)
        return false;
    return TextOut(x, y, narrow.data(), written);
}

bool RKSysDC::GetTextExtentPoint32(const char* text, int count, RKSysSize* size) const
{
    if (!size || count < 0 || (count > 0 && !text))
        return false;
    const RKSysFont* font = m_state.font;
    std::vector<int32_t> adv = DcAdvances(font, text, static_cast<uint32_t>(count), nullptr, m_state.charExtra,
                                        m_state.justifyExtra, m_state.justifyCount);
    int64_t w = 0;
    for (int32_t a : adv)
        w += a;
    size->cx = DcClamp32(w);
    size->cy = font ? font->GetMetrics().tmHeight : 0;
    return true;
}

bool RKSysDC::GetTextExtentExPoint(const char* text, int count, int32_t maxExtent, int32_t* fit, int32_t* dx,
                                   RKSysSize* size) const
{
    if (!size || count < 0 || (count > 0 && !text))
        return false;
    const RKSysFont* font = m_state.font;
    std::vector<int32_t> adv = DcAdvances(font, text, static_cast<uint32_t>(count), nullptr, m_state.charExtra,
                                        m_state.justifyExtra, m_state.justifyCount);
    int64_t w = 0;
    int32_t fits = 0;
    bool stopped = false;
    for (int i = 0; i < count; ++i) {
        w += adv[i];
        if (dx)
            dx[i] = DcClamp32(w);
        if (!stopped && w <= maxExtent)
            ++fits;
        else
            stopped = true;
    }
    if (fit)
        *fit = fits;
    size->cx = DcClamp32(w);
    size->cy = font ? font->GetMetrics().tmHeight : 0;
    return true;
}

bool RKSysDC::GetTextMetrics(RKSysTextMetricA* metrics) const
{
    if (!metrics || !m_state.font)
        return false;
    *metrics = m_state.font->GetMetrics();
    return true;
}

int RKSysDC::GetTextFace(int count, char* face) const
{
    if (!m_state.font)
        return 0;
    std::string name = RKSysUtf8ToAnsi(m_state.font->GetLogFont().lfFaceName[0] ? std::string(m_state.font->GetLogFont().lfFaceName)
                                                                                : m_state.font->GetFaceName());
    if (!face)
        return static_cast<int>(name.size() + 1);
    if (count <= 0)
        return 0;
    size_t n = std::min(name.size(), static_cast<size_t>(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = 0;
    return static_cast<int>(n);
}

bool RKSysDC::GetCharWidth32(uint32_t first, uint32_t last, int32_t* widths) const
{
    if (!widths || last < first || last > 0xFF || !m_state.font)
        return false;
    for (uint32_t c = first; c <= last; ++c)
        widths[c - first] = m_state.font->GetAdvance(static_cast<uint8_t>(c));
    return true;
}

namespace RKSysDCImpl {

struct DcTextLine {
    std::string text;
    int32_t width;
};

} // namespace RKSysDCImpl

int RKSysDC::DrawText(const char* text, int count, RKSysRect* rect, uint32_t format)
{
    if (!text || !rect)
        return 0;
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    if (count > 1 << 20)
        return 0;
    const RKSysFont* font = m_state.font;
    if (!font)
        return 0;
    const RKSysTextMetricA& tm = font->GetMetrics();
    std::string s(text, static_cast<size_t>(count));
    if (!(format & RKSYS_DT_NOPREFIX)) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '&' && i + 1 < s.size()) {
                ++i;
                out.push_back(s[i]);
            } else if (s[i] != '&') {
                out.push_back(s[i]);
            }
        }
        s.swap(out);
    }
    int32_t tabWidth = 8 * std::max(1, tm.tmAveCharWidth);
    auto measure = [&](const std::string& t) {
        int64_t w = 0;
        for (char c : t) {
            if (c == '\t' && (format & RKSYS_DT_EXPANDTABS))
                w = (w / tabWidth + 1) * tabWidth;
            else
                w += font->GetAdvance(static_cast<uint8_t>(c)) + m_state.charExtra;
        }
        return DcClamp32(w);
    };
    // Paragraphs, then lines within the rectangle's width.
    std::vector<std::string> paragraphs;
    if (format & RKSYS_DT_SINGLELINE) {
        paragraphs.push_back(s);
    } else {
        std::string cur;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' || s[i] == '\n') {
                paragraphs.push_back(cur);
                cur.clear();
                if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                    ++i;
            } else {
                cur.push_back(s[i]);
            }
        }
        paragraphs.push_back(cur);
    }
    int32_t maxWidth = rect->right - rect->left;
    std::vector<DcTextLine> lines;
    for (const std::string& p : paragraphs) {
        if (!(format & RKSYS_DT_WORDBREAK) || (format & RKSYS_DT_SINGLELINE)) {
            lines.push_back({p, measure(p)});
            continue;
        }
        size_t start = 0;
        if (p.empty())
            lines.push_back({std::string(), 0});
        while (start < p.size()) {
            // The longest run of whole words that fits; a word wider than
            // the line is cut where it stops fitting.
            size_t end = start, lastBreak = std::string::npos;
            while (end < p.size()) {
                size_t wordEnd = end;
                while (wordEnd < p.size() && p[wordEnd] == ' ')
                    ++wordEnd;
                while (wordEnd < p.size() && p[wordEnd] != ' ')
                    ++wordEnd;
                if (measure(p.substr(start, wordEnd - start)) > maxWidth && end > start) {
                    lastBreak = end;
                    break;
                }
                end = wordEnd;
                if (measure(p.substr(start, end - start)) > maxWidth) {
                    // A single word too wide: cut by characters.
                    size_t cut = start + 1;
                    while (cut < end && measure(p.substr(start, cut + 1 - start)) <= maxWidth)
                        ++cut;
                    lastBreak = cut;
                    break;
                }
            }
            if (lastBreak == std::string::npos)
                lastBreak = end;
            std::string l = p.substr(start, lastBreak - start);
            while (!l.empty() && l.back() == ' ')
                l.pop_back();
            lines.push_back({l, measure(l)});
            start = lastBreak;
            while (start < p.size() && p[start] == ' ')
                ++start;
        }
    }
    int32_t lineHeight = tm.tmHeight;
    int32_t total = lineHeight * static_cast<int32_t>(lines.size());
    if (format & RKSYS_DT_CALCRECT) {
        int32_t widest = 0;
        for (const auto& l : lines)
            widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    ChangeScope scope(this);
    int32_t y = rect->top;
    if (format & RKSYS_DT_SINGLELINE) {
        if (format & RKSYS_DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & RKSYS_DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    uint32_t savedAlign = m_state.textAlign;
    m_state.textAlign = RKSYS_TA_LEFT | RKSYS_TA_TOP;
    for (const auto& l : lines) {
        int32_t x = rect->left;
        if (format & RKSYS_DT_CENTER)
            x = rect->left + (maxWidth - l.width) / 2;
        else if (format & RKSYS_DT_RIGHT)
            x = rect->right - l.width;
        std::string drawn = l.text;
        std::vector<int32_t> widths;
        if (format & RKSYS_DT_EXPANDTABS) {
            int64_t pos = 0;
            for (char c : drawn) {
                int64_t next = c == '\t' ? (pos / tabWidth + 1) * tabWidth : pos + font->GetAdvance(static_cast<uint8_t>(c)) + m_state.charExtra;
                widths.push_back(DcClamp32(next - pos));
                pos = next;
            }
            for (char& c : drawn)
                if (c == '\t')
                    c = ' ';
        }
        ExtTextOut(x, y, (format & RKSYS_DT_NOCLIP) ? 0 : RKSYS_ETO_CLIPPED, rect, drawn.data(),
                   static_cast<uint32_t>(drawn.size()), widths.empty() ? nullptr : widths.data());
        y += lineHeight;
    }
    m_state.textAlign = savedAlign;
    if (format & RKSYS_DT_SINGLELINE)
        return (format & (RKSYS_DT_VCENTER | RKSYS_DT_BOTTOM)) ? (y - rect->top) : lineHeight;
    return total;
}
