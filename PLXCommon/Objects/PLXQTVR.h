#pragma once
// The object that shows a panorama in a child window of the run view
// through the panorama player: turned, tilted and zoomed by actions and
// scripts (degrees there, radians in the player), with hot spots whose
// triggering and mouse-overs call the script's handlers.
#include <cstdint>

#include "PLXCommon/Objects/PLXWindowedGraphicalObject.h"
#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "PLXCommon/View/PLXRunView.h"
#include "rklib2/RKQuicktime/IRKQuicktimeVR.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXQTVR : public PLXWindowedGraphicalObject, public PLXRunView::ChildWindowCallback {
public:
    static constexpr int32_t kPrototypeIndex = 24;
    static constexpr float kToRadians = 0.017453292f;
    static constexpr float kToDegrees = 57.29578f;
    static constexpr int32_t kHotspotEvent = 48;
    static constexpr int32_t kMouseOverEvent = 49;

    enum Flag : uint16_t { kKeepAspect = 0x0004, kControllerOption = 0x0008, kMousePanTilt = 0x0020, kScaleShift = 6 };

    class PLXQTVRProperties : public PLXGraphicalObject::PLXGraphicalObjectProperties {
    public:
        PLXQTVRProperties() = default;
        PLXQTVRProperties(const PLXQTVRProperties& other) = default;
        PLXQTVRProperties& operator=(const PLXQTVRProperties&) = delete;
        // Flags and the file in the set's record, then the graphical level.
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXQTVRProperties(*this); }

        uint16_t flags = 0x00AC;
        PLXResourceIdentifier file;
    };

    explicit PLXQTVR(const PLXObjectCode& code) : PLXWindowedGraphicalObject(code) {}
    PLXQTVR(const PLXQTVR& other) : PLXWindowedGraphicalObject(other) {}
    ~PLXQTVR() override;

    virtual PLXQTVRProperties* GetQTVRProperties();
    virtual bool AcceptsActions() { return true; }
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    void Show(int32_t depth) override;
    void Hide(int32_t depth) override;
    void SetRect(const RKRect& rect, bool redraw) override;
    using PLXGraphicalObject::SetRect;

    bool Open();
    void Close();
    void ApplyViewOptions();
    void PositionWindow();
    void GetContentBounds(RKRect& out);

    bool FilterMessage(uint32_t message, uint32_t word, uint32_t data) override;
    void OnPositionRecorded() override { PositionWindow(); }

    // The player's callbacks (owner: the object).
    static void OnHotspotTriggered(intptr_t owner, const uint32_t* block, uint32_t size, uint8_t* cancel);
    static void OnMouseOver(intptr_t owner, uint32_t id, bool entering);
    // The script's kind numbers of the player's kind codes (0 for others) and back.
    static int32_t KindNumber(uint32_t code);
    static uint32_t KindCode(int32_t number);
    // The place of the player's window and of its picture for the scale
    // mode (flags bits 6-7), as the video places its window.
    static void PlaceInArea(uint16_t flags, const RKRect& size, const RKRect& area, RKRect& target, RKRect& inner,
                            int32_t& clipLeft, int32_t& clipTop);

    IRKQuicktimeVR* GetPanorama() const { return m_panorama.Get(); }
    bool IsOpened() const { return m_opened != 0; }
    RKSysHWND GetChildWindow() const { return m_childWindow; }

    static const PLXScriptMethodEntry MethodTable[];
    PLXScriptPrototypeObject* CreatePrototype() override;

private:
    PLXRunView* GetRunView();
    void ScaleRectForView(RKRect& rect);

    RKSysHWND m_childWindow = 0;
    RKInterfacePtr<IRKQuicktimeVR> m_panorama;
    int32_t m_opened = 0;
    PLXResourceIdentifier m_source;
};
