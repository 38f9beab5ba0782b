#include "PLXCommon/Actions/PLXClockAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Player/PLXClockManager.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXClockAction::PLXClockAction(const PLXClockAction& other)
    : PLXActionListEntry(other), m_operation(other.m_operation), m_clockName(other.m_clockName),
      m_variable(other.m_variable), m_format(other.m_format)
{
}

void PLXClockAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_operation = PLXFieldReader::Or([&] { return PLXFieldReader::I32(file); }, int32_t(0));
    PLXString::ReadRequired(file, m_clockName);
    PLXString::ReadRequired(file, m_variable);
    PLXString::ReadRequired(file, m_format);
}

bool PLXClockAction::Equals(PLXActionListEntry* other)
{
    return dynamic_cast<PLXClockAction*>(other) != nullptr;
}

int32_t PLXClockAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXClockAction::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
}

void PLXClockAction::ExecuteOn(PLXClockManager* manager, PLXScriptGlobalObject* scope) const
{
    if (!manager)
        return;
    PLXClockManager::ClockAction request;
    request.code = m_operation;
    request.name = m_clockName;
    request.variable = m_variable;
    request.format = m_format;
    manager->OnClockAction(request, scope);
}

int32_t PLXClockAction::Execute(PLXActionNotifyCallback*, int32_t)
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    PLXClockManager* manager = player ? player->GetClockManager() : nullptr;
    if (manager && m_host)
        ExecuteOn(manager, PLXActionScope::Of(m_host));
    return 1;
}
