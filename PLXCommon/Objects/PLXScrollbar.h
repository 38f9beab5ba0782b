#pragma once
// A scroll bar child of an object with scrollable content: its orientation
// and the two fractions that place and size its thumb. The parent does the
// scrolling and reports where it is through SetPositionFraction and
// SetVisibleFraction; laying out the arrows, the thumb and turning input
// into scroll actions belong to the kind built on this class.
#include <cstdint>

#include "PLXCommon/Objects/PLXActiveGraphicalObject.h"

class PLXScrollbar : public PLXActiveGraphicalObject {
public:
    class PLXScrollbarProperties : public PLXActiveGraphicalObject::PLXActiveGraphicalObjectProperties {
    public:
        PLXScrollbarProperties() = default;
        PLXScrollbarProperties(const PLXScrollbarProperties& other) = default;
        PLXScrollbarProperties& operator=(const PLXScrollbarProperties&) = delete;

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

    // A new scroll bar has no place yet: the unset rectangle.
    explicit PLXScrollbar(const PLXObjectCode& code);
    PLXScrollbar(const PLXScrollbar& other) = default;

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

    // Every attach starts from the top with a tenth visible.
    void Attach(PLXRecursiveObjectContainer* pageInstance, int32_t flag) override;

    static double ClampFraction(double fraction);

private:
    double m_visibleFraction = kNewVisibleFraction;
    double m_positionFraction = 0.0;
};
