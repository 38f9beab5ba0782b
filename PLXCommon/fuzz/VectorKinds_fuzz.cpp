// Fuzz target: folder 0 of the bytes (a container of any version) holds
// vector, path, movie and sub-vector polygon records with children of any
// of those kinds; each is read through its player class, attached to a run
// view's page, resized, moved through frames, measured and played at times
// chosen by the bytes, its path asked for positions at odd distances (NaN,
// infinities, huge) and its polygons given odd colour arguments; then
// cloned and detached.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Objects/PLXPlayerMovieObject.h"
#include "PLXCommon/Objects/PLXPlayerPath.h"
#include "PLXCommon/Objects/PLXPlayerSubVectorPolygon.h"
#include "PLXCommon/Objects/PLXPlayerVector.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXFuzzChoices.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzObjects.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "rklib2/RKGfxLib2/RKGfxLibrary.h"
#include "rklib2/RKGfxObject/RKGfxObjectLibrary.h"
#include "rklib2/RKVector/RKVectorLibrary.h"
#include "script/RKScriptValue.h"

namespace VectorKindsFuzz {

class Choices : public PLXFuzzChoices {
public:
    using PLXFuzzChoices::PLXFuzzChoices;
    float Real()
    {
        static const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(), 3e38f, -3e38f, -1.0f};
        const uint32_t v = Next();
        return (v & 7) == 7 ? odd[(v >> 3) % 6] : float(int32_t(v % 20001) - 5000) / 10.0f;
    }
    RKScriptValue Value()
    {
        static const char* const names[] = {"green", "#12345G", "", "#ffffff", "white"};
        const uint32_t v = Next();
        switch (v % 4) {
        case 0: return RKScriptValue(names[(v >> 2) % 5]);
        case 1: return RKScriptValue(double(Real()));
        case 2: return RKScriptValue(int(int32_t(Next())));
        default: return RKScriptValue();
        }
    }
};

void FeedPolygon(PLXSubVectorPolygon& p, Choices& c)
{
    const uint32_t what = c.Next() % 6;
    RKFloatRect r;
    if (what == 0) {
        p.SetFrame(int32_t(c.Next() % 40) - 2);
    } else if (what == 1) {
        p.GetBounds(r, true);
        p.GetBoundsOfAllFrames(r, (c.Next() & 1) != 0);
        p.GetBoundsAtFrame(int32_t(c.Next()), true);
    } else if (what == 2) {
        std::vector<RKScriptValue> args;
        for (uint32_t n = c.Next() % 6; n; --n)
            args.push_back(c.Value());
        int32_t colour = 0;
        uint16_t translucency = 0;
        PLXSubVectorPolygon::ParseColourArguments(args.data(), int32_t(args.size()), colour, translucency);
        if (c.Next() & 1)
            p.SetFillColour(colour, translucency);
        else
            p.SetLineColour(colour, translucency);
    } else if (what == 3) {
        p.FitToRect(RKFloatRect(c.Real(), c.Real(), c.Real(), c.Real()), (c.Next() & 1) != 0);
    } else if (what == 4) {
        p.SetScale(c.Real(), c.Real());
        p.SetSkew(c.Real(), c.Real());
        p.SetAngles(c.Real(), c.Real(), c.Real());
        RKFloatPoint q(c.Real(), c.Real());
        p.PointToParent(q);
        p.PointFromParent(q);
    } else {
        p.Recalculate();
        p.BakeOffset();
        p.MoveOtherFrames(RKFloatPoint(c.Real(), c.Real()));
    }
}

void Feed(PLXRecursiveObjectContainer* object, Choices& c)
{
    for (int32_t step = 0; step < 16; ++step) {
        const uint32_t what = c.Next() % 6;
        if (auto* p = dynamic_cast<PLXSubVectorPolygon*>(object)) {
            FeedPolygon(*p, c);
        } else if (auto* path = dynamic_cast<PLXPath*>(object)) {
            if (what == 0)
                path->SetRect(RKRect(c.Coordinate(), c.Coordinate(), c.Coordinate(), c.Coordinate()), true);
            else if (what == 1)
                path->SetRotation(c.Real(), c.Real(), c.Real()), path->SetSkew(c.Real(), c.Real()),
                    path->SetScale(c.Real(), c.Real());
            else if (what == 2)
                path->BuildLengthTable();
            else if (what == 3)
                path->UpdateBounds((c.Next() & 1) != 0);
            else {
                RKFloatPoint q;
                float angle = 0;
                path->PointAtDistance(c.Real(), q, angle);
                (void)path->GetTotalLength();
            }
        } else if (auto* movie = dynamic_cast<PLXMovieObject*>(object)) {
            uint32_t next = 0xFFFFFFFFu;
            if (what == 0)
                movie->Play();
            else if (what == 1)
                movie->GotoFrame(int32_t(c.Next()));
            else if (what == 2)
                movie->UpdateScheduled(c.Next(), next);
            else if (what == 3)
                movie->SetRect(RKRect(c.Coordinate(), c.Coordinate(), c.Coordinate(), c.Coordinate()), true);
            else
                movie->Stop();
        } else if (auto* vector = dynamic_cast<PLXVector*>(object)) {
            if (what < 2)
                vector->SetRect(RKRect(c.Coordinate(), c.Coordinate(), c.Coordinate(), c.Coordinate()), true);
            else if (what == 2)
                vector->SetFrame(int32_t(c.Next() % 40) - 2);
            else if (what == 3)
                vector->FitRectAndStoreDesignRect((c.Next() & 1) != 0);
            else
                vector->CentreChildrenMoved(0);
        }
    }
}

void Walk(PLXRecursiveObjectContainer* object, Choices& c, int32_t depth = 0)
{
    Feed(object, c);
    if (depth > 8)
        return;
    for (int32_t i = 0; auto* child = object->GetChildAt(i); ++i)
        Walk(child, c, depth + 1);
}

} // namespace VectorKindsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RKTestApp* app = [] {
        auto* a = new RKTestApp();
        a->RegisterThread();
        for (IRKLibraryEntryPoint* e :
             {RKGetGfxLibraryEntryPoint(), RKGetGfxObjectLibraryEntryPoint(), RKGetVectorLibraryEntryPoint()}) {
            a->RegisterLibrary(e);
            e->Release();
        }
        PLXAppearanceClasses::Register();
        PLXClassRegistry::Register(nullptr, 1, 10, &PLXPlayerVector::Create);
        PLXClassRegistry::Register(nullptr, 1, 11, &PLXPlayerPath::Create);
        PLXClassRegistry::Register(nullptr, 1, 35, &PLXPlayerMovieObject::Create);
        PLXClassRegistry::Register(nullptr, 6, 2, &PLXPlayerSubVectorPolygon::Create);
        return a;
    }();
    (void)app;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    VectorKindsFuzz::Choices choices(data, size);
    PLXTestRunView view;
    PLXFuzzEachObject<PLXObject>(box, [&](std::unique_ptr<PLXCodedObject>& made, PLXObject* object) {
        PLXTestInstance instance(&view);
        made.release();
        instance.AddChild(object, nullptr);
        object->Attach(&instance, 0);
        VectorKindsFuzz::Walk(object, choices);
        std::unique_ptr<PLXObject> clone(object->Clone());
        object->Detach(&instance);
    });
    return 0;
}
