// Fuzz target: folder 0 of the bytes read as an event list, then as an
// event case; the events are attached, fired with and without a probe,
// copied and detached.
#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXEventCase.h"
#include "PLXCommon/Actions/PLXEventList.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"

namespace {
class FuzzHost : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 1, 1); }
    void FireTrigger(PLXTrigger*) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PLXFuzzRegisterKinds();
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    PLXEventList events;
    auto* ec = new PLXEventCase;
    try {
        events.ReadObject(box.File());
        ec->Read(box.File());
    } catch (const RKFileException&) {
    }
    FuzzHost host;
    events.Attach(&host);
    PLXSynchronizationTrigger probe(PLXObjectCode(1, 5, 5), 700, 0);
    PLXEventList::SearchPosition pos;
    for (auto* l = events.FindFirstActions(&probe, pos); l; l = events.FindNextActions(&probe, pos))
        l->Run(nullptr);
    for (auto* l = events.FindFirstActions(nullptr, pos); l; l = events.FindNextActions(nullptr, pos))
        l->Run(nullptr);
    PLXEventList copy;
    copy.CopyFrom(events);
    events.Detach(&host);
    ec->Matches(RKScriptValue(5.0));
    ec->Matches(RKScriptValue("x"));
    ec->Release();
    return 0;
}
