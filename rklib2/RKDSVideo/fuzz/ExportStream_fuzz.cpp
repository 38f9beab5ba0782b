// Fuzz target: the bytes after the first are a media file, exported frame by
// frame at a pace the first byte sets, with a seek half way, and its sound
// read after the sound renderer is interrupted. Whatever the file, the
// stream ends and every thread it started stops.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/RKDSVideoExportStream.h"
#include "rklib2/RKGfxLib2/IRKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"

namespace {

struct ExportFuzzHost {
    ExportFuzzHost()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        app.RegisterLibrary(entry);
        entry->Release();
    }
    RKTestApp app;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static ExportFuzzHost* host = new ExportFuzzHost;
    static const std::string path = "/tmp/rk-export-fuzz-" + std::to_string(getpid()) + ".media";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    const uint32_t step = 10 + data[0] % 100;
    auto* stream = new RKDSVideoExportStream(&host->app);
    stream->Open(path.c_str(), nullptr, RKRect(), -1, 0);
    stream->Play(0);
    RKRect dirty;
    uint32_t shown = 0;
    for (uint32_t t = 0, i = 0; t < 4000; t += step, ++i) {
        if (!stream->Update(t, dirty, shown))
            break;
        RKInterfacePtr<IRKDIBSurface> frame;
        const int32_t at = int32_t(t);
        stream->GetVideoFilter()->GetFrame(frame, &at, true);
        if (frame && !frame->GetBits())
            std::abort();
        if (i == 20) {
            stream->Seek(int32_t(data[0]) * 10);
            stream->Play(uint32_t(data[0]) * 10);
        }
    }
    RKAudioCaptureFilter* audio = stream->GetAudioFilter();
    audio->Interrupt();
    const uint8_t* sound = nullptr;
    uint32_t count = 1 << 20;
    audio->ReadData(nullptr, &sound, &count, nullptr);
    if (count > (1u << 20))
        std::abort();
    int32_t position = 0, length = 0;
    stream->GetTimes(position, length);
    stream->Stop();
    stream->Release();
    return 0;
}
