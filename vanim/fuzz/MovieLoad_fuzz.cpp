// Fuzz target: a file given to a movie's LoadFromFile. With the first byte
// odd, a movie first saves its own (empty) container there and the rest of
// the input patches it (offset byte, value byte pairs); otherwise the rest
// is the whole file. Loading must fail or leave the movie as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKFile2/RKFileModule.h"
#include "vanim/RKVAMovie.h"

namespace MovieLoadFuzz {

struct Host {
    Host()
    {
        IRKLibraryEntryPoint* files = RKFileModuleGetter();
        app.RegisterLibrary(files);
        files->Release();
        char name[] = "/tmp/rk-movieload-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        path = name;
    }
    RKTestApp app;
    std::string path;
};

} // namespace MovieLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MovieLoadFuzz::Host host;
    if (size < 1 || size > (1 << 16))
        return 0;
    RKInterfacePtr<RKVAMovie> movie;
    movie.Attach(new RKVAMovie);
    movie->AddCell();
    if (data[0] & 1) {
        if (!movie->SaveToFile(host.path.c_str()))
            std::abort();
        std::FILE* f = std::fopen(host.path.c_str(), "r+b");
        if (!f)
            return 0;
        for (size_t i = 1; i + 1 < size; i += 2) {
            std::fseek(f, long(data[i]), SEEK_SET);
            std::fputc(data[i + 1], f);
        }
        std::fclose(f);
    } else {
        std::FILE* f = std::fopen(host.path.c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    movie->LoadFromFile(host.path.c_str());
    if (movie->GetCellCount() != 1 || movie->GetObjectCount() != 0)
        std::abort();
    movie->Dispose();
    return 0;
}
