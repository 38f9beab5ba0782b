#include "platform/RKSysDCImpl.h"

using namespace RKSysDCImpl;

// ---------------------------------------------------------------- creation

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

bool RKSysDC::SetMiterLimit(float limit, float* previous)
{
    if (!(limit >= 1.0f) || !std::isfinite(limit))
        return false;
    if (previous)
        *previous = m_state.miterLimit;
    m_state.miterLimit = limit;
    return true;
}

int RKSysDC::SetArcDirection(int direction)
{
    return RKSysDCImpl::SwapMode(m_state.arcDirection, direction, direction == 1 || direction == 2);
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
    int64_t cx = dx + s.viewportOrg.x;
    if (Mirrored())
        cx = static_cast<int64_t>(m_bitmap ? m_bitmap->GetWidth() : 0) - 1 - cx;
    return {DcClamp32(cx + m_deviceOrigin.x), DcClamp32(dy + s.viewportOrg.y + m_deviceOrigin.y)};
}

RKSysPoint RKSysDC::EdgeToDevice(int32_t x, int32_t y) const
{
    RKSysPoint p = ToDevice(x, y);
    if (Mirrored())
        p.x = DcClamp32(static_cast<int64_t>(p.x) + 1);
    return p;
}

void RKSysDC::BlitCorners(int32_t x, int32_t y, int32_t width, int32_t height, RKSysPoint* d0, RKSysPoint* d1) const
{
    *d0 = EdgeToDevice(x, y);
    *d1 = EdgeToDevice(DcClamp32(int64_t(x) + width), DcClamp32(int64_t(y) + height));
    if (Mirrored() && (m_state.layout & RKSYS_LAYOUT_BITMAPORIENTATIONPRESERVED))
        std::swap(d0->x, d1->x);
}

uint32_t RKSysDC::SetLayout(uint32_t layout)
{
    std::swap(layout, m_state.layout);
    return layout;
}

RKSysRect RKSysDC::ToDevice(const RKSysRect& r) const
{
    RKSysPoint a = EdgeToDevice(r.left, r.top), b = EdgeToDevice(r.right, r.bottom);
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
