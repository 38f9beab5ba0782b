#include "PLXCommon/Resources/RKInternalImageReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/RKJpegMemoryReader.h"
#include "platform/RKSysGdiTypes.h"
#include "rklib2/RKGfxLib2/IRKAlphaSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKDibLockScope.h"
#include "rklib2/RKGfxLib2/RKGfxPixelBuffer.h"
#include "rklib2/RKGfxLib2/RKGfxSurfaceLock.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"

namespace RKInternalImageReaderParts {

constexpr uint32_t Tag(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t I32(const uint8_t* p) { return int32_t(U32(p)); }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
int16_t I16(const uint8_t* p) { return int16_t(U16(p)); }

// The data of a run-coded sub-chunk, read with its end checked.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
    bool Has(size_t n) const { return size_t(end - p) >= n; }
};

// Walks a rectangle's units from its top-left corner, row by row.
struct Walker {
    int32_t units; // units a row
    int32_t rows;
    int32_t x = 0, y = 0;
    bool Done() const { return y >= rows; }
    void Step()
    {
        if (++x == units) {
            x = 0;
            ++y;
        }
    }
};

// Bits needed for K table entries: the smallest B with 2^B >= K.
int32_t IndexBits(int32_t k)
{
    int32_t b = 0;
    while ((1 << b) < k)
        ++b;
    return b;
}

// Reads B-bit indexes most significant bit first, straddling bytes.
struct BitReader {
    Cursor& c;
    int32_t left = 8;
    bool Take(int32_t bits, uint32_t& out)
    {
        if (bits == 0) {
            out = 0;
            return true;
        }
        if (!c.Has(1))
            return false;
        if (bits <= left) {
            out = (uint32_t(*c.p) >> (left - bits)) & ((1u << bits) - 1);
            left -= bits;
            if (left == 0) {
                ++c.p;
                left = 8;
            }
            return true;
        }
        const int32_t low = bits - left;
        if (!c.Has(2))
            return false;
        uint32_t high = uint32_t(*c.p) & ((1u << left) - 1);
        ++c.p;
        out = (high << low) | (uint32_t(*c.p) >> (8 - low));
        left = 8 - low;
        return true;
    }
    // After the last index the data resumes at the next whole byte.
    void Finish()
    {
        if (left != 8) {
            ++c.p;
            left = 8;
        }
    }
};

// Run code over a rectangle of units of `unit` bytes. `at` gives where a
// unit of the walker goes. Skips (code 255) only where allowed.
template <class At>
void RunDecode(Cursor c, Walker w, int32_t unit, bool skips, bool indexedRuns, At at)
{
    while (!w.Done() && c.Has(3)) {
        const int32_t count = U16(c.p);
        const int32_t code = c.p[2];
        c.p += 3;
        if (code == 255 && skips) {
            for (int32_t i = 0; i < count && !w.Done(); ++i)
                w.Step();
            continue;
        }
        if (code == 0 || (!indexedRuns && code >= 2)) {
            for (int32_t i = 0; i < count && !w.Done(); ++i) {
                if (!c.Has(size_t(unit)))
                    return;
                std::memcpy(at(w.x, w.y), c.p, size_t(unit));
                c.p += unit;
                w.Step();
            }
            continue;
        }
        if (code == 1) {
            if (!c.Has(size_t(unit)))
                return;
            const uint8_t* value = c.p;
            c.p += unit;
            for (int32_t i = 0; i < count && !w.Done(); ++i) {
                std::memcpy(at(w.x, w.y), value, size_t(unit));
                w.Step();
            }
            continue;
        }
        // Indexed: a table of K values, then C indexes of B bits. Entries
        // the run did not fill read as 0.
        const size_t tableBytes = size_t(code) * size_t(unit);
        if (!c.Has(tableBytes))
            return;
        uint8_t table[256 * 4] = {};
        std::memcpy(table, c.p, tableBytes);
        c.p += tableBytes;
        BitReader bits{c};
        const int32_t b = IndexBits(code);
        for (int32_t i = 0; i < count && !w.Done(); ++i) {
            uint32_t index;
            if (!bits.Take(b, index))
                return;
            std::memcpy(at(w.x, w.y), table + size_t(index & 0xFF) * size_t(unit), size_t(unit));
            w.Step();
        }
        bits.Finish();
    }
}

} // namespace RKInternalImageReaderParts

RKInternalImageReader::RKInternalImageReader() = default;

RKInternalImageReader::~RKInternalImageReader()
{
    Close();
}

void RKInternalImageReader::Close()
{
    m_header.clear();
    m_index.clear();
    if (m_surface) {
        m_surface->Close();
        m_surface.Release();
    }
    m_current = -1;
    m_appliedKey = -1;
    m_keyed = false;
    m_frameHeader = FrameHeader();
    m_dirty = RKRect(0, 0, -1, -1);
    m_data = nullptr;
    m_size = 0;
}

const RKSysBitmapInfo* RKInternalImageReader::GetBitmapInfo() const
{
    return m_header.empty() ? nullptr : reinterpret_cast<const RKSysBitmapInfo*>(m_header.data());
}

bool RKInternalImageReader::OpenMemory(const uint8_t* data, size_t size, bool alphaWanted)
{
    if (Parse(data, size, alphaWanted))
        return true;
    Close();
    return false;
}

bool RKInternalImageReader::Parse(const uint8_t* data, size_t size, bool alphaWanted)
{
    using namespace RKInternalImageReaderParts;
    Close();
    if (!data || size < 16 || U32(data) != Tag("PLXI") || size - 8 <= 56 || U32(data + 8) != Tag("HDR "))
        return false;
    const uint32_t h = U32(data + 12);
    if (h < 56 || h > size - 16)
        return false;
    const uint8_t* hdr = data + 16;
    m_frameCount = I32(hdr);
    m_framePeriod = I32(hdr + 4);
    m_key = U32(hdr + 8);
    m_tolerance = hdr[12];
    const uint8_t* bih = hdr + 16;
    const int32_t width = I32(bih + 4), height = I32(bih + 8);
    const int32_t bitCount = U16(bih + 14);
    const uint32_t used = U32(bih + 32);
    const uint32_t compression = U32(bih + 16);
    uint64_t n = used ? used : (bitCount <= 8 ? (uint64_t(1) << bitCount) : 0);
    // Bit-field masks follow the header of 16- and 32-bit pictures; other
    // compressions are no picture of this format.
    const uint64_t masks = compression == 3 && (bitCount == 16 || bitCount == 32) ? 12 : 0;
    if (compression != 0 && masks == 0)
        return false;
    // The colour table (or the masks) lie inside the header payload.
    if (uint64_t(size) <= 72 + 4 * n || 56 + masks + 4 * n > h)
        return false;
    m_header.assign(bih, bih + 40 + masks + 4 * n);
    // The copy's own header size, whatever the stored one says.
    m_header[0] = 40;
    m_header[1] = m_header[2] = m_header[3] = 0;
    size_t at = 16 + size_t(h);
    if (size - at < 8 || U32(data + at) != Tag("INDX"))
        return false;
    const uint32_t x = U32(data + at + 4);
    if (x == 0 || x / 4 > (size - at - 8) / 4)
        return false;
    for (uint32_t i = 0; i < x / 4; ++i)
        m_index.push_back(U32(data + at + 8 + 4 * size_t(i)));
    m_frameBase = at + 8 + 4 * size_t(x / 4);
    if (width <= 0 || height == 0 || width > 32768 || std::abs(int64_t(height)) > 32768)
        return false;
    m_width = width;
    m_height = int32_t(std::abs(int64_t(height)));
    m_bitCount = bitCount;

    RKInterfacePtr<RKDIBSurface> dib;
    dib.Attach(new RKDIBSurface(nullptr, nullptr));
    if (m_key == kNoKey)
        dib->SetAlphaMode(alphaWanted ? 1 : 0);
    else if (m_key == kAlphaOnly || m_key == kAlphaOnlyToo)
        dib->SetAlphaMode(1);
    else {
        dib->SetAlphaMode(1);
        m_appliedKey = m_key;
    }
    // The header copy carries the table the bitmap takes.
    if (!dib->CreateFromBitmapInfo(reinterpret_cast<const RKSysBitmapInfo*>(m_header.data())))
        return false;
    m_surface = dib;
    m_data = data;
    m_size = size;
    return true;
}

bool RKInternalImageReader::GoToFrame(int32_t frame)
{
    if (frame == m_current) {
        m_dirty = RKRect(0, 0, -1, -1);
        return true;
    }
    if (frame < 0 || frame >= m_frameCount || m_index.empty() || size_t(frame) >= m_index.size() || !m_surface)
        return false;
    if (frame < m_current) {
        int32_t k = frame;
        while (k > 0 && !(m_index[size_t(k)] & 0x80000000u))
            --k;
        DecodeFrame(k);
    }
    while (m_current < frame)
        DecodeFrame(m_current + 1);
    return true;
}

void RKInternalImageReader::DecodeFrame(int32_t frame)
{
    m_dirty = RKRect(0, 0, -1, -1);
    const size_t offset = m_frameBase + (m_index[size_t(frame)] & 0x7FFFFFFFu);
    ApplyFrame(offset);
    m_current = frame;
    // Keying is the same for pixels a frame left alone, so after the first
    // whole picture only the frame's area is keyed again.
    if (m_appliedKey >= 0) {
        if (!m_keyed)
            m_surface->AlphaFromColourKey(RKRect(0, 0, m_width, m_height), uint32_t(m_appliedKey), m_tolerance);
        else if (m_dirty.right > m_dirty.left)
            m_surface->AlphaFromColourKey(m_dirty, uint32_t(m_appliedKey), m_tolerance);
        m_keyed = true;
    }
}

void RKInternalImageReader::ApplyFrame(size_t offset)
{
    using namespace RKInternalImageReaderParts;
    if (offset > m_size || m_size - offset < 24)
        return;
    const uint8_t* p = m_data + offset;
    if (U32(p) != Tag("FRAM") || U32(p + 8) != Tag("FHDR") || U32(p + 12) != 8)
        return;
    // The frame's chunk ends where its length says, or at the data's end.
    size_t remaining = std::min<size_t>(U32(p + 4), m_size - offset - 8);
    if (remaining < 16)
        return;
    m_frameHeader.subChunks = I32(p + 16);
    m_frameHeader.duration = I32(p + 20);
    remaining -= 16;
    const uint8_t* sub = p + 24;
    for (int32_t handled = 0; handled < m_frameHeader.subChunks && remaining >= 8; ++handled) {
        const uint32_t tag = U32(sub);
        const size_t length = U32(sub + 4);
        if (length > remaining - 8)
            break; // a cut sub-chunk ends the frame
        ApplySubChunk(tag, sub + 8, length);
        sub += length + 8;
        remaining -= length + 8;
    }
}

void RKInternalImageReader::AddDirty(const RKRect& r)
{
    if (m_dirty.right < m_dirty.left)
        m_dirty = r;
    else
        m_dirty.Union(r);
}

void RKInternalImageReader::ApplySubChunk(uint32_t tag, const uint8_t* payload, size_t length)
{
    using namespace RKInternalImageReaderParts;
    const bool colourRaw = tag == Tag("BMP "), colourRuns = tag == Tag("BMPC");
    const bool alpha8 = tag == Tag("ALP8") || tag == Tag("ALU8"), alpha1 = tag == Tag("ALP1") || tag == Tag("ALU1");
    const bool alphaRuns = tag == Tag("ALP8") || tag == Tag("ALP1");
    const bool jpeg = tag == Tag("BJPG");
    if (!colourRaw && !colourRuns && !alpha8 && !alpha1 && !jpeg)
        return; // unknown tags
    if (length <= 8)
        return;
    const RKRect r(I16(payload), I16(payload + 2), I16(payload + 4), I16(payload + 6));
    if (r.top >= r.bottom || r.left >= r.right)
        return;
    // Rectangles outside the picture are damaged data: skipped.
    if (r.left < 0 || r.top < 0 || r.right > m_width || r.bottom > m_height)
        return;
    AddDirty(r);
    if (jpeg) {
        // The whole picture, decoded straight into the surface's rows in
        // their own depth; a stream of another size is refused untouched.
        RKDIBSurface* target = m_surface.Get();
        RKDibLockScope lock(target, RKRect(0, 0, m_width, m_height), 0);
        RKPackedDIB rows;
        if (lock.GetBuffer() && rows.Attach(target->GetBitmapInfo(), target->GetBits()))
            RKJpegMemoryReader::Read(payload + 8, length - 8, rows);
        return;
    }
    Cursor c{payload + 8, payload + length};
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    RKDIBSurface* surface = m_surface.Get();
    if (colourRaw || colourRuns) {
        if (colourRuns && m_bitCount != 8 && m_bitCount != 16 && m_bitCount != 24)
            return;
        RKDibLockScope lock(surface, RKRect(0, 0, m_width, m_height), 0);
        RKGfxPixelBuffer* bits = lock.GetBuffer();
        if (!bits)
            return;
        if (colourRaw) {
            const size_t row = (size_t(w) * size_t(m_bitCount) + 7) / 8;
            for (int32_t y = r.top; y < r.bottom && c.Has(row); ++y, c.p += row)
                std::memcpy(bits->GetPixelAddress(r.left, y), c.p, row);
            return;
        }
        const int32_t unit = m_bitCount / 8;
        RunDecode(c, Walker{w, h}, unit, true, unit != 3,
                  [&](int32_t x, int32_t y) { return bits->GetPixelAddress(r.left + x, r.top + y); });
        return;
    }
    RKInterfacePtr<IRKAlphaSurface> plane;
    surface->GetAlphaPlane(plane);
    if (!plane)
        return; // alpha data in an image without an alpha plane
    RKGfxSurfaceLock lock(plane.Get(), RKRect(0, 0, m_width, m_height), 1, 0);
    RKGfxPixelBuffer* bits = lock.GetBits();
    if (!bits)
        return;
    if (!alpha1) {
        if (!alphaRuns) {
            for (int32_t y = r.top; y < r.bottom && c.Has(size_t(w)); ++y, c.p += w)
                std::memcpy(bits->GetPixelAddress(r.left, y), c.p, size_t(w));
            return;
        }
        RunDecode(c, Walker{w, h}, 1, false, true,
                  [&](int32_t x, int32_t y) { return bits->GetPixelAddress(r.left + x, r.top + y); });
        return;
    }
    // One-bit rows (leftmost pixel in the top bit) reach the byte plane as 0
    // and 255. The stored bytes are decoded twice, over zeros and over ones:
    // a byte the data wrote is the same in both, one it left alone differs,
    // and its eight pixels keep what the plane holds.
    const int32_t units = (w + 7) / 8;
    const size_t total = size_t(units) * size_t(h);
    std::vector<uint8_t> overZeros(total, 0), overOnes(total, 0xFF);
    if (!alphaRuns) {
        for (int32_t y = 0; y < h && c.Has(size_t(units)); ++y, c.p += units) {
            std::memcpy(overZeros.data() + size_t(y) * size_t(units), c.p, size_t(units));
            std::memcpy(overOnes.data() + size_t(y) * size_t(units), c.p, size_t(units));
        }
    } else {
        for (std::vector<uint8_t>* rows : {&overZeros, &overOnes})
            RunDecode(c, Walker{units, h}, 1, false, true,
                      [&](int32_t x, int32_t y) { return rows->data() + size_t(y) * size_t(units) + size_t(x); });
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t u = 0; u < units; ++u) {
            const size_t at = size_t(y) * size_t(units) + size_t(u);
            if (overZeros[at] != overOnes[at])
                continue;
            for (int32_t b = 0; b < 8 && u * 8 + b < w; ++b)
                *bits->GetPixelAddress(r.left + u * 8 + b, r.top + y) =
                    uint8_t((overZeros[at] >> (7 - b)) & 1 ? 255 : 0);
        }
}
