#pragma once
// Base of every object drawn with its own graphics session that reacts to
// the reader and can be shown, hidden, animated, dragged and dropped: the
// stored properties of drag and drop, layer, preloads, transitions and
// appearances; attach and detach with saved states of persistent objects;
// page start; building the graphics session; the display transform with
// the conversions between its frame and the page; input offering.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Appearance/IPLXObjectGraphicsSession.h"
#include "PLXCommon/Appearance/PLXObjectGraphicsOwner.h"
#include "PLXCommon/Objects/PLXDisplayData.h"
#include "PLXCommon/Objects/PLXHotSpot.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class IPLXPageGraphicsSession;
class PLXActionNotifyCallback;
class PLXAppearanceElement;
class PLXDragDropController;
class IPLXAnimation;
class IPLXAnimationController;
class PLXObjectAction;
class PLXScrollbar;
class PLXScrollbarObjectAction;
class PLXTransition;
class PLXTransitionMultiObjectAction;
class PLXGraphicalAppearance;
class PLXTransitionsInfo;

class PLXActiveGraphicalObject : public PLXHotSpot, public PLXObjectGraphicsOwner {
public:
    // Format versions of the stored properties.
    static constexpr uint32_t kOldDropListVersion = 0x500000C; // below: a list read and dropped
    static constexpr uint32_t kTransitionsVersion = 0x5000004;  // above: the transitions byte
    static constexpr uint32_t kKeepPlaceVersion = 0x5000019;    // above: the keep-place byte
    static constexpr uint32_t kDropOptionsVersion = 0x5000100;  // below: options masked to 0x07

    enum DropOption : uint32_t {
        kDragOffAgain = 0x1,
        kOverlapCounts = 0x2,
        kOldCentre = 0x4,
        kRememberItems = 0x8,
        kPushOut = 0x10,
    };

    class PLXActiveGraphicalObjectProperties : public PLXHotSpot::PLXHotSpotProperties {
    public:
        static inline const char kKind = 0;
        void* AsKind(const void* tag) override
        {
            return tag == &kKind ? this : PLXHotSpot::PLXHotSpotProperties::AsKind(tag);
        }
        PLXActiveGraphicalObjectProperties() = default;
        PLXActiveGraphicalObjectProperties(const PLXActiveGraphicalObjectProperties& other);
        PLXActiveGraphicalObjectProperties& operator=(const PLXActiveGraphicalObjectProperties&) = delete;
        ~PLXActiveGraphicalObjectProperties() override;

        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXActiveGraphicalObjectProperties(*this); }
        // This level's fields inside the open record; the flag goes to the
        // transitions' reader.
        void ReadFields(RKFolderFile& file, bool flag);
        void ReadAppearances(RKFolderFile& file);
        PLXGraphicalAppearance* FindAppearance(int32_t id) const;

        const std::vector<PLXGraphicalAppearance*>& GetAppearances() const { return m_appearances; }
        // Takes ownership.
        void AddAppearance(PLXGraphicalAppearance* appearance) { m_appearances.push_back(appearance); }
        PLXTransitionsInfo* GetTransitions() const { return m_transitions; }
        // Takes ownership; replaces the stored transitions.
        void SetTransitions(PLXTransitionsInfo* info);
        // Null means any object; otherwise ended by the zero code.
        const PLXObjectCode* GetAcceptedObjects() const { return m_accepted.empty() ? nullptr : m_accepted.data(); }
        int32_t GetAcceptedCount() const { return m_accepted.empty() ? 0 : int32_t(m_accepted.size()) - 1; }
        bool Accepts(const PLXObjectCode& code) const;
        const std::vector<PLXResourceIdentifier>& GetPreloadResources() const { return m_preload; }

        uint8_t hitOnDrawnPixels = 0;
        uint8_t dragEnabled = 0;
        uint8_t keepInsideParent = 1;
        int16_t returnTime = 1000;
        uint8_t dropTarget = 0;
        int32_t storedValue = 0;
        uint32_t dropOptions = kOverlapCounts | kPushOut;
        int32_t dropArrangement = 2;
        int16_t dropCapacity = -1;
        uint8_t keepPlace = 0;
        int32_t layer = 0;
        uint8_t cursorWhileDisabled = 0;
        uint8_t startsDisabled = 0;
        uint8_t keepState = 0;

    private:
        void DeleteAppearances();
        void CopyOwn(const PLXActiveGraphicalObjectProperties& other);

        std::vector<PLXObjectCode> m_accepted; // empty, or the codes then the zero code
        std::vector<PLXGraphicalAppearance*> m_appearances;
        PLXTransitionsInfo* m_transitions = nullptr;
        std::vector<PLXResourceIdentifier> m_preload;
    };

    explicit PLXActiveGraphicalObject(const PLXObjectCode& code);
    // The hot-spot copy and the current rectangle; no appearance history,
    // drag, drop, scroll or collision state.
    PLXActiveGraphicalObject(const PLXActiveGraphicalObject& other);
    // Children first, then the graphics session.
    ~PLXActiveGraphicalObject() override;

    PLXActiveGraphicalObjectProperties* GetActiveProperties();
    bool IsActive() const override { return true; }
    bool MatchesChildClass(const PLXObjectCode& code) override;
    void FireTrigger(PLXTrigger* probe) override;
    // The graphical methods with the appearance methods before them.
    PLXScriptPrototypeObject* CreatePrototype() override;
    // Images, vectors and scroll bars share this entry.
    static constexpr int32_t kPrototypeIndex = 1;
    int32_t GetPrototypeIndex() const override { return kPrototypeIndex; }

    // Life cycle.
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    void Detach(PLXRecursiveObjectContainer* pageInstance) override;
    void Start() override;
    // Makes the session on the page session (the page instance calls it
    // after attaching), builds it and decides visibility; then the children.
    virtual void CreateGraphicsSession(IPLXPageGraphicsSession* page);
    virtual void BuildGraphics();
    void ReleaseGraphicsSession();
    virtual void OnGraphicsSessionCreated() {}
    IPLXObjectGraphicsSession* GetGraphicsSession() const { return m_session.Get(); }
    PLXActiveGraphicalObject* FindNextActiveSibling();
    static PLXActiveGraphicalObject* NextActiveAfter(PLXRecursiveObjectContainer* parent,
                                                     PLXRecursiveObjectContainer* after);

    // Enabled state and appearances. Ids of the state appearances.
    enum StateAppearance : int32_t {
        kNormalLook = 1,
        kDisabledLook = 4,
        kTargetAcceptsLook = 50,
        kTargetRefusesLook = 51,
        kTargetHoldsLook = 52,
        kTargetFullLook = 53,
        kDraggedLook = 61,
        kReturningLook = 62,
        kOnTargetLook = 63,
        kOverAcceptingLook = 64,
        kOverRefusingLook = 65,
    };
    // Input state bits, highest priority first.
    enum InputState : uint32_t { kKeyHeld = 8, kRightHeld = 4, kLeftHeld = 2, kMouseOver = 1 };
    bool IsEnabled() override { return m_enabled; }
    virtual void Enable();
    virtual void Disable();
    int32_t GetStateAppearance() const { return m_stateAppearance; }
    int32_t GetCurrentAppearance() const { return m_currentAppearance; }
    int32_t GetPreviousAppearance() const { return m_previousAppearance; }
    uint32_t GetInputState() const { return m_inputState; }
    PLXGraphicalAppearance* FindAppearance(int32_t id);
    PLXGraphicalAppearance* FindCurrentAppearance() { return FindAppearance(m_currentAppearance); }
    // The element of the class in the appearance (the current one for -1)
    // or along its parents.
    PLXAppearanceElement* FindAppearanceElement(int16_t classId, int32_t id = -1);
    virtual void ApplyAppearance(int32_t id);
    void SetAppearanceState(int32_t id);
    virtual void ApplyAppearanceModifiers();
    void SetInputStateFlags(uint32_t bits);
    void ClearInputStateFlags(uint32_t bits);
    // Input reaches an enabled object only: its state bits set or cleared
    // first; false while disabled.
    bool TakeInput(uint32_t bits, bool set);
    // Selects the appearance in the session and hands the transform
    // elements that changed to the display data.
    virtual void UpdateAppearanceTransform();
    // Back to the authored place and the current appearance's transform.
    void ResetAppearanceTransform();
    virtual void ApplyAppearanceElements(PLXGraphicalAppearance* appearance);
    const PLXDisplayData& GetAppearanceTransform() const { return m_appearanceTransform; }

    // Input updates the state before the hot spot fires its trigger.
    void FireLeftPressTrigger(int32_t modifiers) override;
    void FireLeftClickTrigger(int32_t modifiers) override;
    void FireRightPressTrigger(int32_t modifiers) override;
    void FireRightClickTrigger(int32_t modifiers) override;
    void FireMouseEnterTrigger(int32_t modifiers) override;
    void FireMouseLeaveTrigger(int32_t modifiers) override;
    void FireKeyDownTrigger(int32_t key, int32_t modifiers) override;
    void FireKeyUpTrigger(int32_t key, int32_t modifiers) override;
    void ShowOverCursor() override;

    // Object actions: show, hide, enable, disable, layer, centring on the
    // pointer, the wheel, cancelling a drop, the scroll bars' scrolling;
    // animation codes wait for an animation controller and are taken
    // without effect.
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    // Show: the show transition plus the longest initially visible child;
    // hide: the hide transition. The flag is always 1 (blocking).
    int32_t GetActionDuration(PLXObjectAction* action, int32_t& blocking) override;

    // Show and hide: display states 0 hidden, 1 showing, 2 shown, 3 hiding.
    void Show(int32_t depth) override;
    void Hide(int32_t depth) override;
    // With the action's completion (its waiter is told 1 exactly once) and
    // its keep flag (the parameter of a prolonged action).
    virtual void ShowWithAction(PLXObjectAction* action);
    virtual void HideWithAction(PLXObjectAction* action);
    virtual void FinishShow();
    virtual void ShowCompleted();
    void CheckShowCompleted();
    bool AreChildrenShown();
    void ShowChildren();
    virtual void OnHidden();
    bool IsInitiallyVisible(bool withParents) override;
    // Content effects of the kinds (animated text, for one); none here.
    virtual bool StartContentEffect(bool showing) { (void)showing; return false; }
    virtual void EndContentEffect(bool showing) { (void)showing; }
    // Steps the running transition and content effect.
    void OnUpdate(uint32_t now, bool& moreTicks) override;
    bool HasPendingCompletion() const { return m_pendingCompletion != nullptr; }
    PLXTransitionMultiObjectAction* GetPendingHideAction() const { return m_pendingHide; }
    static constexpr int32_t kShowStarts = 0x800101;
    static constexpr int32_t kShowDone = 0x800100;
    static constexpr int32_t kHideStarts = 0x808001;
    static constexpr int32_t kHideDone = 0x808000;

    bool IsInMovie();
    bool IsShownInTree();
    PLXDisplayData* GetDisplayData();
    PLXDisplayData* GetMovieDisplayData();
    // A movie's display data for one of its children at its current frame.
    virtual bool GetChildMovieData(PLXActiveGraphicalObject* child, PLXDisplayData& out)
    {
        (void)child;
        (void)out;
        return false;
    }
    PLXDisplayData& AppearanceTransform() { return m_appearanceTransform; }

    // Display transform and geometry.
    void SetDisplayData(const PLXDisplayData& record);
    void SetDisplayOffset(float x, float y);
    void GetDisplayedPageRect(RKRect& out);
    void LocalToPagePoint(RKPoint& p, bool aboutCentre, bool fixed);
    void PageToLocalPoint(RKPoint& p, bool aboutCentre, bool fixed);
    void TransformPoint(RKPoint& p, bool fixed);
    void GetTransformedPageBounds(RKRect& out);
    void GetTransformedBounds(RKRect& out);
    void PointsToParent(float* xs, float* ys, int32_t count, bool design) override;
    void PointsFromParent(float* xs, float* ys, int32_t count, bool design) override;
    RKFloatPoint GetCentre() override;
    virtual void StoreCentreOffset(const RKFloatPoint& centre);
    const RKFloatPoint& GetCentreOffset() const { return m_centreOffset; }
    void SetRect(const RKRect& rect, bool redraw) override;
    using PLXGraphicalObject::SetRect;
    bool FollowParentResize(const RKRect& parentRect, bool redraw) override;
    void SetLayer(int32_t layer);
    // Client area and scrolling. The client area is the current rectangle
    // less the scroll-bar children; kinds with larger content give its
    // rectangle, and the stored scroll offset is the scroll position plus
    // the distance from the client's edge to the content's.
    virtual void GetClientRect(RKRect& out);
    virtual void GetContentRect(RKRect& out) { GetClientRect(out); }
    void SubtractScrollbars(RKRect& rect);
    void SubtractScrollbarsFloat(RKFloatRect& rect);
    void SubtractDesignScrollbars(RKRect& rect);
    // Sizes and places the thumbs from the offsets, keeping each offset
    // within its range.
    virtual void UpdateScrollbars();
    // Kinds with scrollable content redraw it.
    virtual void OnClientRectChanged() {}
    // The first scroll-bar child of the orientation, in child order.
    PLXScrollbar* FindScrollbar(bool vertical);
    // After every change of the rectangle or the display transform: marks
    // this object and its watchers for the next collision check and lets
    // the hot spot recheck the pointer.
    virtual void OnMoved();
    void OnTransformAnimationStart();
    void OnTransformAnimationStop();
    int32_t GetScrollX() const { return m_scrollX; }
    int32_t GetScrollY() const { return m_scrollY; }
    void SetScrollOffsets(int32_t x, int32_t y) { m_scrollX = x, m_scrollY = y; }
    // The scroll actions: back (601, 602) or forward (604, 605) by a line or
    // a page, and to a fraction of the range (607); the answer is 1.
    int32_t ScrollByStep(bool vertical, int32_t code);
    int32_t ScrollToFraction(bool vertical, double fraction);

    // Input offered by the run view: 0 when not taken.
    int32_t OfferMouseInput(int32_t code, const RKPoint& pagePoint, PLXViewContext* context);
    int32_t OfferKeyInput(int32_t code, int32_t key, int32_t modifiers, PLXViewContext* context, uint32_t extra);
    // The modifier bits of mouse input now (bit 0 Ctrl, 1 Alt, 2 Shift).
    static uint32_t CurrentMouseModifiers();

    // Hit tests and collisions, on the transformed shape.
    bool HitTestPoint(const RKPoint& pagePoint) override;
    // Both the top-left corner and the bottom-right pixel of a page
    // rectangle lie on this target.
    bool RectInsideForDrop(const RKRect& pageRect);
    // A collision trigger activated on this object lists the code.
    void AddCollisionPartner(const PLXObjectCode& code);
    void AddCollisionWatcher(const PLXObjectCode& code) { m_watchers.push_back(code); }
    // Fires 0x810001 for partners that start to overlap, 0x810002 for those
    // that stop.
    void CheckCollisions();
    bool CollidesWith(PLXActiveGraphicalObject* other);
    // Closed segments (end points included), in 64-bit arithmetic.
    static bool SegmentsIntersect(const RKPoint& a1, const RKPoint& a2, const RKPoint& b1, const RKPoint& b2);
    const std::vector<PLXObjectCode>& CurrentCollisions() const { return m_collisions; }
    // Opacity above this (of 255) counts as drawn.
    static constexpr int32_t kOpaqueAlpha = 25;
    static constexpr int32_t kCollisionStarts = 0x810001;
    static constexpr int32_t kCollisionEnds = 0x810002;

    // Drag and drop: the dragged object's side.
    bool OnMouseMove(PLXGraphicalObjectAction* action) override;
    bool OnLeftButtonUp(PLXGraphicalObjectAction* action) override;
    bool CanStartDrag();
    void BeginDrag(const RKPoint& pagePoint);
    void DragTo(const RKPoint& pagePoint, bool buttonDown);
    bool IsDragActive() const;
    // Created on first use with the return time.
    PLXDragDropController* GetDragController();
    PLXDragDropController* FindDragController() const { return m_drag.get(); }
    void OnDroppedOnTarget(PLXActiveGraphicalObject* target);
    void LeaveDropTarget();
    void SetReturnState() { SetAppearanceState(kReturningLook); }
    void SetIdleState() { SetAppearanceState(kNormalLook); }
    void ReleaseDragCapture();
    // Ends a drag in progress (the capture and the drag layer go) and
    // deletes the controller.
    void DeleteDragController();
    // Leaves the target and goes back to where the drag started, at once.
    void CancelDrop();
    // The target's side. TestDrop answers 0 accept, 1 refuse, 2 not a target here.
    int32_t TestDrop(PLXActiveGraphicalObject* dragged, const RKPoint& pointer);
    void OnObjectDropped(PLXActiveGraphicalObject* object);
    void OnObjectRemoved(PLXActiveGraphicalObject* object);
    void OnDropRefused(PLXActiveGraphicalObject* object);
    void ArrangeDroppedItems();
    void SaveDropState();
    // Empties the items; those lying here no longer do (a target that
    // leaves its page may be deleted, a cloned one by a script).
    void ForgetDroppedItems();
    // Puts back the items the run view kept for this target.
    void RestoreDropState();
    static constexpr int32_t kItemDropped = 0x800201;
    static constexpr int32_t kItemRemoved = 0x800202;
    static constexpr int32_t kTargetFull = 0x800203;
    static constexpr int32_t kDroppedOnTarget = 0x800204;
    static constexpr int32_t kDropRefused = 0x800205;

    // Animations: the controller is made on first use through the animation
    // factory (null without one) and owned here.
    // Animation codes 23-45 and 48 carried by their animation action: 1,
    // or 0 when a path action finds no path.
    int32_t StartActionAnimation(PLXObjectAction* action, int32_t code);
    IPLXAnimationController* GetAnimationController(bool create);
    // Stops the running animations of the mask, adds the new one (taking
    // it) and starts the mask; false (the animation deleted) without a
    // controller.
    bool StartAnimation(IPLXAnimation* animation, uint32_t mask);
    // The script methods in front of the graphical object's.
    static const PLXScriptMethodEntry* GetMethodTable();
    // The run view's services while attached to it, else null.
    IPLXObjectViewServices* GetObjectViewServices() { return GetViewServices(); }

    // Related objects, by code.
    std::vector<PLXObjectCode>& AnchoredChildren() { return m_anchored; }
    std::vector<PLXObjectCode>& DroppedItems() { return m_dropped; }
    std::vector<PLXObjectCode>& CollisionPartners() { return m_partners; }
    std::vector<PLXObjectCode>& CollisionWatchers() { return m_watchers; }
    PLXActiveGraphicalObject* GetDropTarget() const { return m_dropTarget; }
    void SetDropTarget(PLXActiveGraphicalObject* target) { m_dropTarget = target; }
    PLXActiveGraphicalObject* GetActiveParent() const;
    PLXActiveGraphicalObject* AsActiveObject() override { return this; }

    // PLXObjectGraphicsOwner.
    void GetGraphicsRect(RKFloatRect& rect, RKFloatPoint& centre) override;
    int32_t GetGraphicsObjectType() override { return GetObjectType(); }
    IPLXObjectGraphicsSession* GetNextSiblingSession() override;
    bool IsViewPlaying() override { return IsAttachedToRunView(); }
    PLXScriptGlobalObject* GetResourceVariableScope() override { return GetScriptScope(); }
    // The stored class id, meant to hide the script object's type of the
    // same name (reached through the script base where wanted).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    int16_t GetObjectType() const { return PLXCodedObject::GetObjectType(); }
#pragma GCC diagnostic pop

protected:
    // The enabled flag alone, for kinds with looks of their own.
    void SetEnabledFlag(bool enabled) { m_enabled = enabled; }
    // Active objects start from their page rectangle.
    void GetAttachRect(RKRect& out) override { GetPageRect(out); }
    // The display data that converts between this object and its parent.
    const PLXDisplayData* ConversionData(bool design);
    void MoveRelated(float dx, float dy);
    // The page point in this object's frame lies in the current rectangle.
    bool PagePointInRect(const RKPoint& pagePoint);
    // The drawn picture is opaque at a page point.
    bool OpaqueAt(const RKPoint& pagePoint);
    // The four corners of the current rectangle on the page: top-left,
    // top-right, bottom-left, bottom-right.
    void GetPageCorners(RKPoint corners[4]);
    PLXActiveGraphicalObject* FindActiveOnPage(const PLXObjectCode& code);
    // Each code's object (null when missing) as FindActiveOnPage finds it,
    // in one walk of the page for many codes.
    std::vector<PLXActiveGraphicalObject*> FindActivesOnPage(const std::vector<PLXObjectCode>& codes);
    void FireDropTrigger(int32_t event, const PLXObjectCode& code);
    bool IsFullTarget();
    // Tells the waiting show or hide 1 and lets it go.
    void NotifyPendingCompletion();
    void TakePendingCompletion(PLXObjectAction* action);
    // Holds a copy of the action (null drops the one held).
    void SetPendingHide(PLXTransitionMultiObjectAction* action);
    PLXTransition* OwnTransition(int32_t key);
    // Runs a blocking transition to its end or starts another (state
    // becomes the given one, updates on); false without a transition.
    bool PlayTransition(PLXTransition* transition, int32_t kind, int32_t runningState);
    // Scroll range (content less client length, at least 0) and the
    // distance from the client's top (left) edge to the content's.
    void GetScrollAxis(bool vertical, int64_t& client, int64_t& content, int64_t& edge);
    int32_t& ScrollOffset(bool vertical) { return vertical ? m_scrollY : m_scrollX; }

private:
    int32_t m_currentAppearance = 1;
    int32_t m_previousAppearance = 1;
    int32_t m_stateAppearance = 1;
    uint32_t m_inputState = 0;
    PLXActionNotifyCallback* m_pendingCompletion = nullptr;
    bool m_hideTransitionPlayed = false; // this hide's transition has been chosen
    // A copy of the multi-object action whose hide transition waits for a
    // content effect to end (one reference), or null.
    PLXTransitionMultiObjectAction* m_pendingHide = nullptr;
    RKInterfacePtr<IPLXObjectGraphicsSession> m_session;
    std::vector<PLXObjectCode> m_dropped;
    PLXActiveGraphicalObject* m_dropTarget = nullptr;
    std::unique_ptr<PLXDragDropController> m_drag;
    std::unique_ptr<IPLXAnimationController> m_animations;
    bool m_pendingMouseOver = false;
    int32_t m_scrollX = 0;
    int32_t m_scrollY = 0;
    bool m_enabled = true;
    std::vector<PLXObjectCode> m_partners;
    std::vector<PLXObjectCode> m_watchers;
    std::vector<PLXObjectCode> m_collisions;
    std::vector<PLXObjectCode> m_anchored;
    RKFloatPoint m_centreOffset;
    PLXDisplayData m_appearanceTransform;
    PLXDisplayData m_movieData;
};
