#include "rklib2/RKDSVideo/RKVideoCaptureFilter.h"

#include <cstdlib>
#include <cstring>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

namespace {

// Pictures larger than this are damage.
constexpr int32_t kCaptureMaxSide = 16384;

uint32_t CaptureRowBytes(int32_t width, int32_t bits)
{
    return uint32_t((int64_t(width) * bits + 31) / 32 * 4);
}

} // namespace

RKVideoCaptureFilter::RKVideoCaptureFilter() = default;

RKVideoCaptureFilter::~RKVideoCaptureFilter()
{
    Stop();
    m_current.Release();
}

int32_t RKVideoCaptureFilter::CheckMediaType(const RKGUID& formatType, const uint8_t* format, uint32_t formatSize)
{
    uint32_t at = 0;
    if (formatType == RKFormatVideoInfo)
        at = 48;
    else if (formatType == RKFormatVideoInfo2)
        at = 72;
    else
        return kFalse;
    // The header must lie inside the format block.
    if (!format || formatSize < at + 40)
        return kFalse;
    const uint8_t* p = format + at;
    auto u32 = [p](int o) { return uint32_t(p[o]) | uint32_t(p[o + 1]) << 8 | uint32_t(p[o + 2]) << 16 | uint32_t(p[o + 3]) << 24; };
    auto u16 = [p](int o) { return uint16_t(p[o] | p[o + 1] << 8); };
    RKSysBitmapInfoHeader h{};
    h.biSize = u32(0);
    h.biWidth = int32_t(u32(4));
    h.biHeight = int32_t(u32(8));
    h.biPlanes = u16(12);
    h.biBitCount = u16(14);
    h.biCompression = u32(16);
    h.biSizeImage = u32(20);
    h.biXPelsPerMeter = int32_t(u32(24));
    h.biYPelsPerMeter = int32_t(u32(28));
    h.biClrUsed = u32(32);
    h.biClrImportant = u32(36);
    if (h.biCompression != 0)
        return kFalse;
    // The renderer writes 16-, 24- and 32-bit RGB, of a size a picture can have.
    if ((h.biBitCount != 16 && h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 ||
        h.biWidth > kCaptureMaxSide || h.biHeight == 0 || std::abs(int64_t(h.biHeight)) > kCaptureMaxSide)
        return kFalse;
    RKCriticalSectionLock lock(GetLock());
    m_header = h;
    m_headerKnown = true;
    return kOk;
}

bool RKVideoCaptureFilter::CopyPicture(const uint8_t* data, uint32_t size, IRKDIBSurface* surface) const
{
    const int32_t w = m_header.biWidth;
    const int32_t h = int32_t(std::abs(int64_t(m_header.biHeight)));
    const uint32_t srcRow = CaptureRowBytes(w, m_header.biBitCount);
    // A sample shorter than its picture is not read past its end.
    if (!data || uint64_t(srcRow) * uint64_t(h) > size)
        return false;
    auto* bits = static_cast<uint8_t*>(surface->GetBits());
    if (!bits)
        return false;
    const uint32_t dstRow = CaptureRowBytes(w, 24);
    const bool bottomUp = m_header.biHeight > 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = data + size_t(bottomUp ? h - 1 - y : y) * srcRow;
        uint8_t* d = bits + size_t(y) * dstRow;
        switch (m_header.biBitCount) {
        case 24:
            std::memcpy(d, s, size_t(w) * 3);
            break;
        case 32:
            for (int32_t x = 0; x < w; ++x)
                std::memcpy(d + 3 * x, s + 4 * x, 3);
            break;
        default: // 16-bit 5-5-5
            for (int32_t x = 0; x < w; ++x) {
                const uint16_t v = uint16_t(s[2 * x] | s[2 * x + 1] << 8);
                const uint8_t b = uint8_t(v & 31), g = uint8_t((v >> 5) & 31), r = uint8_t((v >> 10) & 31);
                d[3 * x] = uint8_t(b << 3 | b >> 2);
                d[3 * x + 1] = uint8_t(g << 3 | g >> 2);
                d[3 * x + 2] = uint8_t(r << 3 | r >> 2);
            }
            break;
        }
    }
    return true;
}

int32_t RKVideoCaptureFilter::DoRenderSample(const uint8_t* data, uint32_t size, int64_t start, int64_t end)
{
    MarkActive();
    {
        RKCriticalSectionLock lock(GetLock());
        RKInterfacePtr<IRKDIBSurface> surface;
        if (m_headerKnown && m_app && m_app->CreateInstance(CLSID_RKDIBSurface, IID_IRKDIBSurface, surface) && surface) {
            m_frameRect = RKRect(0, 0, m_header.biWidth, int32_t(std::abs(int64_t(m_header.biHeight))));
            if (surface->CreateWithDepth(m_frameRect, 24) && CopyPicture(data, size, surface.Get()))
                m_frames.push_back(Frame{surface, start + GetTimeOffset(), end + GetTimeOffset()});
        }
    }
    Signal();
    return kOk;
}

bool RKVideoCaptureFilter::IsActive()
{
    if (RKCaptureFilter::IsActive())
        return true;
    RKCriticalSectionLock lock(GetLock());
    return !m_frames.empty();
}

void RKVideoCaptureFilter::GetFrame(RKInterfacePtr<IRKDIBSurface>& surface, const int32_t* timeMs, bool noWait)
{
    const int64_t t = int64_t(timeMs ? *timeMs : 0) * 10000;
    for (;;) {
        GetLock().Enter();
        while (!m_frames.empty()) {
            Frame& f = m_frames.front();
            if (f.start > t)
                break; // later: the one before stays shown
            if (f.end >= t) {
                m_current = f.surface;
                break;
            }
            m_frames.pop_front();
        }
        if (!m_frames.empty() || noWait || !RKCaptureFilter::IsActive()) {
            surface = m_current;
            GetLock().Leave();
            return;
        }
        // Reset under the lock: a frame that arrives now signals after it.
        ResetWait();
        GetLock().Leave();
        Wait();
    }
}

size_t RKVideoCaptureFilter::GetQueuedFrameCount()
{
    RKCriticalSectionLock lock(GetLock());
    return m_frames.size();
}

void RKVideoCaptureFilter::Empty()
{
    m_frames.clear();
}

bool RKVideoCaptureFilter::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKVideoCaptureFilter)) {
        AddRef();
        *out = static_cast<IRKUnknown*>(this);
        return true;
    }
    return RKUnknown::QueryInterface(iid, out);
}

IRKUnknown* RKCreateVideoCaptureFilter(void*)
{
    return static_cast<IRKUnknown*>(new RKVideoCaptureFilter);
}
