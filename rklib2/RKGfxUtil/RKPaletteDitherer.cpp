#include "rklib2/RKGfxUtil/RKPaletteDitherer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rklib2/RKGfxUtil/IRKDitherProgress.h"
#include "rklib2/RKGfxUtil/RKPackedDIB.h"
#include "rklib2/RKGfxUtil/RKPalette.h"

struct RKPaletteDitherer::Job {
    RKPackedDIBLayout src, dst;
    const uint8_t* srcBits = nullptr;
    uint8_t* dstBits = nullptr;
    const RKSysRGBQuad* srcTable = nullptr;
    RKRect srcRect, dstRect;
    const uint8_t* inverse = nullptr;
};

RKPaletteDitherer::RKPaletteDitherer(RKPalette* palette, IRKDitherProgress* progress)
    : m_palette(palette), m_progress(progress)
{
    std::memset(m_colours, 0, sizeof m_colours);
    if (const RKSysRGBQuad* t = palette ? palette->GetColourTable() : nullptr) {
        m_count = std::min(256, palette->GetCount());
        for (int32_t i = 0; i < m_count; ++i) {
            m_colours[i][0] = t[i].rgbBlue;
            m_colours[i][1] = t[i].rgbGreen;
            m_colours[i][2] = t[i].rgbRed;
        }
    }
    for (int32_t e = -255; e <= 255; ++e) {
        int32_t s1 = (e + 8) / 16;
        int32_t r1 = e - s1;
        int32_t s3 = (2 * r1 + 5) / 10;
        int32_t r2 = r1 - s3;
        int32_t s5 = (5 * r2 + 6) / 12;
        int32_t s7 = r2 - s5;
        m_share1[e + 255] = static_cast<int8_t>(s1);
        m_share3[e + 255] = static_cast<int8_t>(s3);
        m_share5[e + 255] = static_cast<int8_t>(s5);
        m_share7[e + 255] = static_cast<int8_t>(s7);
    }
    if (m_progress)
        m_progress->SetRange(0, 100);
}

bool RKPaletteDitherer::Prepare(const RKSysBitmapInfo* source, RKSysBitmapInfo* destination, const void* sourceBits,
                                void* destinationBits, const RKRect* sourceRect, const RKRect* destinationRect,
                                Job& job)
{
    if (!source || !destination || !m_palette || m_count == 0)
        return false;
    if (!RKPackedDIB::ComputeLayout(&source->bmiHeader, &job.src) ||
        !RKPackedDIB::ComputeLayout(&destination->bmiHeader, &job.dst))
        return false;
    if (job.dst.bitCount > 8)
        return false;
    RKRect srcAll(0, 0, job.src.width, job.src.height), dstAll(0, 0, job.dst.width, job.dst.height);
    if (sourceRect && destinationRect) {
        job.srcRect = *sourceRect;
        job.dstRect = *destinationRect;
        if (job.srcRect.Width() != job.dstRect.Width() || job.srcRect.Height() != job.dstRect.Height() ||
            job.srcRect.IsEmpty() || !srcAll.ContainsRect(job.srcRect) || !dstAll.ContainsRect(job.dstRect))
            return false;
    } else {
        if (job.src.width != job.dst.width || job.src.height != job.dst.height)
            return false;
        job.srcRect = srcAll;
        job.dstRect = dstAll;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(source);
    auto* d = reinterpret_cast<uint8_t*>(destination);
    job.srcBits = sourceBits ? static_cast<const uint8_t*>(sourceBits) : s + job.src.headerSize;
    job.dstBits = destinationBits ? static_cast<uint8_t*>(destinationBits) : d + job.dst.headerSize;
    job.srcTable = reinterpret_cast<const RKSysRGBQuad*>(s + 40);
    // The destination's table has room for its own colour count only.
    auto* table = reinterpret_cast<RKSysRGBQuad*>(d + 40);
    int32_t n = std::min<int32_t>(m_count, static_cast<int32_t>(job.dst.colourCount));
    for (int32_t i = 0; i < n; ++i)
        table[i] = {m_colours[i][0], m_colours[i][1], m_colours[i][2], 0};
    job.inverse = m_palette->GetInverseTable();
    return true;
}

void RKPaletteDitherer::ExpandRow(const Job& job, int32_t y, uint8_t* bgr) const
{
    const RKPackedDIBLayout& l = job.src;
    int32_t memoryRow = l.bottomUp ? l.height - 1 - y : y;
    const uint8_t* row = job.srcBits + static_cast<size_t>(memoryRow) * l.stride;
    for (int32_t x = job.srcRect.left; x < job.srcRect.right; ++x, bgr += 3) {
        uint32_t index = 0;
        switch (l.bitCount) {
        case 1:
        case 2:
        case 4: {
            int32_t perByte = 8 / l.bitCount;
            int32_t shift = (perByte - 1 - x % perByte) * l.bitCount;
            index = (row[x / perByte] >> shift) & ((1u << l.bitCount) - 1);
            break;
        }
        case 8:
            index = row[x];
            break;
        case 16: {
            uint32_t v = row[2 * x] | (uint32_t(row[2 * x + 1]) << 8);
            bgr[0] = static_cast<uint8_t>((v << 3) & 0xF8);
            bgr[1] = static_cast<uint8_t>((v >> 2) & 0xF8);
            bgr[2] = static_cast<uint8_t>((v >> 7) & 0xF8);
            continue;
        }
        default: {
            const uint8_t* p = row + static_cast<size_t>(x) * (l.bitCount / 8);
            bgr[0] = p[0];
            bgr[1] = p[1];
            bgr[2] = p[2];
            continue;
        }
        }
        if (index < l.colourCount) {
            const RKSysRGBQuad& q = job.srcTable[index];
            bgr[0] = q.rgbBlue;
            bgr[1] = q.rgbGreen;
            bgr[2] = q.rgbRed;
        } else {
            bgr[0] = bgr[1] = bgr[2] = 0;
        }
    }
}

void RKPaletteDitherer::PutIndex(uint8_t* row, int32_t x, int32_t bitCount, uint32_t index)
{
    if (bitCount == 8) {
        row[x] = static_cast<uint8_t>(index);
        return;
    }
    int32_t perByte = 8 / bitCount;
    int32_t shift = (perByte - 1 - x % perByte) * bitCount;
    uint8_t mask = static_cast<uint8_t>(((1u << bitCount) - 1) << shift);
    uint8_t& b = row[x / perByte];
    b = static_cast<uint8_t>((b & ~mask) | ((index << shift) & mask));
}

bool RKPaletteDitherer::DitherToPalette(const RKSysBitmapInfo* source, RKSysBitmapInfo* destination,
                                        const void* sourceBits, void* destinationBits, const RKRect* sourceRect,
                                        const RKRect* destinationRect)
{
    Job job;
    if (!Prepare(source, destination, sourceBits, destinationBits, sourceRect, destinationRect, job))
        return false;
    const int32_t w = job.srcRect.Width(), rows = job.srcRect.Height();
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * 3);
    // Errors handed down to the next row, one pixel of margin on each side.
    std::vector<int32_t> here(static_cast<size_t>(w + 2) * 3, 0), below(here.size(), 0);
    for (int32_t done = 0; done < rows; ++done) {
        if (m_progress)
            m_progress->SetPosition(done * 100 / rows);
        int32_t y = job.srcRect.bottom - 1 - done;
        ExpandRow(job, y, bgr.data());
        int32_t dy = job.dstRect.top + (y - job.srcRect.top);
        int32_t memoryRow = job.dst.bottomUp ? job.dst.height - 1 - dy : dy;
        uint8_t* out = job.dstBits + static_cast<size_t>(memoryRow) * job.dst.stride;
        std::fill(below.begin(), below.end(), 0);
        int32_t carry[3] = {0, 0, 0};
        for (int32_t i = 0; i < w; ++i) {
            int32_t v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(bgr[3 * i + c] + carry[c] + here[3 * (i + 1) + c], 0, 255);
            uint32_t entry = job.inverse[RKPalette::Colour15(v[2], v[1], v[0])];
            PutIndex(out, job.dstRect.left + i, job.dst.bitCount, entry);
            for (int c = 0; c < 3; ++c) {
                int32_t e = v[c] - m_colours[entry][c];
                carry[c] = Share7(e);
                below[3 * i + c] += Share3(e);
                below[3 * (i + 1) + c] += Share5(e);
                below[3 * (i + 2) + c] += Share1(e);
            }
        }
        here.swap(below);
    }
    return true;
}

bool RKPaletteDitherer::MapToPalette(const RKSysBitmapInfo* source, RKSysBitmapInfo* destination,
                                     const void* sourceBits, void* destinationBits, const RKRect* sourceRect,
                                     const RKRect* destinationRect)
{
    Job job;
    if (!Prepare(source, destination, sourceBits, destinationBits, sourceRect, destinationRect, job) ||
        job.src.bitCount != 24 || job.dst.bitCount != 8)
        return false;
    const int32_t w = job.srcRect.Width(), rows = job.srcRect.Height();
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * 3);
    for (int32_t done = 0; done < rows; ++done) {
        int32_t y = job.srcRect.bottom - 1 - done;
        ExpandRow(job, y, bgr.data());
        int32_t dy = job.dstRect.top + (y - job.srcRect.top);
        int32_t memoryRow = job.dst.bottomUp ? job.dst.height - 1 - dy : dy;
        uint8_t* out = job.dstBits + static_cast<size_t>(memoryRow) * job.dst.stride;
        int32_t carry[3] = {0, 0, 0};
        for (int32_t i = 0; i < w; ++i) {
            int32_t v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(bgr[3 * i + c] + carry[c], 0, 255);
            uint32_t entry = job.inverse[RKPalette::Colour15(v[2], v[1], v[0])];
            out[job.dstRect.left + i] = static_cast<uint8_t>(entry);
            for (int c = 0; c < 3; ++c)
                carry[c] = (v[c] >> 1) - (m_colours[entry][c] >> 1);
        }
    }
    return true;
}
