#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"

#include <cstring>
#include <new>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibSpareRowSection.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurfaceView.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxAlphaComposite.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"
#include "rklib2/RKGfxUtil/RKGfxGdiTypes.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKDIBAlphaSurfaceDetail {

constexpr uint64_t kMaxBytes = uint64_t{1} << 30;
// Pixels a resized plane may hold beyond its rect whatever the ratio.
constexpr int64_t kGrowFreely = 64 * 1024;

// Widths past what any plane may hold are left as they are (and refused).
int32_t Round4(int32_t width)
{
    return width > 0x3FFFFFFF ? width : (width + 3) & ~3;
}

} // namespace RKDIBAlphaSurfaceDetail

RKDIBAlphaSurface::RKDIBAlphaSurface(IRKGfxSurface* owner, IRKGfxSession* session) : RKAlphaSurface(owner, session) {}

RKDIBAlphaSurface::~RKDIBAlphaSurface()
{
    FreeStorage();
}

bool RKDIBAlphaSurface::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKDIBAlphaSurface))
        return Answer(static_cast<IRKDIBAlphaSurface*>(this), out);
    if (IsEqualGUID(iid, IID_IRKDIBSurface)) // the same bytes seen as grey pixels
        return RKAnswerDIBView<IRKDIBSurface>(
            CLSID_RKDIBSurface, IID_IRKDIBSurface, out,
            [this](IRKDIBSurface* surface) { surface->AttachToAlphaSurface(this); });
    return RKAlphaSurface::QueryInterface(iid, out);
}

int32_t RKDIBAlphaSurface::GetBytesPerRow() const
{
    return m_header ? RKDIBAlphaSurfaceDetail::Round4(m_header->bmiHeader.biWidth) : 0;
}

void RKDIBAlphaSurface::FreeStorage()
{
    if (m_dc) {
        m_dcUseCount = 1;
        ReleasePlaneDC();
    }
    while (m_hdcUseCount > 0)
        ReleaseHDC();
    delete m_pixelBuffer;
    m_pixelBuffer = nullptr;
    m_lockCount = 0;
    if (!m_borrowed) {
        if (m_memoryDC) {
            RKSysDC::DeleteDC(m_memoryDC);
            m_memoryDC = nullptr;
            m_hdcUseCount = 0;
        }
        if (m_bitmap)
            RKSysGdiObject::DeleteObject(m_bitmap);
        m_memory.reset();
        m_headerBlock.reset();
    }
    m_memoryBytes = 0;
    m_header = nullptr;
    m_bits = nullptr;
    m_bitmap = nullptr;
    m_sectionStale = false;
    m_borrowed = 0;
}

void RKDIBAlphaSurface::BuildHeader(int32_t width, int32_t height)
{
    m_headerBlock = std::make_unique<uint8_t[]>(kHeaderBytes);
    std::memset(m_headerBlock.get(), 0, kHeaderBytes);
    m_header = reinterpret_cast<RKSysBitmapInfo*>(m_headerBlock.get());
    RKSysBitmapInfoHeader& h = m_header->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = -height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    uint8_t* table = m_headerBlock.get() + 40;
    for (int i = 0; i < 256; ++i) {
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
        table[4 * i + 3] = 0;
    }
}

bool RKDIBAlphaSurface::Allocate(const RKRect& rect, int32_t headerWidth, bool section)
{
    FreeStorage();
    int32_t w = rect.Width(), h = rect.Height();
    if (w <= 0 || h <= 0)
        return false;
    // One spare row lets routines read a row past the last.
    uint64_t bytes = uint64_t(RKDIBAlphaSurfaceDetail::Round4(headerWidth)) * (uint64_t(h) + 1);
    if (headerWidth > 0x3FFFFFFF || bytes > RKDIBAlphaSurfaceDetail::kMaxBytes)
        return false;
    BuildHeader(headerWidth, h);
    if (section) {
        m_bitmap = RKCreateSpareRowSection(m_header, m_bits);
        if (!m_bitmap) {
            m_headerBlock.reset();
            m_header = nullptr;
            return false;
        }
    } else {
        m_memory.reset(new (std::nothrow) uint8_t[bytes]);
        if (!m_memory) {
            m_headerBlock.reset();
            m_header = nullptr;
            return false;
        }
        m_bits = m_memory.get();
    }
    m_memoryBytes = static_cast<size_t>(bytes);
    m_rect = rect;
    m_allocatedWidth = w;
    m_allocatedHeight = h;
    return true;
}

bool RKDIBAlphaSurface::InitFilled(const RKRect& rect, uint8_t value)
{
    RKRect r = rect;
    if (r.IsUnset()) {
        r.Set(0, 0, 1, 1);
        RKTRACE("WARNING: Empty rect called to init surface\n");
    }
    ClearPendingFill();
    if (!Allocate(r, r.Width(), true))
        return false;
    std::memset(m_bits, value, static_cast<size_t>(GetBytesPerRow()) * r.Height());
    return true;
}

bool RKDIBAlphaSurface::Init(const RKRect& rect)
{
    // Fully transparent, nothing pending.
    ClearPendingFill();
    if (!Allocate(rect, rect.Width(), true))
        return false;
    std::memset(m_bits, 0, m_memoryBytes);
    return true;
}

bool RKDIBAlphaSurface::InitInMemory(const RKRect& rect, uint8_t value)
{
    RKRect r = rect;
    if (r.IsUnset()) {
        r.Set(0, 0, 1, 1);
        RKTRACE("WARNING: Empty rect called to init surface\n");
    }
    ClearPendingFill();
    if (!Allocate(r, RKDIBAlphaSurfaceDetail::Round4(r.Width()), false))
        return false;
    std::memset(m_bits, value, static_cast<size_t>(GetBytesPerRow()) * r.Height());
    return true;
}

void RKDIBAlphaSurface::Close()
{
    FreeStorage();
    RKAlphaSurface::Close();
}

void RKDIBAlphaSurface::GetPixelFormat(RKGfxPixelFormat& format)
{
    if (m_header)
        format.SetFromBitmapInfo(&m_header->bmiHeader);
}

bool RKDIBAlphaSurface::SetRect(const RKRect& rect, bool* recreated)
{
    if (recreated)
        *recreated = false;
    if (m_fillRect.Width() != 0 && m_fillRect.Height() != 0)
        m_fillRect.Offset(rect.left - m_rect.left, rect.top - m_rect.top);
    if (rect.Width() <= m_allocatedWidth && (rect.Height() < 0 ? -rect.Height() : rect.Height()) <= m_allocatedHeight) {
        m_rect = rect;
        if (m_pixelBuffer)
            m_pixelBuffer->rect = rect;
        return true;
    }
    if (recreated)
        *recreated = true;
    // A plane resized back and forth (a letter turning) grows to the larger
    // side of each size it had, so that it is not made again every time;
    // not where that would hold much more than the rect asked for.
    const int32_t w = rect.Width(), h = rect.Height() < 0 ? -rect.Height() : rect.Height();
    const int32_t keptW = w > m_allocatedWidth ? w : m_allocatedWidth;
    const int32_t keptH = h > m_allocatedHeight ? h : m_allocatedHeight;
    const int64_t kept = int64_t(keptW) * keptH, asked = int64_t(w) * h;
    if (m_header && rect.Height() > 0 && (keptW > w || keptH > h) &&
        (kept <= 2 * asked || kept <= RKDIBAlphaSurfaceDetail::kGrowFreely)) {
        const RKRect room(rect.left, rect.top, rect.left + keptW, rect.top + keptH);
        if (!(m_bitmap && !m_sectionStale ? Init(room) : InitInMemory(room, 0)))
            return false;
        m_rect = rect;
        return true;
    }
    return m_bitmap && !m_sectionStale ? Init(rect) : InitInMemory(rect, 0);
}

void RKDIBAlphaSurface::MoveTo(const RKPoint& point)
{
    RKRect r = m_rect;
    r.Offset(point.x - m_rect.left, point.y - m_rect.top);
    SetRect(r, nullptr);
}

void RKDIBAlphaSurface::Flush()
{
    if (!FillPending())
        return;
    RKRect r = m_fillRect;
    r.Intersect(m_rect);
    if (r == m_rect && m_bits && !m_borrowed) {
        m_fillRect.Set(0, 0, 0, 0);
        std::memset(m_bits, m_fillValue, static_cast<size_t>(GetBytesPerRow()) * m_rect.Height());
        return;
    }
    RKAlphaSurface::Flush();
}

RKGfxPixelBuffer* RKDIBAlphaSurface::LockBits(const RKRect&, int32_t flags, int32_t)
{
    if (!m_pixelBuffer) {
        if (!m_header || !m_bits)
            return nullptr;
        Flush();
        m_pixelBuffer = new RKGfxPixelBuffer(&m_header->bmiHeader, m_bits, m_rect, (flags & 1) != 0);
    }
    ++m_lockCount;
    return m_pixelBuffer;
}

void RKDIBAlphaSurface::UnlockBits()
{
    if (m_lockCount <= 0)
        return;
    if (--m_lockCount == 0) {
        delete m_pixelBuffer;
        m_pixelBuffer = nullptr;
    }
}

RKSysDC* RKDIBAlphaSurface::GetHDC()
{
    Flush();
    if (m_bitmap && !m_sectionStale) {
        if (!m_memoryDC) {
            m_memoryDC = RKSysDC::CreateCompatibleDC(nullptr);
            if (!m_memoryDC)
                return nullptr;
            m_memoryDC->SelectObject(m_bitmap);
        }
        ++m_hdcUseCount;
        return m_memoryDC;
    }
    if (!m_header || !m_bits)
        return nullptr;
    // Plain memory has no context of its own: lend one of a bridge plane
    // and copy the values back when it comes back.
    if (!m_bridge) {
        m_bridge.Attach(new RKDIBAlphaSurface(nullptr, m_session.Get()));
        if (!m_bridge->Init(m_rect)) {
            m_bridge.Release();
            return nullptr;
        }
        m_bridge->CopyRect(this, m_rect, m_rect);
    }
    ++m_hdcUseCount;
    return m_bridge->GetHDC();
}

void RKDIBAlphaSurface::ReleaseHDC()
{
    if (m_hdcUseCount <= 0)
        return;
    --m_hdcUseCount;
    if (m_bitmap && !m_sectionStale) {
        if (m_hdcUseCount == 0 && m_memoryDC) {
            RKSysDC::DeleteDC(m_memoryDC);
            m_memoryDC = nullptr;
        }
        return;
    }
    if (m_bridge) {
        m_bridge->ReleaseHDC();
        if (m_hdcUseCount == 0) {
            RKInterfacePtr<RKDIBAlphaSurface> bridge = std::move(m_bridge);
            CopyRect(bridge.Get(), m_rect, m_rect);
            bridge->Close();
        }
    }
}

RKGfxDC* RKDIBAlphaSurface::GetPlaneDC(bool alphaOnly)
{
    Flush();
    if (!m_dc) {
        RKSysDC* hdc = GetHDC();
        if (!hdc)
            return nullptr;
        m_dc = alphaOnly ? new RKGfxDC(nullptr, hdc) : new RKGfxDC(hdc, nullptr);
        m_dc->SetOrigin(m_rect.TopLeft());
        m_dcUseCount = 0;
    }
    ++m_dcUseCount;
    return m_dc;
}

void RKDIBAlphaSurface::ReleasePlaneDC()
{
    RKGfxDC* wrapper = RKGfxDC::TakeLastUse(m_dc, m_dcUseCount);
    if (!wrapper)
        return;
    wrapper->Release();
    ReleaseHDC();
}

bool RKDIBAlphaSurface::PrepareMask(const RKRect& rect, uint8_t value)
{
    int64_t area = rect.Area();
    if (rect.Width() <= 0 || rect.Height() <= 0 || area == 0)
        return false;
    // Reuse only when the rows, padded as the header will describe them,
    // fit the storage.
    uint64_t needed = uint64_t(RKDIBAlphaSurfaceDetail::Round4(rect.Width())) * uint64_t(rect.Height());
    if (!m_header || m_borrowed || needed > m_memoryBytes || m_lockCount > 0 || m_hdcUseCount > 0)
        return InitFilled(rect, value);
    // A section keeps its own row length: once the rows differ from it,
    // contexts are lent through a bridge plane.
    if (m_bitmap && RKDIBAlphaSurfaceDetail::Round4(rect.Width()) != RKDIBAlphaSurfaceDetail::Round4(m_bitmap->GetWidth()))
        m_sectionStale = true;
    ClearPendingFill();
    delete m_pixelBuffer;
    m_pixelBuffer = nullptr;
    m_lockCount = 0;
    m_rect = rect;
    m_header->bmiHeader.biWidth = rect.Width();
    m_header->bmiHeader.biHeight = -rect.Height();
    std::memset(m_bits, value, static_cast<size_t>(needed));
    return true;
}

void RKDIBAlphaSurface::AttachToDIBSurface(IRKDIBSurface* surface)
{
    auto* dib = dynamic_cast<RKDIBSurface*>(surface);
    if (!dib || !dib->GetBitmapInfo() || dib->GetBitmapInfo()->bmiHeader.biBitCount != 8)
        return;
    FreeStorage();
    m_borrowed = 1;
    m_header = dib->GetBitmapInfo();
    m_bits = static_cast<uint8_t*>(dib->GetBits());
    m_bitmap = dib->GetBitmap();
    m_session = dib->GetSessionPointer();
    m_allocatedWidth = dib->GetAllocatedWidth();
    m_allocatedHeight = dib->GetAllocatedHeight();
    m_rect = dib->GetRect();
    m_memoryBytes = static_cast<size_t>(GetBytesPerRow()) * static_cast<size_t>(m_allocatedHeight);
}
