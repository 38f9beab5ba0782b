// Fuzz target: the bytes after the first two are an internal image
// ("PLXI") played as a video: updates at times the first byte spaces,
// seeks and frame jumps the second byte picks, and draws into a page.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Video/PLXInternalVideoStream.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "rklib2/RKGfxLib2/IRKGfxSession.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKGfxLib2/RKGfxDrawRequest.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxLib2/RKGfxPixelFormat.h"

namespace {

class OneResource : public PLXResourceManager {
public:
    int32_t OpenResource(const PLXResourceIdentifier&, int32_t) override { return 1; }
    bool LockResource(int32_t) override { return true; }
    void UnlockResource(int32_t) override {}
    void GetResourceData(int32_t, const uint8_t** data, uint32_t* size) override
    {
        *data = bytes.data();
        *size = uint32_t(bytes.size());
    }
    std::vector<uint8_t> bytes;
};

class FuzzApp : public PLXTestApp {
public:
    FuzzApp()
    {
        IRKLibraryEntryPoint* entry = RKGetGfxLibraryEntryPoint();
        RegisterLibrary(entry);
        entry->Release();
    }
    PLXResourceManager* GetResourceManager() override { return &resources; }
    OneResource resources;
};

class PlainSession : public RKUnknown, public virtual IRKGfxSession {
public:
    bool QueryInterface(RKREFIID iid, void** out) override
    {
        if (iid == IID_IRKGfxSession)
            return Answer(static_cast<IRKGfxSession*>(this), out);
        return RKUnknown::QueryInterface(iid, out);
    }
    int32_t GetUserValue() override { return 0; }
    void GetScreenFormat(RKGfxPixelFormat& f) override { f.SetDepth(16, true); }
    RKSysDC* GetWindowDC() override { return nullptr; }
    void ReleaseWindowDC(RKSysDC*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static FuzzApp* app = new FuzzApp;
    static RKInterfacePtr<RKDIBSurface> page = [] {
        RKInterfacePtr<PlainSession> session;
        session.Attach(new PlainSession);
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
