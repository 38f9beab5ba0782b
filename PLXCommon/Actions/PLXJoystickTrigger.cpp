#include "PLXCommon/Actions/PLXJoystickTrigger.h"

#include "PLXCommon/Actions/PLXTriggerFields.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Player/PLXJoystickManager.h"
#include "PLXCommon/Player/PLXPlayer.h"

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

namespace PLXJoystickTriggerDetail {

PLXJoystickManager* Manager()
{
    auto* player = dynamic_cast<PLXPlayer*>(RKApp::GetCurrent());
    return player ? player->GetJoystickManager() : nullptr;
}

} // namespace PLXJoystickTriggerDetail

void PLXJoystickTrigger::Activate(PLXActionList*, PLXActionHost* host)
{
    PLXJoystickManager* manager = PLXJoystickTriggerDetail::Manager();
    if (!manager || !host)
        return;
    // The registration decides whether the updates stay on.
    manager->SetUpdating(true, 0, 0);
    manager->RegisterTrigger(host, m_event, true);
}

void PLXJoystickTrigger::Deactivate(PLXActionList*, PLXActionHost* host)
{
    PLXJoystickManager* manager = PLXJoystickTriggerDetail::Manager();
    if (!manager || !host)
        return;
    manager->SetUpdating(false, 0, 0);
    manager->RegisterTrigger(host, m_event, false);
}
