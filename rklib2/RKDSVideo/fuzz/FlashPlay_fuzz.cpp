// Fuzz target: the bytes after the first are an FLV file played by the
// stand-in Flash control through the Flash stream (the first byte's low bit
// clear) or the window player: opened, its commands polled, played, sought,
// drawn, stopped and closed. With the first byte's bit 1 set the bytes are
// instead the player movie's time and byte-count texts, read as the host
// reads them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysFlash.h"
#include "rklib2/RKDSVideo/RKFlashVideoStream.h"
#include "rklib2/RKDSVideo/RKFlashWndPlayer.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "testsupport/RKTestMediaFuzzHost.h"

namespace {

struct FlashFuzzHost : RKTestMediaFuzzHost {
    FlashFuzzHost() : RKTestMediaFuzzHost("RKFlashFuzz", "rk-flash-fuzz", ".flv") {}
};

FlashFuzzHost& TheFlashHost()
{
    static FlashFuzzHost* host = new FlashFuzzHost;
    return *host;
}

// The protocol poll a tick later, as the update dispatch would run it.
void Tick(RKFlashPlayer& player, uint32_t ms)
{
    RKSysAdvanceVirtualClock(ms);
    uint32_t next = 0;
    player.UpdateScheduled(RKSysTimeGetTime(), next);
}

void PlayStream(uint8_t knobs)
{
    FlashFuzzHost& host = TheFlashHost();
    RKInterfacePtr<RKFlashVideoStream> s;
    s.Attach(new RKFlashVideoStream);
    IRKVideoStream* v = s.Get();
    if (v->Open(host.path.c_str(), host.gfx.Get(), RKRect(0, 0, 320, 240), knobs & 32 ? 0x00FF00 : -1, 8)) {
        v->Play(RKSysTimeGetTime());
        RKRect dirty;
        uint32_t next = 0;
        const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 320, 240)), 255);
        for (int32_t k = 0; k < 14; ++k) {
            Tick(*s.Get(), knobs & 2 ? 250 : 1);
            if (!v->Update(RKSysTimeGetTime(), dirty, next))
                break;
            v->Draw(host.page.Get(), RKRect(0, 0, 320, 240), nullptr, all);
            if (k == 5)
                v->Seek(knobs & 4 ? 0 : 700);
            if (k == 8) {
                v->Stop();
                v->Play(RKSysTimeGetTime());
            }
        }
        int32_t position = 0, length = 0;
        v->GetTimes(position, length);
        v->GetBufferLength();
    }
    v->Close();
}

void PlayInWindow(uint8_t knobs)
{
    FlashFuzzHost& host = TheFlashHost();
    RKInterfacePtr<RKFlashWndPlayer> p;
    p.Attach(new RKFlashWndPlayer);
    IRKWndVideoPlayer* w = p.Get();
    if (w->Open(host.path.c_str(), host.window, RKRect(0, 0, 160, 120), false)) {
        w->Play(knobs & 4 ? 300 : -1, -1);
        for (int32_t k = 0; k < 14; ++k) {
            Tick(*p.Get(), knobs & 16 ? 250 : 1);
            w->NeedsUpdate();
            if (k == 6)
                w->Seek(k & 3, knobs & 32 ? -400 : 400);
            if (k == 7) {
                const RKRect moved(10, 10, 90, 70);
                w->SetRect(&moved);
            }
            if (w->IsFinished())
                break;
        }
        w->GetPosition();
        w->GetBytesLoaded();
    }
    w->Close();
}

void ReadTexts(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t ms = RKSysFlash::ParseSecondsToMs(text.c_str());
    RKSysFlash::ParseCount(text.c_str());
    // What the player movie writes reads back as it was.
    if (RKSysFlash::ParseSecondsToMs(RKSysFlash::FormatSeconds(ms).c_str()) != ms)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 2 && data[0] & 1) {
        ReadTexts(data + 1, size - 1);
        return 0;
    }
    FlashFuzzHost& host = TheFlashHost();
    std::ofstream(host.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    if (data[0] & 1)
        PlayInWindow(data[0]);
    else
        PlayStream(data[0]);
    std::remove(host.path.c_str());
    return 0;
}
