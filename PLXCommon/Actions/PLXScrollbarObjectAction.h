#pragma once
// Sent by a scroll bar to the object it scrolls (back or forward by a line
// or a page, or to a position) and by that object back to the bar (the
// fractions that place its thumb). The step count is the object action's
// value.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXScrollbarObjectAction : public PLXObjectAction {
public:
    static constexpr uint16_t kPositionGiven = 0x100;
    static constexpr uint16_t kVisibleGiven = 0x200;
    static constexpr double kNewVisibleFraction = 0.1;
    static constexpr double kStoredVisibleFraction = 1.0; // an older record without it

    PLXScrollbarObjectAction() : PLXScrollbarObjectAction(PLXObjectCode(3, 13, 0)) {}
    explicit PLXScrollbarObjectAction(const PLXObjectCode& classCode) : PLXObjectAction(classCode) {}
    PLXScrollbarObjectAction(const PLXScrollbarObjectAction& other) = default;

    // The object-action fields, then the flags, the fractions and the
    // direction; each missing field keeps its default.
    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    // The whole action, so that the copy the player delivers still scrolls.
    PLXActionListEntry* Clone() override { return new PLXScrollbarObjectAction(*this); }

    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    uint16_t GetSecondFlags() const { return m_secondFlags; }
    void SetSecondFlags(uint16_t flags) { m_secondFlags = flags; }
    double GetPositionFraction() const { return m_positionFraction; }
    void SetPositionFraction(double fraction) { m_positionFraction = fraction; }
    double GetVisibleFraction() const { return m_visibleFraction; }
    void SetVisibleFraction(double fraction) { m_visibleFraction = fraction; }
    bool IsVertical() const { return m_vertical != 0; }
    uint8_t GetVertical() const { return m_vertical; }
    void SetVertical(bool vertical) { m_vertical = vertical ? 1 : 0; }
    int32_t GetStepCount() const { return GetParameter(); }
    void SetStepCount(int32_t count) { SetParameter(count); }

private:
    uint16_t m_flags = 0;
    uint16_t m_secondFlags = 0;
    double m_positionFraction = 0.0;
    double m_visibleFraction = kNewVisibleFraction;
    uint8_t m_vertical = 1;
};
