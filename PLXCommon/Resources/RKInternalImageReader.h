#pragma once
// Reader of the internal image format ("PLXI"): a bitmap header with its
// colour table, a frame index and frames, each frame painting rectangles of
// the picture (raw rows, run-coded rows, alpha rows) over what the frame
// before left. The reader parses an image held in memory, makes a DIB
// surface for it, and decodes any frame into that surface on request,
// reporting the area that changed. Every chunk, rectangle and run is
// checked against the data and the picture: damaged parts are skipped,
// nothing outside the data or the bitmap is touched.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKDIBSurface;
struct RKSysBitmapInfo;

class RKInternalImageReader {
public:
    // Transparency keys of the header.
    static constexpr uint32_t kNoKey = 0xFFFFFFFFu, kAlphaOnly = 0x10000000u, kAlphaOnlyToo = 0x80000000u;

    struct FrameHeader {
        int32_t subChunks = 0;
        int32_t duration = 0; // microseconds
    };

    RKInternalImageReader();
    ~RKInternalImageReader();
    RKInternalImageReader(const RKInternalImageReader&) = delete;
    RKInternalImageReader& operator=(const RKInternalImageReader&) = delete;

    // The block stays the caller's and must outlive the reader's use.
    bool OpenMemory(const uint8_t* data, size_t size, bool alphaWanted);
    void Close();
    void GetFrameInfo(int32_t& count, int32_t& period) const
    {
        count = m_frameCount;
        period = m_framePeriod;
    }
    bool GoToFrame(int32_t frame);
    int32_t GetCurrentFrame() const { return m_current; }
    const RKSysBitmapInfo* GetBitmapInfo() const;
    // The surface frames are decoded into (a 32-bit, 24-bit... DIB of the
    // picture's own format).
    RKDIBSurface* GetSurface() const { return m_surface.Get(); }
    void GetDirtyRect(RKRect& out) const { out = m_dirty; }
    const FrameHeader& GetFrameHeader() const { return m_frameHeader; }
    uint32_t GetTransparencyKey() const { return m_key; }

private:
    bool Parse(const uint8_t* data, size_t size, bool alphaWanted);
    void DecodeFrame(int32_t frame);
    void ApplyFrame(size_t offset);
    void ApplySubChunk(uint32_t tag, const uint8_t* payload, size_t length);
    void AddDirty(const RKRect& r);

    std::vector<uint8_t> m_header; // BITMAPINFOHEADER and colour table
    int32_t m_frameCount = 0, m_framePeriod = 0;
    uint32_t m_key = kNoKey;
    uint8_t m_tolerance = 0;
    std::vector<uint32_t> m_index;
    int32_t m_current = -1;
    FrameHeader m_frameHeader;
    int64_t m_appliedKey = -1;
    bool m_keyed = false; // the whole picture was keyed once
    RKInterfacePtr<RKDIBSurface> m_surface;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_frameBase = 0;
    RKRect m_dirty{0, 0, -1, -1};
    int32_t m_width = 0, m_height = 0, m_bitCount = 0;
};
