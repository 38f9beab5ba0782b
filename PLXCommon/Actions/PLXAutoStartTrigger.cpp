#include "PLXCommon/Actions/PLXAutoStartTrigger.h"

#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXAutoStartTrigger::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_event = PLXTriggerFields::Optional(PLXTriggerFields::Read32, file, int32_t(0x800100));
}

bool PLXAutoStartTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXAutoStartTrigger*>(other);
    return o && o->m_event == m_event;
}
