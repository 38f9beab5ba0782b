#pragma once
// The 100 x 100 pictures of the metafile tests: a metafile played over a
// page, cairo's picture of the same, and where their ink parts.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RKSysDC.h"
#include "platform/RKSysEnhMetaFile.h"

namespace RKTestMetafile {

constexpr int kPictureSize = 100;

// 0x00RRGGBB pixels, top row first.
struct Picture {
    std::vector<uint32_t> px = std::vector<uint32_t>(size_t(kPictureSize) * kPictureSize, 0);
    uint32_t& at(int x, int y) { return px[size_t(y) * kPictureSize + x]; }
    uint32_t at(int x, int y) const { return px[size_t(y) * kPictureSize + x]; }
};

// The metafile played over the page (a failed load or play fails the test).
inline Picture PlayOver(const std::vector<uint8_t>& bytes, const Picture& page)
{
    std::vector<uint32_t> store = page.px;
    RKSysDC* dc = RKSysDC::CreateOverStore(reinterpret_cast<uint8_t*>(store.data()), kPictureSize, kPictureSize,
                                           kPictureSize * 4);
    std::string error;
    auto emf = RKSysEnhMetaFile::Load(bytes.data(), bytes.size(), &error);
    EXPECT_TRUE(emf) << error;
    if (emf)
        EXPECT_TRUE(emf->Play(dc, nullptr));
    RKSysDC::DeleteDC(dc);
    Picture p;
    for (size_t i = 0; i < store.size(); ++i)
        p.px[i] = store[i] & 0xFFFFFF;
    return p;
}

// What a 100 x 100 cairo image surface holds; the surface is destroyed.
inline Picture TakeCairoPicture(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    Picture p;
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x)
            p.at(x, y) = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
    cairo_surface_destroy(surface);
    return p;
}

// Inked pixels of a (as isInk says) with no inked pixel within a pixel in
// b; inked, when given, counts a's inked pixels.
template <class Ink>
int StrayInk(const Picture& a, const Picture& b, Ink isInk, int* inked = nullptr)
{
    int stray = 0, ink = 0;
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x) {
            if (!isInk(a.at(x, y)))
                continue;
            ++ink;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx) {
                    const int u = x + dx, v = y + dy;
                    near = u >= 0 && v >= 0 && u < kPictureSize && v < kPictureSize && isInk(b.at(u, v));
                }
            stray += !near;
        }
    if (inked)
        *inked = ink;
    return stray;
}

} // namespace RKTestMetafile
