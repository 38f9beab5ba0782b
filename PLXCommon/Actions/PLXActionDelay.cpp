#include "PLXCommon/Actions/PLXActionDelay.h"

#include <cmath>

#include "PLXCommon/Actions/PLXActionNotifyCallback.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "platform/RKSysClock.h"
#include "rklib2/RKFile2/RKFolderFile.h"
#include "script/RKScriptValue.h"

PLXActionDelay::~PLXActionDelay()
{
    SetUpdating(false, 0);
}

void PLXActionDelay::SetVariableName(const char* name)
{
    m_variable = name;
    m_fixed = m_variable.GetLength() == 0;
}

void PLXActionDelay::Read(RKFolderFile& file)
{
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode(), 4);
    m_delay = PLXFieldReader::U32(file);
    m_variable = "";
    if (file.GetVersion() >= kVariableVersion)
        PLXString::Read(file, m_variable);
    m_fixed = m_variable.GetLength() == 0;
}

bool PLXActionDelay::Equals(PLXActionListEntry* other)
{
    auto* o = dynamic_cast<PLXActionDelay*>(other);
    return o && o->m_variable == m_variable && o->m_delay == m_delay;
}

int32_t PLXActionDelay::Attach(PLXActionHost* host)
{
    m_host = host;
    return 1;
}

void PLXActionDelay::Detach(PLXActionHost* host)
{
    m_host = nullptr;
    SetUpdating(false, 0);
    // Never told now: holding the waiter would only keep it alive.
    m_pending.Set(nullptr);
    PLXActionListEntry::Detach(host);
}

int32_t PLXActionDelay::GetDuration(PLXRecursiveObjectContainer*, int32_t& kind)
{
    if (m_fixed) {
        kind = 1;
        return int32_t(m_delay);
    }
    kind = 2;
    return 0;
}

int32_t PLXActionDelay::Execute(PLXActionNotifyCallback* callback, int32_t)
{
    m_pending.Set(callback);
    SetUpdating(true, 0);
    m_start = RKSysTimeGetTime();
    return 0;
}

uint32_t PLXActionDelay::GetWait() const
{
    if (m_fixed)
        return m_delay;
    PLXScriptGlobalObject* scope = PLXActionScope::Of(m_host);
    if (!scope || !scope->HasVariable(m_variable))
        return 0;
    RKScriptValue value;
    scope->GetVariable(m_variable, value);
    const double ms = std::trunc(value.ToNumber() * 1000.0);
    if (std::isnan(ms) || ms <= 0.0)
        return 0;
    if (ms >= 4294967295.0)
        return 0xFFFFFFFFu;
    return uint32_t(ms);
}

bool PLXActionDelay::UpdateScheduled(uint32_t time, uint32_t& next)
{
    next = 0xFFFFFFFFu;
    if (!m_pending.IsHeld())
        return true;
    const uint32_t wait = GetWait();
    // Elapsed time in unsigned arithmetic survives the clock's wrap.
    if (uint32_t(time - m_start) < wait) {
        next = m_start + wait;
        return true;
    }
    m_pending.Tell(PLXActionNotifyCallback::kCompleted);
    return true;
}
