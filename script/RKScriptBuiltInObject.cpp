#include "script/RKScriptBuiltInObject.h"

#include "script/RKScriptBuiltInFunction.h"

RKScriptBuiltInObject::RKScriptBuiltInObject(bool registerNow) : RKScriptObject(registerNow)
{
}

RKScriptBuiltInObject::~RKScriptBuiltInObject()
{
    m_methods.RemoveAll();
}

RKScriptObject* RKScriptBuiltInObject::GetPrototype()
{
    return nullptr;
}

int32_t RKScriptBuiltInObject::GetObjectType()
{
    return 5;
}

const RKScriptValue* RKScriptBuiltInObject::GetPrimitiveValue()
{
    return &RKScriptValue::Undefined();
}

const RKScriptValue* RKScriptBuiltInObject::Get(const RKString& name)
{
    // An own property (a method read before) answers first.
    if (RKScriptValue* own = GetOwnProperty(name))
        return own;
    RKScriptNativeMethod callback = m_methods.Find(name);
    if (!callback)
        return RKScriptObject::Get(name);
    // First read of the method: make its function object and keep it.
    RKScriptValue function(CreateBuiltInFunction(callback, name));
    function.SetAttributes(RKScriptAttributeDontEnum);
    Put(name, function);
    return RKScriptObject::Get(name);
}

bool RKScriptBuiltInObject::HasProperty(const RKString& name)
{
    if (m_methods.Contains(name))
        return true;
    return RKScriptObject::HasProperty(name);
}

RKScriptObject::PropertyEnumerator* RKScriptBuiltInObject::CreatePropertyEnumerator()
{
    // Every method becomes a (not enumerated) property first.
    for (int32_t bucket = 0; bucket < RKScriptMethodTable::BucketCount; ++bucket)
        for (const RKScriptMethodTable::Entry* e = m_methods.GetBucketHead(bucket); e; e = e->next)
            Get(e->name);
    return RKScriptObject::CreatePropertyEnumerator();
}

void RKScriptBuiltInObject::Initialise()
{
}

void RKScriptBuiltInObject::ClearProperties()
{
    RKScriptObject::ClearProperties();
}

void RKScriptBuiltInObject::FinalRelease()
{
    delete this;
}

const RKString* RKScriptBuiltInObject::GetNextProperty(PropertyEnumerator*& enumerator)
{
    return NextProperty(enumerator);
}

RKScriptObject* RKScriptBuiltInObject::CreateBuiltInFunction(RKScriptNativeMethod callback, const RKString&)
{
    return new RKScriptBuiltInFunction(callback);
}
