#include "PLXCommon/Actions/PLXJoystickTrigger.h"

#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"

void PLXJoystickTrigger::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_event = PLXTriggerFields::Optional(PLXTriggerFields::Read32, file, int32_t(0x840005));
}

bool PLXJoystickTrigger::Equals(PLXTrigger* other)
{
    auto* o = dynamic_cast<PLXJoystickTrigger*>(other);
    return o && o->m_event == m_event;
}
