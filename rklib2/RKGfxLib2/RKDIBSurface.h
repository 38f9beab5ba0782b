#pragma once
// A surface whose pixels are a device-independent bitmap in memory: a
// top-down section made here (one spare row below the last), or a header
// and bits that belong to someone else.
#include <cstdint>
#include <memory>

#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxSurface.h"

class RKSysBitmap;
class RKSysGdiObject;
struct RKSysRGBQuad;

// A surface's own header block: bytes taken by RKSysTakeBytes go back
// there; 0 taken: made by new[].
struct RKDIBBlockDeleter {
    size_t taken = 0;
    void operator()(uint8_t* p) const;
};

class RKDIBSurface : public RKGfxSurface, public virtual IRKDIBSurface {
public:
    RKDIBSurface(IRKGfxSurfaceOwner* owner, IRKGfxSession* session);
    ~RKDIBSurface() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    // RKGfxSurface
    void BlitThroughDC(IRKGfxDrawTarget* target, const RKRect& src, const RKRect& dst, const RKRect& clip) override;
    void SetRect(const RKRect& rect, bool* recreated) override;
    void Create(const RKRect& rect) override;
    void Close() override;
    bool DrawToDC(RKGfxDC* dc, const RKRect& src, const RKRect& dst) override;
    RKPalette* GetPalette() override;
    void Clone(RKInterfacePtr<IRKGfxSurface>& out) override;
    void GetPixelFormat(RKGfxPixelFormat& format) override;
    RKGfxDC* GetDC(bool withAlpha) override;
    void ReleaseDC() override;
    RKGfxPixelBuffer* LockDib(const RKRect& rect, int32_t readOnly) override;
    void UnlockDib() override;

    // IRKDIBSurface
    bool AttachBitmapInfo(const RKSysBitmapInfo* header, bool copy, size_t available = SIZE_MAX) override;
    bool AttachPackedDIBRef(const RKPackedDIBRef* holder) override;
    bool AttachPackedDIB(const RKPackedDIB* dib) override;
    bool CreateFromBitmapInfo(const RKSysBitmapInfo* header) override;
    bool CreateWithDepth(const RKRect& rect, int32_t depth) override;
    bool CreateWithPixelFormat(const RKRect& rect, const RKGfxPixelFormat& format) override;
    bool CreateGrey(const RKRect& rect) override;
    bool AttachBitmapInfoInPlace(const RKSysBitmapInfo* header, size_t available = SIZE_MAX) override;
    bool AttachBitmapInfoCopy(const RKSysBitmapInfo* header, size_t available = SIZE_MAX) override;
    RKSysBitmapInfo* GetBitmapInfo() override { return m_header; }
    void* GetBits() override { return m_bits; }
    uint64_t GetBitsBytes() override { return m_bits ? m_bitsBytes : 0; }
    void AttachToAlphaSurface(IRKDIBAlphaSurface* plane) override;
    void CopyToPackedDIB(RKPackedDIB* dib) override;
    uint32_t ColourToPixel(uint32_t colour) override;
    void GetFirstPixel(uint32_t* value, int32_t* depth) override;
    bool CopyFrom(IRKDIBSurface* other) override;
    RKSysBitmap* GetBitmap() override { return m_bitmap; }

    bool OwnsHeader() const { return m_ownsHeader != 0; }
    bool IsBorrowed() const { return m_borrowed != 0; }
    int32_t GetBytesPerRow() const;
    // Rows the bitmap holds (the section's spare row not counted).
    int32_t GetRowCount() const;

private:
    // The shapes a new section can take.
    struct SectionShape {
        int32_t depth;
        bool bitFields;
        const RKSysRGBQuad* table; // copied entries, or null
        uint32_t tableEntries;
        uint32_t compressionAfter;
    };
    bool MakeSection(const RKRect& rect, const SectionShape& shape);
    void FreeBitmap();
    bool AlphaPlaneStep();
    bool AttachChecked(const RKSysBitmapInfo* header, uint8_t* bits, bool owned);
    int32_t ScreenDepth();

    RKSysBitmap* m_bitmap = nullptr;
    RKSysGdiObject* m_previousBitmap = nullptr;
    RKSysBitmapInfo* m_header = nullptr;
    uint8_t* m_bits = nullptr;
    std::unique_ptr<RKPalette> m_palette;
    uint8_t m_ownsHeader = 0;
    uint8_t m_borrowed = 0;
    using HeaderBlock = std::unique_ptr<uint8_t[], RKDIBBlockDeleter>;
    HeaderBlock m_headerBlock; // owned header (and, when copied, the bits behind it)
    uint64_t m_bitsBytes = 0; // bytes the bits pointer may address
};

// Creators for the library module: the argument is the session.
IRKUnknown* RKCreateDIBSurface(void* session);
IRKUnknown* RKCreateDIBAlphaSurface(void*);
