// The replay program's table of fuzz targets; the build writes the table and
// the main that passes it here.
#pragma once
#include <cstddef>
#include <cstdint>

using RKFuzzTarget = int (*)(const uint8_t* data, size_t size);

struct RKFuzzReplayEntry
{
    const char* name;
    RKFuzzTarget target;
};

int RKFuzzReplayMain(const RKFuzzReplayEntry* entries, size_t count, int argc, char** argv);
