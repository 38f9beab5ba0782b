#include "PLXCommon/Actions/PLXSCORMAction.h"

#include "PLXCommon/Actions/PLXActionHost.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Files/PLXString.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Player/PLXSCORMManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "rklib2/RKFile2/RKFolderFile.h"

PLXSCORMAction::PLXSCORMAction() : PLXActionListEntry(PLXObjectCode(3, 129, 0)) {}

PLXSCORMAction::PLXSCORMAction(const PLXObjectCode& code) : PLXActionListEntry(code) {}

PLXSCORMAction::PLXSCORMAction(const PLXSCORMAction& other)
    : PLXActionListEntry(other), m_command(other.m_command), m_spare(other.m_spare), m_element(other.m_element),
      m_variable(other.m_variable), m_value(other.m_value), m_source(other.m_source)
{
}

PLXSCORMAction::~PLXSCORMAction()
{
    m_waiter.Tell(PLXActionNotifyCallback::kAbandoned);
}

void PLXSCORMAction::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_command = PLXFieldReader::I32(file);
    m_spare = PLXFieldReader::I32(file);
    PLXString::ReadRequired(file, m_element);
    PLXString::ReadRequired(file, m_variable);
    m_value.Read(file);
    m_source = PLXFieldReader::I32(file);
}

bool PLXSCORMAction::Equals(PLXActionListEntry* other)
{
    return dynamic_cast<PLXSCORMAction*>(other) != nullptr;
}

int32_t PLXSCORMAction::Attach(PLXActionHost* host)
{
    m_host = host;
    return 0;
}

void PLXSCORMAction::Detach(PLXActionHost* host)
{
    if (!host)
        return;
    m_host = nullptr;
    PLXActionListEntry::Detach(host);
    m_waiter.Tell(PLXActionNotifyCallback::kAbandoned);
}

void PLXSCORMAction::Completed()
{
    m_waiter.Tell(PLXActionNotifyCallback::kCompleted);
}

RKScriptValue PLXSCORMAction::ValueToSend()
{
    if (m_source == 0 || m_source == 1)
        return m_value;
    if (m_source != kFromVariable)
        return RKScriptValue();
    // Without a host there is no page scope to look in.
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    RKScriptValue* found = scope ? scope->FindVariable(m_variable) : nullptr;
    return found ? *found : RKScriptValue();
}

int32_t PLXSCORMAction::Execute(PLXActionNotifyCallback* callback, int32_t)
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    PLXSCORMManager* manager = player ? player->GetSCORMManager() : nullptr;
    if (!manager || m_command < kInitialize || m_command > kGetValue)
        return 1;
    // Held before the request goes out, so a report can never miss it.
    m_waiter.Set(callback);
    switch (m_command) {
    case kInitialize:
        manager->Initialize(&m_completion);
        break;
    case kFinish:
        manager->Finish(&m_completion);
        break;
    case kCommit:
        manager->Commit(&m_completion);
        break;
    case kSetValue:
        manager->SetValue(m_element.GetText(), ValueToSend(), &m_completion);
        break;
    default:
        manager->GetValue(m_element.GetText(), m_variable.GetText(), &m_completion);
        break;
    }
    return 0;
}
