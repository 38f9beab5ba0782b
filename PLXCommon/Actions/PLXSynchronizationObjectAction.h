#pragma once
// Carries a synchronisation moment (700 to 704) of a source object to every
// page instance and object of every run view. Built at run time.
#include "PLXCommon/Actions/PLXObjectAction.h"

class PLXSynchronizationObjectAction : public PLXObjectAction {
public:
    PLXSynchronizationObjectAction() = default;
    PLXSynchronizationObjectAction(const PLXSynchronizationObjectAction& other) = default;

    PLXActionListEntry* Clone() override { return new PLXSynchronizationObjectAction(*this); }
    bool EqualsWithSource(PLXSynchronizationObjectAction* other)
    {
        return other && PLXObjectAction::Equals(other) && other->m_source == m_source;
    }

    const PLXObjectCode& GetSource() const { return m_source; }
    void SetSource(const PLXObjectCode& code) { m_source = code; }

private:
    PLXObjectCode m_source;
};
