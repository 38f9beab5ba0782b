#include "rklib2/RKGfxUtil/RKPalette.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/RKSysFile.h"
#include "platform/RKSysGdiObject.h"
#include "platform/RKSysPalette.h"
#include "rklib2/RKGfxUtil/RKPaletteDitherer.h"

namespace RKPaletteDetail {

struct Rgb {
    uint8_t r, g, b;
};

// Dark shades to pale tints of one primary: (main, other) channel values.
constexpr uint8_t kRampMain[24] = {24, 40, 64, 80, 104, 128, 152, 160, 184, 200, 224, 240,
                                   255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
constexpr uint8_t kRampOther[24] = {8, 8, 12, 16, 24, 24, 28, 32, 36, 40, 44, 48,
                                    64, 80, 96, 112, 128, 152, 160, 176, 192, 208, 224, 240};

std::array<RKSysRGBQuad, 256> MakeDefault()
{
    std::array<Rgb, 256> c{};
    const Rgb low[10] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},     {128, 128, 0},  {0, 0, 128},
                         {128, 0, 128},   {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {164, 200, 240}};
    const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i) {
        c[i] = low[i];
        c[246 + i] = high[i];
    }
    const uint8_t greys[20] = {16, 24, 32, 40, 56, 64, 72, 80, 96, 104, 112, 152, 160, 176, 184, 200, 216, 224, 232, 240};
    for (int i = 0; i < 20; ++i)
        c[10 + i] = {greys[i], greys[i], greys[i]};
    // Red, green and blue ramps of 25: the anchor, then 24 shades.
    for (int channel = 0; channel < 3; ++channel) {
        int base = 30 + channel * 25;
        auto put = [&](int index, uint8_t m, uint8_t o) {
            uint8_t v[3] = {o, o, o};
            v[channel] = m;
            c[index] = {v[0], v[1], v[2]};
        };
        put(base, 192, 0);
        for (int k = 0; k < 24; ++k)
            put(base + 1 + k, kRampMain[k], kRampOther[k]);
    }
    c[105] = {8, 24, 24};
    c[106] = {224, 255, 255};
    // Mixtures: yellow (red and green), magenta (red and blue), cyan (green
    // and blue), each an anchor and the first shades of the ramp.
    struct Mix {
        int start, count;
        bool r, g, b;
    };
    const Mix mixes[3] = {{107, 22, true, true, false}, {129, 23, true, false, true}, {152, 22, false, true, true}};
    for (const Mix& m : mixes) {
        c[m.start] = {uint8_t(m.r ? 192 : 0), uint8_t(m.g ? 192 : 0), uint8_t(m.b ? 192 : 0)};
        for (int k = 1; k < m.count; ++k) {
            // Spread the shades over the whole ramp.
            int s = (k - 1) * 23 / (m.count - 2);
            uint8_t main = kRampMain[s], other = kRampOther[s];
            c[m.start + k] = {m.r ? main : other, m.g ? main : other, m.b ? main : other};
        }
    }
    // Further tints up to entry 245: blue, rose and green, 24 each.
    for (int k = 0; k < 24; ++k) {
        uint8_t t = static_cast<uint8_t>(40 + k * 9);
        c[174 + k] = {t, uint8_t(t / 2 + 100), 255};         // blue tints
        c[198 + k] = {255, uint8_t(t / 2 + 60), uint8_t(t)};   // rose tints
        c[222 + k] = {uint8_t(t / 2 + 40), uint8_t(160 + k * 4), uint8_t(t / 3)}; // green tints
    }
    std::array<RKSysRGBQuad, 256> q{};
    for (int i = 0; i < 256; ++i)
        q[i] = {c[i].b, c[i].g, c[i].r, 0};
    return q;
}

} // namespace RKPaletteDetail

const RKSysRGBQuad* RKPalette::DefaultColours()
{
    static const std::array<RKSysRGBQuad, 256> table = RKPaletteDetail::MakeDefault();
    return table.data();
}

RKPalette::RKPalette() = default;

RKPalette::RKPalette(const char* path)
{
    m_valid = ReadFile(path);
    if (!m_valid)
        Clear();
}

RKPalette::RKPalette(const RKSysRGBQuad* table, int32_t count)
{
    if (table && count >= 0 && count <= kMaxEntries)
        SetColourTable(table, count);
}

RKPalette::RKPalette(const RKSysPaletteEntry* entries, int32_t count)
{
    SetPaletteEntries(entries, count);
}

RKPalette::RKPalette(const RKSysBitmapInfo* info)
{
    if (!info)
        return;
    const RKSysBitmapInfoHeader& h = info->bmiHeader;
    int32_t maximum = h.biBitCount == 1 ? 2 : h.biBitCount == 4 ? 16 : h.biBitCount == 8 ? 256 : 0;
    if (maximum == 0 || h.biClrUsed > static_cast<uint32_t>(maximum))
        return;
    int32_t count = h.biClrUsed ? static_cast<int32_t>(h.biClrUsed) : maximum;
    SetColourTable(reinterpret_cast<const RKSysRGBQuad*>(reinterpret_cast<const uint8_t*>(info) + 40), count);
}

RKPalette::~RKPalette()
{
    Clear();
}

RKSysPalette* RKPalette::GetHPalette()
{
    if (!m_gdiPalette && m_count > 0) {
        if (const RKSysLogPalette* log = GetLogPalette())
            m_gdiPalette = RKSysPalette::CreatePalette(log);
    }
    return m_gdiPalette;
}

void RKPalette::Clear()
{
    m_colourTable.reset();
    m_logPalette.reset();
    m_inverse.reset();
    m_entryColours.reset();
    m_ditherer.reset();
    if (m_gdiPalette)
        RKSysGdiObject::DeleteObject(m_gdiPalette);
    m_gdiPalette = nullptr;
    m_valid = false;
    m_count = 0;
}

void RKPalette::SetColourTable(const RKSysRGBQuad* table, int32_t count)
{
    auto t = std::make_unique<RKSysRGBQuad[]>(static_cast<size_t>(count > 0 ? count : 1));
    if (count > 0)
        std::memcpy(t.get(), table, static_cast<size_t>(count) * sizeof(RKSysRGBQuad));
    m_colourTable = std::move(t);
    m_count = count;
    m_valid = true;
}

RKSysPaletteEntry* RKPalette::LogEntries() const
{
    return m_logPalette ? reinterpret_cast<RKSysPaletteEntry*>(m_logPalette.get() + 4) : nullptr;
}

void RKPalette::AllocateLogPalette(int32_t count)
{
    size_t bytes = 4 + 4 * static_cast<size_t>(count > 0 ? count : 1);
    m_logPalette = std::make_unique<uint8_t[]>(bytes);
    std::memset(m_logPalette.get(), 0, bytes);
    auto* log = reinterpret_cast<RKSysLogPalette*>(m_logPalette.get());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<uint16_t>(count);
}

void RKPalette::BuildLogPalette()
{
    if (!m_colourTable)
        return;
    AllocateLogPalette(m_count);
    RKSysPaletteEntry* e = LogEntries();
    for (int32_t i = 0; i < m_count; ++i)
        e[i] = {m_colourTable[i].rgbRed, m_colourTable[i].rgbGreen, m_colourTable[i].rgbBlue, 0};
}

void RKPalette::MakeColourTable()
{
    if (m_colourTable || !m_logPalette)
        return;
    auto t = std::make_unique<RKSysRGBQuad[]>(static_cast<size_t>(m_count > 0 ? m_count : 1));
    const RKSysPaletteEntry* e = LogEntries();
    for (int32_t i = 0; i < m_count; ++i)
        t[i] = {e[i].peBlue, e[i].peGreen, e[i].peRed, 0};
    m_colourTable = std::move(t);
}

const RKSysRGBQuad* RKPalette::GetColourTable()
{
    if (!m_valid)
        return nullptr;
    MakeColourTable();
    return m_colourTable.get();
}

const RKSysPaletteEntry* RKPalette::GetPaletteEntries()
{
    if (!m_valid)
        return nullptr;
    if (!m_logPalette)
        BuildLogPalette();
    return LogEntries();
}

const RKSysLogPalette* RKPalette::GetLogPalette()
{
    if (!GetPaletteEntries())
        return nullptr;
    return reinterpret_cast<const RKSysLogPalette*>(m_logPalette.get());
}

int32_t RKPalette::CopyColourTable(RKSysRGBQuad* out, int32_t* count)
{
    const RKSysRGBQuad* table = GetColourTable();
    if (!table || !out || !count)
        return 0;
    std::memcpy(out, table, static_cast<size_t>(m_count) * sizeof(RKSysRGBQuad));
    *count = m_count;
    return 1;
}

bool RKPalette::IsEqual(RKPalette* other)
{
    if (other == this)
        return true;
    if (!other || other->m_count != m_count)
        return false;
    const RKSysRGBQuad* a = GetColourTable();
    const RKSysRGBQuad* b = other->GetColourTable();
    if (!a || !b)
        return a == b;
    return std::memcmp(a, b, static_cast<size_t>(m_count) * sizeof(RKSysRGBQuad)) == 0;
}

void RKPalette::SetPaletteEntries(const RKSysPaletteEntry* entries, int32_t count)
{
    Clear();
    if (!entries || count < 0 || count > kMaxEntries)
        return;
    AllocateLogPalette(count);
    if (count > 0)
        std::memcpy(LogEntries(), entries, static_cast<size_t>(count) * sizeof(RKSysPaletteEntry));
    m_count = count;
    m_valid = true;
}

void RKPalette::SetGreyscale()
{
    RKSysRGBQuad grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    SetColourTable(grey, 256);
}

void RKPalette::SetDefault256()
{
    SetColourTable(DefaultColours(), 256);
}

void RKPalette::SetDefault16()
{
    RKSysRGBQuad t[16];
    std::memcpy(t, DefaultColours(), 8 * sizeof(RKSysRGBQuad));
    std::memcpy(t + 8, DefaultColours() + 248, 8 * sizeof(RKSysRGBQuad));
    SetColourTable(t, 16);
}

uint32_t RKPalette::Distance(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2)
{
    int32_t dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

int32_t RKPalette::FindNearest(uint32_t colour)
{
    if (colour & 0x01000000u)
        return static_cast<int32_t>(colour & 0xFF);
    return FindNearestOther(colour, -1);
}

int32_t RKPalette::FindNearestOther(uint32_t colour, int32_t excluded)
{
    const RKSysRGBQuad* t = GetColourTable();
    if (!t || m_count == 0)
        return -1;
    if (colour & 0x01000000u) {
        const RKSysRGBQuad& e = t[(colour & 0xFF) < static_cast<uint32_t>(m_count) ? (colour & 0xFF) : 0];
        colour = e.rgbRed | (uint32_t(e.rgbGreen) << 8) | (uint32_t(e.rgbBlue) << 16);
    }
    int32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    int32_t answer = -1;
    uint32_t best = UINT32_MAX;
    for (int32_t i = 0; i < m_count; ++i) {
        if (i == excluded)
            continue;
        uint32_t d = Distance(t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue, r, g, b);
        if (d <= best) {
            best = d;
            answer = i;
            if (d == 0)
                break;
        }
    }
    return answer;
}

void RKPalette::FindClosestPair(int32_t* first, int32_t* second)
{
    const RKSysRGBQuad* t = GetColourTable();
    if (!t || m_count < 2)
        return;
    uint32_t bestPair = UINT32_MAX;
    for (int32_t i = 0; i + 1 < m_count; ++i) {
        int32_t closest = -1;
        uint32_t best = UINT32_MAX;
        for (int32_t j = i + 1; j < m_count; ++j) {
            uint32_t d = Distance(t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue, t[j].rgbRed, t[j].rgbGreen, t[j].rgbBlue);
            if (d <= best) {
                best = d;
                closest = j;
                if (d == 0)
                    break;
            }
        }
        if (closest >= 0 && best < bestPair) {
            bestPair = best;
            if (first)
                *first = i;
            if (second)
                *second = closest;
        }
    }
}

void RKPalette::BuildLookupTables()
{
    if (!m_inverse)
        m_inverse = std::make_unique<uint8_t[]>(kInverseCells);
    if (!m_entryColours)
        m_entryColours = std::make_unique<uint16_t[]>(256); // value-initialised: zeroed
    for (int32_t i = 0; i < kInverseCells - 1; ++i) {
        uint32_t colour = ((i & 0x1F) << 3) | ((((i >> 5) & 0x1F) << 3) << 8) | ((((i >> 10) & 0x1F) << 3) << 16);
        m_inverse[i] = static_cast<uint8_t>(FindNearest(colour));
    }
    m_inverse[kInverseCells - 1] = static_cast<uint8_t>(FindNearest(0x00FFFFFF));
    const RKSysRGBQuad* t = GetColourTable();
    for (int32_t j = 0; t && j < m_count; ++j)
        m_entryColours[j] = Colour15(t[j].rgbRed, t[j].rgbGreen, t[j].rgbBlue);
}

int32_t RKPalette::LookupIndex(uint32_t colour)
{
    if (!m_inverse)
        BuildLookupTables();
    return m_inverse[Colour15(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)];
}

const uint8_t* RKPalette::GetInverseTable()
{
    if (!m_inverse)
        BuildLookupTables();
    return m_inverse.get();
}

const uint16_t* RKPalette::GetEntryColours()
{
    if (!m_entryColours)
        BuildLookupTables();
    return m_entryColours.get();
}

RKPaletteDitherer* RKPalette::GetDitherer()
{
    if (!m_ditherer)
        m_ditherer = std::make_unique<RKPaletteDitherer>(this, nullptr);
    return m_ditherer.get();
}

// Palette files.

bool RKPalette::ReadFile(const char* path)
{
    if (!path)
        return false;
    size_t n = std::strlen(path);
    if (n < 4)
        return false;
    const char* ext = path + n - 4;
    if (ext[0] != '.' || (ext[1] | 0x20) != 'p' || (ext[2] | 0x20) != 'a' || (ext[3] | 0x20) != 'l')
        return false;
    RKSysFile file;
    if (!file.Create(path, RK_GENERIC_READ, RK_FILE_SHARE_READ, RK_OPEN_EXISTING))
        return false;
    uint8_t head[12];
    uint32_t got = 0;
    if (!file.Read(head, 12, &got) || got != 12)
        return false;
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "PAL ", 4) != 0) {
        file.Close();
        return ReadJasc(path);
    }
    if (!ReadRiff(file))
        return false;
    BuildLookupTables();
    return true;
}

bool RKPalette::ReadRiff(RKSysFile& file)
{
    for (;;) {
        uint8_t chunk[8];
        uint32_t got = 0;
        if (!file.Read(chunk, 8, &got) || got != 8)
            return false;
        uint32_t size = chunk[4] | (uint32_t(chunk[5]) << 8) | (uint32_t(chunk[6]) << 16) | (uint32_t(chunk[7]) << 24);
        if (std::memcmp(chunk, "data", 4) != 0) {
            // Chunks are padded to even sizes.
            int64_t skip = static_cast<int64_t>(size) + (size & 1);
            if (!file.Seek(skip, RK_FILE_CURRENT))
                return false;
            continue;
        }
        if (size < 4)
            return false;
        uint32_t count = (size - 4) / 4;
        if (count > static_cast<uint32_t>(kMaxEntries))
            return false;
        uint8_t versionAndCount[4];
        if (!file.Read(versionAndCount, 4, &got) || got != 4)
            return false;
        AllocateLogPalette(static_cast<int32_t>(count));
        uint32_t bytes = count * 4;
        if (bytes && (!file.Read(LogEntries(), bytes, &got) || got != bytes))
            return false;
        m_count = static_cast<int32_t>(count);
        return true;
    }
}

namespace RKPaletteDetail {

// A text stream as the C run-time's "r" mode gives it: CR LF reads as LF,
// and lines come in pieces of at most 79 characters.
class TextReader {
public:
    explicit TextReader(RKSysFile& file) : m_file(file) {}

    bool GetLine(std::string& line)
    {
        line.clear();
        while (line.size() < 79) {
            int c = Next();
            if (c < 0)
                break;
            line.push_back(static_cast<char>(c));
            if (c == '\n')
                break;
        }
        return !line.empty();
    }

private:
    int Next()
    {
        int c = Raw();
        if (c == '\r') {
            int d = Raw();
            if (d == '\n')
                return '\n';
            if (d >= 0)
                --m_pos;
        }
        return c;
    }
    int Raw()
    {
        if (m_end)
            return -1;
        if (m_pos == m_size) {
            uint32_t got = 0;
            if (!m_file.Read(m_buffer, sizeof m_buffer, &got) || got == 0) {
                m_end = true;
                return -1;
            }
            m_size = got;
            m_pos = 0;
        }
        int c = m_buffer[m_pos++];
        if (c == 0x1A) { // end of a text file
            m_end = true;
            return -1;
        }
        return c;
    }

    RKSysFile& m_file;
    uint8_t m_buffer[4096];
    uint32_t m_size = 0;
    uint32_t m_pos = 0;
    bool m_end = false;
};

} // namespace RKPaletteDetail

bool RKPalette::ReadJasc(const char* path)
{
    RKSysFile file;
    if (!file.Create(path, RK_GENERIC_READ, RK_FILE_SHARE_READ, RK_OPEN_EXISTING))
        return false;
    RKPaletteDetail::TextReader reader(file);
    std::string line;
    if (!reader.GetLine(line) || line.compare(0, 8, "JASC-PAL") != 0)
        return false;
    if (!reader.GetLine(line) || !reader.GetLine(line))
        return false;
    long count = std::strtol(line.c_str(), nullptr, 10);
    if (count < 0 || count > kMaxEntries)
        return false;
    AllocateLogPalette(static_cast<int32_t>(count));
    RKSysPaletteEntry* e = LogEntries();
    for (long i = 0; i < count; ++i) {
        if (!reader.GetLine(line))
            return false;
        int values[3];
        size_t pos = 0;
        for (int field = 0; field < 3; ++field) {
            pos = line.find_first_not_of(' ', pos);
            if (pos == std::string::npos)
                return false;
            size_t end = line.find(' ', pos);
            std::string token = line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            values[field] = std::atoi(token.c_str());
            pos = end == std::string::npos ? line.size() : end;
        }
        e[i] = {uint8_t(values[0]), uint8_t(values[1]), uint8_t(values[2]), 0};
    }
    m_count = static_cast<int32_t>(count);
    return true;
}
