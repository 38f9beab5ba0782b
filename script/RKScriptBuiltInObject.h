#pragma once
// A script object whose methods are native code. A method's function object
// is made when a script first reads the method and is then kept as an
// ordinary property that for-in does not list.
#include "script/RKScriptMethodTable.h"
#include "script/RKScriptObject.h"

class RKScriptBuiltInObject : public RKScriptObject {
public:
    explicit RKScriptBuiltInObject(bool registerNow);
    ~RKScriptBuiltInObject() override;

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    const RKScriptValue* Get(const RKString& name) override;
    bool HasProperty(const RKString& name) override;
    PropertyEnumerator* CreatePropertyEnumerator() override;
    void Initialise() override;
    void ClearProperties() override;
    void FinalRelease() override;

    virtual const RKString* GetNextProperty(PropertyEnumerator*& enumerator);
    virtual RKScriptObject* CreateBuiltInFunction(RKScriptNativeMethod callback, const RKString& name);

    RKScriptMethodTable& GetMethodTable() { return m_methods; }

protected:
    RKScriptMethodTable m_methods;
};
