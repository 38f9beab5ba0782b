#include "rklib2/RKGfxLib2/RKGDISurface.h"

#include <algorithm>
#include <cstring>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysGdiObject.h"
#include "rklib2/RKGfxLib2/RKDIBAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDC.h"
#include "rklib2/RKGfxLib2/RKGfxException.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceInitFailedException.h"
#include "rklib2/RKGfxUtil/RKGfxGdiTypes.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace RKGDISurfaceDetail {

// A window context for the length of a scope, from the session.
class WindowDC {
public:
    explicit WindowDC(IRKGfxSession* session) : m_session(session), m_dc(session ? session->GetWindowDC() : nullptr) {}
    ~WindowDC()
    {
        if (m_session)
            m_session->ReleaseWindowDC(m_dc);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    RKSysDC* Get() const { return m_dc; }

private:
    IRKGfxSession* m_session;
    RKSysDC* m_dc;
};

// Bitmaps of one layout copy as raw rows, as a one-to-one source copy
// through contexts would; false when the layouts differ.
bool CopyRows(RKSysBitmap* to, int32_t x, int32_t y, const RKSysBitmap* from, int32_t xFrom, int32_t yFrom,
              int32_t width, int32_t height)
{
    const int bits = from->GetBitCount();
    if (bits != to->GetBitCount() || bits < 16 || from->IsMonoDDB() || to->IsMonoDDB())
        return false;
    if (bits != 24 && std::memcmp(from->GetMasks(), to->GetMasks(), 12) != 0)
        return false;
    // Clipped to both bitmaps, moving the two corners together.
    int64_t l = std::max<int64_t>({0, x, int64_t(x) - xFrom});
    int64_t t = std::max<int64_t>({0, y, int64_t(y) - yFrom});
    int64_t r = std::min<int64_t>({int64_t(to->GetWidth()), int64_t(x) + width,
                                   int64_t(x) - xFrom + from->GetWidth()});
    int64_t b = std::min<int64_t>({int64_t(to->GetHeight()), int64_t(y) + height,
                                   int64_t(y) - yFrom + from->GetHeight()});
    if (l >= r || t >= b)
        return true;
    const size_t per = size_t(bits / 8), bytes = per * size_t(r - l);
    const int32_t dx = xFrom - x, dy = yFrom - y;
    const bool whole = l == 0 && r == to->GetWidth() && dx == 0 && to->GetWidth() == from->GetWidth() &&
                       to->GetRowStep() == from->GetRowStep() && size_t(to->GetRowStep()) == to->GetStride() &&
                       to->GetStride() == bytes;
    if (whole) {
        std::memcpy(to->Row(int32_t(t)), from->Row(int32_t(t + dy)), bytes * size_t(b - t));
        return true;
    }
    for (int64_t row = t; row < b; ++row)
        std::memcpy(to->Row(int32_t(row)) + per * size_t(l), from->Row(int32_t(row + dy)) + per * size_t(l + dx),
                    bytes);
    return true;
}

// Copies between two bitmaps, through two memory contexts unless the
// layouts agree.
void Copy(IRKGfxSession* session, RKSysBitmap* to, int32_t x, int32_t y, RKSysBitmap* from, int32_t xFrom,
          int32_t yFrom, int32_t width, int32_t height)
{
    if (to != from && width > 0 && height > 0 && CopyRows(to, x, y, from, xFrom, yFrom, width, height))
        return;
    WindowDC window(session);
    RKSysDC* a = RKSysDC::CreateCompatibleDC(window.Get());
    RKSysDC* b = RKSysDC::CreateCompatibleDC(window.Get());
    if (a && b) {
        RKSysGdiObject* oldA = a->SelectObject(to);
        RKSysGdiObject* oldB = b->SelectObject(from);
        a->BitBlt(x, y, width, height, b, xFrom, yFrom, RKSYS_SRCCOPY);
        a->SelectObject(oldA);
        b->SelectObject(oldB);
    }
    if (a)
        RKSysDC::DeleteDC(a);
    if (b)
        RKSysDC::DeleteDC(b);
}

} // namespace RKGDISurfaceDetail

RKGDISurface::RKGDISurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session) : RKGfxSurface(owner, session) {}

RKGDISurface::~RKGDISurface()
{
    FreeEverything();
}

void RKGDISurface::FreeEverything()
{
    EndCopy(false);
    delete m_pixelBuffer;
    m_pixelBuffer = nullptr;
    m_lockCount = 0;
    FreeWrapper(true);
    for (RKGfxDC* retired : m_retired) {
        RKSysDC* memory = retired->GetHDC();
        retired->Release();
        if (memory)
            RKSysDC::DeleteDC(memory);
    }
    m_retired.clear();
    m_retiredUses = 0;
    FreeSpare();
    if (m_deviceBitmap)
        RKSysGdiObject::DeleteObject(m_deviceBitmap);
    m_deviceBitmap = nullptr;
}

void RKGDISurface::EndCopy(bool writeBack)
{
    if (!m_copyBitmap)
        return;
    if (writeBack && m_pixelBuffer && !m_pixelBuffer->readOnly && m_deviceBitmap)
        RKGDISurfaceDetail::Copy(m_session.Get(), m_deviceBitmap, m_copyOffset.x, m_copyOffset.y, m_copyBitmap, 0, 0,
                                 m_copyRect.Width(), m_copyRect.Height());
    // A lock still out keeps its buffer: the copy stays (and is written
    // back again when it ends).
    if (m_lockCount > 0)
        return;
    delete m_pixelBuffer;
    m_pixelBuffer = nullptr;
    // The section is kept for the next copy of the same size.
    FreeSpare();
    m_spareInfo = std::move(m_copyInfo);
    m_spareInfoBytes = m_copyInfoBytes;
    m_spareBitmap = m_copyBitmap;
    m_spareBits = m_copyBits;
    m_copyBits = nullptr;
    m_copyBitmap = nullptr;
    m_copyRect.SetInvalid();
}

void RKGDISurface::FreeSpare()
{
    if (m_spareBitmap)
        RKSysGdiObject::DeleteObject(m_spareBitmap);
    m_spareBitmap = nullptr;
    m_spareBits = nullptr;
    m_spareInfo.reset();
}

void RKGDISurface::FreeWrapper(bool force)
{
    if (!m_dc)
        return;
    if (m_dcUseCount > 0 && !force)
        return;
    RKGfxDC* wrapper = m_dc;
    m_dc = nullptr;
    RKSysDC* memory = wrapper->GetHDC();
    if (m_alphaPlane && m_dcTakesAlpha)
        m_alphaPlane->ReleaseHDC();
    if (memory && m_previousBitmap)
        memory->SelectObject(m_previousBitmap);
    m_previousBitmap = nullptr;
    if (m_dcUseCount > 0) {
        // Still lent: the caller's pointer stays valid until its ReleaseDC.
        wrapper->Attach(memory, nullptr);
        m_retired.push_back(wrapper);
        m_retiredUses += m_dcUseCount;
        m_dcUseCount = 0;
        return;
    }
    wrapper->Release();
    if (memory)
        RKSysDC::DeleteDC(memory);
}

void RKGDISurface::SetRect(const RKRect& rect, bool* changed)
{
    EndCopy(true);
    RKGfxSurface::SetRect(rect, changed);
}

void RKGDISurface::OffsetRect(const RKPoint& point)
{
    EndCopy(true);
    RKGfxSurface::OffsetRect(point);
}

void RKGDISurface::Create(const RKRect& rect)
{
    EndCopy(true);
    FreeWrapper(true);
    if (m_deviceBitmap)
        RKSysGdiObject::DeleteObject(m_deviceBitmap);
    m_deviceBitmap = nullptr;
    FreeSpare();
    if (m_alphaPlane) {
        RKInterfacePtr<IRKAlphaSurface> plane = std::move(m_alphaPlane);
        plane->Close();
    }
    RKGfxPixelFormat screen;
    if (m_session)
        m_session->GetScreenFormat(screen);
    if (m_depth == -1)
        m_depth = screen.bitsPerPixel;
    RKRect r = rect;
    if (r.Width() < 1) {
        r.right = r.left + 1;
        RKTRACE("WARNING: Empty rect called to initialize surface \n");
    }
    if (r.Height() < 1) {
        r.bottom = r.top + 1;
        RKTRACE("WARNING: Empty rect called to initialize surface \n");
    }
    // The format of the storage: the screen's when the depths agree, else
    // the standard layout of the depth (as the bitmap copies lay it out).
    if (m_depth == screen.bitsPerPixel)
        m_pixelFormat = screen;
    else
        m_pixelFormat.SetDepth(m_depth, !(m_depth == 16 && screen.GetDepth() == 15));
    // The layer's display keeps 32-bit pixels: device bitmaps are made in
    // that format, and the bitmap copies convert to the surface's depth.
    m_deviceBitmap = RKSysBitmap::CreateDeviceBitmap(r.Width(), r.Height(), 32);
    if (!m_deviceBitmap)
        throw RKGfxSurfaceInitFailedException(static_cast<IRKGfxSurface*>(this));
    m_rect = r;
    m_allocatedWidth = r.Width();
    m_allocatedHeight = r.Height();
    if (m_alphaMode == 1) {
        if (!m_alphaPlane)
            m_alphaPlane.Attach(new RKDIBAlphaSurface(this, m_session.Get()));
        if (!m_alphaPlane->Init(m_rect))
            throw RKGfxSurfaceInitFailedException(static_cast<IRKGfxSurface*>(this));
    }
}

void RKGDISurface::Close()
{
    FreeEverything();
    RKGfxSurface::Close();
}

void RKGDISurface::Clone(RKInterfacePtr<IRKGfxSurface>& out)
{
    out.Release();
    RKInterfacePtr<RKGDISurface> copy;
    copy.Attach(new RKGDISurface(nullptr, m_session.Get()));
    copy->SetAlphaMode(m_alphaMode);
    copy->m_depth = m_depth;
    copy->Create(m_rect);
    // The same pixels whatever this surface's alpha says, and the same alpha.
    BlitRegion(copy.Get(), m_rect, RKPoint(0, 0), RKGfxRegion(m_rect), 255, RKGfxDrawIgnoreSourceAlpha);
    if (m_alphaPlane && copy->m_alphaPlane)
        copy->m_alphaPlane->CopyRect(m_alphaPlane.Get(), m_rect, m_rect);
    out = static_cast<IRKGfxSurface*>(copy.Get());
}

void RKGDISurface::EndAccess()
{
    if (m_holdCount <= 0)
        return;
    if (--m_holdCount == 0)
        FreeWrapper(false);
}

RKGfxDC* RKGDISurface::GetDC(bool withAlpha)
{
    if (m_alphaIgnored == 1)
        withAlpha = false;
    if (!m_dc) {
        if (!m_deviceBitmap)
            return nullptr;
        EndCopy(true);
        RKSysDC* memory = nullptr;
        {
            RKGDISurfaceDetail::WindowDC window(m_session.Get());
            memory = RKSysDC::CreateCompatibleDC(window.Get());
        }
        if (!memory)
            return nullptr;
        m_previousBitmap = memory->SelectObject(m_deviceBitmap);
        m_dc = new RKGfxDC(memory, nullptr);
        m_dc->SetOrigin(m_rect.TopLeft());
        m_dcTakesAlpha = false;
        if (m_alphaPlane && withAlpha) {
            if (RKSysDC* mask = m_alphaPlane->GetHDC()) {
                m_dc->SetMaskHDC(mask);
                m_dcTakesAlpha = true;
            }
        }
        m_dcUseCount = 0;
    }
    ++m_dcUseCount;
    return m_dc;
}

void RKGDISurface::ReleaseDC()
{
    if (m_dc && m_dcUseCount > 0) {
        if (--m_dcUseCount == 0 && m_holdCount == 0)
            FreeWrapper(false);
        return;
    }
    // The release of a wrapper taken away while lent.
    if (m_retiredUses > 0 && --m_retiredUses == 0)
        for (RKGfxDC* retired : m_retired) {
            RKSysDC* memory = retired->GetHDC();
            retired->Release();
            if (memory)
                RKSysDC::DeleteDC(memory);
        }
    if (m_retiredUses == 0)
        m_retired.clear();
}

RKGfxPixelBuffer* RKGDISurface::LockDib(const RKRect& rect, int32_t readOnly)
{
    if (!m_deviceBitmap)
        return nullptr;
    FreeWrapper(false);
    RKRect asked = rect;
    if (asked.IsEmpty() || m_holdCount > 0)
        asked = m_rect;
    if (!asked.Intersect(m_rect))
        return nullptr;
    if (m_copyBitmap && !m_copyRect.ContainsRect(asked)) {
        // A buffer still out cannot be replaced under its holder.
        if (m_lockCount > 0)
            return nullptr;
        EndCopy(true);
    }
    if (!m_copyBitmap) {
        int32_t depth = m_depth == 15 ? 16 : m_depth;
        uint32_t entries = depth <= 8 ? (1u << depth) : (depth == 16 ? 3 : 0);
        size_t bytes = 40 + 4 * size_t(entries);
        std::unique_ptr<uint8_t[]> info(new uint8_t[bytes]());
        RKSysBitmapInfoHeader h{};
        h.biSize = 40;
        h.biWidth = asked.Width();
        h.biHeight = -(asked.Height() + 1);
        h.biPlanes = 1;
        h.biBitCount = uint16_t(depth);
        if (depth == 16) {
            RKGfxPixelFormat screen;
            if (m_session)
                m_session->GetScreenFormat(screen);
            if (screen.GetDepth() != 15) {
                h.biCompression = RKSYS_BI_BITFIELDS;
                const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
                std::memcpy(info.get() + 40, masks, 12);
            }
        }
        std::memcpy(info.get(), &h, 40);
        void* bits = nullptr;
        RKSysBitmap* section = nullptr;
        if (m_spareBitmap && m_spareInfoBytes == bytes && std::memcmp(m_spareInfo.get(), info.get(), bytes) == 0) {
            section = m_spareBitmap;
            bits = m_spareBits;
            m_spareBitmap = nullptr;
            m_spareBits = nullptr;
            m_spareInfo.reset();
        } else {
            FreeSpare();
            RKGDISurfaceDetail::WindowDC window(m_session.Get());
            section = RKSysBitmap::CreateDIBSection(reinterpret_cast<RKSysBitmapInfo*>(info.get()),
                                                    RKSYS_DIB_RGB_COLORS, &bits);
        }
        if (!section || !bits) {
            if (section)
                RKSysGdiObject::DeleteObject(section);
            throw new RKGfxException("rklib2/RKGfxLib2/RKGDISurface", __LINE__);
        }
        m_copyInfo = std::move(info);
        m_copyInfoBytes = bytes;
        m_copyBitmap = section;
        m_copyBits = static_cast<uint8_t*>(bits);
        m_copyOffset = RKPoint(asked.left - m_rect.left, asked.top - m_rect.top);
        RKGDISurfaceDetail::Copy(m_session.Get(), m_copyBitmap, 0, 0, m_deviceBitmap, m_copyOffset.x, m_copyOffset.y,
                                 asked.Width(), asked.Height());
        m_copyRect = asked;
        m_pixelBuffer = new RKGfxPixelBuffer(reinterpret_cast<RKSysBitmapInfoHeader*>(m_copyInfo.get()), m_copyBits,
                                             m_copyRect, readOnly != 0);
    }
    if (m_pixelBuffer->readOnly && !readOnly)
        m_pixelBuffer->readOnly = 0;
    ++m_lockCount;
    return m_pixelBuffer;
}

void RKGDISurface::UnlockDib()
{
    if (m_lockCount > 0)
        --m_lockCount;
}
