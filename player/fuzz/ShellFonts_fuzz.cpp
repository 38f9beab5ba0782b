// Fuzz target: the bytes as a font file in a publication's folder (its
// first byte picks the name's pattern), installed for the run and removed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "PLXCommon/Files/PLXFileManager.h"
#include "player/PLXPlayerApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        char name[] = "/tmp/plx-fonts-fuzz-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    if (size == 0)
        return 0;
    static const char* const kNames[] = {"f.fon", "f.FNT", "f.ttf", "f.fot"};
    std::string path = folder + "/" + kNames[data[0] % 4];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    auto* app = new PLXPlayerApp(nullptr);
    app->RegisterThread();
    app->GetFileManager()->SetPublicationFolder((folder + "/").c_str());
    app->InstallFonts();
    app->RemoveFonts();
    app->UnregisterThread();
    app->Release();
    std::remove(path.c_str());
    return 0;
}
