#include "script/RKScriptStandardArrayInstance.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardObjects.h"

namespace {

const RKString kLength("length");

bool PlainStore(RKScriptObject* object, const RKString& name, const RKScriptValue& value)
{
    return object->RKScriptObject::Put(name, value);
}

RKString IndexName(uint32_t index)
{
    RKString name;
    name.Format("%u", index);
    return name;
}

void SetLengthProperty(RKScriptObject* object, uint32_t length)
{
    if (RKScriptValue* property = object->GetOwnProperty(kLength))
        property->SetNumber(static_cast<double>(length));
}

// Removes the elements from oldLength - 1 down to newLength. When the range
// is larger than the number of properties, the existing index names are
// collected instead, which removes the same elements without visiting every
// absent index.
void RemoveElements(RKScriptObject* object, uint32_t oldLength, uint32_t newLength)
{
    if (oldLength <= newLength)
        return;
    RKScriptPropertyTable& table = object->GetPropertyTable();
    if (static_cast<int64_t>(oldLength) - newLength > table.GetCount()) {
        std::vector<uint32_t> doomed;
        for (RKScriptPropertyTable::Entry* e = table.First(); e; e = table.Next(e)) {
            uint32_t index;
            if (RKScriptStandardArrayInstance::IsIndexName(e->name, index) && index >= newLength &&
                index < oldLength)
                doomed.push_back(index);
        }
        // Highest first, as the plain walk would.
        std::sort(doomed.begin(), doomed.end(), std::greater<uint32_t>());
        for (uint32_t index : doomed)
            object->RemoveProperty(IndexName(index));
        return;
    }
    for (uint32_t index = oldLength - 1;; --index) {
        object->RemoveProperty(IndexName(index));
        if (index == newLength || index == 0)
            break;
    }
}

}

RKScriptStandardArrayInstance::RKScriptStandardArrayInstance()
{
    InsertLengthProperty(this, 0);
}

RKScriptObject* RKScriptStandardArrayInstance::GetPrototype()
{
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    return set ? set->GetArrayPrototype() : nullptr;
}

int32_t RKScriptStandardArrayInstance::GetObjectType()
{
    return 51;
}

const RKScriptValue* RKScriptStandardArrayInstance::GetPrimitiveValue()
{
    return &RKScriptValue::Null();
}

bool RKScriptStandardArrayInstance::Put(const RKString& name, const RKScriptValue& value)
{
    return ArrayPut(this, m_length, name, value, PlainStore);
}

bool RKScriptStandardArrayInstance::IsIndexName(const RKString& name, uint32_t& index)
{
    RKScriptValue number(name.GetText(), name.GetLength());
    index = number.ToUint32();
    if (index == 4294967295u)
        return false;
    RKScriptValue text(static_cast<double>(index));
    text.ConvertToString();
    return name.GetLength() == text.GetStringLength() && name == text.GetStringBuffer();
}

void RKScriptStandardArrayInstance::InsertLengthProperty(RKScriptObject* object, uint32_t length)
{
    RKScriptValue value(static_cast<double>(length));
    value.SetAttributes(RKScriptAttributeDontEnum | RKScriptAttributeDontDelete);
    object->RKScriptObject::PutDirect(kLength, value);
}

bool RKScriptStandardArrayInstance::ArrayPut(RKScriptObject* object, uint32_t& length, const RKString& name,
                                             const RKScriptValue& value, BaseStore store)
{
    if (!object->CanPut(name))
        return false;
    if (!(name == kLength)) {
        if (!store(object, name, value))
            return false;
        uint32_t index;
        if (IsIndexName(name, index) && index >= length) {
            length = index + 1;
            SetLengthProperty(object, length);
        }
        return true;
    }
    RKScriptValue number(value);
    number.ConvertToNumber();
    const double x = number.GetNumber();
    const double whole = std::trunc(x);
    if (!std::isfinite(x) || whole < 0 || whole > 4294967295.0)
        throw new RKScriptRuntimeException(RKScriptErrorArrayLength);
    const uint32_t newLength = static_cast<uint32_t>(whole);
    RemoveElements(object, length, newLength);
    length = newLength;
    SetLengthProperty(object, length);
    return true;
}
