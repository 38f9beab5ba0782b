#pragma once
// The display device in the manner of DirectDraw: one software device per
// display plus the default and the emulation-only device, plain off-screen
// surfaces (RGB, YUY2, UYVY) in system or video memory, the primary surface
// over the window's pixels, flip chains, overlays composed at present time,
// clippers, and DirectDraw's answers. "DDRAW" is one of the layer's built-in
// libraries with "DirectDrawCreate" and "DirectDrawEnumerateExA".
//
// Video memory is a pool of its own per device, with a budget, so that
// requests for it can be refused. Tests inject loss, refusals and busy
// answers through RKSysDDInject; monitor layouts come from the monitor layer.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/RKSysDDPixelFormat.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysPageBlocks.h"
#include "platform/RKSysRect.h"
#include "platform/RKSysWindowDefs.h"

class RKSysDC;
struct RKSysRgnData;

using RKSysHRESULT = int32_t;

// Answers. Failures are negative, as HRESULTs are.
constexpr RKSysHRESULT RKSYS_DD_OK = 0;
constexpr RKSysHRESULT RKSYS_E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr RKSysHRESULT RKSYS_E_INVALIDARG = static_cast<int32_t>(0x80070057u);
constexpr RKSysHRESULT RKSYS_E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
constexpr RKSysHRESULT RKSysDDError(uint32_t code) { return static_cast<int32_t>(0x88760000u | code); }
constexpr RKSysHRESULT RKSYS_DDERR_OUTOFCAPS = RKSysDDError(120);
constexpr RKSysHRESULT RKSYS_DDERR_INVALIDRECT = RKSysDDError(150);
constexpr RKSysHRESULT RKSYS_DDERR_INVALIDPIXELFORMAT = RKSysDDError(145);
constexpr RKSysHRESULT RKSYS_DDERR_INVALIDCAPS = RKSysDDError(100);
constexpr RKSysHRESULT RKSYS_DDERR_NOCLIPLIST = RKSysDDError(205);
constexpr RKSysHRESULT RKSYS_DDERR_NOCOLORKEY = RKSysDDError(215);
constexpr RKSysHRESULT RKSYS_DDERR_NOEXCLUSIVEMODE = RKSysDDError(225);
constexpr RKSysHRESULT RKSYS_DDERR_NOFLIPHW = RKSysDDError(230);
constexpr RKSysHRESULT RKSYS_DDERR_NOTFOUND = RKSysDDError(255);
constexpr RKSysHRESULT RKSYS_DDERR_NOOVERLAYHW = RKSysDDError(260);
constexpr RKSysHRESULT RKSYS_DDERR_OUTOFVIDEOMEMORY = RKSysDDError(380);
constexpr RKSysHRESULT RKSYS_DDERR_PRIMARYSURFACEALREADYEXISTS = RKSysDDError(564);
constexpr RKSysHRESULT RKSYS_DDERR_SURFACEBUSY = RKSysDDError(430);
constexpr RKSysHRESULT RKSYS_DDERR_SURFACELOST = RKSysDDError(450);
constexpr RKSysHRESULT RKSYS_DDERR_UNSUPPORTED = static_cast<int32_t>(0x80004001u);
constexpr RKSysHRESULT RKSYS_DDERR_WASSTILLDRAWING = RKSysDDError(540);
constexpr RKSysHRESULT RKSYS_DDERR_WRONGMODE = RKSysDDError(587);
constexpr RKSysHRESULT RKSYS_DDERR_NODIRECTDRAWHW = RKSysDDError(565);
constexpr RKSysHRESULT RKSYS_DDERR_NOTAOVERLAYSURFACE = RKSysDDError(580);
constexpr RKSysHRESULT RKSYS_DDERR_NOTFLIPPABLE = RKSysDDError(582);
constexpr RKSysHRESULT RKSYS_DDERR_REGIONTOOSMALL = RKSysDDError(410);
constexpr RKSysHRESULT RKSYS_DDERR_INVALIDDIRECTDRAWGUID = RKSysDDError(561);
constexpr RKSysHRESULT RKSYS_DDERR_EXCLUSIVEMODEALREADYSET = RKSysDDError(581);
constexpr RKSysHRESULT RKSYS_DDERR_NOTLOCKED = RKSysDDError(584);

// Cooperative levels.
constexpr uint32_t RKSYS_DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t RKSYS_DDSCL_NORMAL = 0x8;
constexpr uint32_t RKSYS_DDSCL_EXCLUSIVE = 0x10;

// Surface description fields.
constexpr uint32_t RKSYS_DDSD_CAPS = 0x1;
constexpr uint32_t RKSYS_DDSD_HEIGHT = 0x2;
constexpr uint32_t RKSYS_DDSD_WIDTH = 0x4;
constexpr uint32_t RKSYS_DDSD_PITCH = 0x8;
constexpr uint32_t RKSYS_DDSD_BACKBUFFERCOUNT = 0x20;
constexpr uint32_t RKSYS_DDSD_LPSURFACE = 0x800;
constexpr uint32_t RKSYS_DDSD_PIXELFORMAT = 0x1000;

// Surface capabilities.
constexpr uint32_t RKSYS_DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t RKSYS_DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t RKSYS_DDSCAPS_FLIP = 0x10;
constexpr uint32_t RKSYS_DDSCAPS_FRONTBUFFER = 0x20;
constexpr uint32_t RKSYS_DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t RKSYS_DDSCAPS_OVERLAY = 0x80;
constexpr uint32_t RKSYS_DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t RKSYS_DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t RKSYS_DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr uint32_t RKSYS_DDSCAPS_VISIBLE = 0x8000;
constexpr uint32_t RKSYS_DDSCAPS_LOCALVIDMEM = 0x10000000;

// Device capabilities (DDCAPS words).
constexpr uint32_t RKSYS_DDCAPS_BLT = 0x40;
constexpr uint32_t RKSYS_DDCAPS_BLTQUEUE = 0x80;
constexpr uint32_t RKSYS_DDCAPS_BLTFOURCC = 0x100;
constexpr uint32_t RKSYS_DDCAPS_BLTSTRETCH = 0x200;
constexpr uint32_t RKSYS_DDCAPS_OVERLAY = 0x800;
constexpr uint32_t RKSYS_DDCAPS_OVERLAYFOURCC = 0x2000;
constexpr uint32_t RKSYS_DDCAPS_OVERLAYSTRETCH = 0x4000;
constexpr uint32_t RKSYS_DDCAPS_COLORKEY = 0x400000;
constexpr uint32_t RKSYS_DDCAPS_BLTCOLORFILL = 0x4000000;
constexpr uint32_t RKSYS_DDCAPS_CANBLTSYSMEM = 0x80000000;
constexpr uint32_t RKSYS_DDCKEYCAPS_DESTOVERLAY = 0x10;
constexpr uint32_t RKSYS_DDCKEYCAPS_DESTOVERLAYONEACTIVE = 0x80;
constexpr uint32_t RKSYS_DDCKEYCAPS_SRCBLT = 0x200;
constexpr uint32_t RKSYS_DDFXCAPS_BLTSHRINKX = 0x400;
constexpr uint32_t RKSYS_DDFXCAPS_BLTSHRINKY = 0x1000;
constexpr uint32_t RKSYS_DDFXCAPS_BLTSTRETCHX = 0x4000;
constexpr uint32_t RKSYS_DDFXCAPS_BLTSTRETCHY = 0x10000;
constexpr uint32_t RKSYS_DDFXCAPS_OVERLAYSHRINKX = 0x80000;
constexpr uint32_t RKSYS_DDFXCAPS_OVERLAYSHRINKY = 0x200000;
constexpr uint32_t RKSYS_DDFXCAPS_OVERLAYSTRETCHX = 0x800000;
constexpr uint32_t RKSYS_DDFXCAPS_OVERLAYSTRETCHY = 0x2000000;

// Lock, colour key, blit, flip and overlay flags.
constexpr uint32_t RKSYS_DDLOCK_WAIT = 0x1;
constexpr uint32_t RKSYS_DDLOCK_READONLY = 0x10;
constexpr uint32_t RKSYS_DDCKEY_DESTOVERLAY = 0x4;
constexpr uint32_t RKSYS_DDCKEY_SRCBLT = 0x8;
constexpr uint32_t RKSYS_DDBLT_ASYNC = 0x200;
constexpr uint32_t RKSYS_DDBLT_COLORFILL = 0x400;
constexpr uint32_t RKSYS_DDBLT_KEYSRC = 0x8000;
constexpr uint32_t RKSYS_DDBLT_WAIT = 0x1000000;
constexpr uint32_t RKSYS_DDGBS_CANBLT = 0x1;
constexpr uint32_t RKSYS_DDGBS_ISBLTDONE = 0x2;
constexpr uint32_t RKSYS_DDFLIP_WAIT = 0x1;
constexpr uint32_t RKSYS_DDOVER_HIDE = 0x200;
constexpr uint32_t RKSYS_DDOVER_KEYDEST = 0x400;
constexpr uint32_t RKSYS_DDOVER_KEYDESTOVERRIDE = 0x800;
constexpr uint32_t RKSYS_DDOVER_SHOW = 0x4000;
constexpr uint32_t RKSYS_DDENUM_ATTACHEDSECONDARYDEVICES = 0x1;

constexpr uint32_t RKSysMakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
constexpr uint32_t RKSYS_FOURCC_YUY2 = RKSysMakeFourCC('Y', 'U', 'Y', '2');
constexpr uint32_t RKSYS_FOURCC_UYVY = RKSysMakeFourCC('U', 'Y', 'V', 'Y');

struct RKSysDDGuid {
    uint8_t bytes[16];
};
inline bool operator==(const RKSysDDGuid& a, const RKSysDDGuid& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.bytes[i] != b.bytes[i])
            return false;
    return true;
}
// The device arguments of DirectDrawCreate that are not GUIDs.
inline const RKSysDDGuid* RKSysDDCreateHardwareOnly() { return reinterpret_cast<const RKSysDDGuid*>(uintptr_t{1}); }
inline const RKSysDDGuid* RKSysDDCreateEmulationOnly() { return reinterpret_cast<const RKSysDDGuid*>(uintptr_t{2}); }

struct RKSysDDColorKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

// The device's capabilities; one blit word triple per memory pair.
struct RKSysDDCaps {
    uint32_t caps = 0;
    uint32_t caps2 = 0;
    uint32_t cKeyCaps = 0;
    uint32_t fxCaps = 0;
    uint32_t vidMemTotal = 0;
    uint32_t vidMemFree = 0;
    uint32_t maxVisibleOverlays = 0;
    uint32_t currVisibleOverlays = 0;
    uint32_t minOverlayStretch = 0; // x1000
    uint32_t maxOverlayStretch = 0; // x1000
    uint32_t svbCaps = 0, svbCKeyCaps = 0, svbFXCaps = 0;    // system to video
    uint32_t vsbCaps = 0, vsbCKeyCaps = 0, vsbFXCaps = 0;    // video to system
    uint32_t ssbCaps = 0, ssbCKeyCaps = 0, ssbFXCaps = 0;    // system to system
    uint32_t nlvbCaps = 0, nlvbCKeyCaps = 0, nlvbFXCaps = 0; // non-local video to video
    uint32_t surfaceCaps = 0;
};

struct RKSysDDSurfaceDesc {
    uint32_t flags = 0; // RKSYS_DDSD_*
    uint32_t height = 0;
    uint32_t width = 0;
    int32_t pitch = 0;
    uint32_t backBufferCount = 0;
    void* surface = nullptr; // the locked memory (Lock)
    RKSysDDColorKey ckDestOverlay;
    RKSysDDColorKey ckSrcBlt;
    RKSysDDPixelFormat pixelFormat{};
    uint32_t caps = 0; // RKSYS_DDSCAPS_*
};

struct RKSysDDBltFx {
    uint32_t fillColor = 0; // a raw pixel of the destination's format
    RKSysDDColorKey ckSrcColorkey;
};

struct RKSysDDOverlayFx {
    RKSysDDColorKey ckDestColorkey;
};

// Reference counting of the device's objects (they start at 1).
class RKSysDDObject {
public:
    uint32_t AddRef() { return ++m_refs; }
    uint32_t Release();

protected:
    RKSysDDObject() = default;
    virtual ~RKSysDDObject() = default;

private:
    std::atomic<uint32_t> m_refs{1};
};

// Holds one reference.
template <class T> class RKSysDDRef {
public:
    RKSysDDRef() = default;
    RKSysDDRef(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    RKSysDDRef(const RKSysDDRef& o) : RKSysDDRef(o.m_p) {}
    RKSysDDRef(RKSysDDRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    ~RKSysDDRef() { Reset(); }
    RKSysDDRef& operator=(RKSysDDRef o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    // Takes over a reference the caller owns.
    void Attach(T* p)
    {
        Reset();
        m_p = p;
    }
    T** Out()
    {
        Reset();
        return &m_p;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

class RKSysDirectDraw;
class RKSysDDSurface;

class RKSysDDClipper : public RKSysDDObject {
public:
    // One list of rectangles (surface coordinates) replaces the window binding.
    RKSysHRESULT SetClipList(const RKSysRgnData* data, uint32_t flags);
    // The list (the window's client area on the device when bound); size in
    // bytes in and out; a null data asks for the size.
    RKSysHRESULT GetClipList(const RKSysRect* filter, RKSysRgnData* data, uint32_t* size);
    RKSysHRESULT SetHWnd(uint32_t flags, RKSysHWND hwnd);
    RKSysHRESULT GetHWnd(RKSysHWND* hwnd);

    // The rectangles blits into a surface of the device are limited to.
    bool GetRects(std::vector<RKSysRect>& rects) const;
    RKSysHWND GetWindow() const { return m_window; }
    RKSysDirectDraw* GetDevice() const { return m_device; }
    // Bytes of the surface's own memory after its last row: a converter whose
    // vector loops run past a row's end may write the pixels in place there.
    // None for a primary that shows the device's screen.
    size_t GetTailBytes() const;
    static constexpr size_t kTailBytes = 512;
    // Rows a multiple of bytes apart (a power of two, 4 or more), for a
    // converter that writes whole blocks; the pixels start again as zeros.
    // Only an unlocked surface of its own memory, not in a chain, and
    // without a device context.
    bool SetRowAlignment(int32_t bytes);

private:
    friend class RKSysDirectDraw;
    explicit RKSysDDClipper(RKSysDirectDraw* device);
    ~RKSysDDClipper() override;

    RKSysDirectDraw* m_device; // kept alive by the reference below
    RKSysDDRef<RKSysDirectDraw> m_deviceRef;
    RKSysHWND m_window = 0;
    bool m_hasList = false;
    std::vector<RKSysRect> m_list;
};

// Pixel memory that starts as zeros: small blocks from calloc, big ones as
// fresh pages of their own, so a big surface or screen costs no pass over
// memory and pages never written are never touched.
class RKSysDDZeroedBytes {
public:
    RKSysDDZeroedBytes() = default;
    RKSysDDZeroedBytes(const RKSysDDZeroedBytes&) = delete;
    RKSysDDZeroedBytes& operator=(const RKSysDDZeroedBytes&) = delete;
    RKSysDDZeroedBytes(RKSysDDZeroedBytes&& o) noexcept { swap(o); }
    RKSysDDZeroedBytes& operator=(RKSysDDZeroedBytes&& o) noexcept
    {
        swap(o);
        return *this;
    }
    ~RKSysDDZeroedBytes() { clear(); }
    // n bytes of zeros in place of what was held; false when none are left.
    bool Assign(size_t n);
    // n bytes as the memory holds them, for a caller that writes or zeroes
    // every one itself before any is read.
    bool AssignToWrite(size_t n);
    void clear();
    uint8_t* data() const { return m_size ? m_bytes : nullptr; }
    size_t size() const { return m_size; }
    // Every byte back to zero.
    void Clear();
    void swap(RKSysDDZeroedBytes& o) noexcept
    {
        std::swap(m_bytes, o.m_bytes);
        std::swap(m_size, o.m_size);
        std::swap(m_mapped, o.m_mapped);
    }
    friend void swap(RKSysDDZeroedBytes& a, RKSysDDZeroedBytes& b) noexcept { a.swap(b); }
    // Blocks from this size on are mapped pages.
    static constexpr size_t kMapFrom = kRKSysPageBlockFrom;

private:
    uint8_t* m_bytes = nullptr;
    size_t m_size = 0;
    bool m_mapped = false;
};

class RKSysDDSurface : public RKSysDDObject {
public:
    RKSysHRESULT GetSurfaceDesc(RKSysDDSurfaceDesc* desc);
    RKSysHRESULT GetPixelFormat(RKSysDDPixelFormat* format);
    // The whole surface with a null rectangle; desc receives pitch and memory.
    RKSysHRESULT Lock(const RKSysRect* rect, RKSysDDSurfaceDesc* desc, uint32_t flags, void* event);
    RKSysHRESULT Unlock(void* memory);
    // A device context over the surface's memory (RGB surfaces only).
    RKSysHRESULT GetDC(RKSysDC** dc);
    RKSysHRESULT ReleaseDC(RKSysDC* dc);
    RKSysHRESULT IsLost();
    RKSysHRESULT Restore();
    RKSysHRESULT SetColorKey(uint32_t flags, const RKSysDDColorKey* key);
    RKSysHRESULT GetColorKey(uint32_t flags, RKSysDDColorKey* key);
    // Colour fill, copy, source key and stretch; ASYNC blits are done at once.
    RKSysHRESULT Blt(const RKSysRect* destRect, RKSysDDSurface* source, const RKSysRect* sourceRect, uint32_t flags,
                     const RKSysDDBltFx* fx);
    RKSysHRESULT GetBltStatus(uint32_t flags);
    RKSysHRESULT Flip(RKSysDDSurface* target, uint32_t flags);
    RKSysHRESULT GetAttachedSurface(uint32_t caps, RKSysDDSurface** out);
    RKSysHRESULT SetClipper(RKSysDDClipper* clipper);
    RKSysHRESULT GetClipper(RKSysDDClipper** out);
    RKSysHRESULT UpdateOverlay(const RKSysRect* sourceRect, RKSysDDSurface* dest, const RKSysRect* destRect,
                               uint32_t flags, const RKSysDDOverlayFx* fx);

    // Layer-side views (tests, presenting).
    uint32_t GetCaps() const { return m_caps; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool IsOverlayVisible() const { return m_overlayShown; }
    RKSysDirectDraw* GetDevice() const { return m_device; }
    // Bytes of the surface's own memory after its last row: a converter whose
    // vector loops run past a row's end may write the pixels in place there.
    // None for a primary that shows the device's screen.
    size_t GetTailBytes() const;
    static constexpr size_t kTailBytes = 512;
    // Rows a multiple of bytes apart (a power of two, 4 or more), for a
    // converter that writes whole blocks; the pixels start again as zeros.
    // Only an unlocked surface of its own memory, not in a chain, and
    // without a device context.
    bool SetRowAlignment(int32_t bytes);

private:
    friend class RKSysDirectDraw;
    struct Chain;
    RKSysDDSurface(RKSysDirectDraw* device, const RKSysDDSurfaceDesc& desc, uint32_t caps);
    ~RKSysDDSurface() override;

    bool Allocate();
    void Free();
    // For a screen made by this call, written names the rectangles the
    // caller writes whole before anything reads them: only the rest is
    // zeroed.
    uint8_t* Memory(const std::vector<RKSysRect>* written = nullptr);
    int32_t BytesPerPixel() const;
    bool IsPrimaryLike() const;
    void Present(const RKSysRect& area);
    // Shows the areas in the window; written: the front's memory changed there.
    // before, when given, is called with each area, in order, just before it
    // is shown (and for every area when none can be shown).
    void PresentAll(const std::vector<RKSysRect>& areas, bool written,
                    const std::function<void(const RKSysRect&)>& before = {});
    RKSysHRESULT CheckUsable() const;
    RKSysHRESULT FillRaw(const RKSysRect& r, uint32_t raw);
    RKSysHRESULT Copy(const RKSysRect& dst, RKSysDDSurface* src, const RKSysRect& srcRect, const RKSysRect& clip,
                      bool keyed);
    void ClipRects(const RKSysRect& dst, std::vector<RKSysRect>& out) const;
    // whole: the area's pixels under the overlay were not copied into the
    // store (see WholeOverlayArea) and are all written here.
    void ComposeOverlayInto(const RKSysRect& area, uint32_t* store, int32_t storePitch, int32_t dx, int32_t dy,
                            bool whole = false);
    // For a primary whose pixels are copied into the store as they are: the
    // part of area under the one overlay shown on it when that overlay
    // writes every pixel of it itself (the key compared against 32-bit
    // pixels, or no key); false when another overlay or none lies there.
    bool WholeOverlayArea(const RKSysRect& area, RKSysRect& whole) const;
    void SetOverlayShown(bool shown);

    RKSysDirectDraw* m_device;
    RKSysDDRef<RKSysDirectDraw> m_deviceRef;
    uint32_t m_caps;
    int32_t m_width;
    int32_t m_height;
    int32_t m_pitch = 0;
    int32_t m_rowAlignment = 4;
    RKSysDDPixelFormat m_format{};
    RKSysDDZeroedBytes m_memory;
    // The own memory is all zeros as given: nothing has had its address.
    bool m_unwritten = false;
    // Changes with every write into the pixels (for a primary, the
    // screen's), never repeating: a copy made again from an unchanged
    // source onto unchanged pixels would write what is there already.
    uint64_t m_writeMark = 0;
    void MarkWritten();
    uint64_t GetWriteMark();
    // The last plain copy onto this primary, and the marks both sides had after it.
    struct LastCopy {
        RKSysDDSurface* source = nullptr;
        uint64_t sourceMark = 0, mark = 0;
        RKSysRect dest{}, from{};
        std::vector<RKSysRect> rects;
    };
    LastCopy m_lastCopy;
    // What the last present left in the window's store: the store rectangles
    // that hold this primary's pixels as they were at mark, while the store
    // is the same one, placed the same, and nothing else wrote into it.
    struct LastShown {
        RKSysHWND top = 0;
        const uint32_t* pixels = nullptr;
        int32_t width = 0, height = 0, dx = 0, dy = 0;
        uint64_t storeWrites = 0, mark = 0;
        std::vector<RKSysRect> rects;
    };
    LastShown m_lastShown;
    // No overlay, lock or open context on this device's screen changes what
    // a present copies behind the write marks' back.
    bool ScreenSettled() const;
    // A chain's buffers: where the memory may differ from what the window
    // shows (moves with the memory at each flip).
    std::vector<RKSysRect> m_stale;
    void AddStale(const RKSysRect& r);
    int32_t m_shownWidth = -1, m_shownHeight = -1; // the window when the chain last showed
    size_t m_videoBytes = 0; // taken from the device's pool
    bool m_lost = false;
    int32_t m_locks = 0;
    bool m_lockWrites = false;
    RKSysRect m_lockArea{};
    RKSysDC* m_dc = nullptr;
    RKSysRect m_dcDamage{0, 0, 0, 0};
    bool m_hasSrcKey = false;
    RKSysDDColorKey m_srcKey;
    bool m_hasDestOverlayKey = false;
    RKSysDDColorKey m_destOverlayKey;
    RKSysDDRef<RKSysDDClipper> m_clipper;
    // Flip chains and overlay pairs: every buffer shares the chain; the front
    // buffer holds its back buffers' references.
    std::shared_ptr<Chain> m_chain;
    std::vector<RKSysDDRef<RKSysDDSurface>> m_attached;
    // Overlays.
    bool m_overlayShown = false;
    RKSysDDSurface* m_overlayDest = nullptr; // a primary of the device
    RKSysRect m_overlaySource{};
    RKSysRect m_overlayDestRect{};
    bool m_overlayKeyed = false;
    RKSysDDColorKey m_overlayKey;
};

class RKSysDirectDraw : public RKSysDDObject {
public:
    RKSysHRESULT SetCooperativeLevel(RKSysHWND hwnd, uint32_t flags);
    // Driver capabilities and emulation capabilities (either may be null).
    RKSysHRESULT GetCaps(RKSysDDCaps* driver, RKSysDDCaps* emulation);
    RKSysHRESULT CreateSurface(const RKSysDDSurfaceDesc* desc, RKSysDDSurface** out, void* outer);
    RKSysHRESULT CreateClipper(uint32_t flags, RKSysDDClipper** out, void* outer);
    // A full-screen mode of the cooperative window; every surface is lost.
    RKSysHRESULT SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t refresh, uint32_t flags);
    RKSysHRESULT RestoreDisplayMode();
    RKSysHRESULT FlipToGDISurface();
    RKSysHRESULT GetDisplayMode(RKSysDDSurfaceDesc* desc);
    RKSysHRESULT GetAvailableVidMem(uint32_t* total, uint32_t* free);

    // Layer-side views.
    bool IsEmulationOnly() const { return m_emulation; }
    // The display the device draws on (-1: the whole desktop).
    int32_t GetMonitorIndex() const { return m_monitor; }
    // The device's origin on the virtual screen and its size.
    RKSysRect GetArea() const;
    RKSysHWND GetCooperativeWindow() const { return m_window; }
    // Display memory goes: the surfaces report it until restored.
    void LoseSurfaces(bool systemMemoryToo);
    uint32_t GetCooperativeFlags() const { return m_coopFlags; }

private:
    friend class RKSysDDSurface;
    friend class RKSysDDClipper;
    friend RKSysHRESULT RKSysDirectDrawCreate(const RKSysDDGuid*, RKSysDirectDraw**, void*);
    RKSysDirectDraw(int32_t monitor, bool emulation);
    ~RKSysDirectDraw() override;

    void DisplayFormat(RKSysDDPixelFormat& format) const;
    void Register(RKSysDDSurface* s);
    void Unregister(RKSysDDSurface* s);
    void PresentOverlaysChanged(RKSysDDSurface* primary, const RKSysRect& area);

    int32_t m_monitor;
    bool m_emulation;
    RKSysHWND m_window = 0;
    uint32_t m_coopFlags = 0;
    bool m_fullScreenSet = false;
    int32_t m_modeWidth = 0, m_modeHeight = 0, m_modeBits = 0; // SetDisplayMode
    size_t m_videoUsed = 0;
    std::vector<RKSysDDSurface*> m_surfaces; // alive, not owned
    // How many of them show an overlay: a present with none walks none.
    int32_t m_overlaysShown = 0;
    std::vector<RKSysDDSurface*> m_primaries; // the primary-like surfaces, not owned
};

using RKSysDDEnumCallbackEx = bool (*)(const RKSysDDGuid* guid, const char* description, const char* name,
                                       void* context, RKSysMonitorHandle monitor);
using RKSysDirectDrawCreateProc = RKSysHRESULT (*)(const RKSysDDGuid*, RKSysDirectDraw**, void*);
using RKSysDirectDrawEnumerateExProc = RKSysHRESULT (*)(RKSysDDEnumCallbackEx, void*, uint32_t);

// A device: null for the primary display's, a GUID from the enumeration for
// a display's, RKSysDDCreateEmulationOnly() for the emulation-only device.
RKSysHRESULT RKSysDirectDrawCreate(const RKSysDDGuid* guid, RKSysDirectDraw** out, void* outer);
// Pixels first .. first + count - 1 of a row of the format as 0x00RRGGBB
// (YUV by the studio-range BT.601 integer forms).
void RKSysDDReadRow(const RKSysDDPixelFormat& format, const uint8_t* row, int32_t first, int32_t count, uint32_t* out);
// The overlay row over a 32-bit primary row where the destination key
// (low..high, taken as the unsigned range high - low above low) matches:
// out[x] = overlay[x] for every such x, the rest left as they are (whole:
// given the primary's own pixel, for an out that holds nothing yet).
void RKSysDDBlendKeyedRow(const uint8_t* primary, const uint32_t* overlay, uint32_t* out, int32_t count,
                          uint32_t low, uint32_t high, bool whole = false);
// The null-GUID entry first; with ATTACHEDSECONDARYDEVICES and several
// displays, one entry per display with its monitor.
RKSysHRESULT RKSysDirectDrawEnumerateEx(RKSysDDEnumCallbackEx callback, void* context, uint32_t flags);
// Makes "DDRAW" known to the library loader (done by the loader itself).
void RKSysRegisterDirectDraw();

// What tests inject; every refusal counts down and applies that many times.
// The window's renderer was reset and its textures are gone: every device
// loses its display memory (video memory, primaries and chains), as after a
// mode change. Called by the display backend.
void RKSysDDDisplayMemoryLost();

namespace RKSysDDInject {
enum class Refusal {
    DeviceCreate,      // DirectDrawCreate answers E_FAIL
    CooperativeLevel,  // SetCooperativeLevel answers E_FAIL
    VideoMemory,       // video-memory surfaces answer OUTOFVIDEOMEMORY
    NoHardware,        // video-memory surfaces answer NODIRECTDRAWHW
    ChainBackBuffers,  // a flip chain of more than one back buffer answers OUTOFVIDEOMEMORY
    Clipper,           // CreateClipper answers E_FAIL
    OutOfCaps,         // UpdateOverlay answers OUTOFCAPS
    InvalidRect,       // UpdateOverlay answers INVALIDRECT
    WasStillDrawing,   // Flip, Blt or GetBltStatus answers WASSTILLDRAWING
    Restore,           // Restore answers WRONGMODE
    SurfaceCreate,     // any CreateSurface answers E_FAIL
};
void Refuse(Refusal what, int32_t times);
// Loses the video-memory surfaces (and primaries and chains) of every device;
// with system memory too when asked.
void LoseSurfaces(bool systemMemoryToo);
// The video-memory pool of each device created afterwards (bytes).
void SetVideoMemoryBudget(size_t bytes);
// Forgets every refusal and the budget.
void Reset();
} // namespace RKSysDDInject
