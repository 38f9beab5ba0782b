#pragma once
// A device-independent bitmap in memory: a 40-byte header with its colour
// table (or three bit-field masks) and the pixel rows, packed behind the
// header in one block or held apart; owned or borrowed.
#include <cstddef>
#include <cstdint>

#include "platform/RKSysGlobalMemory.h"
#include "rklib2/RKGfxUtil/RKGfxGdiTypes.h"

class RKPalette;

// The layout a header implies, every size checked.
struct RKPackedDIBLayout {
    int32_t width = 0;
    int32_t height = 0; // rows, positive
    int32_t bitCount = 0;
    bool bottomUp = false;
    uint32_t colourCount = 0;
    uint32_t headerSize = 0;
    uint32_t stride = 0;
    uint32_t bitsSize = 0;
};

// How a holder of a bitmap lends it: the header and the bits, never freed
// by the borrower.
class RKPackedDIBRef {
public:
    virtual ~RKPackedDIBRef() = default;
    virtual const RKSysBitmapInfo* GetHeader() const = 0;
    virtual void* GetBits() const = 0;
};

class RKPackedDIB {
public:
    // Larger bitmaps are refused: no header may make a reader allocate more.
    static constexpr uint64_t kMaxBitsSize = uint64_t{1} << 30;
    static constexpr int32_t kMaxSide = 65536;

    RKPackedDIB() = default;
    RKPackedDIB(const RKPackedDIB&) = delete;
    RKPackedDIB& operator=(const RKPackedDIB&) = delete;
    ~RKPackedDIB();

    // Checks a header (40 bytes, 1-32 bits, BI_RGB or bit fields at 16 and 32
    // bits, a bounded colour table, sizes within the limits).
    static bool ComputeLayout(const RKSysBitmapInfoHeader* header, RKPackedDIBLayout* layout);
    // Rows padded to 4 bytes, in 64 bits.
    static uint64_t Stride(int32_t width, int32_t bitCount);

    // Each gives the bitmap new content after releasing what it owned; false
    // (and empty) for a header that does not check or bytes that do not hold
    // what it describes. Sizes default to "as the header says".
    bool Attach(const RKSysBitmapInfo* header, void* bits);
    bool AttachPacked(const void* block, size_t available = SIZE_MAX);
    bool AttachPackedOwned(void* block, size_t available = SIZE_MAX); // a block from new uint8_t[]
    bool CopyPacked(const void* block, size_t available = SIZE_MAX);
    bool Copy(const RKSysBitmapInfo* header, const void* bits);
    bool CreateLike(const void* block, size_t available = SIZE_MAX);
    // 8 bits take the palette's first entries (the default palette when none).
    bool Create(int32_t width, int32_t height, int32_t bitCount, RKPalette* palette);
    void Release();

    RKSysBitmapInfo* GetBitmapInfo() const { return m_header; }
    RKSysBitmapInfoHeader* GetBitmapInfoHeader() const { return m_header ? &m_header->bmiHeader : nullptr; }
    uint8_t* GetBits() const { return m_bits; }
    uint32_t GetBitsSize() const { return m_bitsSize; }
    uint32_t GetStride() const { return m_stride; }
    uint32_t GetHeaderSize() const { return m_layout.headerSize; }
    uint32_t GetTotalSize() const { return m_header ? m_layout.headerSize + m_bitsSize : 0; }
    int32_t GetWidth() const { return m_header ? m_header->bmiHeader.biWidth : -1; }
    int32_t GetHeight() const { return m_header ? m_header->bmiHeader.biHeight : -1; }
    int32_t GetBitCount() const { return m_header ? m_header->bmiHeader.biBitCount : -1; }
    bool OwnsHeader() const { return m_ownsHeader; }
    // The header block (with the bits, when packed) is someone else's now:
    // releasing the bitmap leaves it alone.
    void GiveUpHeader() { m_ownsHeader = false; }
    bool IsPacked() const { return m_packed; }

    // y counts from the top; position is the pixel's place in its byte, in
    // pixels from the least significant end. Null outside.
    uint8_t* GetPixelPointer(int32_t x, int32_t y, int32_t* position) const;
    // 0x00BBGGRR, or 0xFFFFFFFF outside, without a header, or for an index
    // past the colour table.
    uint32_t GetPixelColour(int32_t x, int32_t y) const;
    void MakeBottomUp();
    // Needs the same layout; false otherwise.
    bool CopyBitsFrom(const RKPackedDIB& other);
    // A packed bottom-up copy in global memory (the clipboard's bitmap form).
    RKSysHGLOBAL CreateGlobalCopy(uint32_t flags) const;

    void FillWhereMask(const RKPackedDIB& mask, uint32_t key, uint32_t value);
    void ReplaceColour(uint32_t oldColour, uint32_t newColour);
    // The key colour (red low) for a palette bitmap, else 0xFFFFFFFF.
    uint32_t ReplaceNearColours(uint32_t colour, int32_t tolerance);
    void InvertIndices();

private:
    bool Adopt(RKSysBitmapInfo* header, uint8_t* bits, bool owns, bool packed);
    const RKSysRGBQuad* ColourTable() const;
    int32_t Row(int32_t y) const;

    RKSysBitmapInfo* m_header = nullptr;
    uint8_t* m_bits = nullptr;
    uint32_t m_bitsSize = 0;
    uint32_t m_stride = 0;
    bool m_ownsHeader = false;
    bool m_packed = false;
    RKPackedDIBLayout m_layout;
};
