#pragma once
// Converts bitmaps to a palette's colours: Floyd-Steinberg error diffusion
// through the palette's inverse table, or a plain mapping with a rightward
// error carry. Bitmaps are a header with its colour table and, unless given
// apart, the rows right behind it.
#include <cstdint>

#include "rklib2/RKGfxUtil/RKGfxGdiTypes.h"
#include "rklib2/RKUtil2/RKRect.h"

class RKPalette;
class IRKDitherProgress;

class RKPaletteDitherer {
public:
    // The palette must outlive the ditherer.
    RKPaletteDitherer(RKPalette* palette, IRKDitherProgress* progress);

    // False unless both bitmaps are given, check, and match in size (or the
    // two rectangles do, each inside its bitmap). The destination (1, 2, 4
    // or 8 bits) gets the palette's colours in its colour table.
    bool DitherToPalette(const RKSysBitmapInfo* source, RKSysBitmapInfo* destination, const void* sourceBits = nullptr,
                         void* destinationBits = nullptr, const RKRect* sourceRect = nullptr,
                         const RKRect* destinationRect = nullptr);
    // 24-bit rows to 8-bit rows.
    bool MapToPalette(const RKSysBitmapInfo* source, RKSysBitmapInfo* destination, const void* sourceBits = nullptr,
                      void* destinationBits = nullptr, const RKRect* sourceRect = nullptr,
                      const RKRect* destinationRect = nullptr);

    // The four shares of an error e (-255..255): 1/16, 3/16, 5/16 and 7/16.
    int32_t Share1(int32_t e) const { return m_share1[e + 255]; }
    int32_t Share3(int32_t e) const { return m_share3[e + 255]; }
    int32_t Share5(int32_t e) const { return m_share5[e + 255]; }
    int32_t Share7(int32_t e) const { return m_share7[e + 255]; }

private:
    struct Job;
    bool Prepare(const RKSysBitmapInfo* source, RKSysBitmapInfo* destination, const void* sourceBits,
                 void* destinationBits, const RKRect* sourceRect, const RKRect* destinationRect, Job& job);
    void ExpandRow(const Job& job, int32_t y, uint8_t* bgr) const;
    static void PutIndex(uint8_t* row, int32_t x, int32_t bitCount, uint32_t index);

    RKPalette* m_palette;
    IRKDitherProgress* m_progress;
    uint8_t m_colours[256][3]; // blue, green, red
    int32_t m_count = 0;
    int8_t m_share1[511];
    int8_t m_share3[511];
    int8_t m_share5[511];
    int8_t m_share7[511];
};
