#pragma once
// What placed objects ask of the run view that shows them: the cursor to
// show, a replayed mouse move after their hover state changed, the last
// mouse point, the saved states of persistent objects kept across page
// visits, and collision checks. The run view implements it; objects find it on their view.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Objects/PLXObjectCode.h"
#include "rklib2/RKUtil2/RKPoint.h"

class PLXActiveGraphicalObject;
class PLXHotSpot;
class PLXResourceIdentifier;

class IPLXObjectViewServices {
public:
    // The state an object leaves behind when it detaches.
    struct SavedState {
        bool shown = false;
        bool enabled = true;
        // Null when the object had no display transform.
        std::unique_ptr<PLXDisplayData> displayData;
    };

    // The cursor to show from now on (forced: even when it is the same).
    virtual void SetRequestedCursor(const PLXResourceIdentifier& cursor, bool forced) = 0;
    // Replays a mouse move at the last mouse point on the next pending-work pass.
    virtual void RequestMouseRecheck() = 0;
    // The last mouse point as the view keeps it: window pixels less the page offsets.
    virtual RKPoint GetLastMousePoint() = 0;
    // Keeps (replacing) and finds the saved state of an object by its code.
    virtual void SaveObjectState(const PLXObjectCode& code, SavedState state) = 0;
    virtual const SavedState* FindObjectState(const PLXObjectCode& code) = 0;
    // Asks for the object's collision check on the view's next update;
    // views without collision checks ignore it.
    virtual void MarkForCollisionCheck(const PLXObjectCode& code) { (void)code; }

    // The mouse capture: all mouse input goes to the holder. A view that
    // keeps no capture grants every request and names no holder.
    virtual PLXHotSpot* GetMouseCaptureObject() { return nullptr; }
    // False when another object holds the capture.
    virtual bool CaptureMouse(PLXHotSpot* object) { (void)object; return true; }
    virtual void ReleaseMouse(PLXHotSpot* object) { (void)object; }
    // The keyboard focus moves to the object, which is told it has it; a
    // view that keeps no focus ignores it.
    virtual void GiveFocus(PLXActiveGraphicalObject* object) { (void)object; }
    // The object leaves the view (its page goes, or it is destroyed): it
    // holds neither the focus nor the capture any longer, without events.
    virtual void ForgetObject(PLXActiveGraphicalObject* object) { (void)object; }

    // The items lying on a drop target that keeps them across page visits:
    // their codes and display offsets, in step.
    struct DropState {
        std::vector<PLXObjectCode> items;
        std::vector<RKFloatPoint> offsets;
    };
    // Keeps (replacing) and finds the items of a target by its code; a view
    // that keeps none finds none.
    virtual void SaveDropState(const PLXObjectCode& target, DropState state)
    {
        (void)target;
        (void)state;
    }
    virtual const DropState* FindDropState(const PLXObjectCode& target)
    {
        (void)target;
        return nullptr;
    }

protected:
    ~IPLXObjectViewServices() = default;
};
