#pragma once
// Carries one input event (mouse button, key or character) to a graphical
// object: where the pointer was on the page, the view's page area and the
// Ctrl (bit 0), Alt (bit 1) and Shift (bit 2) keys. Also stored as an
// authored action that simulates an event. The generic Equals and Clone see
// only the object-action part; IsEqual and Duplicate take the whole event.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "rklib2/RKUtil2/RKPoint.h"
#include "rklib2/RKUtil2/RKRect.h"

class PLXGraphicalObjectAction : public PLXObjectAction {
public:
    static constexpr uint32_t kCtrl = 0x1;
    static constexpr uint32_t kAlt = 0x2;
    static constexpr uint32_t kShift = 0x4;

    explicit PLXGraphicalObjectAction(const PLXObjectCode& classCode = PLXObjectCode(0, 0, 0));
    PLXGraphicalObjectAction(const PLXObjectCode& classCode, const RKRect& pageArea);
    // The modifier keys are not copied.
    PLXGraphicalObjectAction(const PLXGraphicalObjectAction& other);

    // The object-action fields, then the page area and the point.
    void Read(RKFolderFile& file) override;
    PLXActionListEntry* Clone() override { return new PLXObjectAction(*this); }

    virtual bool IsEqual(PLXActionListEntry* other);
    virtual PLXGraphicalObjectAction* Duplicate() { return new PLXGraphicalObjectAction(*this); }

    const RKPoint& GetPoint() const { return m_point; }
    void SetPoint(const RKPoint& point) { m_point = point; }
    const RKRect& GetPageArea() const { return m_pageArea; }
    void SetPageArea(const RKRect& area) { m_pageArea = area; }
    uint32_t GetModifiers() const { return m_modifiers; }
    void SetModifiers(uint32_t modifiers) { m_modifiers = modifiers; }

private:
    RKPoint m_point{-1, -1};
    RKRect m_pageArea{0, 0, -1, -1};
    uint32_t m_modifiers = 0;
};
