#pragma once
// The part of a script-visible object that keeps the script functions
// registered for its named events (mouse, keys, joystick, custom) and calls
// them when the owner fires the event.
#include <cstdint>
#include <list>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptValue.h"

class PLXScriptGlobalObject;
class PLXScriptPrototypeObject;
class RKScriptObject;

struct PLXScriptEventPoint {
    int32_t x;
    int32_t y;
};

class PLXScriptEventHandler {
public:
    struct Entry {
        int32_t number;
        int32_t eventId;
        // Held by handle with one reference, as values hold objects: a
        // handler that its own owner ends (a child, a page object, this
        // object itself) reads as gone instead of freed memory.
        RKScriptValue function;
    };

    PLXScriptEventHandler() = default;
    virtual ~PLXScriptEventHandler();
    PLXScriptEventHandler(const PLXScriptEventHandler&) = delete;
    PLXScriptEventHandler& operator=(const PLXScriptEventHandler&) = delete;

    virtual RKScriptObject* GetScriptObject() = 0;
    virtual PLXScriptGlobalObject* GetScope() = 0;
    virtual PLXScriptPrototypeObject* CreatePrototype() { return nullptr; }
    // 0 for an unknown name (exact match).
    virtual int32_t GetEventId(const char* name);
    // The first name of the id, or null.
    virtual const char* GetEventName(int32_t id);
    virtual void OnTriggerComponentEvent(const char* text) { (void)text; }

    int32_t RegisterHandler(int32_t eventId, RKScriptObject* function);
    bool UnregisterHandler(int32_t number);
    void RemoveAllHandlers();
    // result (optional) receives the value of the last handler that gave one.
    void FireEvent(int32_t eventId, RKScriptValue* arguments, int32_t count, RKScriptValue* result);
    void FireMouseEvent(int32_t eventId, PLXScriptEventPoint point);
    void FireKeyEvent(int32_t eventId, int32_t key, uint32_t autoRepeat);
    bool FireNamedEvent(const char* name);

    bool HasHandlers() const { return m_handlers && !m_handlers->empty(); }
    int32_t GetHandlerCount() const { return m_handlers ? int32_t(m_handlers->size()) : 0; }

    static const PLXScriptMethodEntry MethodTable[];

private:
    // Fires with one plain object argument built by fill.
    template <class Fill>
    void FireWithObject(int32_t eventId, Fill&& fill, RKScriptValue* result);

    std::list<Entry>* m_handlers = nullptr;
    int32_t m_nextNumber = 1;
};
