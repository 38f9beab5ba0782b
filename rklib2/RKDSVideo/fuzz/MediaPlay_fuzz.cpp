// Fuzz target: the bytes after the first are a media file, opened from the
// disk or from a folder of a publication (the first byte's low bit), then
// played, updated, sought and drawn through the decoded video stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKDSVideo/RKDSVideoStream.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "testsupport/RKTestMediaFuzzHost.h"

namespace {

struct Host : RKTestMediaFuzzHost {
    Host() : RKTestMediaFuzzHost("RKMediaFuzz", "rk-media-fuzz", "") {}
};

Host& TheHost()
{
    static Host* host = new Host;
    return *host;
}

void Play(RKDSVideoStream& s, uint8_t knobs)
{
    const uint32_t start = RKSysTimeGetTime();
    s.Play(start);
    RKRect dirty;
    uint32_t shown = 0;
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 320, 240)), 255);
    for (int32_t k = 0; k < 12; ++k) {
        RKSysAdvanceVirtualClock(knobs & 2 ? 250 : 40);
        if (!s.Update(RKSysTimeGetTime(), dirty, shown))
            break;
        s.Draw(TheHost().page.Get(), RKRect(0, 0, 320, 240), nullptr, all);
        if (k == 5)
            s.Seek(knobs & 4 ? 0 : 700);
        if (k == 8) {
            s.Stop();
            s.Update(RKSysTimeGetTime(), dirty, shown);
            s.Play(RKSysTimeGetTime());
        }
    }
    int32_t count = 0, unit = 0, position = 0, length = 0;
    s.GetFrameInfo(count, unit);
    s.GetTimes(position, length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Host& host = TheHost();
    const uint8_t knobs = data[0];
    const std::string media = host.path + ".bin";
    RKInterfacePtr<RKDSVideoStream> s;
    s.Attach(new RKDSVideoStream);
    s->SetPreferredMode(knobs & 8 ? 2 : 3);
    s->SetNoAudio(knobs & 16);
    if (knobs & 1) {
        const std::string pub = host.path + ".plx", working = pub + ".work";
        {
            RKInterfacePtr<IRKFile> f;
            f.Attach(static_cast<IRKFile*>(new RKWin32File(working.c_str())));
            RKInterfacePtr<RKCompiledFile> c;
            c.Attach(new RKCompiledFile(f.Get(), 7, RKFileSignature("plxc")));
            if (!c->Open(true, true))
                return 0;
            const uint8_t key[4] = {1, 0, 0, 0};
            c->OpenFolder(key, 4, true, false, false);
            if (size > 1)
                c->Write(data + 1, uint32_t(size - 1));
            c->CloseFolder();
            c->Close();
            if (!c->Commit(pub.c_str(), working.c_str(), nullptr, nullptr))
                return 0;
        }
        RKInterfacePtr<IRKFile> f;
        f.Attach(static_cast<IRKFile*>(new RKWin32File(pub.c_str())));
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(f.Get(), 0, RKFileSignature("plxc")));
        if (c->Open(false, false) &&
            s->OpenStream(c.Get(), 1, host.gfx.Get(), RKRect(0, 0, 320, 240), knobs & 32 ? 0x00FF00 : -1, 8))
            Play(*s.Get(), knobs);
        s->Close();
        return 0;
    }
    std::ofstream(media, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    if (s->Open(media.c_str(), host.gfx.Get(), RKRect(0, 0, 320, 240), knobs & 32 ? 0x00FF00 : -1, 8))
        Play(*s.Get(), knobs);
    s->Close();
    std::remove(media.c_str());
    return 0;
}
