#pragma once
// What an object graphics session needs of the object it draws. The active
// graphical object implements it; tests may give a small owner of their own.
#include <cstdint>

#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"

class IPLXObjectGraphicsSession;
class PLXScriptGlobalObject;

class PLXObjectGraphicsOwner {
public:
    // The object's rectangle and centre point on the page.
    virtual void GetGraphicsRect(RKFloatRect& rect, RKFloatPoint& centre) = 0;
    // The object's type number (10 vector, 14 frame, ...).
    virtual int32_t GetGraphicsObjectType() = 0;
    // The widths of the object's vertical and horizontal scroll bars, 0 when
    // it has none.
    virtual void GetScrollbarSizes(float& verticalWidth, float& horizontalHeight)
    {
        verticalWidth = 0.0f;
        horizontalHeight = 0.0f;
    }
    // The session of the next active graphical object after this one among
    // its parent's children (no reference added), or null.
    virtual IPLXObjectGraphicsSession* GetNextSiblingSession() { return nullptr; }
    // The scroll position of the view that shows the object (run views
    // only; 0, 0 elsewhere).
    virtual RKPoint GetViewScrollPosition() { return RKPoint(); }
    // True when the owner's view is the on-screen run view and it plays.
    virtual bool IsViewPlaying() { return true; }
    // The scope whose variables the object's resource names use, or null.
    virtual PLXScriptGlobalObject* GetResourceVariableScope() { return nullptr; }
    // A button's indicator box for its present rectangle; false for every
    // other kind.
    virtual bool GetIndicatorRect(RKFloatRect& rect)
    {
        (void)rect;
        return false;
    }

protected:
    ~PLXObjectGraphicsOwner() = default;
};
