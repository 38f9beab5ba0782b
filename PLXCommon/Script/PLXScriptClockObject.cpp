#include "PLXCommon/Script/PLXScriptClockObject.h"

#include <cstring>

#include "PLXCommon/Actions/PLXClockAction.h"
#include "PLXCommon/Player/PLXClockManager.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Script/PLXScriptEventHandler.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "PLXCommon/Script/PLXScriptPrototypeObject.h"
#include "script/RKScriptValue.h"

namespace PLXScriptClockCalls {

PLXScriptClockObject* ClockOf(const RKScriptValue& thisValue)
{
    return thisValue.IsObject() ? dynamic_cast<PLXScriptClockObject*>(thisValue.GetObject()) : nullptr;
}

template <void (PLXScriptClockObject::*Op)()>
RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                     const RKScriptValue& thisValue)
{
    if (PLXScriptClockObject* clock = ClockOf(thisValue))
        (clock->*Op)();
    return PLXScriptMethodReply::Nothing(status);
}

enum class Part { Hours, Minutes, Seconds };

template <Part P>
RKScriptStatus& Query(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                      const RKScriptValue& thisValue)
{
    PLXScriptClockObject* clock = ClockOf(thisValue);
    if (!clock)
        return PLXScriptMethodReply::Nothing(status);
    const uint32_t elapsed = clock->GetElapsed();
    uint32_t value = 0;
    switch (P) {
    case Part::Hours: value = elapsed / 3600000u; break;
    case Part::Minutes: value = (elapsed % 3600000u) / 60000u; break;
    case Part::Seconds: value = ((elapsed % 3600000u) % 60000u) / 1000u; break;
    }
    return PLXScriptMethodReply::Answer(status, context, RKScriptValue(int32_t(value)));
}

RKScriptStatus& ToString(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                         const RKScriptValue& thisValue)
{
    if (!ClockOf(thisValue))
        return PLXScriptMethodReply::Nothing(status);
    return PLXScriptMethodReply::Answer(status, context, RKScriptValue("[ClockObject]"));
}

} // namespace PLXScriptClockCalls

const PLXScriptMethodEntry PLXScriptClockObject::MethodTable[] = {
    {"Start", PLXScriptClockCalls::Call<&PLXScriptClockObject::Start>, 0, 405},
    {"Stop", PLXScriptClockCalls::Call<&PLXScriptClockObject::Stop>, 0, 404},
    {"Pause", PLXScriptClockCalls::Call<&PLXScriptClockObject::Pause>, 0, 406},
    {"Continue", PLXScriptClockCalls::Call<&PLXScriptClockObject::Continue>, 0, 407},
    {"GetHours", PLXScriptClockCalls::Query<PLXScriptClockCalls::Part::Hours>, 1, 408},
    {"GetMinutes", PLXScriptClockCalls::Query<PLXScriptClockCalls::Part::Minutes>, 1, 409},
    {"GetSeconds", PLXScriptClockCalls::Query<PLXScriptClockCalls::Part::Seconds>, 1, 410},
    {"toString", PLXScriptClockCalls::ToString, 1, 675},
    {nullptr, nullptr, 0, 0},
};

PLXScriptClockObject::PLXScriptClockObject(PLXScriptGlobalObject* scope) : m_scope(scope) {}

PLXScriptClockObject::~PLXScriptClockObject() = default;

void PLXScriptClockObject::FinalRelease()
{
    delete this;
}

RKScriptObject* PLXScriptClockObject::GetPrototype()
{
    return GetApplicationPrototype(kScriptClass);
}

PLXScriptPrototypeObject* PLXScriptClockObject::CreatePrototype()
{
    return new PLXScriptPrototypeObject({MethodTable, PLXScriptEventHandler::MethodTable});
}

PLXClockManager* PLXScriptClockObject::Manager()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return player ? player->GetClockManager() : nullptr;
}

bool PLXScriptClockObject::Create(const char* name, const char* format, const char* variable)
{
    PLXClockManager* manager = Manager();
    if (manager && manager->FindClock(name ? name : "")) {
        Attach(name);
        return false;
    }
    m_record = std::make_unique<PLXClockAction>();
    m_record->SetClockName(name);
    m_record->SetVariable(variable);
    m_record->SetFormat(format);
    return true;
}

bool PLXScriptClockObject::Attach(const char* name)
{
    PLXClockManager* manager = Manager();
    PLXClockManager::Clock* clock = manager ? manager->FindClock(name ? name : "") : nullptr;
    if (!clock)
        return false;
    m_record = std::make_unique<PLXClockAction>();
    m_record->SetClockName(name);
    m_record->SetVariable(clock->variable.GetText());
    m_record->SetFormat(clock->format.GetText());
    clock->scope = m_scope;
    return true;
}

void PLXScriptClockObject::Request(int32_t operation)
{
    if (!m_record)
        return;
    m_record->SetOperation(operation);
    m_record->ExecuteOn(Manager(), m_scope);
}

void PLXScriptClockObject::Start()
{
    Request(PLXClockAction::kStart);
}

void PLXScriptClockObject::Stop()
{
    Request(PLXClockAction::kRemove);
}

void PLXScriptClockObject::Pause()
{
    Request(PLXClockAction::kPause);
}

void PLXScriptClockObject::Continue()
{
    Request(PLXClockAction::kResume);
}

uint32_t PLXScriptClockObject::GetElapsed() const
{
    PLXClockManager* manager = Manager();
    PLXClockManager::Clock* clock = m_record && manager ? manager->FindClock(m_record->GetClockName().GetText()) : nullptr;
    return clock ? clock->elapsed : 0;
}
