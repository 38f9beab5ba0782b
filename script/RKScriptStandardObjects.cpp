#include "script/RKScriptStandardObjects.h"

#include "rklib2/RKApp/RKApp.h"
#include "script/RKScriptDebugObject.h"
#include "script/RKScriptPrimitiveWrapper.h"
#include "script/RKScriptStandardArrayConstructor.h"
#include "script/RKScriptStandardArrayPrototype.h"
#include "script/RKScriptStandardBooleanConstructor.h"
#include "script/RKScriptStandardBooleanPrototype.h"
#include "script/RKScriptStandardDateConstructor.h"
#include "script/RKScriptStandardDatePrototype.h"
#include "script/RKScriptStandardFunctionConstructor.h"
#include "script/RKScriptStandardFunctionPrototype.h"
#include "script/RKScriptStandardMathObject.h"
#include "script/RKScriptStandardNumberConstructor.h"
#include "script/RKScriptStandardNumberPrototype.h"
#include "script/RKScriptStandardObjectConstructor.h"
#include "script/RKScriptStandardObjectPrototype.h"
#include "script/RKScriptStandardStringConstructor.h"
#include "script/RKScriptStandardStringPrototype.h"

RKScriptStandardObjects::RKScriptStandardObjects() : m_table(new RKScriptObjectTable)
{
}

RKScriptStandardObjects::~RKScriptStandardObjects()
{
    Release();
}

void RKScriptStandardObjects::CreateObjects()
{
    m_arrayConstructor = new RKScriptStandardArrayConstructor;
    m_arrayPrototype = new RKScriptStandardArrayPrototype;
    m_booleanConstructor = new RKScriptStandardBooleanConstructor;
    m_booleanPrototype = new RKScriptStandardBooleanPrototype;
    m_dateConstructor = new RKScriptStandardDateConstructor;
    m_datePrototype = new RKScriptStandardDatePrototype;
    m_functionConstructor = new RKScriptStandardFunctionConstructor;
    m_functionPrototype = new RKScriptStandardFunctionPrototype;
    m_numberConstructor = new RKScriptStandardNumberConstructor;
    m_numberPrototype = new RKScriptStandardNumberPrototype;
    m_objectConstructor = new RKScriptStandardObjectConstructor;
    m_objectPrototype = new RKScriptStandardObjectPrototype;
    m_stringConstructor = new RKScriptStandardStringConstructor;
    m_stringPrototype = new RKScriptStandardStringPrototype;
    m_mathObject = new RKScriptStandardMathObject;
    m_debugObject = new RKScriptDebugObject;
    // Conversions of primitives to objects make the family instances.
    RKScriptValue::SetPrimitiveWrapper(RKScriptPrimitiveWrapper::Wrap);
}

void RKScriptStandardObjects::GetSlots(RKScriptObject** slots[ObjectCount])
{
    RKScriptObject** all[ObjectCount] = {
        &m_arrayConstructor,  &m_arrayPrototype,  &m_booleanConstructor,  &m_booleanPrototype,
        &m_dateConstructor,   &m_datePrototype,   &m_functionConstructor, &m_functionPrototype,
        &m_numberConstructor, &m_numberPrototype, &m_objectConstructor,   &m_objectPrototype,
        &m_stringConstructor, &m_stringPrototype, &m_mathObject,          &m_debugObject,
    };
    for (int i = 0; i < ObjectCount; ++i)
        slots[i] = all[i];
}

void RKScriptStandardObjects::InitialiseAll()
{
    RKScriptObject** slots[ObjectCount];
    GetSlots(slots);
    for (int i = 0; i < ObjectCount; ++i)
        if (*slots[i])
            (*slots[i])->Initialise();
}

void RKScriptStandardObjects::Release()
{
    RKScriptObject** slots[ObjectCount];
    GetSlots(slots);
    // The set may go after its application left the thread: what the
    // objects hold (the method functions they made) is released into this
    // set's own table, not lost.
    RKScriptObjectTable::RunScope scope(m_table);
    for (int i = 0; i < ObjectCount; ++i) {
        RKScriptObject* object = *slots[i];
        *slots[i] = nullptr;
        delete object;
    }
    delete m_table;
    m_table = nullptr;
}

constinit thread_local RKScriptStandardObjects* t_scriptRunningObjects = nullptr;

RKScriptStandardObjects* RKScriptStandardObjects::OfCurrentApplication()
{
    RKApp* app = RKApp::GetCurrent();
    return app ? app->GetStandardObjectSet() : nullptr;
}

RKScriptObject* RKScriptStandardObjects::GetArrayConstructor() const { return m_arrayConstructor; }
RKScriptObject* RKScriptStandardObjects::GetArrayPrototype() const { return m_arrayPrototype; }
RKScriptObject* RKScriptStandardObjects::GetBooleanConstructor() const { return m_booleanConstructor; }
RKScriptObject* RKScriptStandardObjects::GetBooleanPrototype() const { return m_booleanPrototype; }
RKScriptObject* RKScriptStandardObjects::GetDateConstructor() const { return m_dateConstructor; }
RKScriptObject* RKScriptStandardObjects::GetDatePrototype() const { return m_datePrototype; }
RKScriptObject* RKScriptStandardObjects::GetFunctionConstructor() const { return m_functionConstructor; }
RKScriptObject* RKScriptStandardObjects::GetFunctionPrototype() const { return m_functionPrototype; }
RKScriptObject* RKScriptStandardObjects::GetNumberConstructor() const { return m_numberConstructor; }
RKScriptObject* RKScriptStandardObjects::GetNumberPrototype() const { return m_numberPrototype; }
RKScriptObject* RKScriptStandardObjects::GetObjectConstructor() const { return m_objectConstructor; }
RKScriptObject* RKScriptStandardObjects::GetStringConstructor() const { return m_stringConstructor; }
RKScriptObject* RKScriptStandardObjects::GetStringPrototype() const { return m_stringPrototype; }
RKScriptObject* RKScriptStandardObjects::GetMathObject() const { return m_mathObject; }
RKScriptObject* RKScriptStandardObjects::GetDebugObject() const { return m_debugObject; }
