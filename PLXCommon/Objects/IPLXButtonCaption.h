#pragma once
// What a button asks of its caption, the first text object among its
// children: the timed-highlight actions, the text reset to its own and
// restyled by a modify-text look element, its script face and its
// drawing (whose text drawable moves with a pressed button).
#include <cstdint>

class IPLXObjectGraphicsSession;
class PLXAppearanceElement;
class PLXObjectAction;
class PLXViewContext;
class RKScriptObject;

class IPLXButtonCaption {
public:
    // At least one timed range in the text's properties.
    virtual bool HasTimedRanges() = 0;
    virtual int32_t ReceiveCaptionAction(PLXObjectAction* action, PLXViewContext* context) = 0;
    // Back to the text stored in the caption's own properties.
    virtual void ResetCaptionText() = 0;
    // The whole text selected, the element's style applied, the text
    // replaced by the element's when it has one, the selection cleared.
    virtual void ApplyCaptionStyle(PLXAppearanceElement* modifyText) = 0;
    virtual RKScriptObject* GetCaptionScriptObject() = 0;
    // Null without one (no reference added).
    virtual IPLXObjectGraphicsSession* GetCaptionSession() = 0;

protected:
    ~IPLXButtonCaption() = default;
};
