// Fuzz target: the bytes after the first two are an internal image
// ("PLXI") played as a video: updates at times the first byte spaces,
// seeks and frame jumps the second byte picks, and draws into a page.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PLXCommon/Video/PLXInternalVideoStream.h"
#include "PLXCommon/tests/PLXTestOneResource.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "testsupport/RKTestPlainSession.h"

namespace {

class FuzzApp : public PLXTestOneResourceApp {
public:
    FuzzApp()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        RegisterLibrary(entry);
        entry->Release();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static FuzzApp* app = new FuzzApp;
    static RKInterfacePtr<RKDIBSurface> page = [] {
        RKInterfacePtr<RKTestPlainSession> session;
        session.Attach(new RKTestPlainSession(16));
        RKInterfacePtr<RKDIBSurface> p;
        p.Attach(new RKDIBSurface(nullptr, session.Get()));
        p->CreateWithDepth(RKRect(0, 0, 64, 64), 16);
        return p;
    }();
    app->resources.bytes.assign(data + 2, data + size);
    const uint8_t step = data[0], moves = data[1];
    RKInterfacePtr<PLXInternalVideoStream> s;
    s.Attach(new PLXInternalVideoStream(PLXResourceIdentifier()));
    if (!s->Open(nullptr, nullptr, RKRect(), moves & 1 ? 0x00FF00 : -1, 4))
        return 0;
    const RKGfxDrawRequest all(RKGfxRegion(RKRect(0, 0, 64, 64)), 255);
    uint32_t now = moves & 2 ? 0xFFFFF000u : 1000; // across the wrap of the clock
    s->Play(now);
    RKRect dirty;
    uint32_t next = 0;
    for (int32_t i = 0; i < 40; ++i) {
        now += uint32_t(step) * 7;
        if (!s->Update(now, dirty, next))
            break;
        s->Draw(page.Get(), RKRect(0, 0, 64, 64), nullptr, all);
        if (i == 10)
            s->Seek(int32_t(moves) * 37);
        if (i == 20) {
            int32_t duration = 0;
            s->GoToFrame(int32_t(moves >> 3) - 2, duration, dirty);
        }
    }
    int32_t position = 0, length = 0, count = 0, unit = 0;
    s->GetTimes(position, length);
    s->GetFrameInfo(count, unit);
    s->Stop();
    s->Close();
    return 0;
}
