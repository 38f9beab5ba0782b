#pragma once
// One setting (usually a colour) applied to a list of objects, the value
// taken from the action or, when it is -1, from the script variable it
// names at the moment each object receives its copy (codes 2500 and 2501
// for the colours of a sub-vector polygon, 2502 for a text's colour).
// Class code 3/118.
#include "PLXCommon/Actions/PLXMultiObjectAction.h"
#include "PLXCommon/Files/PLXStringField.h"

class PLXMultiObjectVariableAction : public PLXMultiObjectAction {
public:
    // The value that stands for the named variable's.
    static constexpr int32_t kFromVariable = -1;

    PLXMultiObjectVariableAction() : PLXMultiObjectVariableAction(PLXObjectCode(3, 118, 0)) {}
    explicit PLXMultiObjectVariableAction(const PLXObjectCode& classCode) : PLXMultiObjectAction(classCode) {}
    PLXMultiObjectVariableAction(const PLXMultiObjectVariableAction& other) = default;

    void Read(RKFolderFile& file) override;
    bool Equals(PLXActionListEntry* other) override;
    PLXActionListEntry* Clone() override { return new PLXMultiObjectVariableAction(*this); }
    // A copy of this kind, with the name, aimed at one object.
    PLXProlongedObjectAction* CloneForTarget(const PLXObjectCode& code) override;

    const PLXStringField& GetVariableName() const { return m_variable; }
    void SetVariableName(const char* name) { m_variable = name; }

private:
    PLXStringField m_variable;
};
