#pragma once
// The object a reader clicks: a push button down while held, a toggle
// that stays down until clicked again, or a radio button that releases the
// others of its group. Going down and up fire mouse triggers 12 and 13; a
// linked variable follows the state and drives it; radio groups publish
// the chosen button in "RADIO_GROUP_%d_ID" and "_NAME". Looks 5, 6 and 7
// show it down; a flat face moves its picture and caption while down; its
// children fill the text area beside an optional indicator box.
#include <cstdint>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "PLXCommon/Script/PLXVariableChangedCallback.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXText;

class PLXButton : public PLXActiveGraphicalObject, public PLXVariableChangedCallback {
public:
    static constexpr uint32_t kFieldsVersion = 0x5000000; // below: hot-spot properties only
    enum Kind : int32_t { kPush = 0, kToggle = 1, kRadio = 2 };
    enum StateBits : uint16_t { kDown = 0x1, kReleasePending = 0x10 };
    enum Look : int32_t { kOverLook = 2, kDownLook = 5, kDownOverLook = 6, kDownDisabledLook = 7 };
    static constexpr int32_t kPressTrigger = 12;
    static constexpr int32_t kReleaseTrigger = 13;
    static constexpr int32_t kPictureDrawable = 104;
    static constexpr int32_t kCaptionDrawable = 110;
    // The layout's box width, whatever the stored size.
    static constexpr int32_t kIndicatorWidth = 20;
    static constexpr int32_t kTextInset = 4;
    // The run view keeps 5.
    static constexpr int32_t kPrototypeIndex = 18;

    class PLXButtonProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXButtonProperties() = default;
        PLXButtonProperties(const PLXButtonProperties& other) = default;
        PLXButtonProperties& operator=(const PLXButtonProperties&) = delete;

        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXButtonProperties(*this); }

        int32_t buttonKind = kPush;
        int16_t radioGroup = 1;
        uint8_t initiallyDown = 0;
        uint8_t linked = 0;
        RKString variableName;
        int32_t indicatorSide = 0; // 0 none, 1 left, 2 top, 3 right, 4 bottom
        int32_t indicatorSize = 20;
        int32_t indicatorGap = 4;
    };

    explicit PLXButton(const PLXObjectCode& code) : PLXActiveGraphicalObject(code) {}
    PLXButton(const PLXButton& other) : PLXActiveGraphicalObject(other) {}
    ~PLXButton() override;

    virtual PLXButtonProperties* GetButtonProperties();
    int32_t GetButtonKind();

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Show(int32_t depth) override;
    void OnRectChanged(const RKRect& rect, bool redraw) override;
    void FireLeftPressTrigger(int32_t modifiers) override;
    void FireLeftClickTrigger(int32_t modifiers) override;
    void FireLeftDoubleClickTrigger(int32_t modifiers) override;
    void FireRightPressTrigger(int32_t modifiers) override;
    void FireRightClickTrigger(int32_t modifiers) override;
    void FireMouseEnterTrigger(int32_t modifiers) override;
    void FireMouseLeaveTrigger(int32_t modifiers) override;
    void FireKeyDownTrigger(int32_t key, int32_t modifiers) override;
    void FireKeyUpTrigger(int32_t key, int32_t modifiers) override;
    void Enable() override;
    void Disable() override;
    void CreateGraphicsSession(IPLXPageGraphicsSession* page) override;
    void ApplyAppearance(int32_t id) override;
    void ApplyAppearanceModifiers() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }
    bool GetIndicatorRect(RKFloatRect& rect) override;

    // The hit test of the active object for a page point.
    virtual bool ContainsPoint(const RKPoint& pagePoint);

    // PLXVariableChangedCallback.
    void VariableChanged(const RKString& name, const RKScriptValue& value) override;

    void Press();
    // Up again (not Release: that name is the script object's reference count).
    void ReleaseButton();
    // Down and not waiting for its release.
    bool IsDown() const { return m_state == kDown; }
    uint16_t GetState() const { return m_state; }
    int32_t GetRadioIndex() const { return m_radioIndex; }
    PLXText* FindTextChild();
    // Relative to the rectangle's top-left corner; indicator may be null.
    void GetLayoutRects(RKRect& textArea, const RKRect& rect, RKRect* indicator);
    void GetTextRect(RKRect& textArea, RKRect* indicator) { GetLayoutRects(textArea, Rect(), indicator); }
    void ApplyPressedOffset();
    // How far the picture and the caption move while down: a flat button
    // face's border width / 1.41, rounded; 0 up or without one.
    int32_t GetPressedOffset();
    // The group variables' names.
    static RKString GroupIdName(int32_t group);
    static RKString GroupNameName(int32_t group);

    static const PLXScriptMethodEntry MethodTable[];

private:
    // Down, pending release or pressed: what a press does by kind.
    void PressByKind();
    void ComputeRadioIndex(PLXRecursiveObjectContainer* pageInstance);
    void ReleaseOthersOfGroup();
    // The name this button watches, empty when none.
    RKString WatchedName();
    // Press or release for an integer value of the watched variable.
    void FollowValue(int32_t value);
    PLXScriptGlobalObject* PublicationScope();
    void SetLinkedVariable(bool value);

    uint16_t m_state = 0;
    int32_t m_radioIndex = 0;
    PLXScriptGlobalObject* m_watchScope = nullptr;
    RKString m_watched;
};
