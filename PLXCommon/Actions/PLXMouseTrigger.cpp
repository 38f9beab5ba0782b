#include "PLXCommon/Actions/PLXMouseTrigger.h"

#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXMouseTrigger::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_event = PLXTriggerFields::Read16(file);
}

bool PLXMouseTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXMouseTrigger*>(other);
    return o && o->m_event == m_event;
}
