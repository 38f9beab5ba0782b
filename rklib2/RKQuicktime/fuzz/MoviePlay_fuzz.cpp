// Fuzz target: the bytes after the first are a movie file, played through
// the QuickTime stream (the first byte's low bit clear) or the window movie
// player: opened, run, tasked, sought, stopped, drawn and closed; with the
// first byte's top bit, shown by the panorama player: turned, pointed at,
// clicked and dragged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/RKSysAudioMixer.h"
#include "platform/RKSysClock.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxSession.h"
#include "rklib2/RKGfxUtil/RKGfxRegion.h"
#include "rklib2/RKQuicktime/RKQuicktimeVR.h"
#include "rklib2/RKQuicktime/RKQuicktimeVideoStream.h"
#include "rklib2/RKQuicktime/RKQuicktimeWndPlayer.h"
#include "testsupport/RKTestMediaFuzzHost.h"

namespace {

struct MovieFuzzHost : RKTestMediaFuzzHost {
    MovieFuzzHost() : RKTestMediaFuzzHost("RKMovieFuzz", "rk-movie-fuzz", ".mov") {}
};

MovieFuzzHost& TheMovieHost()
{
    static MovieFuzzHost* host = new MovieFuzzHost;
    return *host;
}

void PlayStream(uint8_t knobs)
{
    MovieFuzzHost& host = TheMovieHost();
    RKInterfacePtr<RKQuicktimeVideoStream> s;
    s.Attach(new RKQuicktimeVideoStream);
    s->SetPreferredMode(knobs & 8 ? 2 : 3);
    if (s->Open(host.path.c_str(), host.gfx.Get(), RKRect(0, 0, 320, 240), knobs & 32 ? 0x00FF00 : -1, 8)) {
        s->Play(RKSysTimeGetTime());
        RKRect dirty;
        uint32_t next = 0;
        const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 320, 240)), 255);
        for (int32_t k = 0; k < 12; ++k) {
            RKSysAdvanceVirtualClock(knobs & 2 ? 250 : 40);
            if (!s->Update(RKSysTimeGetTime(), dirty, next))
                break;
            s->Draw(host.page.Get(), RKRect(0, 0, 320, 240), nullptr, all);
            if (k == 5)
                s->Seek(knobs & 4 ? 0 : 700);
            if (k == 8) {
                s->Stop();
                s->SetAudioLeft(knobs & 64);
                s->Play(RKSysTimeGetTime());
            }
        }
        int32_t count = 0, unit = 0, position = 0, length = 0;
        s->GetFrameInfo(count, unit);
        s->GetTimes(position, length);
        s->GetFormat();
    }
    s->Close();
}

void PlayInWindow(uint8_t knobs)
{
    MovieFuzzHost& host = TheMovieHost();
    RKInterfacePtr<RKQuicktimeWndPlayer> p;
    p.Attach(new RKQuicktimeWndPlayer);
    if (p->Open(host.path.c_str(), host.window, RKRect(0, 0, 160, 120), knobs & 2)) {
        p->Play(knobs & 4 ? 300 : -1, knobs & 8 ? 900 : -1);
        for (int32_t k = 0; k < 12; ++k) {
            RKSysAdvanceVirtualClock(knobs & 16 ? 250 : 40);
            p->HandleMessage(RKQuicktimeWndPlayer::kIdleMessage, 0, 0);
            if (k == 4)
                p->HandleMessage(15, 0, 0);
            if (k == 6)
                p->Seek(k & 3, knobs & 32 ? -400 : 400);
            if (p->IsFinished())
                break;
        }
        p->SetAudioRight(knobs & 64);
        p->GetLength();
        p->GetPosition();
    }
    p->Close();
}

void ShowPanorama(uint8_t knobs)
{
    MovieFuzzHost& host = TheMovieHost();
    RKInterfacePtr<RKQuicktimeVR> vr;
    vr.Attach(new RKQuicktimeVR);
    if (!vr->Initialize())
        return;
    vr->SetWindow(host.window);
    if (vr->Open(host.path.c_str())) {
        vr->SetRect(RKRect(0, 0, knobs & 2 ? 160 : 320, 120));
        const float angles[] = {0.0f, 2.0f, -7.0f, 100.0f, 0.5f};
        for (float a : angles) {
            vr->SetPanAngle(a);
            vr->SetTiltAngle(knobs & 4 ? a : -a);
            vr->SetFieldOfView(knobs & 8 ? a : 1.0f);
            vr->GetVisibleHotSpotCount();
        }
        // Pointing, a drag and a release, then a paint.
        const uint16_t kinds[] = {RKSysMovieEvent::kNull, RKSysMovieEvent::kMouseDown, RKSysMovieEvent::kNull,
                                  RKSysMovieEvent::kMouseUp, RKSysMovieEvent::kUpdate};
        for (int32_t k = 0; k < 5 && vr->GetController(); ++k) {
            RKSysMovieEvent e;
            e.what = kinds[k];
            e.where = RKSysPoint{40 + 30 * k, 60};
            RKSysClientToScreen(host.window, e.where);
            vr->GetController()->IsPlayerEvent(e);
        }
        float lo = 0, hi = 0;
        vr->GetViewingLimits(knobs & 16 ? 1 : 0, lo, hi);
        vr->EnableHotSpot(3, 0, knobs & 32);
        vr->GetCurrentNodeID();
    }
    vr->Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    MovieFuzzHost& host = TheMovieHost();
    std::ofstream(host.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    if (data[0] & 0x80)
        ShowPanorama(data[0]);
    else if (data[0] & 1)
        PlayInWindow(data[0]);
    else
        PlayStream(data[0]);
    std::remove(host.path.c_str());
    return 0;
}
