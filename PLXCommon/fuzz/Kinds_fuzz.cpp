// Fuzz target: folder 0 of the bytes (a container of any version) holds
// button, image, frame and scroll-bar records, with children of any of
// those kinds; each is read through its player class, attached to a run
// view's page, given rectangles of any size, and fed mouse input, scroll
// actions, fractions (NaN and infinities among them), presses and releases
// chosen by the bytes; then detached.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "PLXCommon/Actions/PLXGraphicalObjectAction.h"
#include "PLXCommon/Actions/PLXScrollbarObjectAction.h"
#include "PLXCommon/Appearance/PLXAppearanceClasses.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "PLXCommon/Objects/PLXPlayerButton.h"
#include "PLXCommon/Objects/PLXPlayerFrame.h"
#include "PLXCommon/Objects/PLXPlayerImage.h"
#include "PLXCommon/Objects/PLXPlayerScrollbar.h"
#include "PLXCommon/tests/PLXTestObjects.h"
#include "PLXFuzzChoices.h"
#include "PLXFuzzContainer.h"
#include "PLXFuzzObjects.h"

namespace KindsFuzz {

using Choices = PLXFuzzChoices;

void Feed(PLXActiveGraphicalObject* object, Choices& c)
{
    for (int32_t step = 0; step < 24; ++step) {
        const uint32_t what = c.Next() % 8;
        if (what < 4) {
            static const int32_t codes[] = {2, 3, 4, 5, 6, 7, 8, 46, 47};
            PLXGraphicalObjectAction input;
            input.SetActionCode(codes[c.Next() % 9]);
            input.SetPoint(RKPoint(c.Coordinate(), c.Coordinate()));
            object->ReceiveAction(&input, nullptr);
        } else if (what == 4) {
            PLXScrollbarObjectAction scroll;
            static const int32_t codes[] = {601, 602, 604, 605, 607};
            scroll.SetActionCode(codes[c.Next() % 5]);
            scroll.SetTarget(object->GetObjectCode());
            scroll.SetFlags(uint16_t(c.Next() & 0x300));
            scroll.SetPositionFraction(c.Fraction());
            scroll.SetVisibleFraction(c.Fraction());
            scroll.SetVertical((c.Next() & 1) != 0);
            object->ReceiveAction(&scroll, nullptr);
        } else if (what == 5) {
            object->SetRect(RKRect(c.Coordinate(), c.Coordinate(), c.Coordinate(), c.Coordinate()), true);
        } else if (auto* button = dynamic_cast<PLXButton*>(object)) {
            if (what == 6)
                button->Press();
            else
                button->ReleaseButton();
            RKRect text, box;
            button->GetTextRect(text, &box);
        } else if (auto* bar = dynamic_cast<PLXScrollbar*>(object)) {
            bar->SetPositionFraction(c.Fraction(), true);
            bar->SetVisibleFraction(c.Fraction(), true);
        }
    }
}

// Depth first, the object first.
void Walk(PLXRecursiveObjectContainer* object, Choices& c, int32_t depth = 0)
{
    if (auto* active = dynamic_cast<PLXActiveGraphicalObject*>(object))
        Feed(active, c);
    if (depth > 8)
        return;
    for (int32_t i = 0; auto* child = object->GetChildAt(i); ++i)
        Walk(child, c, depth + 1);
}

} // namespace KindsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        PLXAppearanceClasses::Register();
        PLXClassRegistry::Register(nullptr, 1, 2, &PLXPlayerButton::Create);
        PLXClassRegistry::Register(nullptr, 1, 3, &PLXPlayerImage::Create);
        PLXClassRegistry::Register(nullptr, 1, 16, &PLXPlayerScrollbar::Create);
        for (int16_t id : {1, 13, 14, 15})
            PLXClassRegistry::Register(nullptr, 1, id, &PLXPlayerFrame::Create);
        return true;
    }();
    (void)registered;
    PLXFuzzContainer box(data, size);
    if (!box.IsReady())
        return 0;
    KindsFuzz::Choices choices(data, size);
    PLXTestRunView view;
    PLXFuzzEachObject<PLXActiveGraphicalObject>(box, [&](std::unique_ptr<PLXCodedObject>& made, PLXActiveGraphicalObject* object) {
        PLXTestInstance instance(&view);
        made.release();
        instance.AddChild(object, nullptr);
        object->Attach(&instance, 0);
        KindsFuzz::Walk(object, choices);
        std::unique_ptr<PLXObject> clone(object->Clone());
        object->Detach(&instance);
    });
    return 0;
}
