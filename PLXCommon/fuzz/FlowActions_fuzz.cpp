// Fuzz target: a whole container; folder 0 holds flow action records
// (delays, script, set-variable, score, test and animation actions, loops, groups, conditions with
// their cases, nested to any depth) read by their 4-byte class keys, each
// then cloned, compared, attached, measured, executed and detached on a
// host without a script scope (no script runs, so no input can loop).
#include <vector>

#include "PLXCommon/Actions/PLXActionDelay.h"
#include "PLXCommon/Actions/PLXAnimationBounceAction.h"
#include "PLXCommon/Actions/PLXAnimationFadeAction.h"
#include "PLXCommon/Actions/PLXAnimationMoveAction.h"
#include "PLXCommon/Actions/PLXAnimationPerspectiveAction.h"
#include "PLXCommon/Actions/PLXAnimationResetAction.h"
#include "PLXCommon/Actions/PLXAnimationRotateAction.h"
#include "PLXCommon/Actions/PLXAnimationScaleAction.h"
#include "PLXCommon/Actions/PLXAnimationShearAction.h"
#include "PLXCommon/Actions/PLXAnimationTurtleAction.h"
#include "PLXCommon/Actions/PLXActionGroup.h"
#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXCBTAction.h"
#include "PLXCommon/Actions/PLXEventCondition.h"
#include "PLXCommon/Actions/PLXEventLoop.h"
#include "PLXCommon/Actions/PLXMultiObjectVariableAction.h"
#include "PLXCommon/Actions/PLXScoreAction.h"
#include "PLXCommon/Actions/PLXScriptAction.h"
#include "PLXCommon/Actions/PLXSetVariableAction.h"
#include "PLXCommon/Actions/PLXShuffleAction.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzKinds.h"

namespace FlowActionsFuzz {

class FlowHost : public PLXActionHost {
public:
    PLXRecursiveObjectContainer* GetPageInstance() override { return nullptr; }
    PLXObjectCode GetHostObjectCode() override { return PLXObjectCode(1, 2, 3); }
    void FireTrigger(PLXTrigger*) override {}
};

class FlowCallback : public PLXActionNotifyCallback, public RKReferenceClass {
public:
    void Notify(int32_t) override {}
    RKReferenceClass* AddRef() override { return RKReferenceClass::AddRef(); }
    void Release() override { RKReferenceClass::Release(); }
};

void RegisterFlowKinds()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    PLXFuzzRegisterKinds();
    PLXClassRegistry::Register(nullptr, 3, 23, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXEventCondition; });
    PLXClassRegistry::Register(nullptr, 3, 48, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
        return new PLXScriptAction(PLXObjectCode::FromWords(w0, w1));
    });
    PLXClassRegistry::Register(nullptr, 3, 49, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXActionDelay; });
    PLXClassRegistry::Register(nullptr, 3, 53, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXEventLoop; });
    for (int16_t id : {int16_t(83), int16_t(84)})
        PLXClassRegistry::Register(nullptr, 3, id, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
            return new PLXActionGroup(PLXObjectCode::FromWords(w0, w1));
        });
    PLXClassRegistry::Register(nullptr, 3, 86, [](uint32_t, uint32_t) -> PLXCodedObject* {
        return new PLXSetVariableAction;
    });
    PLXClassRegistry::Register(nullptr, 3, 107, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXScoreAction; });
    PLXClassRegistry::Register(nullptr, 3, 56, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXAnimationRotateAction; });
    PLXClassRegistry::Register(nullptr, 3, 57, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXAnimationMoveAction; });
    PLXClassRegistry::Register(nullptr, 3, 58, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXAnimationShearAction; });
    PLXClassRegistry::Register(nullptr, 3, 59, [](uint32_t, uint32_t) -> PLXCodedObject* {
        return new PLXAnimationPerspectiveAction;
    });
    PLXClassRegistry::Register(nullptr, 3, 60, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXAnimationScaleAction; });
    PLXClassRegistry::Register(nullptr, 3, 61, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXAnimationFadeAction; });
    PLXClassRegistry::Register(nullptr, 3, 62, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXAnimationBounceAction; });
    PLXClassRegistry::Register(nullptr, 3, 118, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
        return new PLXMultiObjectVariableAction(PLXObjectCode::FromWords(w0, w1));
    });
    PLXClassRegistry::Register(nullptr, 3, 130, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
        return new PLXShuffleAction(PLXObjectCode::FromWords(w0, w1));
    });
    PLXClassRegistry::Register(nullptr, 3, 63, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXAnimationResetAction; });
    PLXClassRegistry::Register(nullptr, 3, 81, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXAnimationTurtleAction; });
    PLXClassRegistry::Register(nullptr, 3, 131, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
        return new PLXCBTAction(PLXObjectCode::FromWords(w0, w1));
    });
}

} // namespace FlowActionsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FlowActionsFuzz::RegisterFlowKinds();
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    std::vector<PLXActionListEntry*> read;
    PLXObjectCode code;
    int32_t more = 0;
    try {
        more = PLXObjectCodeWalk::FindFirstObjectCode(box.File(), code, 4);
    } catch (const RKFileException&) {
        return 0;
    }
    for (int i = 0; more && i < 64; ++i) {
        PLXCodedObject* object = code.IsNull() ? nullptr : PLXClassRegistry::Instance().Create(code);
        auto* entry = dynamic_cast<PLXActionListEntry*>(object);
        if (!entry)
            delete object;
        if (entry) {
            try {
                entry->Read(box.File());
                read.push_back(entry);
            } catch (const RKFileException&) {
                entry->Release();
            }
        }
        try {
            more = PLXObjectCodeWalk::FindNextObjectCode(box.File(), code, 4);
        } catch (const RKFileException&) {
            break;
        }
    }
    FlowActionsFuzz::FlowHost host;
    auto* callback = new FlowActionsFuzz::FlowCallback;
    for (size_t i = 0; i < read.size(); ++i) {
        PLXActionListEntry* copy = read[i]->Clone();
        (void)copy->Equals(read[i]);
        (void)read[i]->Equals(read[(i + 1) % read.size()]);
        read[i]->Attach(&host);
        int32_t kind = 0;
        (void)read[i]->GetDuration(nullptr, kind);
        (void)read[i]->ExecuteIfReady(callback, 0);
        (void)read[i]->ExecuteIfReady(callback, 0);
        read[i]->Visit([](PLXActionListEntry*, intptr_t) -> int32_t { return 0; }, 0);
        read[i]->Detach(&host);
        copy->Release();
    }
    for (PLXActionListEntry* e : read)
        e->Release();
    callback->Release();
    return 0;
}
