#pragma once
// Base of the kinds whose content is drawn by a child window of their own.
// Not a hot spot. Its display state follows the authored visibility when it
// attaches (shown when it and every graphical ancestor are visible at
// start), and every show at depth 0 schedules the timed hide.
#include "PLXCommon/Objects/PLXGraphicalObject.h"

class PLXWindowedGraphicalObject : public PLXGraphicalObject {
public:
    explicit PLXWindowedGraphicalObject(const PLXObjectCode& code) : PLXGraphicalObject(code) {}
    PLXWindowedGraphicalObject(const PLXWindowedGraphicalObject& other) = default;

    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override { PLXGraphicalObject::Detach(pageInstance); }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override
    {
        return PLXGraphicalObject::ReceiveAction(action, context);
    }
    void SetRect(const RKRect& rect, bool redraw) override { PLXGraphicalObject::SetRect(rect, redraw); }
    using PLXGraphicalObject::SetRect;
    void Show(int32_t depth) override;
    void Hide(int32_t depth) override { PLXGraphicalObject::Hide(depth); }
};
