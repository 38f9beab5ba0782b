#pragma once
// Base of every object that occupies a rectangle on a page: a display state
// with show and hide, the authored design rectangle (relative to the
// enclosing graphical object) and the current rectangle (page units), the
// conversions between an object's centre-relative frame, its parent's and
// the page, hit testing, bounds, timed show and hide after page start,
// copying its picture to the clipboard, and its script face.
#include <cstdint>

#include "PLXCommon/Actions/PLXTickerHostState.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Script/PLXScriptObject.h"
#include "rklib2/RKUtil2/RKFloatRect.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"
#include "rklib2/RKUtil2/RKUpdateTarget.h"

class PLXGraphicalObject : public PLXObject,
                           public RKUpdateTarget,
                           public PLXScriptObject,
                           public PLXTickerHostState {
public:
    static constexpr uint32_t kNoTime = 0xFFFFFFFFu;
    enum DisplayState : int32_t { kHidden = 0, kShowing = 1, kShown = 2, kHiding = 3 };

    class PLXGraphicalObjectProperties : public PLXObject::PLXObjectObjectProperties {
    public:
        static inline const char kKind = 0;
        void* AsKind(const void* tag) override
        {
            return tag == &kKind ? this : PLXObject::PLXObjectObjectProperties::AsKind(tag);
        }
        PLXGraphicalObjectProperties() = default;
        PLXGraphicalObjectProperties(const PLXGraphicalObjectProperties& other) = default;
        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXGraphicalObjectProperties(*this); }

        RKRect designRect{0, 0, -1, -1};
        uint8_t visibleAtStart = 1;
        int32_t showDelay = -1;
        int32_t hideDelay = -1;
        uint8_t reserved = 0;
        uint8_t timedHide = 0;

    protected:
        // This level's fields inside the open record: the object level, then ours.
        void ReadLevel(RKFolderFile& file);
    };

    explicit PLXGraphicalObject(const PLXObjectCode& code) : PLXObject(code) {}
    // Takes the current rectangle; starts hidden with no timers.
    PLXGraphicalObject(const PLXGraphicalObject& other);
    ~PLXGraphicalObject() override;

    // PLXObject.
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    void Show(int32_t depth) override;
    void Hide(int32_t depth) override;
    bool CopyToClipboard(bool flag = false) override;

    virtual void SetRect(const RKRect& rect, bool redraw);
    void SetRect(const RKRect& rect) { SetRect(rect, true); }
    virtual RKFloatPoint GetCentre();
    virtual int32_t CountGraphicalChildren();
    virtual void PointToParent(RKFloatPoint& p, bool design) { PointsToParent(&p.x, &p.y, 1, design); }
    virtual void PointFromParent(RKFloatPoint& p, bool design) { PointsFromParent(&p.x, &p.y, 1, design); }
    virtual void PointsToParent(float* xs, float* ys, int32_t count, bool design);
    virtual void PointsFromParent(float* xs, float* ys, int32_t count, bool design);
    virtual void PointToPage(RKFloatPoint& p);
    virtual void PointFromPage(RKFloatPoint& p);
    virtual void ToPage(float* xs, float* ys, int32_t count, bool design);
    virtual void FromPage(float* xs, float* ys, int32_t count, bool design);
    virtual bool HitTest(const RKFloatPoint& pagePoint);
    virtual void CombineBounds(const float* xs, const float* ys, RKFloatRect& out);
    virtual void GetTransformedRect(RKRect& out);
    virtual void GetCombinedBounds(RKFloatRect& out);
    virtual void GetDesignBoundsInParent(RKFloatRect& out);
    virtual void GetBoundsInParent(RKFloatRect& out);
    virtual void GetBoundsPair(float* xs, float* ys);
    virtual bool IsInitiallyVisible(bool withParents);
    virtual bool IsEnabled() { return true; }
    // True for active graphical objects.
    virtual bool IsActive() const { return false; }
    virtual bool FollowParentResize(const RKRect& parentRect, bool redraw);
    virtual void OnRectChanged(const RKRect& rect, bool redraw);

    PLXGraphicalObjectProperties* GetGraphicalProperties();
    RKRect& DesignRect();
    void GetDesignRect(RKRect& out) { out = DesignRect(); }
    const RKRect& Rect() const { return m_rect; }
    void GetRect(RKRect& out) const { out = m_rect; }
    void GetPageRect(RKRect& out);
    int32_t GetDisplayState() const { return m_state; }
    void SetDisplayState(int32_t state) { m_state = state; }
    bool IsShown() const { return m_state == kShown; }
    // A ticker on a hidden object keeps its rhythm without running.
    bool IsShown() override { return m_state == kShown; }
    bool IsVisibleAtStart();
    bool IsVisibleWithParents();
    void ScheduleShow();
    uint32_t GetShowTime() const { return m_showTime; }
    uint32_t GetHideTime() const { return m_hideTime; }
    void SetHideTime(uint32_t time) { m_hideTime = time; }
    bool IsAttached() const { return m_attached; }
    // The enclosing container when it is a graphical object.
    PLXGraphicalObject* GetGraphicalParent() const;
    PLXGraphicalObject* AsGraphicalObject() override { return this; }

    // RKUpdateTarget: queues the due timed show and hide.
    void Update(uint32_t now, bool& keep) override;
    virtual void OnUpdate(uint32_t now, bool& moreTicks);

    // Script face.
    PLXScriptGlobalObject* GetScope() override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    // The class's entry in the player's prototype table: hot spots and
    // windowed objects share the graphical object's; a kind with a table of
    // its own takes its own entry (text 8, link 9, video 10 ...).
    static constexpr int32_t kPrototypeIndex = 0;
    virtual int32_t GetPrototypeIndex() const { return kPrototypeIndex; }
    void FireCustomTrigger(const char* value);
    // Resizes about the design rectangle's centre (the script method).
    void SetObjectSize(int32_t width, int32_t height);
    static const PLXScriptMethodEntry MethodTable[];

    // Application time now (ms).
    static uint32_t Now();

protected:
    // This object's centre minus its parent's, as the parent conversions use
    // it (with design, in the authored rectangles: the parent's centre taken
    // within its own).
    RKFloatPoint CentreVector(bool design);
    // The current rectangle an attach starts from: the design rectangle,
    // moved by an active parent's current top-left.
    virtual void GetAttachRect(RKRect& out);
    // Stores the current rectangle without telling the children.
    void SetRectOnly(const RKRect& rect) { m_rect = rect; }
    // Queues an object action for this object to the player.
    void QueueSelfAction(int32_t code);

private:
    int32_t m_state = kHidden;
    RKRect m_rect{0, 0, 0, 0};
    uint32_t m_showTime = kNoTime;
    uint32_t m_hideTime = kNoTime;
    bool m_attached = false;
};
