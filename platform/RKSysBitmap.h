#pragma once
// A bitmap store: DIB sections of 1, 4, 8, 16, 24 and 32 bits (BI_RGB or
// BI_BITFIELDS, either row order, colour tables), device-dependent bitmaps
// (the same store; one-bit ones are monochrome), or caller-owned pixels.
// Pixels are read and written as raw values of the store's own format.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/RKSysGdiObject.h"
#include "platform/RKSysGdiTypes.h"

class RKSysDC;
class RKSysPalette;

// A checked description of a BITMAPINFO.
struct RKSysDibFormat {
    int32_t width = 0;
    int32_t height = 0; // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    uint32_t masks[3] = {0, 0, 0}; // red, green, blue at 16 and 32 bits
    std::vector<RKSysRGBQuad> colours;
    std::vector<uint16_t> paletteIndices; // DIB_PAL_COLORS tables
    size_t headerBytes = 0;               // header, masks and table
    size_t stride = 0;                    // bytes of one row, 4-byte aligned
    size_t imageBytes = 0;                // stride * height
};

class RKSysBitmap : public RKSysGdiObject {
public:
    static constexpr int32_t kMaxSide = 32768;
    static constexpr size_t kMaxBytes = size_t{1} << 28;

    ~RKSysBitmap() override;

    // Reads a BITMAPINFO of at most `bytes` bytes field by field; false with
    // an unusable header (sizes, depths, compressions, tables past the end).
    static bool ParseBitmapInfo(const void* info, size_t bytes, uint32_t usage, RKSysDibFormat* format);
    // As above for an in-memory BITMAPINFO whose extent the header implies.
    static bool ParseBitmapInfo(const RKSysBitmapInfo* info, uint32_t usage, RKSysDibFormat* format);

    // CreateDIBSection: zeroed bits the caller may write through *bits.
    // DIB_PAL_COLORS tables are resolved through the palette (default when null).
    static RKSysBitmap* CreateDIBSection(const RKSysBitmapInfo* info, uint32_t usage, void** bits,
                                         const RKSysPalette* palette = nullptr);
    // A DIB section over pixels the caller keeps alive (rows as the header says).
    static RKSysBitmap* CreateOverPixels(const RKSysBitmapInfo* info, void* pixels);
    // A 32-bit top-down BGRX store over caller pixels with the given pitch.
    static RKSysBitmap* CreateOverStore(uint8_t* pixels, int32_t width, int32_t height, int32_t pitch);
    // CreateBitmap: planes must be 1; 1 bit is monochrome; bits (word-aligned
    // rows, top-down) may be null.
    static RKSysBitmap* CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitCount,
                                     const void* bits);
    // A device bitmap of the given depth (32: BGRX, 1: monochrome).
    static RKSysBitmap* CreateDeviceBitmap(int32_t width, int32_t height, int bitCount);
    // CreateCompatibleBitmap: the depth and format of what dc draws into (a
    // DIB section keeps its masks and colour table); a null dc is the screen.
    static RKSysBitmap* CreateCompatibleBitmap(const RKSysDC* dc, int32_t width, int32_t height);
    static RKSysBitmap* MakeStockMono();

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int GetBitCount() const { return m_bitCount; }
    bool IsDIBSection() const { return m_dib; }
    bool IsMonoDDB() const { return m_monoDDB; }
    bool IsTopDown() const { return m_topDown; }
    // An 8-bit picture of a palette screen: its table is the system palette,
    // changed by each realized palette.
    bool FollowsSystemPalette() const { return m_followsSystemPalette; }
    void SetFollowsSystemPalette(bool follows) { m_followsSystemPalette = follows; }
    // The row at y (0 = top), in memory.
    uint8_t* Row(int32_t y) const { return m_scan0 + static_cast<ptrdiff_t>(y) * m_rowStep; }
    ptrdiff_t GetRowStep() const { return m_rowStep; }
    size_t GetStride() const { return m_stride; }
    void* GetBits() const { return m_topDown ? m_scan0 : Row(m_height - 1); }
    const uint32_t* GetMasks() const { return m_masks; }

    const std::vector<RKSysRGBQuad>& GetColourTable() const { return m_colours; }
    uint32_t SetColourTable(uint32_t first, uint32_t count, const RKSysRGBQuad* colours);
    uint32_t GetColourTableEntries(uint32_t first, uint32_t count, RKSysRGBQuad* colours) const;

    uint32_t GetRaw(int32_t x, int32_t y) const;
    // The raw value of pixel x of a row of bitCount-bit pixels.
    static uint32_t ReadRaw(const uint8_t* row, int32_t x, int bitCount);
    void SetRaw(int32_t x, int32_t y, uint32_t raw);
    // Colours to raw values: nearest table entry at 8 bits and below.
    uint32_t ColourToRaw(RKSysColorRef colour) const;
    RKSysColorRef RawToColour(uint32_t raw) const;
    // Whether raw values are BGRX words (the fast paths).
    bool IsBgrx() const { return m_bitCount == 32 && m_masks[0] == 0xFF0000 && m_masks[1] == 0xFF00 && m_masks[2] == 0xFF; }

    bool GetObject(RKSysBitmapDesc* desc) const;
    bool GetObject(RKSysDibSection* desc) const;

private:
    RKSysBitmap() : RKSysGdiObject(Kind::Bitmap) {}
    bool Allocate(int32_t width, int32_t height, int bitCount, bool topDown, uint8_t* external, size_t stride);
    void SetShifts();

    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_bitCount = 0;
    bool m_dib = false;
    bool m_monoDDB = false;
    bool m_topDown = true;
    bool m_followsSystemPalette = false;
    size_t m_stride = 0;
    ptrdiff_t m_rowStep = 0;
    uint8_t* m_scan0 = nullptr;
    uint8_t* m_owned = nullptr;
    size_t m_ownedBytes = 0;
    uint32_t m_masks[3] = {0, 0, 0};
    int m_shift[3] = {0, 0, 0};
    int m_bits[3] = {0, 0, 0};
    std::vector<RKSysRGBQuad> m_colours;
    mutable uint32_t m_lastColour = 0xFFFFFFFF;
    mutable uint32_t m_lastRaw = 0;
};
