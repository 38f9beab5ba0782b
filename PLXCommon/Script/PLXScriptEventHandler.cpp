#include "PLXCommon/Script/PLXScriptEventHandler.h"

#include <cstring>
#include <utility>
#include <vector>

#include "PLXCommon/Script/PLXScriptCallFunction.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptStandardObjectInstance.h"
#include "script/RKScriptValue.h"

namespace PLXScriptEventHandlerDetail {

struct EventName {
    const char* name;
    int32_t id;
};

constexpr EventName kEvents[] = {
    {"mouseover", 1},       {"mouseout", 2},        {"lmousedown", 3},      {"lmouseup", 4},
    {"lclick", 5},          {"ldclick", 6},         {"ldblclick", 6},       {"rmousedown", 7},
    {"rmouseup", 8},        {"rclick", 9},          {"rdclick", 10},        {"rdblclick", 10},
    {"mousemove", 11},      {"mousewheelup", 40},   {"mousewheeldown", 39}, {"keydown", 13},
    {"keyup", 14},          {"keypress", 15},       {"custom", 41},         {"joystickup", 42},
    {"joystickdown", 43},   {"joystickleft", 44},   {"joystickright", 45},  {"joystickfire1", 46},
    {"joystickfire2", 47},
};

PLXScriptEventHandler* HandlerOf(const RKScriptValue& thisValue)
{
    return dynamic_cast<PLXScriptEventHandler*>(thisValue.GetObjectChecked());
}

RKScriptStatus& Register(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXScriptEventHandler* handler = HandlerOf(thisValue);
    if (!handler || count < 2)
        return status;
    RKString name;
    arguments[0].ToString(name);
    const int32_t id = handler->GetEventId(name.GetText());
    RKScriptObject* function = arguments[1].GetObject();
    if (!id || !function)
        return status;
    context->SetReturnValue(RKScriptValue(handler->RegisterHandler(id, function)));
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& Unregister(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                           int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXScriptEventHandler* handler = HandlerOf(thisValue);
    if (!handler || count < 1)
        return status;
    context->SetReturnValue(RKScriptValue::MakeBoolean(handler->UnregisterHandler(arguments[0].ToInteger())));
    status.Set(RKScriptStatusReturn);
    return status;
}

RKScriptStatus& TriggerComponentEvent(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue* arguments,
                                      int32_t count, const RKScriptValue& thisValue)
{
    status.Set(RKScriptStatusNormal);
    PLXScriptEventHandler* handler = HandlerOf(thisValue);
    if (!handler || count < 1)
        return status;
    RKString text;
    arguments[0].ToString(text);
    handler->OnTriggerComponentEvent(text.GetText());
    return status;
}

} // namespace PLXScriptEventHandlerDetail

const PLXScriptMethodEntry PLXScriptEventHandler::MethodTable[] = {
    {"RegisterEventHandler", PLXScriptEventHandlerDetail::Register, 0, 558},
    {"UnregisterEventHandler", PLXScriptEventHandlerDetail::Unregister, 0, 560},
    {"TriggerComponentEvent", PLXScriptEventHandlerDetail::TriggerComponentEvent, 0, 561},
    {nullptr, nullptr, 0, 0},
};

PLXScriptEventHandler::~PLXScriptEventHandler()
{
    RemoveAllHandlers();
    delete m_handlers;
}

int32_t PLXScriptEventHandler::GetEventId(const char* name)
{
    if (!name)
        return 0;
    for (const auto& e : PLXScriptEventHandlerDetail::kEvents)
        if (std::strcmp(e.name, name) == 0)
            return e.id;
    return 0;
}

const char* PLXScriptEventHandler::GetEventName(int32_t id)
{
    for (const auto& e : PLXScriptEventHandlerDetail::kEvents)
        if (e.id == id)
            return e.name;
    return nullptr;
}

int32_t PLXScriptEventHandler::RegisterHandler(int32_t eventId, RKScriptObject* function)
{
    if (!m_handlers)
        m_handlers = new std::list<Entry>;
    const int32_t number = m_nextNumber++;
    m_handlers->push_back({number, eventId, RKScriptValue(function)});
    return number;
}

bool PLXScriptEventHandler::UnregisterHandler(int32_t number)
{
    if (!m_handlers)
        return false;
    for (auto it = m_handlers->begin(); it != m_handlers->end(); ++it) {
        if (it->number == number) {
            // Out of the list before the reference goes: its release may end
            // objects whose ends reach this list.
            RKScriptValue function(std::move(it->function));
            m_handlers->erase(it);
            return true;
        }
    }
    return false;
}

void PLXScriptEventHandler::RemoveAllHandlers()
{
    if (!m_handlers)
        return;
    std::list<Entry> gone;
    gone.swap(*m_handlers);
}

void PLXScriptEventHandler::FireEvent(int32_t eventId, RKScriptValue* arguments, int32_t count,
                                      RKScriptValue* result)
{
    if (result)
        result->SetUndefined();
    if (!m_handlers)
        return;
    PLXScriptGlobalObject* scope = GetScope();
    // A snapshot of the handlers of the event, each kept alive for the walk,
    // so handlers that unregister themselves or others skip no one.
    std::vector<std::pair<int32_t, RKScriptValue>> snapshot;
    for (const Entry& e : *m_handlers)
        if (e.eventId == eventId)
            snapshot.emplace_back(e.number, e.function);
    RKScriptObject* self = GetScriptObject();
    for (auto& [number, handler] : snapshot) {
        // One unregistered by an earlier handler of this firing is not called.
        bool registered = false;
        if (m_handlers)
            for (const Entry& e : *m_handlers)
                if (e.number == number) {
                    registered = true;
                    break;
                }
        // A handler ended by its owner since its registration is skipped.
        RKScriptObject* function = handler.GetObject();
        if (!registered || !function)
            continue;
        RKScriptValue value;
        PLXScriptCallFunction(function, arguments, count, self, scope, value);
        if (result && value.GetKind() != RKScriptKindUndefined)
            result->Assign(value);
    }
}

template <class Fill>
void PLXScriptEventHandler::FireWithObject(int32_t eventId, Fill&& fill, RKScriptValue* result)
{
    auto* object = new RKScriptStandardObjectInstance;
    RKScriptValue argument(object);
    fill(*object);
    FireEvent(eventId, &argument, 1, result);
}

void PLXScriptEventHandler::FireMouseEvent(int32_t eventId, PLXScriptEventPoint point)
{
    if (!HasHandlers())
        return;
    FireWithObject(
        eventId,
        [&](RKScriptObject& o) {
            o.Put("x", RKScriptValue(double(point.x)));
            o.Put("y", RKScriptValue(double(point.y)));
        },
        nullptr);
}

void PLXScriptEventHandler::FireKeyEvent(int32_t eventId, int32_t key, uint32_t autoRepeat)
{
    if (!HasHandlers())
        return;
    FireWithObject(
        eventId,
        [&](RKScriptObject& o) {
            o.Put("key", RKScriptValue(double(key)));
            o.Put("autorepeat", RKScriptValue(double(autoRepeat & 0xFFFFu)));
        },
        nullptr);
}

bool PLXScriptEventHandler::FireNamedEvent(const char* name)
{
    if (!HasHandlers())
        return false;
    RKScriptValue result;
    FireWithObject(
        41, [&](RKScriptObject& o) { o.Put("name", RKScriptValue(name ? name : "")); }, &result);
    return result.ToBoolean();
}
