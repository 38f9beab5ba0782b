#pragma once
// A colour palette of at most 256 entries, kept in up to three forms made on
// demand from one another (a colour table as in a bitmap, a logical palette
// as the device contexts want it, and a device palette), with nearest-colour
// searches, a 32768-cell inverse table over 15-bit colours (red in bits 0-4)
// and an error-diffusion ditherer. Reads ".PAL" files (RIFF and JASC-PAL).
#include <cstdint>
#include <memory>

#include "rklib2/RKGfxUtil/RKGfxGdiTypes.h"

class RKPaletteDitherer;
class RKSysPalette;

class RKPalette {
public:
    static constexpr int32_t kMaxEntries = 256;
    static constexpr int32_t kInverseCells = 32768;

    // Empty, not valid.
    RKPalette();
    // Reads a palette file; valid when it read.
    explicit RKPalette(const char* path);
    // Copies the colour table; not valid above 256 entries.
    RKPalette(const RKSysRGBQuad* table, int32_t count);
    // Copies the entries into a logical palette; not valid above 256 entries.
    RKPalette(const RKSysPaletteEntry* entries, int32_t count);
    // The colour table of a 1-, 4- or 8-bit bitmap (the entries after its
    // 40-byte header); not valid for other depths or too many colours.
    explicit RKPalette(const RKSysBitmapInfo* info);
    RKPalette(const RKPalette&) = delete;
    RKPalette& operator=(const RKPalette&) = delete;
    virtual ~RKPalette();

    // Makes the logical palette from the colour table.
    virtual void BuildLogPalette();

    // Null unless valid.
    const RKSysRGBQuad* GetColourTable();
    const RKSysPaletteEntry* GetPaletteEntries();
    const RKSysLogPalette* GetLogPalette();
    // The device palette, made from the logical palette on first request.
    RKSysPalette* GetHPalette();
    // The table into out (room for 256), the count into *count: 1; 0 when not valid.
    int32_t CopyColourTable(RKSysRGBQuad* out, int32_t* count);
    int32_t GetCount() const { return m_count; }
    bool IsValid() const { return m_valid; }
    // Same object, or the same count and byte-equal colour tables.
    bool IsEqual(RKPalette* other);

    // Drops every form and table, then takes the entries (not valid above 256).
    void SetPaletteEntries(const RKSysPaletteEntry* entries, int32_t count);
    // These three replace the colour table only.
    void SetGreyscale();
    void SetDefault256();
    void SetDefault16();

    // Colours are 0x00BBGGRR; bit 24 names an entry by the low byte.
    int32_t FindNearest(uint32_t colour);
    int32_t FindNearestOther(uint32_t colour, int32_t excluded);
    void FindClosestPair(int32_t* first, int32_t* second);
    void BuildLookupTables();
    int32_t LookupIndex(uint32_t colour);
    const uint8_t* GetInverseTable();
    const uint16_t* GetEntryColours();
    RKPaletteDitherer* GetDitherer();

    // The program's own 256-colour default palette.
    static const RKSysRGBQuad* DefaultColours();
    // The 15-bit colour of a channel triple: red bits 0-4, green 5-9, blue 10-14.
    static uint16_t Colour15(uint32_t red, uint32_t green, uint32_t blue)
    {
        return static_cast<uint16_t>((red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10));
    }

private:
    void Clear();
    void SetColourTable(const RKSysRGBQuad* table, int32_t count);
    void MakeColourTable();
    RKSysPaletteEntry* LogEntries() const;
    void AllocateLogPalette(int32_t count);
    static uint32_t Distance(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2);
    bool ReadFile(const char* path);
    bool ReadRiff(class RKSysFile& file);
    bool ReadJasc(const char* path);

    std::unique_ptr<RKSysRGBQuad[]> m_colourTable;
    std::unique_ptr<uint8_t[]> m_logPalette; // LOGPALETTE: version, count, entries
    std::unique_ptr<uint8_t[]> m_inverse;
    std::unique_ptr<uint16_t[]> m_entryColours;
    bool m_valid = false;
    int32_t m_count = 0;
    std::unique_ptr<RKPaletteDitherer> m_ditherer;
    RKSysPalette* m_gdiPalette = nullptr;
};
