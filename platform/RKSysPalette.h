#pragma once
// A logical palette. Realizing maps it onto the device; this layer's devices
// are true-colour, so realizing answers the entry count and animation simply
// changes the entries (flag PC_RESERVED entries only).
#include <vector>

#include "platform/RKSysGdiObject.h"
#include "platform/RKSysGdiTypes.h"

class RKSysPalette : public RKSysGdiObject {
public:
    static constexpr uint8_t PC_RESERVED = 0x01;

    // CreatePalette: version 0x300 and 1 to 65535 entries, else null.
    static RKSysPalette* CreatePalette(const RKSysLogPalette* palette);
    static RKSysPalette* MakeStockDefault();

    uint32_t GetEntries(uint32_t first, uint32_t count, RKSysPaletteEntry* entries) const;
    uint32_t SetEntries(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries);
    // AnimatePalette: only entries flagged PC_RESERVED change.
    bool Animate(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries);
    bool Resize(uint32_t count);
    uint32_t GetNearestPaletteIndex(RKSysColorRef colour) const;
    // The index of the entry nearest the colour (least squared distance, the
    // first of equals; 0 when there are none). rgb(entry) answers an
    // entry's colour; palettes and bitmap colour tables both search so.
    template <class Entry, class Rgb>
    static uint32_t NearestIndex(const std::vector<Entry>& entries, RKSysColorRef colour, Rgb rgb)
    {
        uint32_t best = 0;
        int bestDistance = 1 << 30;
        for (uint32_t i = 0; i < entries.size(); ++i) {
            RKSysColorRef c = rgb(entries[i]);
            int dr = RKSysGetR(c) - RKSysGetR(colour);
            int dg = RKSysGetG(c) - RKSysGetG(colour);
            int db = RKSysGetB(c) - RKSysGetB(colour);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
                if (d == 0)
                    break;
            }
        }
        return best;
    }
    RKSysColorRef IndexToColour(uint32_t index) const;
    uint32_t GetCount() const { return static_cast<uint32_t>(m_entries.size()); }
    // Realize/UnrealizeObject bookkeeping.
    int Realize() { m_realized = true; return static_cast<int>(m_entries.size()); }
    void Unrealize() { m_realized = false; }
    bool IsRealized() const { return m_realized; }

private:
    RKSysPalette() : RKSysGdiObject(Kind::Palette) {}
    std::vector<RKSysPaletteEntry> m_entries;
    bool m_realized = false;
};
