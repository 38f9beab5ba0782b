#include "script/RKScriptActivationObject.h"

#include <cstdio>

#include "script/RKScriptIdentifier.h"
#include "script/RKScriptIdentifierList.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptValue.h"

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads the whole text as a base-10 integer the way strtol does (leading
// white space, optional sign, digits); false when anything is left over.
bool ReadWholeInteger(const char* text, int64_t& value)
{
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9')
        return false;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        if (v < (int64_t(1) << 40))
            v = v * 10 + (*p - '0');
        ++p;
    }
    if (*p != '\0')
        return false;
    value = negative ? -v : v;
    return true;
}

const RKString& ArgumentsName()
{
    static const RKString name("arguments");
    return name;
}

const RKString& EmptyName()
{
    static const RKString name;
    return name;
}

}

RKScriptActivationObject::RKScriptActivationObject(RKScriptIdentifierList* parameters, RKScriptValue* arguments,
                                                   int32_t count, RKScriptObject* callee)
    : RKScriptObject(false), m_parameters(parameters), m_arguments(arguments), m_count(count), m_callee(callee)
{
    // A new activation has no prototype and nothing read-only: Put stores
    // every parameter, so the table is filled directly.
    int32_t formal = GetParameterCount();
    for (int32_t i = 0; i < formal; ++i) {
        const RKString& name = GetParameterName(i);
        if (i < count)
            RKScriptObject::PutDirect(name, arguments[i]);
        else
            RKScriptObject::PutDirect(name, RKScriptValue::Undefined());
    }
    // "arguments" (and its object) is made when a script first uses the
    // name or enumerates the activation; most calls never do.
    m_argumentsPending = true;
}

bool RKScriptActivationObject::OnlyThePropertyHoldsArguments() const
{
    if (!m_argumentObject || m_argumentObject->GetReferenceCount() != 1 || !m_argumentObject->PeekHandle())
        return false;
    const RKScriptValue* value = const_cast<RKScriptActivationObject*>(this)->GetPropertyTable().GetStamp() ==
                                         m_argumentsStamp
                                     ? m_argumentsValue
                                     : GetOwnProperty(ArgumentsName());
    return value && value->GetKind() == RKScriptKindObject && value->GetHandle() == m_argumentObject->PeekHandle();
}

void RKScriptActivationObject::EndCall()
{
    if (m_argumentObject) {
        // See CanServeAgain: the name goes, as a new activation lacks it.
        RKScriptArgumentObject* spare = m_argumentObject;
        spare->AddRef();
        RKScriptObject::RemoveProperty(ArgumentsName());
        spare->Detach(false);
        spare->ClearProperties();
        DropSpareArguments();
        m_spareArguments = spare;
        m_argumentsPending = true;
    }
    m_arguments = nullptr;
    m_count = 0;
    m_callee = nullptr;
}

void RKScriptActivationObject::BeginCall(RKScriptIdentifierList* parameters, RKScriptValue* arguments, int32_t count,
                                         RKScriptObject* callee)
{
    m_parameters = parameters;
    m_arguments = arguments;
    m_count = count;
    m_callee = callee;
    m_argumentsPending = true;
}

bool RKScriptActivationObject::IsArgumentsName(const RKString& name)
{
    return name == ArgumentsName();
}

RKScriptValue* RKScriptActivationObject::MakeArgumentObject()
{
    if (!m_argumentsPending)
        return nullptr;
    m_argumentsPending = false;
    RKScriptArgumentObject* spare = m_spareArguments;
    m_spareArguments = nullptr;
    // The object kept aside serves while its handle still names it in the
    // table values are now made for.
    RKScriptObjectTable* table = RKScriptObjectTable::Current();
    if (spare && table && table->FromHandle(spare->PeekHandle()) == spare) {
        spare->Attach(this, m_callee);
        m_argumentObject = spare;
        RKScriptValue* stored = StoreArguments(RKScriptValue(m_argumentObject));
        spare->Release();
        return stored;
    }
    if (spare)
        spare->Release();
    m_argumentObject = new RKScriptArgumentObject(this, m_callee);
    return StoreArguments(RKScriptValue(m_argumentObject));
}

RKScriptValue* RKScriptActivationObject::StoreArguments(const RKScriptValue& value)
{
    // The base PutDirect of a name that is no number, keeping the place.
    RKScriptPropertyTable& table = GetPropertyTable();
    RKScriptValue* own = table.FindValue(ArgumentsName());
    if (own)
        own->Assign(value);
    else
        own = table.Add(ArgumentsName(), value)->value;
    m_argumentsValue = own;
    m_argumentsStamp = table.GetStamp();
    return own;
}

const RKScriptValue* RKScriptActivationObject::Get(const RKString& name)
{
    if (m_argumentsPending && IsArgumentsName(name))
        if (const RKScriptValue* made = MakeArgumentObject())
            return made;
    return RKScriptObject::Get(name);
}

bool RKScriptActivationObject::Put(const RKString& name, const RKScriptValue& value)
{
    if (m_argumentsPending && IsArgumentsName(name))
        MakeArgumentObject();
    return RKScriptObject::Put(name, value);
}

void RKScriptActivationObject::PutDirect(const RKString& name, const RKScriptValue& value)
{
    if (m_argumentsPending && IsArgumentsName(name))
        MakeArgumentObject();
    RKScriptObject::PutDirect(name, value);
}

bool RKScriptActivationObject::CanPut(const RKString& name)
{
    if (m_argumentsPending && IsArgumentsName(name))
        return true;
    return RKScriptObject::CanPut(name);
}

bool RKScriptActivationObject::CanPutElement(uint32_t index)
{
    return CanPut(RKScriptStandardArrayInstance::IndexName(index));
}

bool RKScriptActivationObject::HasProperty(const RKString& name)
{
    if (m_argumentsPending && IsArgumentsName(name))
        return true;
    return RKScriptObject::HasProperty(name);
}

bool RKScriptActivationObject::Delete(const RKString& name)
{
    if (m_argumentsPending && IsArgumentsName(name))
        MakeArgumentObject();
    return RKScriptObject::Delete(name);
}

bool RKScriptActivationObject::RemoveProperty(const RKString& name)
{
    if (m_argumentsPending && IsArgumentsName(name))
        MakeArgumentObject();
    return RKScriptObject::RemoveProperty(name);
}

RKScriptObject::PropertyEnumerator* RKScriptActivationObject::CreatePropertyEnumerator()
{
    MakeArgumentObject();
    return RKScriptObject::CreatePropertyEnumerator();
}



void RKScriptActivationObject::DropSpareArguments()
{
    if (RKScriptArgumentObject* spare = m_spareArguments) {
        m_spareArguments = nullptr;
        spare->Release();
    }
}

RKScriptActivationObject::~RKScriptActivationObject()
{
    DropSpareArguments();
    // A script may have kept the arguments object; it must not reach back here.
    if (m_argumentObject) {
        try {
            // Only a held object needs the values; otherwise it ends below.
            m_argumentObject->Detach(m_argumentObject->GetReferenceCount() > 1);
        } catch (...) {
        }
    }
    ClearProperties();
}

int32_t RKScriptActivationObject::GetObjectType()
{
    return 2;
}

void RKScriptActivationObject::FinalRelease()
{
}

int32_t RKScriptActivationObject::GetParameterCount() const
{
    return m_parameters ? m_parameters->GetCount() : 0;
}

const RKString& RKScriptActivationObject::GetParameterName(int32_t index) const
{
    RKScriptIdentifier* identifier = m_parameters->GetAt(index);
    return identifier ? identifier->GetNameString() : EmptyName();
}

namespace {
// The name of argument i: its decimal digits.
RKString ElementName(int32_t i)
{
    char digits[RKScriptPropertyTable::kMaxDigits];
    char* end = digits + sizeof digits;
    const char* p = RKScriptPropertyTable::WriteDigits(static_cast<uint32_t>(i), end);
    return RKString(p, static_cast<int32_t>(end - p));
}
}

RKScriptActivationObject::RKScriptArgumentObject::RKScriptArgumentObject(RKScriptActivationObject* activation,
                                                                         RKScriptObject* callee)
    : RKScriptObject(true), m_activation(activation)
{
    Fill(callee);
}

void RKScriptActivationObject::RKScriptArgumentObject::Fill(RKScriptObject* callee)
{
    RKScriptActivationObject* activation = m_activation;
    int32_t formal = activation->GetParameterCount();
    int32_t count = activation->m_count;
    for (int32_t i = formal; i < count; ++i) {
        RKScriptValue copy(activation->m_arguments[i]);
        copy.SetAttributes(RKScriptAttributeDontEnum);
        // Past the formal parameters nothing aliases and there is no
        // prototype: a new element is simply added.
        if (!GetPropertyTable().FindIndexValue(static_cast<uint32_t>(i)))
            GetPropertyTable().AddIndex(static_cast<uint32_t>(i), copy);
        else
            Put(ElementName(i), copy);
    }
    static const RKString lengthName("length");
    static const RKString calleeName("callee");
    // The table held nothing before the elements (numbers): the two names
    // are added as Put would add them.
    RKScriptPropertyTable& table = GetPropertyTable();
    RKScriptValue length(static_cast<int>(count));
    length.SetAttributes(RKScriptAttributeDontEnum);
    table.Add(lengthName, length);
    RKScriptValue calleeValue(callee);
    calleeValue.SetAttributes(RKScriptAttributeDontEnum);
    table.Add(calleeName, calleeValue);
}

RKScriptActivationObject::RKScriptArgumentObject::~RKScriptArgumentObject()
{
    if (m_activation && m_activation->m_argumentObject == this)
        m_activation->m_argumentObject = nullptr;
}

void RKScriptActivationObject::RKScriptArgumentObject::Detach(bool keepValues)
{
    RKScriptActivationObject* activation = m_activation;
    if (!activation)
        return;
    int32_t formal = keepValues ? activation->GetParameterCount() : 0;
    for (int32_t i = 0; i < formal; ++i) {
        RKScriptValue copy;
        if (const RKScriptValue* current = activation->RKScriptObject::Get(activation->GetParameterName(i)))
            copy.Assign(*current);
        copy.SetAttributes(RKScriptAttributeDontEnum);
        const RKString name = ElementName(i);
        m_activation = nullptr;
        RKScriptObject::Put(name, copy);
        m_activation = activation;
    }
    m_activation = nullptr;
    activation->m_argumentObject = nullptr;
}

int32_t RKScriptActivationObject::RKScriptArgumentObject::AliasIndex(const RKString& name) const
{
    if (!m_activation || name.GetLength() == 0)
        return -1;
    int64_t value = 0;
    if (!ReadWholeInteger(name.GetText(), value))
        return -1;
    if (value < 0 || value >= m_activation->GetParameterCount())
        return -1;
    return static_cast<int32_t>(value);
}

const RKScriptValue* RKScriptActivationObject::RKScriptArgumentObject::FindElement(uint32_t index)
{
    if (m_activation && index < static_cast<uint32_t>(m_activation->GetParameterCount())) {
        const RKString& name = m_activation->GetParameterName(index);
        if (IsArgumentsName(name))
            return nullptr;
        return m_activation->GetOwnProperty(name);
    }
    return GetPropertyTable().FindIndexValue(index);
}

RKScriptObject* RKScriptActivationObject::RKScriptArgumentObject::GetPrototype()
{
    return nullptr;
}

int32_t RKScriptActivationObject::RKScriptArgumentObject::GetObjectType()
{
    return 0;
}

const RKScriptValue* RKScriptActivationObject::RKScriptArgumentObject::Get(const RKString& name)
{
    int32_t index = AliasIndex(name);
    if (index >= 0)
        return m_activation->Get(m_activation->GetParameterName(index));
    return RKScriptObject::Get(name);
}

bool RKScriptActivationObject::RKScriptArgumentObject::Put(const RKString& name, const RKScriptValue& value)
{
    int32_t index = AliasIndex(name);
    if (index >= 0)
        return m_activation->Put(m_activation->GetParameterName(index), value);
    return RKScriptObject::Put(name, value);
}

bool RKScriptActivationObject::RKScriptArgumentObject::CanPut(const RKString& name)
{
    if (AliasIndex(name) >= 0)
        return true;
    return RKScriptObject::CanPut(name);
}

bool RKScriptActivationObject::RKScriptArgumentObject::CanPutElement(uint32_t index)
{
    return CanPut(RKScriptStandardArrayInstance::IndexName(index));
}

bool RKScriptActivationObject::RKScriptArgumentObject::HasProperty(const RKString& name)
{
    if (AliasIndex(name) >= 0)
        return true;
    return RKScriptObject::HasProperty(name);
}

bool RKScriptActivationObject::RKScriptArgumentObject::Delete(const RKString& name)
{
    if (AliasIndex(name) >= 0)
        return false;
    return RKScriptObject::Delete(name);
}
