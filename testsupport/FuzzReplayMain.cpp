// Replays fuzz corpora through the fuzz targets without libFuzzer. One
// program serves every target of a folder: the first argument names the
// target, and every file named after it, or every file in a named folder, is
// fed to it once.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzReplayMain.h"

namespace {

int RunFile(RKFuzzTarget target, const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

} // namespace

int RKFuzzReplayMain(const RKFuzzReplayEntry* entries, size_t count, int argc, char** argv)
{
    RKFuzzTarget target = nullptr;
    for (size_t i = 0; argc > 1 && i < count; ++i)
        if (std::strcmp(entries[i].name, argv[1]) == 0)
            target = entries[i].target;
    if (!target) {
        std::fprintf(stderr, "usage: %s TARGET FILE_OR_FOLDER...; targets:", argv[0]);
        for (size_t i = 0; i < count; ++i)
            std::fprintf(stderr, " %s", entries[i].name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int replayed = 0;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    replayed += RunFile(target, e.path());
        } else {
            replayed += RunFile(target, p);
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
