#pragma once
// A scroll bar child of an object with scrollable content: two arrow
// buttons and a thumb among its children, the rest of its rectangle the
// track. It lays them out, keeps itself on its parent's right or bottom
// edge, and turns clicks, drags, wheel turns and held presses into scroll
// actions sent to the parent, which scrolls and reports where it is through
// SetPositionFraction and SetVisibleFraction.
#include <cstdint>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

class PLXScrollbar : public PLXActiveGraphicalObject {
public:
    class PLXScrollbarProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXScrollbarProperties() = default;
        PLXScrollbarProperties(const PLXScrollbarProperties& other) = default;
        PLXScrollbarProperties& operator=(const PLXScrollbarProperties&) = delete;

        void Read(RKFolderFile& file) override;
        void CopyFrom(const PLXObjectProperties& other) override;
        PLXObjectProperties* Clone() const override { return new PLXScrollbarProperties(*this); }

        int32_t vertical = 1; // non-zero: vertical
        PLXObjectCode backArrow = PLXObjectCode::Zero();
        PLXObjectCode forwardArrow = PLXObjectCode::Zero();
        PLXObjectCode thumb = PLXObjectCode::Zero();
        PLXObjectCode extraObject = PLXObjectCode::Zero();
        uint8_t extraFlag = 1;
        uint8_t proportionalThumb = 1;
    };

    static constexpr double kNewVisibleFraction = 0.1;
    static constexpr uint32_t kOldCodesVersion = 0x100001;   // up to it: four codes more
    static constexpr uint32_t kOldCodeVersion = 0x5000000;   // up to it: one code more
    static constexpr uint32_t kFractionsVersion = 0x5000013; // below: two stored fractions
    static constexpr int32_t kSessionLayer = 55;
    static constexpr int32_t kWheelSteps = 2;
    enum Code : int32_t {
        kAttached = 511, kLineBack = 601, kPageBack = 602, kLineForward = 604, kPageForward = 605, kToFraction = 607,
    };

    // A new scroll bar has no place yet: the unset rectangle.
    explicit PLXScrollbar(const PLXObjectCode& code);
    PLXScrollbar(const PLXScrollbar& other) = default;
    PLXScrollbar* AsScrollbar() override { return this; }

    // The current record as scroll-bar properties, null for another class.
    virtual PLXScrollbarProperties* GetScrollbarProperties();
    // Without scroll-bar properties a bar counts as vertical, the default.
    bool IsVertical();

    // Non-finite fractions count as 0; both are held to 0..1.
    void SetPositionFraction(double fraction, bool redraw);
    void SetVisibleFraction(double fraction, bool redraw);
    double GetPositionFraction() const { return m_positionFraction; }
    double GetVisibleFraction() const { return m_visibleFraction; }
    // Places the thumb child along the track: its length follows the
    // visible fraction (or stays as authored), at least 10 and at most the
    // track; its start follows the position fraction. No thumb: nothing.
    virtual void UpdateThumb();
    // The rectangle less the arrows that count.
    void GetTrackRect(RKRect& out);
    // The first direct child with the code that is a graphical object.
    PLXGraphicalObject* FindChildByCode(const PLXObjectCode& code);
    // An arrow counts when its child is a button visible at start.
    PLXGraphicalObject* FindArrow(const PLXObjectCode& code);
    static constexpr int32_t kMinThumbLength = 10;

    // Every attach starts from the top with a tenth visible, tells the
    // parent (a text answers 511) and lays out the arrows.
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override;
    void RemapObjectCodes(PLXObjectCodeRemap& remap) override;
    void SetRect(const RKRect& rect, bool redraw) override;
    using PLXActiveGraphicalObject::SetRect;
    bool FollowParentResize(const RKRect& parentRect, bool redraw) override;
    void OnRectChanged(const RKRect& rect, bool redraw) override;
    void CreateGraphicsSession(IPLXPageGraphicsSession* page) override;
    void BuildGraphics() override;
    // 601 or 604 for an arrow that counts and holds the page point.
    bool HitArrow(const RKPoint& pagePoint);
    // 602 or 605 for the track before or after the thumb.
    bool HitTrack(const RKPoint& point);
    bool IsDragging() const { return m_dragging; }

    static double ClampFraction(double fraction);
    // The repeat interval the keyboard repeat speed stands for, or 100 ms
    // when it cannot be read.
    static uint32_t RepeatInterval();

private:
    // An action for the parent, handed over at once or queued.
    void SendToParent(int32_t code, bool now, uint16_t flags = 0, double position = 0.0, int32_t steps = 0);
    void SetLayer();
    void DragTo(const RKPoint& local);

    bool m_dragging = false;
    RKPoint m_dragStart{0, 0};
    RKPoint m_dragThumbOrigin{0, 0};
    double m_visibleFraction = kNewVisibleFraction;
    double m_positionFraction = 0.0;
};
