#pragma once
// Tells an object that a script variable changed (action code 803), so that
// an input field bound to that variable reads it again. Built at run time.
#include <cstdint>

#include "PLXCommon/Actions/PLXObjectAction.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXVariableChangedAction : public PLXObjectAction {
public:
    static constexpr int32_t kActionCode = 803;

    PLXVariableChangedAction() { SetActionCode(kActionCode); }
    PLXVariableChangedAction(const PLXObjectCode& target, const char* name)
    {
        SetTarget(target);
        SetActionCode(kActionCode);
        m_name = name ? name : "";
    }
    PLXVariableChangedAction(const PLXVariableChangedAction& other) = default;

    bool Equals(PLXActionListEntry* other) override
    {
        auto* o = dynamic_cast<PLXVariableChangedAction*>(other);
        return o && PLXObjectAction::Equals(other) && o->m_name == m_name;
    }
    PLXActionListEntry* Clone() override { return new PLXVariableChangedAction(*this); }

    const RKString& GetVariableName() const { return m_name; }
    void SetVariableName(const char* name) { m_name = name ? name : ""; }

private:
    RKString m_name;
};
