#pragma once
// The script's handle on one of the player's named clocks ("CreateClock",
// "GetClock"). The object holds a clock record naming the clock and hands
// it to the clock manager with each request; the clock itself lives in the
// manager and outlives the object.
#include <cstdint>
#include <memory>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "PLXCommon/Script/PLXScriptObject.h"

class PLXClockAction;
class PLXClockManager;
class PLXScriptGlobalObject;

class PLXScriptClockObject : public PLXScriptObject {
public:
    static constexpr int32_t kScriptClass = 15;
    static constexpr const char* kDefaultFormat = "[hh]:[mm]:[ss]";

    // scope: the global object of the session that made the object, or null.
    explicit PLXScriptClockObject(PLXScriptGlobalObject* scope);
    ~PLXScriptClockObject() override;

    void FinalRelease() override;
    RKScriptObject* GetPrototype() override;
    PLXScriptPrototypeObject* CreatePrototype() override;
    PLXScriptGlobalObject* GetScope() override { return nullptr; }

    // False, bound as by Attach, when the manager has a clock of that name
    // already; else the record is made (the clock itself only by Start).
    bool Create(const char* name, const char* format, const char* variable);
    // False (unbound) when the manager has no clock of that name; else bound
    // to it, the clock taking this object's scope.
    bool Attach(const char* name);

    void Start();
    void Stop();
    void Pause();
    void Continue();
    // The named clock's elapsed milliseconds as last updated; 0 unbound or
    // without such a clock.
    uint32_t GetElapsed() const;
    bool IsBound() const { return m_record != nullptr; }

    static const PLXScriptMethodEntry MethodTable[];

private:
    static PLXClockManager* Manager();
    void Request(int32_t operation);

    std::unique_ptr<PLXClockAction> m_record;
    PLXScriptGlobalObject* m_scope;
};
