#pragma once
// The general container: children move with the frame, scale with it when
// the run view resizes it, and scroll inside it when it holds scroll bars.
// A frame may be a test question (class id 15, announced to the test
// manager), one of the frames of a frame set (which decides when it shows),
// or drawn into by scripts (the drawing it owns).
#include <cstdint>

#include "PLXCommon/Actions/PLXCBTOwnerOptions.h"
#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"
#include "rklib2/RKGfxObject/IRKGfxObject.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IPLXFrameSet;

class PLXFrame : public PLXActiveGraphicalObject {
public:
    static constexpr uint32_t kActiveVersion = 0x5000000;   // below: hot-spot properties
    static constexpr uint32_t kQuestionVersion = 0x50000FF; // above: the question record
    static constexpr int16_t kPlainClass = 1;
    static constexpr int16_t kNoFrameParentClass = 14;
    static constexpr int16_t kQuestionClass = 15;
    static constexpr int32_t kPrototypeIndex = 6;

    class PLXFrameProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXFrameProperties() = default;
        PLXFrameProperties(const PLXFrameProperties& other) = default;
        PLXFrameProperties& operator=(const PLXFrameProperties&) = delete;
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXFrameProperties(*this); }

        PLXCBTOwnerOptions question;
    };

    // A new frame has no place yet: the unset rectangle.
    explicit PLXFrame(const PLXObjectCode& code);
    // Not in a frame set, no drawing, nothing scrolled.
    PLXFrame(const PLXFrame& other);
    ~PLXFrame() override;

    virtual PLXFrameProperties* GetFrameProperties();
    int16_t GetClassId() const { return GetObjectCode().classId; }

    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    bool MatchesChildClass(const PLXObjectCode& code) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Start() override;
    void Show(int32_t depth) override;
    void Hide(int32_t depth) override;
    bool IsInitiallyVisible(bool withParents) override;
    void OnRectChanged(const RKRect& rect, bool redraw) override;
    void CreateGraphicsSession(IPLXPageGraphicsSession* page) override;
    void GetContentRect(RKRect& out) override;
    void OnClientRectChanged() override;
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }
    PLXScriptPrototypeObject* CreatePrototype() override;
    void BuildGraphics() override;

    // Frame sets mark their frames.
    bool IsInFrameSet() const { return m_inFrameSet; }
    void SetInFrameSet(bool in) { m_inFrameSet = in; }
    // The parent when it is a frame set and this frame one of its frames.
    IPLXFrameSet* GetFrameSet();
    // The drawing the script drawing methods make on first use and draw into.
    RKInterfacePtr<IRKGfxObject>& Drawing() { return m_drawing; }
    const RKPoint& GetAppliedScroll() const { return m_appliedScroll; }
    // True for a frame lying inside a scroll bar.
    bool IsInsideScrollbar();
    // An active child whose properties keep it out of scrolling.
    static bool IsFixedInScroll(PLXGraphicalObject* child);

private:
    bool m_inFrameSet = false;
    RKInterfacePtr<IRKGfxObject> m_drawing;
    RKPoint m_appliedScroll{0, 0};
};
