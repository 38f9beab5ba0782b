#pragma once
// The application-wide home of the script engine's shared state: the object
// table that gives every script object its handle, the constructors and
// prototypes of the seven standard families, the Math object and the debug
// object. Found through the current application (RKApp::GetStandardObjectSet).
#include "script/RKScriptObjectTable.h"

class RKScriptObject;
class RKScriptStandardArrayConstructor;
class RKScriptStandardArrayPrototype;
class RKScriptStandardBooleanConstructor;
class RKScriptStandardBooleanPrototype;
class RKScriptStandardDateConstructor;
class RKScriptStandardDatePrototype;
class RKScriptStandardFunctionConstructor;
class RKScriptStandardFunctionPrototype;
class RKScriptStandardNumberConstructor;
class RKScriptStandardNumberPrototype;
class RKScriptStandardObjectConstructor;
class RKScriptStandardObjectPrototype;
class RKScriptStandardStringConstructor;
class RKScriptStandardStringPrototype;
class RKScriptStandardMathObject;
class RKScriptDebugObject;

class RKScriptStandardObjects;
// Set and cleared by the outermost RunScope of the thread (see Current).
extern constinit thread_local RKScriptStandardObjects* t_scriptRunningObjects;

class RKScriptStandardObjects {
public:
    // An empty object table; no objects yet.
    RKScriptStandardObjects();
    ~RKScriptStandardObjects();
    RKScriptStandardObjects(const RKScriptStandardObjects&) = delete;
    RKScriptStandardObjects& operator=(const RKScriptStandardObjects&) = delete;

    // Creates the sixteen objects, Array constructor first, debug object last.
    // The set must already be reachable as the current application's, since
    // each object registers itself in the table as it is built.
    void CreateObjects();
    // Initialise on each of the sixteen, in the same order.
    void InitialiseAll();
    // Deletes the sixteen directly (whatever their reference counts), then
    // the object table.
    void Release();

    // The set of the current application, or null. While a script runs (a
    // RunScope lives on the thread), the set whose table is the running one,
    // when it was the application's as the outermost run began: prototypes
    // are asked for on every store, and the application only once a run.
    static RKScriptStandardObjects* Current()
    {
        RKScriptStandardObjects* running = t_scriptRunningObjects;
        return running ? running : OfCurrentApplication();
    }
    static RKScriptStandardObjects* OfCurrentApplication();

    RKScriptObjectTable* GetObjectTable() const { return m_table; }
    RKScriptObject* GetArrayConstructor() const;
    RKScriptObject* GetArrayPrototype() const;
    RKScriptObject* GetBooleanConstructor() const;
    RKScriptObject* GetBooleanPrototype() const;
    RKScriptObject* GetDateConstructor() const;
    RKScriptObject* GetDatePrototype() const;
    RKScriptObject* GetFunctionConstructor() const;
    RKScriptObject* GetFunctionPrototype() const;
    RKScriptObject* GetNumberConstructor() const;
    RKScriptObject* GetNumberPrototype() const;
    RKScriptObject* GetObjectConstructor() const;
    RKScriptObject* GetObjectPrototype() const { return m_objectPrototype; }
    RKScriptObject* GetStringConstructor() const;
    RKScriptObject* GetStringPrototype() const;
    RKScriptObject* GetMathObject() const;
    RKScriptObject* GetDebugObject() const;

private:
    static constexpr int ObjectCount = 16;
    // The sixteen slots in field order.
    void GetSlots(RKScriptObject** slots[ObjectCount]);

    RKScriptObjectTable* m_table;
    // In this order: created, initialised and deleted front to back.
    RKScriptObject* m_arrayConstructor = nullptr;
    RKScriptObject* m_arrayPrototype = nullptr;
    RKScriptObject* m_booleanConstructor = nullptr;
    RKScriptObject* m_booleanPrototype = nullptr;
    RKScriptObject* m_dateConstructor = nullptr;
    RKScriptObject* m_datePrototype = nullptr;
    RKScriptObject* m_functionConstructor = nullptr;
    RKScriptObject* m_functionPrototype = nullptr;
    RKScriptObject* m_numberConstructor = nullptr;
    RKScriptObject* m_numberPrototype = nullptr;
    RKScriptObject* m_objectConstructor = nullptr;
    RKScriptObject* m_objectPrototype = nullptr;
    RKScriptObject* m_stringConstructor = nullptr;
    RKScriptObject* m_stringPrototype = nullptr;
    RKScriptObject* m_mathObject = nullptr;
    RKScriptObject* m_debugObject = nullptr;
};
