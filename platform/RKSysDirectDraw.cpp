#include "platform/RKSysDirectDraw.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/RKSysBitmap.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysDisplayMode.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysPageBlocks.h"
#include "platform/RKSysPixelFill.h"
#include "platform/RKSysRegion.h"
#include "platform/RKSysWindow.h"

namespace {

constexpr size_t kDefaultVideoBudget = size_t{64} << 20;
constexpr int32_t kMaxSide = 16384;

struct Injection {
    int32_t counts[11] = {};
    size_t budget = kDefaultVideoBudget;
};
Injection g_inject;
std::vector<RKSysDirectDraw*> g_devices; // alive, for loss

bool Take(RKSysDDInject::Refusal what)
{
    int32_t& n = g_inject.counts[static_cast<int>(what)];
    if (n <= 0)
        return false;
    --n;
    return true;
}

bool Intersect(RKSysRect& out, const RKSysRect& a, const RKSysRect& b)
{
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left < out.right && out.top < out.bottom;
}

bool IsEmpty(const RKSysRect& r) { return r.left >= r.right || r.top >= r.bottom; }

RKSysRect Union(const RKSysRect& a, const RKSysRect& b)
{
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return RKSysRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

bool Contains(const RKSysRect& outer, const RKSysRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// One channel of a mask: where it starts and how many bits it has.
struct Channel {
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t mask)
    {
        if (!mask)
            return;
        while (!(mask & 1u)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1u) {
            mask >>= 1;
            ++bits;
        }
    }
    uint32_t Read(uint32_t raw) const
    {
        if (bits == 0)
            return 0;
        uint32_t v = (raw >> shift) & ((1u << bits) - 1u);
        if (bits >= 8)
            return v >> (bits - 8);
        // Bit replication, so that the largest value reads as 255.
        uint32_t out = 0;
        for (int pos = 8; pos > 0;) {
            pos -= bits;
            out |= pos >= 0 ? v << pos : v >> -pos;
        }
        return out & 0xFF;
    }
    uint32_t Write(uint32_t c) const
    {
        if (bits == 0)
            return 0;
        return bits >= 8 ? (c << (bits - 8)) << shift : (c >> (8 - bits)) << shift;
    }
};

uint8_t Clamp(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// BT.601 studio range, the integer forms.
void YuvToRgb(int32_t y, int32_t u, int32_t v, uint8_t& r, uint8_t& g, uint8_t& b)
{
    int32_t c = y - 16, d = u - 128, e = v - 128;
    r = Clamp((298 * c + 409 * e + 128) >> 8);
    g = Clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
    b = Clamp((298 * c + 516 * d + 128) >> 8);
}

void RgbToYuv(int32_t r, int32_t g, int32_t b, int32_t& y, int32_t& u, int32_t& v)
{
    y = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
    u = ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
    v = ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
}

// Reads and writes pixels of one format as 0x00RRGGBB.
struct Codec {
    uint32_t fourCC = 0;
    int bytes = 4;
    Channel r{0}, g{0}, b{0};
    explicit Codec(const RKSysDDPixelFormat& f)
        : fourCC((f.dwFlags & RKSYS_DDPF_FOURCC) ? f.dwFourCC : 0),
          bytes(fourCC ? 2 : static_cast<int>(f.dwRGBBitCount / 8)), r(f.dwRBitMask), g(f.dwGBitMask),
          b(f.dwBBitMask)
    {
    }
    uint32_t Raw(const uint8_t* p) const
    {
        uint32_t v = 0;
        std::memcpy(&v, p, static_cast<size_t>(bytes));
        return v;
    }
    void PutRaw(uint8_t* p, uint32_t v) const { std::memcpy(p, &v, static_cast<size_t>(bytes)); }
    // x is the pixel's column: YUV pixels share their pair's colour bytes.
    uint32_t Read(const uint8_t* row, int32_t x) const
    {
        if (fourCC) {
            const uint8_t* q = row + (x & ~1) * 2;
            int32_t y, u, v;
            if (fourCC == RKSYS_FOURCC_YUY2) {
                y = q[(x & 1) ? 2 : 0];
                u = q[1];
                v = q[3];
            } else {
                y = q[(x & 1) ? 3 : 1];
                u = q[0];
                v = q[2];
            }
            uint8_t R, G, B;
            YuvToRgb(y, u, v, R, G, B);
            return (uint32_t{R} << 16) | (uint32_t{G} << 8) | B;
        }
        uint32_t raw = Raw(row + x * bytes);
        return (r.Read(raw) << 16) | (g.Read(raw) << 8) | b.Read(raw);
    }
    // Read of columns first .. first + count - 1 into out; a YUV pair's
    // colour terms are worked out once for both its pixels.
    void ReadRow(const uint8_t* row, int32_t first, int32_t count, uint32_t* out) const
    {
        int32_t x = first;
        const int32_t end = first + count;
        if (fourCC && count > 0) {
            const bool yuy2 = fourCC == RKSYS_FOURCC_YUY2;
            const int y0 = yuy2 ? 0 : 1, y1 = yuy2 ? 2 : 3, uAt = yuy2 ? 1 : 0, vAt = yuy2 ? 3 : 2;
            auto put = [](int32_t luma, int32_t rv, int32_t gv, int32_t bv) {
                const int32_t c = 298 * (luma - 16);
                return (uint32_t{Clamp((c + rv) >> 8)} << 16) | (uint32_t{Clamp((c + gv) >> 8)} << 8) |
                       Clamp((c + bv) >> 8);
            };
            if (x & 1)
                *out++ = Read(row, x++);
            for (; x + 2 <= end; x += 2) {
                const uint8_t* q = row + x * 2;
                const int32_t d = q[uAt] - 128, e = q[vAt] - 128;
                const int32_t rv = 409 * e + 128, gv = -100 * d - 208 * e + 128, bv = 516 * d + 128;
                *out++ = put(q[y0], rv, gv, bv);
                *out++ = put(q[y1], rv, gv, bv);
            }
        }
        for (; x < end; ++x)
            *out++ = Read(row, x);
    }
    uint32_t Encode(uint32_t rgb) const
    {
        return r.Write((rgb >> 16) & 0xFF) | g.Write((rgb >> 8) & 0xFF) | b.Write(rgb & 0xFF);
    }
    void Write(uint8_t* row, int32_t x, uint32_t rgb) const
    {
        if (fourCC) {
            uint8_t* q = row + (x & ~1) * 2;
            int32_t y, u, v;
            RgbToYuv((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, y, u, v);
            bool second = (x & 1) != 0;
            if (fourCC == RKSYS_FOURCC_YUY2) {
                q[second ? 2 : 0] = static_cast<uint8_t>(y);
                q[1] = static_cast<uint8_t>(u);
                q[3] = static_cast<uint8_t>(v);
            } else {
                q[second ? 3 : 1] = static_cast<uint8_t>(y);
                q[0] = static_cast<uint8_t>(u);
                q[2] = static_cast<uint8_t>(v);
            }
            return;
        }
        PutRaw(row + x * bytes, Encode(rgb));
    }
};

bool SameFormat(const RKSysDDPixelFormat& a, const RKSysDDPixelFormat& b)
{
    bool fa = (a.dwFlags & RKSYS_DDPF_FOURCC) != 0, fb = (b.dwFlags & RKSYS_DDPF_FOURCC) != 0;
    if (fa || fb)
        return fa && fb && a.dwFourCC == b.dwFourCC;
    return a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask && a.dwGBitMask == b.dwGBitMask &&
           a.dwBBitMask == b.dwBBitMask;
}

// The formats surfaces may have.
bool CheckFormat(const RKSysDDPixelFormat& f)
{
    if (f.dwFlags & RKSYS_DDPF_FOURCC)
        return f.dwFourCC == RKSYS_FOURCC_YUY2 || f.dwFourCC == RKSYS_FOURCC_UYVY;
    if (!(f.dwFlags & RKSYS_DDPF_RGB))
        return false;
    if (f.dwRGBBitCount != 16 && f.dwRGBBitCount != 24 && f.dwRGBBitCount != 32)
        return false;
    uint64_t all = uint64_t{1} << f.dwRGBBitCount;
    uint32_t m[3] = {f.dwRBitMask, f.dwGBitMask, f.dwBBitMask};
    for (int i = 0; i < 3; ++i) {
        if (!m[i] || m[i] >= all)
            return false;
        for (int j = 0; j < i; ++j)
            if (m[i] & m[j])
                return false;
        uint32_t v = m[i];
        while (!(v & 1u))
            v >>= 1;
        if (v & (v + 1))
            return false; // not one run of bits
    }
    return true;
}

RKSysDDPixelFormat RgbFormat(int32_t bits)
{
    RKSysDDPixelFormat f{};
    f.dwSize = 32;
    f.dwFlags = RKSYS_DDPF_RGB;
    if (bits == 15) {
        f.dwRGBBitCount = 16;
        f.dwRBitMask = 0x7C00;
        f.dwGBitMask = 0x03E0;
        f.dwBBitMask = 0x001F;
    } else if (bits == 16) {
        f.dwRGBBitCount = 16;
        f.dwRBitMask = 0xF800;
        f.dwGBitMask = 0x07E0;
        f.dwBBitMask = 0x001F;
    } else {
        f.dwRGBBitCount = bits == 24 ? 24 : 32;
        f.dwRBitMask = 0xFF0000;
        f.dwGBitMask = 0x00FF00;
        f.dwBBitMask = 0x0000FF;
    }
    return f;
}

// The screen's pixels per device: every primary of a device shows them.
struct Screen {
    RKSysDDPixelFormat format{};
    int32_t width = 0, height = 0, pitch = 0;
    RKSysDDZeroedBytes pixels;
    uint64_t writeMark = 0;
};

// Write marks of surfaces and screens: each write takes the next.
std::atomic<uint64_t> g_writeMarks{0};
uint64_t NextWriteMark() { return ++g_writeMarks; }
std::vector<std::pair<const RKSysDirectDraw*, std::shared_ptr<Screen>>> g_screens;

Screen& ScreenOf(const RKSysDirectDraw* device)
{
    for (auto& e : g_screens)
        if (e.first == device)
            return *e.second;
    auto screen = std::make_shared<Screen>();
    screen->writeMark = NextWriteMark();
    g_screens.emplace_back(device, screen);
    return *screen;
}

} // namespace

// ---------------------------------------------------------------------------

namespace {

// The kept blocks of RKSysPageBlocks.h.
class FreedBlocks {
public:
    static FreedBlocks& Get()
    {
        static FreedBlocks* blocks = new FreedBlocks; // outlives every surface
        return *blocks;
    }
    // The blocks of RKSysTakeBytes (pictures and their copies), kept apart
    // so that many pictures let go never push out the screens' own.
    static FreedBlocks& GetForBytes()
    {
        static FreedBlocks* blocks = new FreedBlocks;
        return *blocks;
    }
    static FreedBlocks& GetForMedium()
    {
        static FreedBlocks* blocks = new FreedBlocks;
        return *blocks;
    }
    uint8_t* Take(size_t n)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (size_t i = m_blocks.size(); i-- > 0;)
            if (m_blocks[i].second == n) {
                uint8_t* p = m_blocks[i].first;
                m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(i));
                m_held -= n;
                return p;
            }
        return nullptr;
    }
    void Give(uint8_t* p, size_t n)
    {
        std::vector<std::pair<uint8_t*, size_t>> dropped;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (n > kMostHeld) {
                dropped.emplace_back(p, n);
            } else {
                m_blocks.emplace_back(p, n);
                m_held += n;
                while (m_held > kMostHeld || m_blocks.size() > kMostBlocks) {
                    dropped.push_back(m_blocks.front());
                    m_held -= m_blocks.front().second;
                    m_blocks.erase(m_blocks.begin());
                }
            }
        }
        for (auto& b : dropped)
            munmap(b.first, b.second);
    }

private:
    static constexpr size_t kMostHeld = size_t(64) << 20;
    static constexpr size_t kMostBlocks = 16;
    std::mutex m_lock;
    std::vector<std::pair<uint8_t*, size_t>> m_blocks; // oldest first
    size_t m_held = 0;
};

uint8_t* TakeBlock(FreedBlocks& from, size_t n, bool& zeroed)
{
    zeroed = false;
    if (uint8_t* kept = from.Take(n))
        return kept;
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    zeroed = true;
    return static_cast<uint8_t*>(p);
}

} // namespace

uint8_t* RKSysTakePageBlock(size_t n, bool& zeroed)
{
    return TakeBlock(FreedBlocks::Get(), n, zeroed);
}

void RKSysGivePageBlock(uint8_t* p, size_t n)
{
    if (p)
        FreedBlocks::Get().Give(p, n);
}

uint8_t* RKSysTakeBytesBlock(size_t n, bool& zeroed)
{
    return TakeBlock(FreedBlocks::GetForBytes(), n, zeroed);
}

void RKSysGiveBytesBlock(uint8_t* p, size_t n)
{
    if (p)
        FreedBlocks::GetForBytes().Give(p, n);
}

uint8_t* RKSysTakeMediumBlock(size_t n, bool& zeroed)
{
    return TakeBlock(FreedBlocks::GetForMedium(), n, zeroed);
}

void RKSysGiveMediumBlock(uint8_t* p, size_t n)
{
    if (p)
        FreedBlocks::GetForMedium().Give(p, n);
}

bool RKSysDDZeroedBytes::Assign(size_t n)
{
    if (n < kMapFrom)
        return AssignToWrite(n);
    clear();
    bool zeroed = false;
    m_bytes = RKSysTakePageBlock(n, zeroed);
    if (!m_bytes)
        return false;
    if (!zeroed)
        std::memset(m_bytes, 0, n);
    m_mapped = true;
    m_size = n;
    return true;
}

bool RKSysDDZeroedBytes::AssignToWrite(size_t n)
{
    clear();
    if (n >= kMapFrom) {
        bool zeroed = false;
        m_bytes = RKSysTakePageBlock(n, zeroed);
        if (!m_bytes)
            return false;
        m_mapped = true;
    } else {
        m_bytes = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
        if (!m_bytes)
            return false;
    }
    m_size = n;
    return true;
}

void RKSysDDZeroedBytes::clear()
{
    if (m_mapped)
        RKSysGivePageBlock(m_bytes, m_size);
    else
        std::free(m_bytes);
    m_bytes = nullptr;
    m_size = 0;
    m_mapped = false;
}

void RKSysDDZeroedBytes::Clear()
{
    if (!m_size)
        return;
    // Dropped private pages come back as zeros when next read.
    if (!m_mapped || madvise(m_bytes, m_size, MADV_DONTNEED) != 0)
        std::memset(m_bytes, 0, m_size);
}

// ---------------------------------------------------------------------------

uint32_t RKSysDDObject::Release()
{
    uint32_t left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

struct RKSysDDSurface::Chain {
    std::vector<RKSysDDSurface*> buffers; // front first; null once released
    // Where the window may not show the front buffer's memory.
    std::vector<RKSysRect> unshown;
};

// ---------------------------------------------------------------------------
// Injection

void RKSysDDInject::Refuse(Refusal what, int32_t times) { g_inject.counts[static_cast<int>(what)] = times; }

void RKSysDDDisplayMemoryLost()
{
    RKSysDDInject::LoseSurfaces(false);
}

void RKSysDDInject::LoseSurfaces(bool systemMemoryToo)
{
    for (RKSysDirectDraw* d : g_devices)
        d->LoseSurfaces(systemMemoryToo);
}

void RKSysDirectDraw::LoseSurfaces(bool systemMemoryToo)
{
    for (RKSysDDSurface* s : m_surfaces)
        if (systemMemoryToo || !(s->m_caps & RKSYS_DDSCAPS_SYSTEMMEMORY) || s->IsPrimaryLike())
            s->m_lost = true;
}

void RKSysDDInject::SetVideoMemoryBudget(size_t bytes) { g_inject.budget = bytes; }

void RKSysDDInject::Reset() { g_inject = Injection(); }

// ---------------------------------------------------------------------------
// Creation and enumeration

namespace {
RKSysDDGuid DisplayGuid(int32_t index)
{
    // {5B0C8A40-6E1D-4A7F-9B21-D15B1A7E00nn}: one per display.
    RKSysDDGuid g{{0x40, 0x8A, 0x0C, 0x5B, 0x1D, 0x6E, 0x7F, 0x4A, 0x9B, 0x21, 0xD1, 0x5B, 0x1A, 0x7E, 0x00,
                   static_cast<uint8_t>(index)}};
    return g;
}

int32_t MonitorCount()
{
    int32_t n = 0;
    RKSysEnumDisplayMonitors([&](RKSysMonitorHandle, const RKSysRect&) {
        ++n;
        return true;
    });
    return n;
}

RKSysMonitorHandle MonitorAt(int32_t index, RKSysRect* rect)
{
    RKSysMonitorHandle found = nullptr;
    int32_t i = 0;
    RKSysEnumDisplayMonitors([&](RKSysMonitorHandle m, const RKSysRect& r) {
        if (i++ == index) {
            found = m;
            if (rect)
                *rect = r;
            return false;
        }
        return true;
    });
    return found;
}
} // namespace

RKSysHRESULT RKSysDirectDrawCreate(const RKSysDDGuid* guid, RKSysDirectDraw** out, void* outer)
{
    if (!out)
        return RKSYS_E_INVALIDARG;
    *out = nullptr;
    if (outer)
        return RKSYS_E_INVALIDARG; // no aggregation
    if (Take(RKSysDDInject::Refusal::DeviceCreate))
        return RKSYS_E_FAIL;
    int32_t monitor = 0;
    bool emulation = false;
    if (guid == RKSysDDCreateEmulationOnly()) {
        emulation = true;
        monitor = MonitorCount() > 1 ? -1 : 0;
    } else if (guid && guid != RKSysDDCreateHardwareOnly()) {
        int32_t n = MonitorCount();
        monitor = -2;
        for (int32_t i = 0; i < n; ++i)
            if (DisplayGuid(i) == *guid)
                monitor = i;
        if (monitor < 0)
            return RKSYS_DDERR_INVALIDDIRECTDRAWGUID;
    }
    *out = new RKSysDirectDraw(monitor, emulation);
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDirectDrawEnumerateEx(RKSysDDEnumCallbackEx callback, void* context, uint32_t flags)
{
    if (!callback)
        return RKSYS_E_INVALIDARG;
    if (!callback(nullptr, "Primary Display Driver", "display", context, nullptr))
        return RKSYS_DD_OK;
    int32_t n = MonitorCount();
    if (!(flags & RKSYS_DDENUM_ATTACHEDSECONDARYDEVICES) || n < 2)
        return RKSYS_DD_OK;
    for (int32_t i = 0; i < n; ++i) {
        RKSysMonitorInfo info;
        RKSysMonitorHandle m = MonitorAt(i, nullptr);
        std::string name = RKSysGetMonitorInfo(m, info) ? info.deviceName : std::string("\\\\.\\DISPLAY");
        RKSysDDGuid g = DisplayGuid(i);
        if (!callback(&g, "Display", name.c_str(), context, m))
            break;
    }
    return RKSYS_DD_OK;
}

void RKSysRegisterDirectDraw()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RKSysRegisterBuiltinLibrary("DDRAW", "DirectDrawCreate",
                                    reinterpret_cast<void*>(static_cast<RKSysDirectDrawCreateProc>(RKSysDirectDrawCreate)));
        RKSysRegisterBuiltinLibrary(
            "DDRAW", "DirectDrawEnumerateExA",
            reinterpret_cast<void*>(static_cast<RKSysDirectDrawEnumerateExProc>(RKSysDirectDrawEnumerateEx)));
    });
}

// ---------------------------------------------------------------------------
// Device

RKSysDirectDraw::RKSysDirectDraw(int32_t monitor, bool emulation) : m_monitor(monitor), m_emulation(emulation)
{
    g_devices.push_back(this);
}

RKSysDirectDraw::~RKSysDirectDraw()
{
    if (m_fullScreenSet && m_window)
        RKSysSetWindowFullScreen(m_window, false, 0);
    g_devices.erase(std::remove(g_devices.begin(), g_devices.end(), this), g_devices.end());
    g_screens.erase(std::remove_if(g_screens.begin(), g_screens.end(), [&](auto& e) { return e.first == this; }),
                    g_screens.end());
}

RKSysRect RKSysDirectDraw::GetArea() const
{
    RKSysRect area{0, 0, 0, 0};
    if (m_monitor >= 0) {
        MonitorAt(m_monitor, &area);
    } else {
        RKSysEnumDisplayMonitors([&](RKSysMonitorHandle, const RKSysRect& r) {
            area = Union(area, r);
            return true;
        });
    }
    if (m_modeWidth > 0) {
        area.right = area.left + m_modeWidth;
        area.bottom = area.top + m_modeHeight;
    }
    return area;
}

void RKSysDirectDraw::DisplayFormat(RKSysDDPixelFormat& format) const
{
    int32_t bits = m_modeBits;
    if (bits <= 0) {
        RKSysDisplayMode mode;
        bits = RKSysGetCurrentDisplayMode(mode) && mode.bitsPerPixel > 0 ? mode.bitsPerPixel
                                                                          : RKSysGetScreenBitsPerPixel();
    }
    format = RgbFormat(bits);
}

RKSysHRESULT RKSysDirectDraw::SetCooperativeLevel(RKSysHWND hwnd, uint32_t flags)
{
    if (Take(RKSysDDInject::Refusal::CooperativeLevel))
        return RKSYS_E_FAIL;
    bool exclusive = (flags & RKSYS_DDSCL_EXCLUSIVE) != 0;
    if (exclusive != ((flags & RKSYS_DDSCL_FULLSCREEN) != 0))
        return RKSYS_E_INVALIDARG;
    if (!exclusive && !(flags & RKSYS_DDSCL_NORMAL))
        return RKSYS_E_INVALIDARG;
    if (exclusive) {
        if (!hwnd || !RKSysIsWindow(hwnd) || RKSysGetParent(hwnd))
            return RKSYS_E_INVALIDARG;
        for (RKSysDirectDraw* d : g_devices)
            if (d != this && (d->m_coopFlags & RKSYS_DDSCL_EXCLUSIVE))
                return RKSYS_DDERR_EXCLUSIVEMODEALREADYSET;
        if (!RKSysSetWindowFullScreen(hwnd, true, std::max(0, m_monitor)))
            return RKSYS_E_FAIL;
        m_fullScreenSet = true;
    } else if (m_fullScreenSet) {
        RKSysSetWindowFullScreen(m_window, false, 0);
        m_fullScreenSet = false;
        RestoreDisplayMode();
    }
    m_window = hwnd;
    m_coopFlags = flags;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDirectDraw::GetCaps(RKSysDDCaps* driver, RKSysDDCaps* emulation)
{
    if (!driver && !emulation)
        return RKSYS_E_INVALIDARG;
    // Everything is done in software, with the same answers for every pair of
    // memories; the emulation-only device has no video memory and no overlay.
    RKSysDDCaps c;
    uint32_t blit = RKSYS_DDCAPS_BLT | RKSYS_DDCAPS_BLTQUEUE | RKSYS_DDCAPS_BLTFOURCC | RKSYS_DDCAPS_BLTSTRETCH |
                    RKSYS_DDCAPS_COLORKEY | RKSYS_DDCAPS_BLTCOLORFILL | RKSYS_DDCAPS_CANBLTSYSMEM;
    uint32_t fx = RKSYS_DDFXCAPS_BLTSHRINKX | RKSYS_DDFXCAPS_BLTSHRINKY | RKSYS_DDFXCAPS_BLTSTRETCHX |
                  RKSYS_DDFXCAPS_BLTSTRETCHY;
    c.caps = blit;
    c.cKeyCaps = RKSYS_DDCKEYCAPS_SRCBLT;
    c.fxCaps = fx;
    if (!m_emulation) {
        c.caps |= RKSYS_DDCAPS_OVERLAY | RKSYS_DDCAPS_OVERLAYFOURCC | RKSYS_DDCAPS_OVERLAYSTRETCH;
        c.cKeyCaps |= RKSYS_DDCKEYCAPS_DESTOVERLAY | RKSYS_DDCKEYCAPS_DESTOVERLAYONEACTIVE;
        c.fxCaps |= RKSYS_DDFXCAPS_OVERLAYSHRINKX | RKSYS_DDFXCAPS_OVERLAYSHRINKY | RKSYS_DDFXCAPS_OVERLAYSTRETCHX |
                    RKSYS_DDFXCAPS_OVERLAYSTRETCHY;
        c.maxVisibleOverlays = 1;
        for (RKSysDDSurface* s : m_surfaces)
            if (s->m_overlayShown)
                ++c.currVisibleOverlays;
        c.minOverlayStretch = 1;
        c.maxOverlayStretch = 20000;
        size_t budget = g_inject.budget;
        c.vidMemTotal = static_cast<uint32_t>(std::min<size_t>(budget, UINT32_MAX));
        c.vidMemFree = static_cast<uint32_t>(std::min<size_t>(budget - std::min(budget, m_videoUsed), UINT32_MAX));
    }
    c.svbCaps = c.vsbCaps = c.ssbCaps = c.nlvbCaps = blit;
    c.svbCKeyCaps = c.vsbCKeyCaps = c.ssbCKeyCaps = c.nlvbCKeyCaps = RKSYS_DDCKEYCAPS_SRCBLT;
    c.svbFXCaps = c.vsbFXCaps = c.ssbFXCaps = c.nlvbFXCaps = fx;
    c.surfaceCaps = RKSYS_DDSCAPS_BACKBUFFER | RKSYS_DDSCAPS_COMPLEX | RKSYS_DDSCAPS_FLIP |
                    RKSYS_DDSCAPS_FRONTBUFFER | RKSYS_DDSCAPS_OFFSCREENPLAIN | RKSYS_DDSCAPS_PRIMARYSURFACE |
                    RKSYS_DDSCAPS_SYSTEMMEMORY |
                    (m_emulation ? 0u : RKSYS_DDSCAPS_VIDEOMEMORY | RKSYS_DDSCAPS_OVERLAY);
    if (driver)
        *driver = c;
    if (emulation)
        *emulation = c;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDirectDraw::GetAvailableVidMem(uint32_t* total, uint32_t* free)
{
    RKSysDDCaps c;
    GetCaps(&c, nullptr);
    if (total)
        *total = c.vidMemTotal;
    if (free)
        *free = c.vidMemFree;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDirectDraw::CreateClipper(uint32_t flags, RKSysDDClipper** out, void* outer)
{
    if (!out)
        return RKSYS_E_INVALIDARG;
    *out = nullptr;
    if (outer || flags)
        return RKSYS_E_INVALIDARG;
    if (Take(RKSysDDInject::Refusal::Clipper))
        return RKSYS_E_FAIL;
    *out = new RKSysDDClipper(this);
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDirectDraw::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t,
                                             uint32_t)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return RKSYS_E_INVALIDARG;
    if (bitsPerPixel != 15 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return RKSYS_DDERR_INVALIDPIXELFORMAT;
    RKSysDisplayMode mode;
    mode.fields = RK_DM_PELSWIDTH | RK_DM_PELSHEIGHT | RK_DM_BITSPERPEL;
    mode.width = width;
    mode.height = height;
    mode.bitsPerPixel = bitsPerPixel;
    if (RKSysChangeDisplaySettings(&mode, RK_CDS_TEST) != RK_DISP_CHANGE_SUCCESSFUL)
        return RKSYS_DDERR_UNSUPPORTED;
    if (m_window && !RKSysSetWindowFullScreen(m_window, true, std::max(0, m_monitor)))
        return RKSYS_E_FAIL;
    m_fullScreenSet = m_fullScreenSet || m_window != 0;
    m_modeWidth = width;
    m_modeHeight = height;
    m_modeBits = bitsPerPixel;
    // A mode change takes the display memory of every device.
    RKSysDDInject::LoseSurfaces(false);
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDirectDraw::RestoreDisplayMode()
{
    if (m_modeWidth == 0)
        return RKSYS_DD_OK;
    m_modeWidth = m_modeHeight = m_modeBits = 0;
    RKSysDDInject::LoseSurfaces(false);
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDirectDraw::FlipToGDISurface()
{
    // The front buffer of a chain shows what GDI last drew: the window's own
    // pixels stay as they are.
    for (RKSysDDSurface* s : m_surfaces)
        if ((s->m_caps & RKSYS_DDSCAPS_FRONTBUFFER) && s->m_chain && s->m_chain->buffers.size() > 1)
            return RKSYS_DD_OK;
    return RKSYS_DDERR_NOTFOUND;
}

RKSysHRESULT RKSysDirectDraw::GetDisplayMode(RKSysDDSurfaceDesc* desc)
{
    if (!desc)
        return RKSYS_E_INVALIDARG;
    RKSysRect a = GetArea();
    *desc = RKSysDDSurfaceDesc();
    desc->flags = RKSYS_DDSD_WIDTH | RKSYS_DDSD_HEIGHT | RKSYS_DDSD_PIXELFORMAT | RKSYS_DDSD_PITCH;
    desc->width = static_cast<uint32_t>(a.right - a.left);
    desc->height = static_cast<uint32_t>(a.bottom - a.top);
    DisplayFormat(desc->pixelFormat);
    desc->pitch = static_cast<int32_t>(((desc->width * (desc->pixelFormat.dwRGBBitCount / 8)) + 3) & ~3u);
    return RKSYS_DD_OK;
}

void RKSysDirectDraw::Register(RKSysDDSurface* s)
{
    m_surfaces.push_back(s);
    // A surface's caps are fixed when it is made.
    if (s->IsPrimaryLike())
        m_primaries.push_back(s);
}

void RKSysDirectDraw::Unregister(RKSysDDSurface* s)
{
    m_surfaces.erase(std::remove(m_surfaces.begin(), m_surfaces.end(), s), m_surfaces.end());
    m_primaries.erase(std::remove(m_primaries.begin(), m_primaries.end(), s), m_primaries.end());
}

RKSysHRESULT RKSysDirectDraw::CreateSurface(const RKSysDDSurfaceDesc* desc, RKSysDDSurface** out, void* outer)
{
    if (!out || !desc)
        return RKSYS_E_INVALIDARG;
    *out = nullptr;
    if (outer || !(desc->flags & RKSYS_DDSD_CAPS))
        return RKSYS_E_INVALIDARG;
    if (Take(RKSysDDInject::Refusal::SurfaceCreate))
        return RKSYS_E_FAIL;
    uint32_t caps = desc->caps;
    bool video = (caps & RKSYS_DDSCAPS_VIDEOMEMORY) != 0, system = (caps & RKSYS_DDSCAPS_SYSTEMMEMORY) != 0;
    if (video && system)
        return RKSYS_DDERR_INVALIDCAPS;
    bool primary = (caps & RKSYS_DDSCAPS_PRIMARYSURFACE) != 0, overlay = (caps & RKSYS_DDSCAPS_OVERLAY) != 0;
    bool flip = (caps & RKSYS_DDSCAPS_FLIP) != 0;
    if (primary && overlay)
        return RKSYS_DDERR_INVALIDCAPS;
    if (flip && (!(caps & RKSYS_DDSCAPS_COMPLEX) || !(desc->flags & RKSYS_DDSD_BACKBUFFERCOUNT) ||
                 desc->backBufferCount < 1 || desc->backBufferCount > 2))
        return RKSYS_DDERR_INVALIDCAPS;
    if (overlay && !flip && (caps & RKSYS_DDSCAPS_COMPLEX))
        return RKSYS_DDERR_INVALIDCAPS;
    if (video && m_emulation)
        return RKSYS_DDERR_NODIRECTDRAWHW;
    if (overlay && m_emulation)
        return RKSYS_DDERR_NOOVERLAYHW;
    if (video && Take(RKSysDDInject::Refusal::NoHardware))
        return RKSYS_DDERR_NODIRECTDRAWHW;
    if (flip && desc->backBufferCount > 1 && Take(RKSysDDInject::Refusal::ChainBackBuffers))
        return RKSYS_DDERR_OUTOFVIDEOMEMORY;
    // Overlays and chains live in video memory unless asked otherwise.
    if (!system && !video && (overlay || (flip && !m_emulation)))
        video = true;
    // Plain surfaces without a choice go to video memory while it has room.
    bool choose = !system && !video && !primary;
    if (choose)
        video = !m_emulation;
    caps = (caps & ~(RKSYS_DDSCAPS_VIDEOMEMORY | RKSYS_DDSCAPS_SYSTEMMEMORY)) |
           (video ? RKSYS_DDSCAPS_VIDEOMEMORY | RKSYS_DDSCAPS_LOCALVIDMEM : RKSYS_DDSCAPS_SYSTEMMEMORY);

    RKSysDDSurfaceDesc d = *desc;
    if (primary) {
        if (desc->flags & (RKSYS_DDSD_WIDTH | RKSYS_DDSD_HEIGHT | RKSYS_DDSD_PIXELFORMAT))
            return RKSYS_E_INVALIDARG;
        if (flip && !(m_coopFlags & RKSYS_DDSCL_EXCLUSIVE))
            return RKSYS_DDERR_NOEXCLUSIVEMODE;
        RKSysRect a = GetArea();
        d.width = static_cast<uint32_t>(a.right - a.left);
        d.height = static_cast<uint32_t>(a.bottom - a.top);
        DisplayFormat(d.pixelFormat);
    } else {
        if (!(desc->flags & RKSYS_DDSD_WIDTH) || !(desc->flags & RKSYS_DDSD_HEIGHT))
            return RKSYS_E_INVALIDARG;
        if (desc->width == 0 || desc->height == 0 || desc->width > kMaxSide || desc->height > kMaxSide)
            return RKSYS_E_INVALIDARG;
        if (desc->flags & RKSYS_DDSD_PIXELFORMAT) {
            if (!CheckFormat(desc->pixelFormat))
                return RKSYS_DDERR_INVALIDPIXELFORMAT;
            if (d.pixelFormat.dwFlags & RKSYS_DDPF_FOURCC)
                d.pixelFormat.dwRGBBitCount = 16; // two bytes a pixel, in pairs
        } else {
            DisplayFormat(d.pixelFormat);
        }
    }
    uint32_t buffers = flip ? desc->backBufferCount + 1 : 1;
    if (video) {
        Codec codec(d.pixelFormat);
        size_t bytes = (((size_t{d.width} * static_cast<size_t>(codec.bytes)) + 3) & ~size_t{3}) * d.height;
        size_t need = primary ? bytes * (buffers - 1) : bytes * buffers;
        if (Take(RKSysDDInject::Refusal::VideoMemory) || m_videoUsed + need > g_inject.budget) {
            if (!choose)
                return RKSYS_DDERR_OUTOFVIDEOMEMORY;
            video = false;
            caps = (caps & ~(RKSYS_DDSCAPS_VIDEOMEMORY | RKSYS_DDSCAPS_LOCALVIDMEM)) | RKSYS_DDSCAPS_SYSTEMMEMORY;
        }
    }

    auto chain = std::make_shared<RKSysDDSurface::Chain>();
    chain->unshown.assign(1, RKSysRect{0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)});
    std::vector<RKSysDDSurface*> made;
    for (uint32_t i = 0; i < buffers; ++i) {
        uint32_t c = caps;
        if (flip) {
            c |= i == 0 ? RKSYS_DDSCAPS_FRONTBUFFER : RKSYS_DDSCAPS_BACKBUFFER;
            if (i > 0)
                c &= ~RKSYS_DDSCAPS_PRIMARYSURFACE;
            if (primary && i == 0)
                c |= RKSYS_DDSCAPS_VISIBLE;
        }
        auto* s = new RKSysDDSurface(this, d, c);
        // A chain's back buffers and every non-primary surface have memory of their own.
        if (!s->Allocate()) {
            s->Release();
            for (RKSysDDSurface* m : made)
                m->Release();
            return RKSYS_E_OUTOFMEMORY;
        }
        s->m_chain = chain;
        chain->buffers.push_back(s);
        made.push_back(s);
    }
    // Each buffer holds the next: the front keeps the chain alive.
    for (size_t i = 0; i + 1 < made.size(); ++i)
        made[i]->m_attached.push_back(RKSysDDRef<RKSysDDSurface>(made[i + 1]));
    for (size_t i = 1; i < made.size(); ++i)
        made[i]->Release();
    if (!flip)
        made[0]->m_chain.reset();
    *out = made[0];
    return RKSYS_DD_OK;
}

// ---------------------------------------------------------------------------
// Clipper

RKSysDDClipper::RKSysDDClipper(RKSysDirectDraw* device) : m_device(device), m_deviceRef(device) {}

RKSysDDClipper::~RKSysDDClipper() = default;

RKSysHRESULT RKSysDDClipper::SetClipList(const RKSysRgnData* data, uint32_t flags)
{
    if (flags)
        return RKSYS_E_INVALIDARG;
    if (m_window)
        return RKSYS_DDERR_UNSUPPORTED; // a window's clipper follows the window
    m_list.clear();
    m_hasList = data != nullptr;
    if (!data)
        return RKSYS_DD_OK;
    if (data->rdh.dwSize != sizeof(RKSysRgnDataHeader) || data->rdh.nCount > 4096)
        return RKSYS_E_INVALIDARG;
    const auto* rects = reinterpret_cast<const uint8_t*>(data->Buffer);
    for (uint32_t i = 0; i < data->rdh.nCount; ++i) {
        RKSysRect r;
        std::memcpy(&r, rects + i * sizeof(RKSysRect), sizeof(r));
        if (!IsEmpty(r))
            m_list.push_back(r);
    }
    return RKSYS_DD_OK;
}

bool RKSysDDClipper::GetRects(std::vector<RKSysRect>& rects) const
{
    rects.clear();
    if (m_window) {
        RKSysPoint o;
        RKSysRect client;
        if (!RKSysWindowAccess::GetClientScreenOrigin(m_window, o) || !RKSysGetClientRect(m_window, client))
            return true; // a window that is gone shows nothing
        RKSysRect a = m_device->GetArea();
        RKSysRect r{o.x - a.left, o.y - a.top, o.x - a.left + client.right, o.y - a.top + client.bottom};
        if (!IsEmpty(r))
            rects.push_back(r);
        return true;
    }
    if (!m_hasList)
        return false;
    rects = m_list;
    return true;
}

RKSysHRESULT RKSysDDClipper::GetClipList(const RKSysRect* filter, RKSysRgnData* data, uint32_t* size)
{
    if (!size)
        return RKSYS_E_INVALIDARG;
    std::vector<RKSysRect> rects;
    if (!GetRects(rects))
        return RKSYS_DDERR_NOCLIPLIST;
    if (filter) {
        std::vector<RKSysRect> kept;
        for (const RKSysRect& r : rects) {
            RKSysRect k;
            if (Intersect(k, r, *filter))
                kept.push_back(k);
        }
        rects.swap(kept);
    }
    uint32_t need = static_cast<uint32_t>(sizeof(RKSysRgnDataHeader) + rects.size() * sizeof(RKSysRect));
    if (!data) {
        *size = need;
        return RKSYS_DD_OK;
    }
    if (*size < need) {
        *size = need;
        return RKSYS_DDERR_REGIONTOOSMALL;
    }
    RKSysRect bounds{0, 0, 0, 0};
    for (const RKSysRect& r : rects)
        bounds = Union(bounds, r);
    data->rdh.dwSize = sizeof(RKSysRgnDataHeader);
    data->rdh.iType = 1; // RDH_RECTANGLES
    data->rdh.nCount = static_cast<uint32_t>(rects.size());
    data->rdh.nRgnSize = static_cast<uint32_t>(rects.size() * sizeof(RKSysRect));
    data->rdh.rcBound = bounds;
    if (!rects.empty())
        std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RKSysRect));
    *size = need;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDClipper::SetHWnd(uint32_t flags, RKSysHWND hwnd)
{
    if (flags || (hwnd && !RKSysIsWindow(hwnd)))
        return RKSYS_E_INVALIDARG;
    m_window = hwnd;
    m_hasList = false;
    m_list.clear();
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDClipper::GetHWnd(RKSysHWND* hwnd)
{
    if (!hwnd)
        return RKSYS_E_INVALIDARG;
    *hwnd = m_window;
    return RKSYS_DD_OK;
}

// ---------------------------------------------------------------------------
// Surface

RKSysDDSurface::RKSysDDSurface(RKSysDirectDraw* device, const RKSysDDSurfaceDesc& desc, uint32_t caps)
    : m_device(device), m_deviceRef(device), m_caps(caps), m_width(static_cast<int32_t>(desc.width)),
      m_height(static_cast<int32_t>(desc.height)), m_format(desc.pixelFormat)
{
    m_format.dwSize = 32;
    m_device->Register(this);
}

RKSysDDSurface::~RKSysDDSurface()
{
    if (m_dc)
        RKSysDC::DeleteDC(m_dc);
    if (m_overlayShown) {
        m_device->PresentOverlaysChanged(m_overlayDest, m_overlayDestRect);
        SetOverlayShown(false);
    }
    // Overlays shown on this primary lose their destination.
    for (RKSysDDSurface* s : m_device->m_surfaces)
        if (s->m_overlayDest == this) {
            s->m_overlayDest = nullptr;
            s->SetOverlayShown(false);
        }
    if (m_chain)
        for (auto*& b : m_chain->buffers)
            if (b == this)
                b = nullptr;
    Free();
    m_device->Unregister(this);
}

void RKSysDDSurface::AddStale(const RKSysRect& r)
{
    if (IsEmpty(r))
        return;
    for (const RKSysRect& s : m_stale)
        if (Contains(s, r))
            return;
    m_stale.push_back(r);
    if (m_stale.size() > 128) {
        RKSysRect all{0, 0, 0, 0};
        for (const RKSysRect& s : m_stale)
            all = Union(all, s);
        m_stale.assign(1, all);
    }
}

bool RKSysDDSurface::IsPrimaryLike() const { return (m_caps & RKSYS_DDSCAPS_PRIMARYSURFACE) != 0; }

bool RKSysDDSurface::SetRowAlignment(int32_t bytes)
{
    if (bytes < 4 || bytes > 4096 || (bytes & (bytes - 1)) || m_locks || m_dc || m_chain || !m_memory.data() ||
        IsPrimaryLike())
        return false;
    if (bytes == m_rowAlignment)
        return true;
    const int32_t before = m_rowAlignment;
    Free();
    m_rowAlignment = bytes;
    if (Allocate())
        return true;
    m_rowAlignment = before;
    Allocate();
    return false;
}

size_t RKSysDDSurface::GetTailBytes() const
{
    if (IsPrimaryLike() && !(m_caps & RKSYS_DDSCAPS_FLIP))
        return 0;
    return m_memory.data() ? kTailBytes : 0;
}

int32_t RKSysDDSurface::BytesPerPixel() const { return Codec(m_format).bytes; }

bool RKSysDDSurface::Allocate()
{
    int32_t bpp = BytesPerPixel();
    const int64_t step = m_rowAlignment;
    m_pitch = static_cast<int32_t>((static_cast<int64_t>(m_width) * bpp + step - 1) & ~(step - 1));
    // A primary without a chain shows the device's screen.
    if (IsPrimaryLike() && !(m_caps & RKSYS_DDSCAPS_FLIP))
        return true;
    size_t bytes = static_cast<size_t>(m_pitch) * static_cast<size_t>(m_height);
    if (!m_memory.Assign(bytes + kTailBytes))
        return false;
    m_unwritten = true;
    m_writeMark = NextWriteMark();
    if (m_caps & RKSYS_DDSCAPS_VIDEOMEMORY) {
        m_videoBytes = bytes;
        m_device->m_videoUsed += bytes;
    }
    return true;
}

void RKSysDDSurface::Free()
{
    m_device->m_videoUsed -= std::min(m_device->m_videoUsed, m_videoBytes);
    m_videoBytes = 0;
    m_memory.clear();
    m_unwritten = false;
    m_writeMark = NextWriteMark();
}

uint8_t* RKSysDDSurface::Memory(const std::vector<RKSysRect>* written)
{
    if (!IsPrimaryLike() || (m_caps & RKSYS_DDSCAPS_FLIP)) {
        m_unwritten = false;
        return m_memory.data();
    }
    Screen& screen = ScreenOf(m_device);
    if (screen.width != m_width || screen.height != m_height || !SameFormat(screen.format, m_format)) {
        screen.width = m_width;
        screen.height = m_height;
        screen.format = m_format;
        screen.pitch = m_pitch;
        screen.writeMark = NextWriteMark();
        const size_t bytes = static_cast<size_t>(m_pitch) * static_cast<size_t>(m_height);
        if (!(written ? screen.pixels.AssignToWrite(bytes) : screen.pixels.Assign(bytes)))
            throw std::bad_alloc();
        if (written) {
            // Zeros where the caller writes nothing: whole rows past the
            // rectangles, and the bands of the rest.
            RKSysRegion rest(RKSysRect{0, 0, m_width, m_height});
            for (const RKSysRect& r : *written)
                rest.Combine(rest, RKSysRegion(r), RKSysRegion::RGN_DIFF);
            const size_t bpp = static_cast<size_t>(BytesPerPixel());
            uint8_t* base = screen.pixels.data();
            for (const RKSysRect& r : rest.GetRects()) {
                const size_t n = static_cast<size_t>(r.right - r.left) * bpp;
                for (int32_t y = r.top; y < r.bottom; ++y)
                    std::memset(base + static_cast<ptrdiff_t>(y) * m_pitch + static_cast<ptrdiff_t>(r.left) * ptrdiff_t(bpp), 0, n);
            }
            // Bytes between a row's last pixel and the next row.
            const size_t used = static_cast<size_t>(m_width) * bpp;
            if (static_cast<size_t>(m_pitch) > used)
                for (int32_t y = 0; y < m_height; ++y)
                    std::memset(base + static_cast<ptrdiff_t>(y) * m_pitch + ptrdiff_t(used), 0, size_t(m_pitch) - used);
        }
    }
    return screen.pixels.data();
}

void RKSysDDSurface::MarkWritten()
{
    if (IsPrimaryLike() && !(m_caps & RKSYS_DDSCAPS_FLIP))
        ScreenOf(m_device).writeMark = NextWriteMark();
    else
        m_writeMark = NextWriteMark();
}

uint64_t RKSysDDSurface::GetWriteMark()
{
    if (IsPrimaryLike() && !(m_caps & RKSYS_DDSCAPS_FLIP))
        return ScreenOf(m_device).writeMark;
    return m_writeMark;
}

RKSysHRESULT RKSysDDSurface::CheckUsable() const
{
    if (m_lost)
        return RKSYS_DDERR_SURFACELOST;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::GetSurfaceDesc(RKSysDDSurfaceDesc* desc)
{
    if (!desc)
        return RKSYS_E_INVALIDARG;
    *desc = RKSysDDSurfaceDesc();
    desc->flags = RKSYS_DDSD_CAPS | RKSYS_DDSD_WIDTH | RKSYS_DDSD_HEIGHT | RKSYS_DDSD_PITCH | RKSYS_DDSD_PIXELFORMAT;
    desc->width = static_cast<uint32_t>(m_width);
    desc->height = static_cast<uint32_t>(m_height);
    desc->pitch = m_pitch;
    desc->pixelFormat = m_format;
    desc->caps = m_caps;
    desc->ckSrcBlt = m_srcKey;
    desc->ckDestOverlay = m_destOverlayKey;
    if (m_chain && m_chain->buffers.size() > 1 && (m_caps & RKSYS_DDSCAPS_FRONTBUFFER)) {
        desc->flags |= RKSYS_DDSD_BACKBUFFERCOUNT;
        desc->backBufferCount = static_cast<uint32_t>(m_chain->buffers.size() - 1);
    }
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::GetPixelFormat(RKSysDDPixelFormat* format)
{
    if (!format)
        return RKSYS_E_INVALIDARG;
    *format = m_format;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::Lock(const RKSysRect* rect, RKSysDDSurfaceDesc* desc, uint32_t flags, void*)
{
    if (!desc)
        return RKSYS_E_INVALIDARG;
    if (RKSysHRESULT hr = CheckUsable(); hr != RKSYS_DD_OK)
        return hr;
    if (m_dc)
        return RKSYS_DDERR_SURFACEBUSY;
    RKSysRect whole{0, 0, m_width, m_height};
    RKSysRect r = rect ? *rect : whole;
    if (IsEmpty(r) || !Contains(whole, r))
        return RKSYS_DDERR_INVALIDRECT;
    if (rect && Codec(m_format).fourCC && (r.left & 1))
        return RKSYS_DDERR_INVALIDRECT; // pairs of pixels cannot be split
    GetSurfaceDesc(desc);
    desc->flags |= RKSYS_DDSD_LPSURFACE;
    desc->surface = Memory() + static_cast<ptrdiff_t>(r.top) * m_pitch + static_cast<ptrdiff_t>(r.left) * BytesPerPixel();
    if (!(flags & RKSYS_DDLOCK_READONLY)) {
        m_lockArea = m_lockWrites ? Union(m_lockArea, r) : r;
        m_lockWrites = true;
        MarkWritten();
    }
    ++m_locks;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::Unlock(void*)
{
    if (m_locks <= 0)
        return RKSYS_DDERR_NOTLOCKED;
    if (--m_locks == 0 && m_lockWrites) {
        m_lockWrites = false;
        MarkWritten();
        Present(m_lockArea);
    }
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::GetDC(RKSysDC** dc)
{
    if (!dc)
        return RKSYS_E_INVALIDARG;
    *dc = nullptr;
    if (RKSysHRESULT hr = CheckUsable(); hr != RKSYS_DD_OK)
        return hr;
    Codec codec(m_format);
    if (codec.fourCC)
        return RKSYS_DDERR_UNSUPPORTED;
    if (m_dc || m_locks > 0)
        return RKSYS_DDERR_SURFACEBUSY;
    uint8_t* bits = Memory();
    MarkWritten();
    if (m_format.dwRGBBitCount == 32 && m_format.dwRBitMask == 0xFF0000 && m_format.dwGBitMask == 0xFF00 &&
        m_format.dwBBitMask == 0xFF) {
        m_dcDamage = RKSysRect{0, 0, 0, 0};
        m_dc = RKSysDC::CreateOverStore(bits, m_width, m_height, m_pitch,
                                        [this](const RKSysRect& r) { m_dcDamage = Union(m_dcDamage, r); });
    } else {
        // 16- and 24-bit memory as a top-down DIB section.
        alignas(4) uint8_t header[sizeof(RKSysBitmapInfoHeader) + 12] = {};
        RKSysBitmapInfoHeader h{};
        h.biSize = sizeof(RKSysBitmapInfoHeader);
        h.biWidth = m_width;
        h.biHeight = -m_height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<uint16_t>(m_format.dwRGBBitCount);
        h.biCompression = m_format.dwRGBBitCount == 16 ? 3u : 0u; // BI_BITFIELDS
        std::memcpy(header, &h, sizeof(h));
        uint32_t masks[3] = {m_format.dwRBitMask, m_format.dwGBitMask, m_format.dwBBitMask};
        std::memcpy(header + sizeof(h), masks, sizeof(masks));
        RKSysBitmap* bitmap = RKSysBitmap::CreateOverPixels(reinterpret_cast<const RKSysBitmapInfo*>(header), bits);
        if (!bitmap)
            return RKSYS_E_FAIL;
        m_dc = RKSysDC::CreateCompatibleDC(nullptr);
        if (m_dc)
            m_dc->SelectObject(bitmap);
        m_dcDamage = RKSysRect{0, 0, m_width, m_height};
    }
    if (!m_dc)
        return RKSYS_E_FAIL;
    *dc = m_dc;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::ReleaseDC(RKSysDC* dc)
{
    if (!dc || dc != m_dc)
        return RKSYS_E_INVALIDARG;
    RKSysGdiObject* bitmap = m_dc->IsStoreDC() ? nullptr : m_dc->GetBitmap();
    RKSysDC::DeleteDC(m_dc);
    if (bitmap)
        RKSysGdiObject::DeleteObject(bitmap);
    m_dc = nullptr;
    MarkWritten();
    Present(m_dcDamage);
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::IsLost() { return m_lost ? RKSYS_DDERR_SURFACELOST : RKSYS_DD_OK; }

RKSysHRESULT RKSysDDSurface::Restore()
{
    if (!m_lost)
        return RKSYS_DD_OK;
    if (Take(RKSysDDInject::Refusal::Restore))
        return RKSYS_DDERR_WRONGMODE;
    // A surface made for another display mode stays lost.
    if (IsPrimaryLike()) {
        RKSysDDPixelFormat now;
        m_device->DisplayFormat(now);
        RKSysRect a = m_device->GetArea();
        if (!SameFormat(now, m_format) || a.right - a.left != m_width || a.bottom - a.top != m_height)
            return RKSYS_DDERR_WRONGMODE;
    }
    // Restored memory holds nothing of what was drawn.
    auto restore = [](RKSysDDSurface* s) {
        s->m_lost = false;
        s->m_memory.Clear();
        s->MarkWritten();
        s->m_unwritten = s->m_memory.data() != nullptr;
        s->m_stale.clear();
    };
    if (m_chain) {
        for (RKSysDDSurface* b : m_chain->buffers)
            if (b)
                restore(b);
        m_chain->unshown.assign(1, RKSysRect{0, 0, m_width, m_height});
    } else {
        restore(this);
    }
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::SetColorKey(uint32_t flags, const RKSysDDColorKey* key)
{
    if (flags & RKSYS_DDCKEY_SRCBLT) {
        m_hasSrcKey = key != nullptr;
        m_srcKey = key ? *key : RKSysDDColorKey();
        return RKSYS_DD_OK;
    }
    if (flags & RKSYS_DDCKEY_DESTOVERLAY) {
        m_hasDestOverlayKey = key != nullptr;
        m_destOverlayKey = key ? *key : RKSysDDColorKey();
        return RKSYS_DD_OK;
    }
    return RKSYS_E_INVALIDARG;
}

RKSysHRESULT RKSysDDSurface::GetColorKey(uint32_t flags, RKSysDDColorKey* key)
{
    if (!key)
        return RKSYS_E_INVALIDARG;
    if ((flags & RKSYS_DDCKEY_SRCBLT) && m_hasSrcKey) {
        *key = m_srcKey;
        return RKSYS_DD_OK;
    }
    if ((flags & RKSYS_DDCKEY_DESTOVERLAY) && m_hasDestOverlayKey) {
        *key = m_destOverlayKey;
        return RKSYS_DD_OK;
    }
    return RKSYS_DDERR_NOCOLORKEY;
}

void RKSysDDSurface::ClipRects(const RKSysRect& dst, std::vector<RKSysRect>& out) const
{
    out.clear();
    RKSysRect whole{0, 0, m_width, m_height};
    std::vector<RKSysRect> list;
    if (!m_clipper || !m_clipper->GetRects(list))
        list.assign(1, whole);
    for (const RKSysRect& c : list) {
        RKSysRect a, b;
        if (Intersect(a, c, whole) && Intersect(b, a, dst))
            out.push_back(b);
    }
}

RKSysHRESULT RKSysDDSurface::FillRaw(const RKSysRect& r, uint32_t raw)
{
    Codec codec(m_format);
    uint8_t* base = Memory();
    MarkWritten();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* row = base + static_cast<ptrdiff_t>(y) * m_pitch;
        if (codec.bytes == 4 && (reinterpret_cast<uintptr_t>(row) & 3) == 0) {
            RKSysFillWords(reinterpret_cast<uint32_t*>(row) + r.left, static_cast<size_t>(r.right - r.left), raw);
        } else if (codec.bytes == 4) {
            for (int32_t x = r.left; x < r.right; ++x)
                std::memcpy(row + x * 4, &raw, 4);
        } else {
            for (int32_t x = r.left; x < r.right; ++x)
                codec.PutRaw(row + x * codec.bytes, raw);
        }
    }
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::Copy(const RKSysRect& dst, RKSysDDSurface* src, const RKSysRect& s,
                                  const RKSysRect& clip, bool keyed)
{
    Codec from(src->m_format), to(m_format);
    uint8_t* sbase = src->Memory();
    uint8_t* dbase = Memory();
    MarkWritten();
    int32_t sw = s.right - s.left, sh = s.bottom - s.top, dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    bool stretch = sw != dw || sh != dh;
    bool same = SameFormat(src->m_format, m_format) && !from.fourCC;
    int32_t spitch = src->m_pitch;
    // Plain rows: moved straight, in an order that reads each source row
    // before it is overwritten when both lie in one block of memory.
    if (same && !stretch && !keyed && (sbase != dbase || spitch == m_pitch)) {
        if (clip.right <= clip.left || clip.bottom <= clip.top)
            return RKSYS_DD_OK;
        size_t n = static_cast<size_t>(clip.right - clip.left) * static_cast<size_t>(to.bytes);
        const uint8_t* sr = sbase + static_cast<ptrdiff_t>(s.top + (clip.top - dst.top)) * spitch +
                            static_cast<ptrdiff_t>(s.left + (clip.left - dst.left)) * from.bytes;
        uint8_t* dr = dbase + static_cast<ptrdiff_t>(clip.top) * m_pitch + static_cast<ptrdiff_t>(clip.left) * to.bytes;
        int32_t rows = clip.bottom - clip.top;
        if (n == static_cast<size_t>(spitch) && n == static_cast<size_t>(m_pitch)) {
            std::memmove(dr, sr, n * static_cast<size_t>(rows));
        } else if (dr > sr) {
            for (int32_t i = rows - 1; i >= 0; --i)
                std::memmove(dr + static_cast<ptrdiff_t>(i) * m_pitch, sr + static_cast<ptrdiff_t>(i) * spitch, n);
        } else {
            for (int32_t i = 0; i < rows; ++i)
                std::memmove(dr + static_cast<ptrdiff_t>(i) * m_pitch, sr + static_cast<ptrdiff_t>(i) * spitch, n);
        }
        return RKSYS_DD_OK;
    }
    // Other copies within one surface go through a copy of the source.
    std::vector<uint8_t> temp;
    if (src == this) {
        temp.assign(sbase, sbase + static_cast<size_t>(m_pitch) * static_cast<size_t>(m_height));
        sbase = temp.data();
    }
    for (int32_t y = clip.top; y < clip.bottom; ++y) {
        int32_t sy = s.top + static_cast<int32_t>((static_cast<int64_t>(2 * (y - dst.top) + 1) * sh) / (2 * dh));
        const uint8_t* srow = sbase + static_cast<ptrdiff_t>(sy) * spitch;
        uint8_t* drow = dbase + static_cast<ptrdiff_t>(y) * m_pitch;
        for (int32_t x = clip.left; x < clip.right; ++x) {
            int32_t sx = s.left + static_cast<int32_t>((static_cast<int64_t>(2 * (x - dst.left) + 1) * sw) / (2 * dw));
            if (keyed && !from.fourCC) {
                uint32_t raw = from.Raw(srow + sx * from.bytes);
                if (raw >= src->m_srcKey.low && raw <= src->m_srcKey.high)
                    continue;
            }
            if (same)
                to.PutRaw(drow + x * to.bytes, from.Raw(srow + sx * from.bytes));
            else
                to.Write(drow, x, from.Read(srow, sx));
        }
    }
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::Blt(const RKSysRect* destRect, RKSysDDSurface* source, const RKSysRect* sourceRect,
                                 uint32_t flags, const RKSysDDBltFx* fx)
{
    if (RKSysHRESULT hr = CheckUsable(); hr != RKSYS_DD_OK)
        return hr;
    if (source && source->m_lost)
        return RKSYS_DDERR_SURFACELOST;
    if (m_locks > 0 || m_dc || (source && (source->m_locks > 0 || source->m_dc)))
        return RKSYS_DDERR_SURFACEBUSY;
    if (Take(RKSysDDInject::Refusal::WasStillDrawing))
        return RKSYS_DDERR_WASSTILLDRAWING;
    RKSysRect whole{0, 0, m_width, m_height};
    RKSysRect d = destRect ? *destRect : whole;
    if (IsEmpty(d))
        return RKSYS_DDERR_INVALIDRECT;
    // Without a clipper the rectangle must lie inside the surface.
    if (!m_clipper && !Contains(whole, d))
        return RKSYS_DDERR_INVALIDRECT;
    std::vector<RKSysRect> rects;
    ClipRects(d, rects);
    if (flags & RKSYS_DDBLT_COLORFILL) {
        if (!fx)
            return RKSYS_E_INVALIDARG;
        if (Codec(m_format).fourCC)
            return RKSYS_DDERR_UNSUPPORTED;
        RKSysRect damage{0, 0, 0, 0};
        // Zeros onto memory still as it was given leave every byte as it is.
        const bool already = fx->fillColor == 0 && m_unwritten;
        for (const RKSysRect& r : rects) {
            if (!already)
                FillRaw(r, fx->fillColor);
            damage = Union(damage, r);
        }
        Present(damage);
        return RKSYS_DD_OK;
    }
    if (!source)
        return RKSYS_E_INVALIDARG;
    RKSysRect swhole{0, 0, source->m_width, source->m_height};
    RKSysRect s = sourceRect ? *sourceRect : swhole;
    if (IsEmpty(s) || !Contains(swhole, s))
        return RKSYS_DDERR_INVALIDRECT;
    bool keyed = (flags & RKSYS_DDBLT_KEYSRC) != 0;
    if (keyed && !source->m_hasSrcKey)
        return RKSYS_DDERR_NOCOLORKEY;
    RKSysRect damage{0, 0, 0, 0};
    for (const RKSysRect& r : rects)
        damage = Union(damage, r);
    // Onto the screen, a band is copied and shown while its rows are still
    // in the cache; the picture and the damage are those of one whole copy.
    // A source sharing the screen's memory is copied whole first.
    if (IsPrimaryLike() && !m_chain && source != this && !source->IsPrimaryLike() && !IsEmpty(damage)) {
        // Bands of about 64 KB of the screen's rows (16 rows of 1,024 pixels
        // of 4 bytes), at least 16 rows: a narrow area is one band or a few.
        constexpr int64_t kBandBytes = 64 * 1024;
        const int64_t rowBytes = std::max<int64_t>(1, int64_t(damage.right - damage.left) * BytesPerPixel());
        const int32_t bandRows = int32_t(std::clamp<int64_t>(kBandBytes / rowBytes, 16, 1 << 20));
        std::vector<RKSysRect> bands;
        for (int32_t y = damage.top; y < damage.bottom; y += bandRows)
            bands.push_back({damage.left, y, damage.right, int32_t(std::min<int64_t>(damage.bottom, int64_t(y) + bandRows))});
        // The same plain copy again, from a source unchanged since onto
        // pixels unchanged since, would write what is there: it is shown only.
        const bool busy = m_locks > 0 || m_dc || source->m_locks > 0 || source->m_dc;
        const bool again = !keyed && !busy && m_lastCopy.source == source && m_lastCopy.mark == GetWriteMark() &&
                           m_lastCopy.sourceMark == source->GetWriteMark() && m_lastCopy.dest == d &&
                           m_lastCopy.from == s && m_lastCopy.rects == rects;
        // A screen made now is zeroed only where the copy writes nothing.
        if (!keyed && !again)
            Memory(&rects);
        PresentAll(bands, true, [&](const RKSysRect& band) {
            if (again)
                return;
            RKSysRect c;
            for (const RKSysRect& r : rects)
                if (Intersect(c, r, band))
                    Copy(d, source, s, c, keyed);
        });
        if (keyed || busy) {
            m_lastCopy.source = nullptr;
        } else if (!again) {
            m_lastCopy.source = source;
            m_lastCopy.sourceMark = source->GetWriteMark();
            m_lastCopy.mark = GetWriteMark();
            m_lastCopy.dest = d;
            m_lastCopy.from = s;
            m_lastCopy.rects = std::move(rects);
        }
        return RKSYS_DD_OK;
    }
    for (const RKSysRect& r : rects)
        Copy(d, source, s, r, keyed);
    Present(damage);
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::GetBltStatus(uint32_t flags)
{
    if (!(flags & (RKSYS_DDGBS_CANBLT | RKSYS_DDGBS_ISBLTDONE)))
        return RKSYS_E_INVALIDARG;
    if (m_lost)
        return RKSYS_DDERR_SURFACELOST;
    if (Take(RKSysDDInject::Refusal::WasStillDrawing))
        return RKSYS_DDERR_WASSTILLDRAWING;
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::Flip(RKSysDDSurface* target, uint32_t)
{
    if (!m_chain || m_chain->buffers.size() < 2 || m_chain->buffers[0] != this)
        return RKSYS_DDERR_NOTFLIPPABLE;
    for (RKSysDDSurface* b : m_chain->buffers)
        if (!b)
            return RKSYS_DDERR_NOTFLIPPABLE;
        else if (b->m_lost)
            return RKSYS_DDERR_SURFACELOST;
        else if (b->m_locks > 0 || b->m_dc)
            return RKSYS_DDERR_SURFACEBUSY;
    if (target && std::find(m_chain->buffers.begin(), m_chain->buffers.end(), target) == m_chain->buffers.end())
        return RKSYS_E_INVALIDARG;
    if (Take(RKSysDDInject::Refusal::WasStillDrawing))
        return RKSYS_DDERR_WASSTILLDRAWING;
    // The memory moves forward one place: the front shows the first back
    // buffer's picture and the last back buffer gets the old front's memory.
    auto& b = m_chain->buffers;
    size_t steps = 1;
    if (target)
        steps = static_cast<size_t>(std::find(b.begin(), b.end(), target) - b.begin());
    // Each back buffer knows where it may differ from the front; the chain
    // knows where the window may not show the front.
    for (size_t k = 0; k < steps; ++k) {
        std::vector<RKSysRect> first = b[1]->m_stale;
        for (const RKSysRect& r : first)
            m_chain->unshown.push_back(r);
        for (size_t i = 0; i + 1 < b.size(); ++i)
        {
            std::swap(b[i]->m_memory, b[i + 1]->m_memory);
            std::swap(b[i]->m_unwritten, b[i + 1]->m_unwritten);
            b[i]->MarkWritten();
            b[i + 1]->MarkWritten();
        }
        // Memory i + 1 moved to buffer i: against the new front it may
        // differ where it differed from the old one or the old one from the new.
        for (size_t i = 1; i + 1 < b.size(); ++i) {
            b[i]->m_stale = b[i + 1]->m_stale;
            for (const RKSysRect& r : first)
                b[i]->AddStale(r);
        }
        b.back()->m_stale = first;
        b[0]->m_stale.clear();
    }
    if (m_caps & RKSYS_DDSCAPS_OVERLAY) {
        m_chain->unshown.clear();
        if (m_overlayShown && m_overlayDest)
            m_overlayDest->Present(m_overlayDestRect);
    } else {
        std::vector<RKSysRect> stale;
        stale.swap(m_chain->unshown);
        // A window that changed size since shows none of the chain's pictures.
        RKSysRect client{0, 0, 0, 0};
        if (m_device->m_window)
            RKSysGetClientRect(m_device->m_window, client);
        if (client.right != m_shownWidth || client.bottom != m_shownHeight) {
            stale.assign(1, RKSysRect{0, 0, m_width, m_height});
            m_shownWidth = client.right;
            m_shownHeight = client.bottom;
        }
        PresentAll(stale, false);
    }
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::GetAttachedSurface(uint32_t caps, RKSysDDSurface** out)
{
    if (!out)
        return RKSYS_E_INVALIDARG;
    *out = nullptr;
    for (auto& a : m_attached)
        if ((a->m_caps & caps) == caps) {
            a->AddRef();
            *out = a.Get();
            return RKSYS_DD_OK;
        }
    return RKSYS_DDERR_NOTFOUND;
}

RKSysHRESULT RKSysDDSurface::SetClipper(RKSysDDClipper* clipper)
{
    if (clipper && clipper->GetDevice() != m_device)
        return RKSYS_E_INVALIDARG;
    m_clipper = RKSysDDRef<RKSysDDClipper>(clipper);
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::GetClipper(RKSysDDClipper** out)
{
    if (!out)
        return RKSYS_E_INVALIDARG;
    *out = m_clipper.Get();
    if (!*out)
        return RKSYS_DDERR_NOCLIPLIST;
    (*out)->AddRef();
    return RKSYS_DD_OK;
}

RKSysHRESULT RKSysDDSurface::UpdateOverlay(const RKSysRect* sourceRect, RKSysDDSurface* dest,
                                           const RKSysRect* destRect, uint32_t flags, const RKSysDDOverlayFx* fx)
{
    if (!(m_caps & RKSYS_DDSCAPS_OVERLAY))
        return RKSYS_DDERR_NOTAOVERLAYSURFACE;
    if (m_lost)
        return RKSYS_DDERR_SURFACELOST;
    // The chain's front buffer is the overlay that is seen.
    if (m_chain && !m_chain->buffers.empty() && m_chain->buffers[0] != this)
        return RKSYS_DDERR_NOTFLIPPABLE;
    if (!dest || !(dest->m_caps & RKSYS_DDSCAPS_PRIMARYSURFACE) || dest->m_device != m_device)
        return RKSYS_E_INVALIDARG;
    if (dest->m_lost)
        return RKSYS_DDERR_SURFACELOST;
    RKSysDDSurface* oldDest = m_overlayShown ? m_overlayDest : nullptr;
    RKSysRect oldRect = m_overlayDestRect;
    if (flags & RKSYS_DDOVER_HIDE) {
        SetOverlayShown(false);
        if (oldDest)
            oldDest->Present(oldRect);
        return RKSYS_DD_OK;
    }
    if (!(flags & RKSYS_DDOVER_SHOW))
        return RKSYS_E_INVALIDARG;
    if (Take(RKSysDDInject::Refusal::InvalidRect))
        return RKSYS_DDERR_INVALIDRECT;
    if (Take(RKSysDDInject::Refusal::OutOfCaps))
        return RKSYS_DDERR_OUTOFCAPS;
    RKSysRect swhole{0, 0, m_width, m_height}, dwhole{0, 0, dest->m_width, dest->m_height};
    RKSysRect s = sourceRect ? *sourceRect : swhole;
    RKSysRect d = destRect ? *destRect : dwhole;
    if (IsEmpty(s) || IsEmpty(d) || !Contains(swhole, s) || !Contains(dwhole, d))
        return RKSYS_DDERR_INVALIDRECT;
    // Stretch factors within the device's range (x1000).
    int64_t fx1000 = static_cast<int64_t>(d.right - d.left) * 1000 / (s.right - s.left);
    int64_t fy1000 = static_cast<int64_t>(d.bottom - d.top) * 1000 / (s.bottom - s.top);
    if (fx1000 < 1 || fy1000 < 1 || fx1000 > 20000 || fy1000 > 20000)
        return RKSYS_DDERR_OUTOFCAPS;
    // One overlay can be seen at a time.
    for (RKSysDDSurface* o : m_device->m_surfaces)
        if (o != this && o->m_overlayShown)
            return RKSYS_DDERR_OUTOFCAPS;
    bool keyed = false;
    RKSysDDColorKey key;
    if (flags & RKSYS_DDOVER_KEYDESTOVERRIDE) {
        if (!fx)
            return RKSYS_E_INVALIDARG;
        keyed = true;
        key = fx->ckDestColorkey;
    } else if (flags & RKSYS_DDOVER_KEYDEST) {
        if (!dest->m_hasDestOverlayKey)
            return RKSYS_DDERR_NOCOLORKEY;
        keyed = true;
        key = dest->m_destOverlayKey;
    }
    SetOverlayShown(true);
    m_overlayDest = dest;
    m_overlaySource = s;
    m_overlayDestRect = d;
    m_overlayKeyed = keyed;
    m_overlayKey = key;
    if (oldDest && oldDest != dest)
        oldDest->Present(oldRect);
    dest->Present(oldDest == dest ? Union(oldRect, d) : d);
    return RKSYS_DD_OK;
}

void RKSysDirectDraw::PresentOverlaysChanged(RKSysDDSurface* primary, const RKSysRect& area)
{
    if (!primary)
        return;
    for (RKSysDDSurface* s : m_surfaces)
        if (s == primary) {
            primary->Present(area);
            return;
        }
}

void RKSysDDReadRow(const RKSysDDPixelFormat& format, const uint8_t* row, int32_t first, int32_t count, uint32_t* out)
{
    Codec(format).ReadRow(row, first, count, out);
}

namespace {

template <bool kWhole>
void BlendKeyedRowAs(const uint8_t* primary, const uint32_t* overlay, uint32_t* out, int32_t count, uint32_t low,
                     uint32_t high)
{
    // One unsigned compare for the key range: raw - low <= high - low.
    const uint32_t span = high - low;
    int32_t x = 0;
#if defined(__SSE2__)
    // Unsigned order through signed compares of values with the top bit flipped.
    const __m128i bias = _mm_set1_epi32(int32_t(0x80000000u));
    const __m128i lows = _mm_set1_epi32(int32_t(low));
    const __m128i spans = _mm_xor_si128(_mm_set1_epi32(int32_t(span)), bias);
    for (; x + 4 <= count; x += 4) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(primary + size_t(x) * 4));
        const __m128i outside = _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(raw, lows), bias), spans);
        auto* to = reinterpret_cast<__m128i*>(out + x);
        const int mask = _mm_movemask_epi8(outside);
        if (!kWhole && mask == 0xFFFF)
            continue; // no key here: the primary's pixels stay
        const __m128i over = _mm_loadu_si128(reinterpret_cast<const __m128i*>(overlay + x));
        if (mask == 0) {
            _mm_storeu_si128(to, over);
            continue;
        }
        const __m128i kept = kWhole ? raw : _mm_loadu_si128(to);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(outside, kept), _mm_andnot_si128(outside, over)));
    }
#endif
    for (; x < count; ++x) {
        uint32_t raw;
        std::memcpy(&raw, primary + size_t(x) * 4, 4);
        if (raw - low <= span)
            out[x] = overlay[x];
        else if (kWhole)
            out[x] = raw;
    }
}

} // namespace

void RKSysDDBlendKeyedRow(const uint8_t* primary, const uint32_t* overlay, uint32_t* out, int32_t count,
                          uint32_t low, uint32_t high, bool whole)
{
    if (whole)
        BlendKeyedRowAs<true>(primary, overlay, out, count, low, high);
    else
        BlendKeyedRowAs<false>(primary, overlay, out, count, low, high);
}

void RKSysDDSurface::SetOverlayShown(bool shown)
{
    if (shown != m_overlayShown)
        m_device->m_overlaysShown += shown ? 1 : -1;
    m_overlayShown = shown;
}

bool RKSysDDSurface::ScreenSettled() const
{
    if (m_device->m_overlaysShown != 0)
        return false;
    // Every present asks: only the few primary-like surfaces are looked at.
    for (const RKSysDDSurface* o : m_device->m_primaries)
        if (o->m_locks > 0 || o->m_dc)
            return false;
    return true;
}

bool RKSysDDSurface::WholeOverlayArea(const RKSysRect& area, RKSysRect& whole) const
{
    if (m_device->m_overlaysShown == 0)
        return false;
    const RKSysDDSurface* found = nullptr;
    for (RKSysDDSurface* o : m_device->m_surfaces) {
        if (!o->m_overlayShown || o->m_overlayDest != this)
            continue;
        if (found)
            return false; // overlays over one another: each keeps to its key
        found = o;
    }
    if (!found || found->m_lost || (found->m_overlayKeyed && Codec(m_format).bytes != 4))
        return false;
    return Intersect(whole, area, found->m_overlayDestRect);
}

void RKSysDDSurface::ComposeOverlayInto(const RKSysRect& area, uint32_t* store, int32_t storePitch, int32_t dx,
                                        int32_t dy, bool whole)
{
    // area is in this primary's pixels; store pixel = area pixel + (dx, dy).
    if (m_device->m_overlaysShown == 0)
        return;
    for (RKSysDDSurface* o : m_device->m_surfaces) {
        if (!o->m_overlayShown || o->m_overlayDest != this || o->m_lost)
            continue;
        RKSysRect r;
        if (!Intersect(r, area, o->m_overlayDestRect))
            continue;
        Codec ov(o->m_format), prim(m_format);
        const RKSysRect& s = o->m_overlaySource;
        const RKSysRect& d = o->m_overlayDestRect;
        int32_t sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
        const uint8_t* obase = o->Memory();
        const uint8_t* pbase = Memory();
        // Source columns per destination column, and one converted source
        // row at a time (a row is converted once however often it is used).
        std::vector<int32_t> columns(static_cast<size_t>(r.right - r.left));
        for (int32_t x = r.left; x < r.right; ++x)
            columns[static_cast<size_t>(x - r.left)] =
                static_cast<int32_t>((static_cast<int64_t>(2 * (x - d.left) + 1) * sw) / (2 * dw));
        int32_t first = columns.front(), last = columns.back();
        std::vector<uint32_t> line(static_cast<size_t>(last - first + 1));
        // The converted row stretched to the destination's columns, made once
        // per source row: each destination row is then a straight blend.
        std::vector<uint32_t> stretched(columns.size());
        int32_t lineRow = -1;
        bool keyed = o->m_overlayKeyed;
        uint32_t low = o->m_overlayKey.low, high = o->m_overlayKey.high;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            int32_t sy = s.top + static_cast<int32_t>((static_cast<int64_t>(2 * (y - d.top) + 1) * sh) / (2 * dh));
            if (sy != lineRow) {
                const uint8_t* orow = obase + static_cast<ptrdiff_t>(sy) * o->m_pitch;
                ov.ReadRow(orow, s.left + first, last - first + 1, line.data());
                for (size_t i = 0; i < columns.size(); ++i)
                    stretched[i] = line[static_cast<size_t>(columns[i] - first)];
                lineRow = sy;
            }
            const uint8_t* prow = pbase + static_cast<ptrdiff_t>(y) * m_pitch;
            uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(store) +
                                                        static_cast<ptrdiff_t>(y + dy) * storePitch) +
                            dx;
            const uint32_t* ln = stretched.data() - r.left;
            if (!keyed) {
                std::memcpy(out + r.left, stretched.data(), stretched.size() * 4);
            } else if (prim.bytes == 4) {
                RKSysDDBlendKeyedRow(prow + static_cast<ptrdiff_t>(r.left) * 4, stretched.data(), out + r.left,
                                     r.right - r.left, low, high, whole);
            } else {
                for (int32_t x = r.left; x < r.right; ++x) {
                    uint32_t raw = prim.Raw(prow + x * prim.bytes);
                    if (raw >= low && raw <= high)
                        out[x] = ln[x];
                }
            }
        }
    }
}

void RKSysDDSurface::Present(const RKSysRect& area) { PresentAll(std::vector<RKSysRect>{area}, true); }

void RKSysDDSurface::PresentAll(const std::vector<RKSysRect>& areas, bool written,
                                const std::function<void(const RKSysRect&)>& before)
{
    size_t prepared = 0;
    auto prepareAll = [&] {
        if (before)
            for (; prepared < areas.size(); ++prepared)
                before(areas[prepared]);
    };
    if (areas.empty() || m_lost)
        return prepareAll();
    if (m_chain && !(m_caps & RKSYS_DDSCAPS_FRONTBUFFER)) {
        prepareAll();
        for (const RKSysRect& r : areas)
            AddStale(r); // a back buffer is not seen
        return;
    }
    if (!IsPrimaryLike())
        return prepareAll();
    // Written into the front: the chain's other pictures may differ there.
    if (m_chain && written)
        for (RKSysDDSurface* b : m_chain->buffers)
            if (b && b != this)
                for (const RKSysRect& r : areas)
                    b->AddStale(r);
    RKSysHWND hwnd = m_clipper ? m_clipper->GetWindow() : 0;
    if (!hwnd)
        hwnd = m_device->m_window;
    if (!hwnd || !RKSysIsWindow(hwnd))
        return prepareAll();
    RKSysHWND top = RKSysGetTopLevel(hwnd);
    RKSysPoint o;
    RKSysRect client;
    if (!RKSysWindowAccess::GetClientScreenOrigin(hwnd, o) || !RKSysGetClientRect(hwnd, client))
        return prepareAll();
    RKSysRect a = m_device->GetArea();
    RKSysRect cd{o.x - a.left, o.y - a.top, o.x - a.left + client.right, o.y - a.top + client.bottom};
    uint32_t* pixels = nullptr;
    int32_t sw = 0, sh = 0;
    RKSysPoint so;
    RKSysRegion visible;
    bool unfilled = false;
    if (!RKSysWindowAccess::OpenContextOf(hwnd, top, pixels, sw, sh, so, visible, &unfilled))
        return prepareAll();
    // A store made just now for this present: what it writes is not filled
    // white first; the rest is, below.
    std::vector<RKSysRect> copied;
    if (pixels) {
        // Store pixel = primary pixel - client's place on the device + client's place in the store.
        int32_t dx = so.x - cd.left, dy = so.y - cd.top;
        Codec codec(m_format);
        const uint8_t* base = Memory();
        RKSysRect damage{0, 0, 0, 0};
        // Rows the last present wrote and nothing has touched since, on
        // either side, are shown again without copying them again.
        LastShown& shown = m_lastShown;
        const bool settled = !m_chain && ScreenSettled();
        if (!settled || shown.top != top || shown.pixels != pixels || shown.width != sw || shown.height != sh ||
            shown.dx != dx || shown.dy != dy || shown.storeWrites != RKSysWindowAccess::StoreWrites(top) ||
            shown.mark != GetWriteMark())
            shown.rects.clear();
        auto held = [&shown](const RKSysRect& q) {
            return std::any_of(shown.rects.begin(), shown.rects.end(),
                               [&q](const RKSysRect& h) { return Contains(h, q); });
        };
        for (const RKSysRect& area : areas) {
        const uint64_t markBefore = GetWriteMark();
        if (before) {
            before(area);
            ++prepared;
        }
        // What before writes lies inside its area.
        if (GetWriteMark() != markBefore) {
            RKSysRect in{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy}, c;
            std::erase_if(shown.rects, [&](const RKSysRect& h) { return Intersect(c, h, in); });
        }
        RKSysRect r, t;
        if (!Intersect(t, area, cd) || !Intersect(r, t, RKSysRect{0, 0, m_width, m_height}))
            continue;
        for (const RKSysRect& v : visible.GetRects()) {
            RKSysRect sr{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, q;
            if (!Intersect(q, sr, v) || !Intersect(q, q, RKSysRect{0, 0, sw, sh}))
                continue;
            if (settled && held(q)) {
                damage = Union(damage, q);
                continue;
            }
            RKSysRect p{q.left - dx, q.top - dy, q.right - dx, q.bottom - dy};
            const bool straight = codec.bytes == 4 && codec.r.shift == 16 && codec.g.shift == 8 &&
                                  codec.b.shift == 0 && codec.r.bits == 8;
            // Pixels the overlay writes whole are not copied first.
            RKSysRect whole{0, 0, 0, 0};
            const bool skip = straight && WholeOverlayArea(p, whole);
            for (int32_t y = p.top; y < p.bottom; ++y) {
                const uint8_t* row = base + static_cast<ptrdiff_t>(y) * m_pitch;
                uint32_t* out = pixels + static_cast<ptrdiff_t>(y + dy) * sw;
                if (straight && skip && y >= whole.top && y < whole.bottom) {
                    std::memcpy(out + p.left + dx, row + p.left * 4, static_cast<size_t>(whole.left - p.left) * 4);
                    std::memcpy(out + whole.right + dx, row + whole.right * 4,
                                static_cast<size_t>(p.right - whole.right) * 4);
                    continue;
                }
                if (straight) {
                    std::memcpy(out + p.left + dx, row + p.left * 4, static_cast<size_t>(p.right - p.left) * 4);
                    continue;
                }
                for (int32_t x = p.left; x < p.right; ++x)
                    out[x + dx] = codec.Read(row, x);
            }
            ComposeOverlayInto(p, pixels, sw * 4, dx, dy, skip);
            damage = Union(damage, q);
            if (unfilled)
                copied.push_back(q);
            if (settled) {
                constexpr size_t kHeldRects = 128;
                if (shown.rects.size() >= kHeldRects)
                    shown.rects.clear();
                shown.rects.push_back(q);
            }
        }
        }
        if (unfilled) {
            RKSysRegion rest(RKSysRect{0, 0, sw, sh});
            for (const RKSysRect& q : copied)
                rest.Combine(rest, RKSysRegion(q), RKSysRegion::RGN_DIFF);
            for (const RKSysRect& w : rest.GetRects())
                for (int32_t y = w.top; y < w.bottom; ++y)
                    std::fill_n(pixels + static_cast<ptrdiff_t>(y) * sw + w.left, w.right - w.left, 0x00FFFFFFu);
        }
        if (!IsEmpty(damage))
            RKSysWindowAccess::AddDamage(top, damage);
        if (settled) {
            shown.top = top;
            shown.pixels = pixels;
            shown.width = sw;
            shown.height = sh;
            shown.dx = dx;
            shown.dy = dy;
            shown.mark = GetWriteMark();
            shown.storeWrites = RKSysWindowAccess::NoteStoreWritten(top);
        } else {
            shown.rects.clear();
            RKSysWindowAccess::NoteStoreWritten(top);
        }
    }
    prepareAll();
    RKSysWindowAccess::CloseContext(top);
}
