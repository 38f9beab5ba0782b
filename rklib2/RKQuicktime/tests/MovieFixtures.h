#pragma once
// The movies of make-movies.sh, ffmpeg's decodes and ffprobe's counts.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/RKSysWindowDC.h"

inline std::string MovieFixture(const std::string& name)
{
    const char* dir = std::getenv("RK_MOVIE_FIXTURES");
    return std::string(dir ? dir : ".") + "/" + name;
}

inline std::vector<uint8_t> MovieFixtureBytes(const std::string& name)
{
    std::ifstream in(MovieFixture(name), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The name of a movie's oracles: "movie.mov" has "movie_mov.bgr0".
inline std::string MovieBase(std::string name)
{
    name[name.find('.')] = '_';
    return name;
}

// Frames decoded, the track's time base and its duration in that base.
struct MovieProbe {
    int32_t frames = 0;
    int32_t baseNum = 0, baseDen = 0;
    int64_t duration = 0;
};

inline MovieProbe MovieFixtureProbe(const std::string& base)
{
    MovieProbe p;
    std::ifstream in(MovieFixture(base + ".probe"));
    in >> p.frames >> p.baseNum >> p.baseDen >> p.duration;
    return p;
}

// The largest channel difference between w x h pixels of rows (0x00RRGGBB
// at pitch pixels a row) and frame index of BGRX rows.
inline int32_t LargestDifference(const uint32_t* rows, int32_t pitch, const std::vector<uint8_t>& frames,
                                 int32_t index, int32_t w, int32_t h)
{
    const size_t base = size_t(index) * size_t(w) * size_t(h) * 4;
    if (!rows || base + size_t(w) * size_t(h) * 4 > frames.size())
        return 999;
    int32_t worst = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t c = rows[size_t(y) * size_t(pitch) + size_t(x)];
            const uint8_t* e = &frames[base + (size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int s = 0; s < 3; ++s)
                worst = std::max(worst, std::abs(int32_t((c >> (8 * s)) & 0xFF) - int32_t(e[s])));
        }
    return worst;
}

// The same against a window's client area as the display shows it.
inline int32_t WindowDifference(RKSysHWND window, const std::vector<uint8_t>& frames, int32_t index, int32_t w,
                                int32_t h)
{
    RKSysWindowDC* dc = RKSysGetDC(window);
    if (!dc || !dc->GetPixels()) {
        RKSysReleaseDC(window, dc);
        return 999;
    }
    const RKSysPoint o = dc->GetOrigin();
    const int32_t d = LargestDifference(dc->GetPixels() + size_t(o.y) * size_t(dc->GetStoreWidth()) + size_t(o.x),
                                        dc->GetStoreWidth(), frames, index, w, h);
    RKSysReleaseDC(window, dc);
    return d;
}
