#include "platform/RKSysPalette.h"

#include <cstdlib>

RKSysPalette* RKSysPalette::CreatePalette(const RKSysLogPalette* palette)
{
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0)
        return nullptr;
    auto* p = new RKSysPalette();
    p->m_entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return p;
}

RKSysPalette* RKSysPalette::MakeStockDefault()
{
    // The twenty static colours.
    static const uint8_t kColours[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    auto* p = new RKSysPalette();
    for (const auto& c : kColours)
        p->m_entries.push_back({c[0], c[1], c[2], 0});
    p->MarkStock();
    return p;
}

uint32_t RKSysPalette::GetEntries(uint32_t first, uint32_t count, RKSysPaletteEntry* entries) const
{
    if (!entries)
        return GetCount();
    if (first >= m_entries.size())
        return 0;
    uint32_t n = 0;
    for (; n < count && first + n < m_entries.size(); ++n)
        entries[n] = m_entries[first + n];
    return n;
}

uint32_t RKSysPalette::SetEntries(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries)
{
    if (!entries || first >= m_entries.size() || IsStock())
        return 0;
    uint32_t n = 0;
    for (; n < count && first + n < m_entries.size(); ++n)
        m_entries[first + n] = entries[n];
    return n;
}

bool RKSysPalette::Animate(uint32_t first, uint32_t count, const RKSysPaletteEntry* entries)
{
    if (!entries || first >= m_entries.size())
        return false;
    for (uint32_t n = 0; n < count && first + n < m_entries.size(); ++n) {
        if (m_entries[first + n].peFlags & PC_RESERVED)
            m_entries[first + n] = entries[n];
    }
    return true;
}

bool RKSysPalette::Resize(uint32_t count)
{
    if (count == 0 || count > 65535 || IsStock())
        return false;
    m_entries.resize(count, RKSysPaletteEntry{0, 0, 0, 0});
    return true;
}

uint32_t RKSysPalette::GetNearestPaletteIndex(RKSysColorRef colour) const
{
    return NearestIndex(m_entries, colour,
                        [](const RKSysPaletteEntry& e) { return RKSysRGB(e.peRed, e.peGreen, e.peBlue); });
}

RKSysColorRef RKSysPalette::IndexToColour(uint32_t index) const
{
    if (index >= m_entries.size())
        index = 0;
    const auto& e = m_entries[index];
    return RKSysRGB(e.peRed, e.peGreen, e.peBlue);
}
