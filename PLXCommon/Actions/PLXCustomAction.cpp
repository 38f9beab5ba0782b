#include "PLXCommon/Actions/PLXCustomAction.h"

#include <cstring>

#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKFile2/RKFolderFile.h"

void PLXCustomAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    ReadActionFields(file);
    PLXString::Read(file, m_name);
}

bool PLXCustomAction::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXCustomAction*>(other);
    return o && PLXObjectAction::Equals(other) && o->m_name.GetLength() == m_name.GetLength() &&
           std::memcmp(o->m_name.GetText(), m_name.GetText(), size_t(m_name.GetLength())) == 0;
}
