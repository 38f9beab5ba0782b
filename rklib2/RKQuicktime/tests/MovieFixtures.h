#pragma once
// The movies of make-movies.sh, ffmpeg's decodes and ffprobe's counts.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The frame comparisons are the video tests' own.
#include "rklib2/RKDSVideo/tests/VideoFixtures.h"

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
