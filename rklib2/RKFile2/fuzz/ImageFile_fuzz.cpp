// Fuzz target: the bytes as an image file of each extension the loader
// reads, through RKLoadImageFile and then through RKImageFile, whose whole
// packed bitmap is read back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKImageFile.h"
#include "rklib2/RKFile2/RKImageLoader.h"
#include "rklib2/RKFile2/RKLoadedImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kExtensions[] = {"bmp", "png", "jpg", "pcx", "tga", "cgm"};
    // The first byte picks the extension, so each reader sees every input.
    if (size < 1)
        return 0;
    const char* extension = kExtensions[data[0] % 6];
    const std::string path = "/tmp/rk_image_fuzz_" + std::to_string(getpid()) + "." + extension;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    {
        RKLoadedImage image;
        RKLoadImageFile(&image, path.c_str());
    }
    RKImageFile* file = new RKImageFile();
    file->SetPath(path.c_str());
    if (file->Open(0)) {
        std::vector<uint8_t> bytes(file->GetSize(0));
        uint32_t got = 0;
        if (!bytes.empty())
            file->Read(bytes.data(), uint32_t(bytes.size()), &got);
        file->Seek(0, RK_SEEK_END);
        file->Close();
    }
    file->Release();
    std::remove(path.c_str());
    return 0;
}
