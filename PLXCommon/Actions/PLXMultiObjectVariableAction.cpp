#include "PLXCommon/Actions/PLXMultiObjectVariableAction.h"

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXMultiObjectVariableAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadTargets(file);
    PLXString::ReadOrDefault(file, m_variable, "");
}

bool PLXMultiObjectVariableAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXMultiObjectVariableAction*>(other);
    return o && o->m_variable == m_variable && PLXMultiObjectAction::Equals(other);
}

PLXProlongedObjectAction* PLXMultiObjectVariableAction::CloneForTarget(const PLXObjectCode& code)
{
    auto* copy = new PLXMultiObjectVariableAction(*this);
    copy->SetTarget(code);
    return copy;
}
