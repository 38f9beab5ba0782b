#include "PLXCommon/Actions/PLXOnHideTrigger.h"

#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXOnHideTrigger::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_event = PLXTriggerFields::Optional(PLXTriggerFields::Read32, file, int32_t(0x808000));
}

bool PLXOnHideTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXOnHideTrigger*>(other);
    return o && o->m_event == m_event;
}
