// Fuzz target: the bytes as a publication file, opened by the player's
// start-up from the handle pool to the read publication (no window, no
// message loop), then released.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/RKSysDebug.h"
#include "player/PLXPlayerApp.h"
#include "rklib2/RKUtil2/RKException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        char name[] = "/tmp/plx-startup-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        RKSysSetMessageBoxHandler([](const char*, const char*, uint32_t) { return 1; });
        return std::string(name);
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    auto* app = new PLXPlayerApp(nullptr);
    app->RegisterThread();
    RKString location(path.c_str());
    // As the run's guard: failures the readers report end the start-up.
    try {
        if (app->LoadPublication(location) == PLXPlayerApp::kLoaded)
            app->ApplyCommandLine();
    } catch (RKException* e) {
        delete e;
    } catch (const RKException&) {
    }
    app->UnregisterThread();
    app->Release();
    return 0;
}
