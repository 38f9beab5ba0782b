// Fuzz target: folder 0 of the bytes (a container of any version) holds
// video, browser and panorama records; each is read through its player class,
// attached to a run view's page, and driven by the bytes: plays, stops and
// seeks with any values and modes, the video actions (old codes among
// them), the script's seek keywords, updates at any time, rectangles of any
// size, the browser's requests with any address or variable, and the
// panorama's turns with any value (NaN among them, nothing open); then
// cloned and detached. Nothing here opens outside programs.
#include <cstring>
#include <memory>
#include <string>

#include <limits>

#include "PLXCommon/Actions/PLXBrowserAction.h"
#include "PLXCommon/Actions/PLXQTVRObjectAction.h"
#include "PLXCommon/Actions/PLXVideoObjectAction.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Objects/PLXPlayerBrowser.h"
#include "PLXCommon/Objects/PLXPlayerQTVR.h"
#include "PLXCommon/Objects/PLXPlayerVideo.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXFuzzChoices.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzObjects.h"

namespace MediaKindsFuzz {

class Choices : public PLXFuzzChoices {
public:
    using PLXFuzzChoices::PLXFuzzChoices;
    int32_t Value()
    {
        const uint32_t v = Next();
        return (v & 3) == 0 ? int32_t(v) : int32_t(v % 5000) - 1000;
    }
    std::string Text()
    {
        static const char* const texts[] = {"",      "http://127.0.0.1/a", "file:///tmp/x", "pages\\a.htm",
                                            "--opt", "javascript:x",       "forward",       "BACKWARD",
                                            "to",    "start",              "end",           "%bad%"};
        return texts[Next() % 12];
    }
};

void FeedVideo(PLXVideo* v, Choices& c)
{
    uint32_t now = 0;
    for (int32_t step = 0; step < 32; ++step) {
        switch (c.Next() % 9) {
        case 0:
            v->Play(c.Value(), c.Value(), (c.Next() & 1) != 0);
            break;
        case 1:
            v->Stop((c.Next() & 1) != 0, (c.Next() & 1) != 0, (c.Next() & 1) != 0);
            break;
        case 2:
            v->Seek(int32_t(c.Next() % 4), c.Value());
            break;
        case 3: {
            PLXVideoObjectAction a;
            a.SetTarget(v->GetObjectCode());
            a.SetActionCode(int32_t(318 + c.Next() % 8));
            a.SetFirstValue(c.Value());
            a.SetSecondValue(c.Value());
            a.SetEventFlag((c.Next() & 1) != 0);
            v->ReceiveAction(&a, nullptr);
            break;
        }
        case 4:
            v->SeekByKeyword(c.Text().c_str(), double(c.Value()) / 7.0);
            break;
        case 5: {
            now += c.Next() % 200;
            uint32_t next = 0xFFFFFFFFu;
            v->UpdateScheduled(now, next);
            break;
        }
        case 6:
            v->SetRect(RKRect(c.Value(), c.Value(), c.Value(), c.Value()), true);
            break;
        case 7:
            v->OnClientRectChanged();
            v->PositionWindow();
            break;
        default: {
            RKString id;
            v->ConvertOnlineVideoUrl(c.Text().c_str(), id);
            v->GetPositionMs();
            v->GetLengthMs();
            break;
        }
        }
    }
}

void FeedBrowser(PLXBrowser* b, Choices& c)
{
    if (PLXBrowser::PLXBrowserProperties* p = b->GetBrowserProperties())
        p->openExternally = 0;
    for (int32_t step = 0; step < 32; ++step) {
        PLXBrowserAction a;
        a.SetTarget(b->GetObjectCode());
        a.SetActionCode(int32_t(979 + c.Next() % 13));
        a.SetAddress(c.Text().c_str());
        a.SetVariableName(c.Text().c_str());
        a.SetParameter(c.Value());
        b->ReceiveAction(&a, nullptr);
        if ((c.Next() & 7) == 0)
            b->SetRect(RKRect(c.Value(), c.Value(), c.Value(), c.Value()), true);
    }
}

void FeedPanorama(PLXQTVR* q, Choices& c)
{
    for (int32_t step = 0; step < 16; ++step) {
        PLXQTVRObjectAction a;
        a.SetTarget(q->GetObjectCode());
        a.SetActionCode(int32_t(339 + c.Next() % 5));
        const uint32_t v = c.Next();
        a.SetValue((v & 15) == 0 ? std::numeric_limits<float>::quiet_NaN() : float(int32_t(v)) / 1000.0f);
        a.SetAbsolute(float(c.Next() & 1));
        q->ReceiveAction(&a, nullptr);
        if ((c.Next() & 3) == 0)
            q->SetRect(RKRect(c.Value(), c.Value(), c.Value(), c.Value()), true);
        RKRect bounds;
        q->GetContentBounds(bounds);
    }
}

} // namespace MediaKindsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        PLXAppearanceClasses::Register();
        PLXClassRegistry::Register(nullptr, 1, 5, &PLXPlayerVideo::Create);
        PLXClassRegistry::Register(nullptr, 1, 17, &PLXPlayerBrowser::Create);
        PLXClassRegistry::Register(nullptr, 1, 12, &PLXPlayerQTVR::Create);
        return true;
    }();
    (void)registered;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    MediaKindsFuzz::Choices choices(data, size);
    PLXTestRunView view;
    PLXFuzzEachObject<PLXGraphicalObject>(box, [&](std::unique_ptr<PLXCodedObject>& made, PLXGraphicalObject* object) {
        PLXTestInstance instance(&view);
        made.release();
        instance.AddChild(object, nullptr);
        object->Attach(&instance, 0);
        if (auto* video = dynamic_cast<PLXVideo*>(object))
            MediaKindsFuzz::FeedVideo(video, choices);
        else if (auto* browser = dynamic_cast<PLXBrowser*>(object))
            MediaKindsFuzz::FeedBrowser(browser, choices);
        else if (auto* panorama = dynamic_cast<PLXQTVR*>(object))
            MediaKindsFuzz::FeedPanorama(panorama, choices);
        std::unique_ptr<PLXObject> clone(object->Clone());
        object->Detach(&instance);
    });
    return 0;
}
