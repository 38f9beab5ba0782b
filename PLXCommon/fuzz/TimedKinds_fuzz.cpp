// Fuzz target: folder 0 of the bytes (a container of any version) holds
// sequence, object-list, wave, MIDI, CD-audio, frame-set and slideshow
// records (frames, sound and frame-stream actions inside them); each is read through its player class,
// attached to a run view's page with recording graphics sessions, driven
// with the requests and operations of its kind chosen by the bytes and with
// update passes of a moving clock, cloned and detached.
#include <memory>
#include <vector>

#include "PLXCommon/Actions/PLXFrameStreamObjectAction.h"
#include "PLXCommon/Actions/PLXSoundObjectAction.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Objects/PLXPlayerCDAudioObject.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Objects/PLXPlayerFrameSet.h"
#include "PLXCommon/Objects/PLXPlayerMidiObject.h"
#include "PLXCommon/Objects/PLXPlayerObjectListObject.h"
#include "PLXCommon/Objects/PLXPlayerSequence.h"
#include "PLXCommon/Objects/PLXPlayerSlideshow.h"
#include "PLXCommon/Objects/PLXPlayerWaveObject.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXFuzzChoices.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzObjects.h"

namespace TimedKindsFuzz {

using Choices = PLXFuzzChoices;

PLXCodedObject* MakeSoundAction(uint32_t word0, uint32_t word1)
{
    return new PLXSoundObjectAction(PLXObjectCode::FromWords(word0, word1));
}

PLXCodedObject* MakeFrameStreamAction(uint32_t word0, uint32_t word1)
{
    return new PLXFrameStreamObjectAction(PLXObjectCode::FromWords(word0, word1));
}

// The slideshow's requests and operations; answers whether the object is one.
bool DriveSlideshow(PLXObject* object, Choices& c)
{
    auto* show = dynamic_cast<PLXSlideshow*>(object);
    if (!show)
        return false;
    static const int32_t codes[] = {202, 203, 205, 206, 207, 208, 209, 210, 360, 361, 12, 13};
    PLXFrameStreamObjectAction request;
    request.SetActionCode(codes[c.Next() % (sizeof codes / sizeof codes[0])]);
    request.SetTarget(object->GetObjectCode());
    request.SetSlide(int32_t(c.Next() % 9) - 3);
    request.SetEventFlag((c.Next() & 1) != 0);
    show->ReceiveAction(&request, nullptr);
    switch (c.Next() % 5) {
    case 0: show->UpdateFiles(); break;
    case 1: show->GoToSlide(int32_t(c.Next() % 9) - 3); break;
    case 2: show->Play(int32_t(c.Next() % 9) - 3, (c.Next() & 1) != 0); break;
    case 3: show->HideWithAction(nullptr); break;
    default: break;
    }
    return true;
}

void Drive(PLXObject* object, Choices& c, PLXTestTimedApp& app)
{
    for (int32_t step = 0; step < 32; ++step) {
        const uint32_t what = c.Next();
        if (what % 4 == 0) {
            app.Pass(app.GetCurrentTime() + (c.Next() % 700));
            continue;
        }
        if (auto* list = dynamic_cast<PLXObjectListObject*>(object)) {
            auto* p = list->GetObjectListProperties();
            if (!p)
                return;
            const PLXObjectCode code(int16_t(c.Next() % 3), 3, int32_t(c.Next() % 4));
            PLXObjectCode out;
            switch (c.Next() % 6) {
            case 0: p->Add(code, int32_t(c.Next() % 9) - 3); break;
            case 1: p->Remove(code); break;
            case 2: p->AppendShown(code); break;
            case 3: p->RemoveLastShown(out); break;
            case 4: p->GetListedAt(int32_t(c.Next() % 9) - 2, out); break;
            default: p->Find(code); p->IsShown(code); break;
            }
            continue;
        }
        if (DriveSlideshow(object, c))
            continue;
        PLXSoundObjectAction request;
        static const int32_t codes[] = {330, 350, 201, 202, 203, 300, 1100, 1101, 1102, 1106, 1107, 1108,
                                        1109, 1110, 1111, 1120, 1121, 1200, 1201, 1203, 2300, 2301, 2302,
                                        2303, 2304, 2305, 2306, 2307, 12, 13};
        request.SetActionCode(codes[c.Next() % (sizeof codes / sizeof codes[0])]);
        request.SetTarget(object->GetObjectCode());
        request.SetParameter(int32_t(c.Next() % 8) - 2);
        request.SetPlay(int32_t(c.Next() % 3000) - 100, int32_t(c.Next() % 3000) - 1, int16_t(c.Next() % 5 - 1),
                        uint8_t(c.Next() % 3));
        request.SetWait((c.Next() & 1) != 0);
        if (request.GetActionCode() == 300)
            request.SetVolume(uint8_t(c.Next() % 2), int16_t(c.Next() % 300 - 100), int32_t(c.Next() % 900), 0, 2);
        else if (request.GetActionCode() < 330)
            request.SetStop(int32_t(c.Next() % 900), -1, uint8_t(c.Next() % 3));
        object->ReceiveAction(&request, nullptr);
        if (auto* sequence = dynamic_cast<PLXSequence*>(object)) {
            int32_t kind = int32_t(c.Next() % 7);
            sequence->GetActionDuration(&request, kind);
        } else if (auto* set = dynamic_cast<PLXFrameSet*>(object)) {
            if (what % 7 == 1)
                set->SelectPosition(int32_t(c.Next() % 9) - 2);
            if (what % 11 == 1)
                set->SetRect(RKRect(int32_t(c.Next() % 400) - 50, 0, int32_t(c.Next() % 400), 300), true);
        }
    }
}

} // namespace TimedKindsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        PLXAppearanceClasses::Register();
        PLXClassRegistry::Register(nullptr, 0, 12, &PLXPlayerSequence::Create);
        PLXClassRegistry::Register(nullptr, 0, 14, &PLXPlayerObjectListObject::Create);
        PLXClassRegistry::Register(nullptr, 2, 0, &PLXPlayerWaveObject::Create);
        PLXClassRegistry::Register(nullptr, 2, 1, &PLXPlayerMidiObject::Create);
        PLXClassRegistry::Register(nullptr, 2, 2, &PLXPlayerCDAudioObject::Create);
        PLXClassRegistry::Register(nullptr, 1, 18, &PLXPlayerFrameSet::Create);
        PLXClassRegistry::Register(nullptr, 1, 30, &PLXPlayerFrameSet::Create);
        PLXClassRegistry::Register(nullptr, 1, 1, &PLXPlayerFrame::Create);
        PLXClassRegistry::Register(nullptr, 3, 4, &TimedKindsFuzz::MakeSoundAction);
        PLXClassRegistry::Register(nullptr, 1, 8, &PLXPlayerSlideshow::Create);
        PLXClassRegistry::Register(nullptr, 3, 26, &TimedKindsFuzz::MakeFrameStreamAction);
        return true;
    }();
    (void)registered;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    TimedKindsFuzz::Choices choices(data, size);
    PLXTestTimedApp app;
    app.SetCurrentTime(1000);
    PLXTestSessionScope sessions;
    PLXTestRunView view;
    PLXFuzzEachObject<PLXObject>(box, [&](std::unique_ptr<PLXCodedObject>& made, PLXObject* object) {
        auto* instance = new PLXTestInstance(&view);
        made.release();
        instance->AddChild(object, nullptr);
        if (dynamic_cast<PLXActiveGraphicalObject*>(object)) {
            PLXTestShowActiveChildren(instance);
        } else {
            object->Attach(instance, 1);
            object->Start();
            object->Show(0);
        }
        TimedKindsFuzz::Drive(object, choices, app);
        std::unique_ptr<PLXObject> clone(object->Clone());
        object->Hide(0);
        PLXTestHideChildren(instance);
        delete instance;
    });
    return 0;
}
