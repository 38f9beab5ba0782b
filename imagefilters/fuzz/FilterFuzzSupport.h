#pragma once
// What the image-filter harnesses share: the readers take file names, so the
// input goes into a file of a private temporary folder first; pictures are
// bounded to 64 MB so that a header's claimed size stays cheap to honour.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imagefilters/FilterParams.h"
#include "platform/RKSysBitmapInfo.h"
#include "platform/RKSysGlobalMemory.h"

namespace FilterFuzz {

inline const std::string& Folder()
{
    // Kept past the static destructors: the exit handler below reads it.
    static const std::string* folder = [] {
        FilterSetMaxImageBytes(uint64_t(64) << 20);
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/rkfilterfuzz.XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (!made)
            __builtin_trap();
        auto* path = new std::string(made);
        std::atexit([] {
            for (const char* name : {"in.bin", "out.bin"})
                std::remove((Folder() + "/" + name).c_str());
            rmdir(Folder().c_str());
        });
        return path;
    }();
    return *folder;
}

inline std::string PathOf(const char* name)
{
    return Folder() + "/" + name;
}

inline std::string WriteInput(const uint8_t* data, size_t size)
{
    std::string path = PathOf("in.bin");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        __builtin_trap();
    if (size && std::fwrite(data, 1, size, file) != size)
        __builtin_trap();
    std::fclose(file);
    return path;
}

// A reader's bitmap must hold together: its header's rows inside its block.
inline void CheckDib(RKSysHGLOBAL dib)
{
    auto* base = static_cast<const uint8_t*>(RKSysGlobalLock(dib));
    size_t size = RKSysGlobalSize(dib);
    if (!base || size < 40)
        __builtin_trap();
    RKSysBitmapInfoHeader header;
    std::memcpy(&header, base, 40);
    if (header.biSize != 40 || header.biWidth <= 0 || header.biHeight < 0 || header.biPlanes != 1)
        __builtin_trap();
    uint64_t colours = header.biBitCount <= 8 ? (uint64_t(1) << header.biBitCount) : 0;
    if (header.biClrUsed)
        colours = header.biClrUsed;
    uint64_t stride = ((uint64_t(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    if (40 + colours * 4 + stride * uint64_t(header.biHeight) != size)
        __builtin_trap();
    volatile uint8_t sum = 0; // every byte is readable
    for (size_t i = 0; i < size; i += 4096)
        sum = static_cast<uint8_t>(sum + base[i]);
    sum = static_cast<uint8_t>(sum + base[size - 1]);
    RKSysGlobalUnlock(dib);
}

// One file through an importer (called with the path and the handle's
// address): a good answer's bitmap holds together, a failure hands nothing
// back, and nothing stays allocated either way.
template <typename Import>
int ImportOnce(const uint8_t* data, size_t size, Import import)
{
    std::string path = WriteInput(data, size);
    size_t blocks = RKSysGlobalCount();
    RKSysHGLOBAL dib = nullptr;
    uint16_t code = import(path.c_str(), &dib);
    if (code == kFilterOk) {
        CheckDib(dib);
        RKSysGlobalFree(dib);
    } else if (dib) {
        __builtin_trap();
    }
    if (RKSysGlobalCount() != blocks)
        __builtin_trap(); // something stayed allocated
    return 0;
}

} // namespace FilterFuzz
