#pragma once
// The graphical object that reacts to the reader's mouse and keys: a small
// mouse state machine (outside, over, left or right button pressed on it);
// each input fires a mouse or keyboard trigger into the object's own event
// list, raises the matching script input event, shows its cursors, and a
// held press can repeat.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "PLXCommon/Objects/PLXGraphicalObject.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"

class IPLXObjectViewServices;
class PLXGraphicalObjectAction;
class PLXKeyboardObjectAction;

class PLXHotSpot : public PLXGraphicalObject {
public:
    // Format versions below this keep two graphical-level flags here.
    static constexpr uint32_t kOldFlagsVersion = 0x500001E;
    static constexpr int32_t kRepeatActionCode = 20000;
    static constexpr uint32_t kFirstRepeatDelay = 400;
    static constexpr uint32_t kRepeatDelay = 100;
    enum MouseState : int32_t { kLeftPressed = 0, kRightPressed = 1, kOver = 2, kOutside = 3 };

    class PLXHotSpotProperties : public PLXGraphicalObject::PLXGraphicalObjectProperties {
    public:
        PLXHotSpotProperties() = default;
        PLXHotSpotProperties(const PLXHotSpotProperties& other) = default;
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXHotSpotProperties(*this); }

        uint8_t passThrough = 1;
        PLXResourceIdentifier overCursor;
        PLXResourceIdentifier pressedCursor;
        uint8_t autoRepeat = 0;
        uint8_t further = 0;
    };

    // One repeat of a held press, delivered to the object later.
    class PLXHotspotAutoRepeatObjectAction : public PLXObjectAction {
    public:
        PLXHotspotAutoRepeatObjectAction() : PLXObjectAction(PLXObjectCode(0, 0, 0)) { SetActionCode(kRepeatActionCode); }
        PLXHotspotAutoRepeatObjectAction(const PLXHotspotAutoRepeatObjectAction& other) = default;
        PLXActionListEntry* Clone() override { return new PLXHotspotAutoRepeatObjectAction(*this); }
        virtual bool Matches(PLXActionListEntry* entry);

        int32_t repeatNumber = -1;
        uint8_t rightButton = 0;
        int32_t modifiers = 0;
        RKPoint point{0, 0};
    };

    explicit PLXHotSpot(const PLXObjectCode& code) : PLXGraphicalObject(code) {}
    // Mouse state outside, no repeat series.
    PLXHotSpot(const PLXHotSpot& other) : PLXGraphicalObject(other) {}

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override
    {
        PLXGraphicalObject::Attach(pageInstance, flag);
    }
    void Detach(PLXRecursiveObjectContainer* pageInstance) override { PLXGraphicalObject::Detach(pageInstance); }
    void Hide(int32_t depth) override;

    virtual bool AcceptsInput() { return true; }
    virtual bool HitTestPoint(const RKPoint& pagePoint);
    virtual intptr_t ForwardToParent(intptr_t argument);
    virtual bool OnLeftButtonDown(PLXGraphicalObjectAction* action);
    virtual bool OnLeftButtonUp(PLXGraphicalObjectAction* action);
    virtual bool OnLeftDoubleClick(PLXGraphicalObjectAction* action);
    virtual bool OnRightButtonDown(PLXGraphicalObjectAction* action);
    virtual bool OnRightButtonUp(PLXGraphicalObjectAction* action);
    virtual bool OnRightDoubleClick(PLXGraphicalObjectAction* action);
    virtual bool OnMouseMove(PLXGraphicalObjectAction* action);
    virtual bool OnKeyDown(PLXKeyboardObjectAction* action);
    virtual bool OnKeyUp(PLXKeyboardObjectAction* action);
    virtual bool OnCharacter(PLXKeyboardObjectAction* action);
    virtual void FireLeftPressTrigger(int32_t modifiers);
    virtual void FireLeftClickTrigger(int32_t modifiers);
    virtual void FireLeftDoubleClickTrigger(int32_t modifiers);
    virtual void FireRightPressTrigger(int32_t modifiers);
    virtual void FireRightClickTrigger(int32_t modifiers);
    virtual void FireRightDoubleClickTrigger(int32_t modifiers);
    virtual void FireMouseEnterTrigger(int32_t modifiers);
    virtual void FireMouseLeaveTrigger(int32_t modifiers);
    virtual void FireKeyDownTrigger(int32_t key, int32_t modifiers);
    virtual void FireKeyUpTrigger(int32_t key, int32_t modifiers);
    virtual void FireCharacterTrigger(int32_t key, int32_t modifiers)
    {
        (void)key;
        (void)modifiers;
    }
    virtual void ShowOverCursor();
    virtual void ShowPressedCursor();

    // Asks the run view to replay a mouse move when the object's hover state
    // no longer matches the last mouse point.
    void CheckMouseOver();

    PLXHotSpotProperties* GetHotSpotProperties();
    int32_t GetMouseState() const { return m_mouseState; }
    void SetMouseState(int32_t state) { m_mouseState = state; }
    int32_t GetCurrentRepeatNumber() const { return m_repeatNumber; }
    bool IsPassThrough();

    // Trigger modifier bits (4 Ctrl, 5 Alt, 6 Shift) from an input action's.
    static int32_t TriggerModifiers(uint32_t inputModifiers) { return int32_t((inputModifiers & 7u) << 4); }

protected:
    // Fires a mouse trigger with the value through the action host.
    void FireMouseValue(int32_t value);
    // Leave: the leave trigger, state outside; answers false.
    bool Leave(int32_t modifiers);
    bool OnPress(PLXGraphicalObjectAction* action, bool right);
    void ScheduleRepeat(int32_t number, bool right, int32_t modifiers, const RKPoint& point, uint32_t delay);
    // A repeat number of the object's series that no press holds.
    int32_t TakeRepeatNumber() { return m_repeatCounter++; }
    bool RepeatStep(PLXHotspotAutoRepeatObjectAction* action);
    // The run view's services while attached to the run view, else null.
    IPLXObjectViewServices* GetViewServices();
    // Hands the cursor to the run view to show (forced).
    void RequestCursor(const PLXResourceIdentifier& cursor);

private:
    int32_t m_mouseState = kOutside;
    int32_t m_repeatNumber = -1;
    int32_t m_repeatCounter = 0;
};
