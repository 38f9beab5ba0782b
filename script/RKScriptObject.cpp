#include "script/RKScriptObject.h"

#include "script/RKScriptObjectTable.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardFunctionInstance.h"

namespace {
// Holds one reference on an object for a scope.
class HeldReference {
public:
    explicit HeldReference(RKScriptObject* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ~HeldReference()
    {
        if (m_object)
            m_object->Release();
    }
    HeldReference(const HeldReference&) = delete;
    HeldReference& operator=(const HeldReference&) = delete;

private:
    RKScriptObject* m_object;
};
}

RKScriptObject::RKScriptObject(bool registerNow)
{
    if (registerNow)
        Register();
}

RKScriptObject::~RKScriptObject()
{
    if (!m_properties.IsCleared())
        m_properties.Clear();
    if (m_enumerators) {
        while (!m_enumerators->IsEmpty())
            DeleteEnumerator(m_enumerators->RemoveHead());
        delete m_enumerators;
        m_enumerators = nullptr;
    }
    if (m_handle && m_table)
        m_table->Remove(m_handle);
}

RKScriptHandle RKScriptObject::GetHandle()
{
    if (!m_handle)
        Register();
    return m_handle;
}

void RKScriptObject::Register()
{
    if (m_handle)
        return;
    if (RKScriptObjectTable* table = RKScriptObjectTable::Current())
        table->Add(this);
}

RKScriptObject* RKScriptObject::GetPrototype()
{
    return nullptr;
}

int32_t RKScriptObject::GetObjectType()
{
    return RKScriptClassObject;
}

const RKScriptValue* RKScriptObject::GetPrimitiveValue()
{
    return &RKScriptValue::Null();
}

const RKScriptValue* RKScriptObject::Get(const RKString& name)
{
    if (RKScriptValue* own = GetOwnProperty(name))
        return own;
    if (RKScriptObject* prototype = GetPrototype())
        return prototype->Get(name);
    return &RKScriptValue::Undefined();
}

bool RKScriptObject::Put(const RKString& name, const RKScriptValue& value)
{
    if (!CanPut(name))
        return false;
    PutDirect(name, value);
    return true;
}

bool RKScriptObject::CanPut(const RKString& name)
{
    if (RKScriptValue* own = GetOwnProperty(name))
        return (own->GetAttributes() & RKScriptAttributeReadOnly) == 0;
    if (RKScriptObject* prototype = GetPrototype())
        return prototype->CanPut(name);
    return true;
}

bool RKScriptObject::CanPutElement(uint32_t index)
{
    if (RKScriptValue* own = m_properties.FindIndexValue(index))
        return (own->GetAttributes() & RKScriptAttributeReadOnly) == 0;
    if (RKScriptObject* prototype = GetPrototype())
        return prototype->CanPutElement(index);
    return true;
}

bool RKScriptObject::HasProperty(const RKString& name)
{
    if (GetOwnProperty(name))
        return true;
    if (RKScriptObject* prototype = GetPrototype())
        return prototype->HasProperty(name);
    return false;
}

bool RKScriptObject::Delete(const RKString& name)
{
    RKScriptPropertyTable::Entry* entry = m_properties.Find(name);
    if (!entry)
        return true;
    if (entry->value->GetAttributes() & RKScriptAttributeDontDelete)
        return false;
    RemoveEntry(entry);
    return true;
}

void RKScriptObject::DefaultValue(RKScriptValue& result, int32_t hint)
{
    static const RKString kToString("toString");
    static const RKString kValueOf("valueOf");
    if (hint == RKScriptHintNone)
        hint = RKScriptHintNumber;
    const RKString* names[2];
    if (hint == RKScriptHintString) {
        names[0] = &kToString;
        names[1] = &kValueOf;
    } else {
        names[0] = &kValueOf;
        names[1] = &kToString;
    }
    for (const RKString* name : names) {
        RKScriptValue method(*Get(*name));
        if (!method.IsObject())
            continue;
        RKScriptObject* function = method.GetObject();
        if (!function)
            continue;
        RKScriptSession::InvokeFunction(function, nullptr, 0, this, nullptr, &result);
        if (result.IsPrimitive())
            return;
    }
    throw new RKScriptRuntimeException(RKScriptErrorNoDefaultValue);
}

RKScriptStatus& RKScriptObject::Construct(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                                          const RKScriptValue&)
{
    status.Set(RKScriptStatusNormal);
    return status;
}

RKScriptStatus& RKScriptObject::Call(RKScriptStatus& status, RKScriptExecutionContext*, RKScriptValue*, int32_t,
                                     const RKScriptValue&)
{
    status.Set(RKScriptStatusNormal);
    return status;
}

void RKScriptObject::PutDirect(const RKString& name, const RKScriptValue& value)
{
    if (RKScriptValue* own = m_properties.FindValue(name))
        own->Assign(value);
    else if (const uint32_t index = RKScriptPropertyTable::NumberOfName(name.GetText(), name.GetLength());
             index != RKScriptPropertyTable::kNotNumber)
        m_properties.AddElement(index, value);
    else
        m_properties.Add(name, value);
}

void RKScriptObject::PutDirect(const RKString& name, const RKScriptValue& value, int32_t attributes)
{
    RKScriptValue copy(value);
    copy.SetAttributes(attributes);
    PutDirect(name, copy);
}

bool RKScriptObject::RemoveProperty(const RKString& name)
{
    RKScriptPropertyTable::Entry* entry = m_properties.Find(name);
    if (!entry)
        return false;
    RemoveEntry(entry);
    return true;
}

RKScriptObject::PropertyEnumerator* RKScriptObject::CreatePropertyEnumerator()
{
    if (!m_enumerators)
        m_enumerators = new RKList<PropertyEnumerator*>();
    BasicPropertyEnumerator* enumerator = new BasicPropertyEnumerator();
    try {
        m_enumerators->AddTail(enumerator);
    } catch (...) {
        delete enumerator;
        throw;
    }
    return enumerator;
}

const RKString* RKScriptObject::NextProperty(PropertyEnumerator*& enumerator)
{
    if (!OwnsEnumerator(enumerator))
        return nullptr;
    BasicPropertyEnumerator* e = dynamic_cast<BasicPropertyEnumerator*>(enumerator);
    if (!e)
        return nullptr;

    if (e->phase == BasicPropertyEnumerator::AtStart) {
        e->next = m_properties.First();
        e->phase = BasicPropertyEnumerator::InOwn;
    }
    if (e->phase == BasicPropertyEnumerator::InOwn) {
        if (RKScriptPropertyTable::Entry* entry = e->next) {
            e->next = m_properties.Next(entry);
            return &entry->name;
        }
        e->phase = BasicPropertyEnumerator::InPrototype;
        if (!e->prototypeFetched) {
            e->prototypeFetched = true;
            if (RKScriptObject* prototype = GetPrototype()) {
                e->prototype = prototype;
                e->prototypeHandle = prototype->GetHandle();
                e->prototypeEnumerator = prototype->CreatePropertyEnumerator();
            }
        }
    }
    if (e->phase == BasicPropertyEnumerator::InPrototype && e->prototypeEnumerator) {
        RKScriptObject* prototype = e->prototype;
        if (e->prototypeHandle) {
            RKScriptObjectTable* table = RKScriptObjectTable::Current();
            if (!table || table->FromHandle(e->prototypeHandle) != prototype)
                prototype = nullptr;
        }
        if (prototype) {
            if (const RKString* name = prototype->NextProperty(e->prototypeEnumerator))
                return name;
        }
        e->prototypeEnumerator = nullptr;
        e->prototype = nullptr;
    }

    m_enumerators->RemoveValue(enumerator);
    DeleteEnumerator(enumerator);
    enumerator = nullptr;
    return nullptr;
}

void RKScriptObject::Initialise()
{
}

void RKScriptObject::ClearProperties()
{
    // Values whose freeing ends nothing go at once, when no enumeration
    // stands on an entry.
    if ((!m_enumerators || m_enumerators->IsEmpty()) && m_properties.ClearPlain())
        return;
    // Freeing a value may drop the last reference to this object through a
    // cycle; hold one for the duration (objects nobody counts are ended by
    // their owners, not here).
    bool hold = m_referenceCount != 0;
    if (hold)
        AddRef();
    try {
        m_properties.DropPlainElements();
        while (RKScriptPropertyTable::Entry* entry = m_properties.FirstEntry())
            RemoveEntry(entry);
    } catch (...) {
        if (hold)
            Release();
        throw;
    }
    if (hold)
        Release();
}

void RKScriptObject::FinalRelease()
{
    delete this;
}

RKScriptValue* RKScriptObject::GetOwnProperty(const RKString& name) const
{
    return m_properties.FindValue(name);
}

void RKScriptObject::DeletePropertyEnumerator(PropertyEnumerator*& enumerator)
{
    if (!OwnsEnumerator(enumerator))
        return;
    m_enumerators->RemoveValue(enumerator);
    DeleteEnumerator(enumerator);
    enumerator = nullptr;
}

bool RKScriptObject::OwnsEnumerator(PropertyEnumerator* enumerator) const
{
    if (!enumerator || !m_enumerators)
        return false;
    for (auto p = m_enumerators->GetHeadPosition(); p;)
        if (m_enumerators->GetNext(p) == enumerator)
            return true;
    return false;
}

void RKScriptObject::EnumeratorsForget(RKScriptPropertyTable::Entry* entry)
{
    if (!m_enumerators)
        return;
    for (auto p = m_enumerators->GetHeadPosition(); p;) {
        auto* e = dynamic_cast<BasicPropertyEnumerator*>(m_enumerators->GetNext(p));
        if (e && e->phase == BasicPropertyEnumerator::InOwn && e->next == entry)
            e->next = m_properties.Next(entry);
    }
}

void RKScriptObject::RemoveEntry(RKScriptPropertyTable::Entry* entry)
{
    EnumeratorsForget(entry);
    m_properties.Remove(entry);
}

void RKScriptObject::DeleteEnumerator(PropertyEnumerator* enumerator)
{
    auto* e = dynamic_cast<BasicPropertyEnumerator*>(enumerator);
    if (e && e->prototypeEnumerator && e->prototype) {
        RKScriptObject* prototype = e->prototype;
        if (e->prototypeHandle) {
            RKScriptObjectTable* table = RKScriptObjectTable::Current();
            if (!table || table->FromHandle(e->prototypeHandle) != prototype)
                prototype = nullptr;
        }
        if (prototype)
            prototype->DeletePropertyEnumerator(e->prototypeEnumerator);
    }
    delete enumerator;
}

const char* RKScriptObjectTypeName(int32_t code)
{
    switch (code & 15) {
    case RKScriptFamilyGlobal:
        return "Global";
    case RKScriptFamilyActivation:
        return "Activation";
    case RKScriptFamilyExtension:
        return "Extension";
    case RKScriptFamilyBuiltIn:
        return "BuiltIn";
    case RKScriptFamilyStandard:
        switch (code & ~15) {
        case RKScriptClassObject:
            return "Object";
        case RKScriptClassFunction:
            return "Function";
        case RKScriptClassArray:
            return "Array";
        case RKScriptClassString:
            return "String";
        case RKScriptClassBoolean:
            return "Boolean";
        case RKScriptClassNumber:
            return "Number";
        case RKScriptClassMath:
            return "Math";
        case RKScriptClassDate:
            return "Date";
        case RKScriptClassDebug:
            return "Debug";
        default:
            return "Unknown Standard";
        }
    default:
        return "Unknown";
    }
}

bool RKScriptObjectIsFunction(RKScriptObject* object)
{
    if (!object)
        return false;
    // By class, not by type number: the standard constructors and the
    // Function prototype share the function instances' type number.
    return dynamic_cast<RKScriptStandardFunctionInstance*>(object) ||
           object->GetObjectType() == RKScriptTypeBuiltInFunction;
}
