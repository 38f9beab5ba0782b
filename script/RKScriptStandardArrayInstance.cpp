#include "script/RKScriptStandardArrayInstance.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardObjects.h"

namespace {

void SetLengthProperty(RKScriptObject* object, uint32_t length)
{
    if (RKScriptValue* property = object->GetOwnProperty(RKScriptStandardArrayInstance::LengthName()))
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
        for (RKScriptPropertyTable::Entry* e = table.FirstEntry(); e; e = table.NextEntry(e)) {
            // A number's entry is an index below a million, as IsIndexName
            // says of its digits.
            uint32_t index = e->index;
            const bool isIndex = index != RKScriptPropertyTable::kNotNumber
                                     ? index < 1000000u
                                     : RKScriptStandardArrayInstance::IsIndexName(e->name, index);
            if (isIndex && index >= newLength &&
                index < oldLength)
                doomed.push_back(index);
        }
        // Highest first, as the plain walk would.
        std::sort(doomed.begin(), doomed.end(), std::greater<uint32_t>());
        for (uint32_t index : doomed)
            object->RemoveProperty(RKScriptStandardArrayInstance::IndexName(index));
        return;
    }
    for (uint32_t index = oldLength - 1;; --index) {
        object->RemoveProperty(RKScriptStandardArrayInstance::IndexName(index));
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

bool RKScriptStandardArrayInstance::PlainStore(RKScriptObject* object, const RKString& name,
                                               const RKScriptValue& value)
{
    object->RKScriptObject::PutDirect(name, value);
    return true;
}

RKString RKScriptStandardArrayInstance::IndexName(uint32_t index)
{
    char digits[RKScriptPropertyTable::kMaxDigits];
    char* end = digits + sizeof digits;
    const char* p = RKScriptPropertyTable::WriteDigits(index, end);
    return RKString(p, static_cast<int32_t>(end - p));
}

const RKString& RKScriptStandardArrayInstance::LengthName()
{
    static const RKString name("length");
    return name;
}

bool RKScriptStandardArrayInstance::PutElement(uint32_t index, const RKScriptValue& value)
{
    // From a million on the digits are not the number's text: a plain property.
    if (index >= 1000000)
        return Put(IndexName(index), value);
    if (!CanPutElement(index))
        return false;
    RKScriptPropertyTable& table = GetPropertyTable();
    if (RKScriptValue* own = table.FindIndexValue(index))
        own->Assign(value);
    else
        table.AddElement(index, value);
    if (index >= m_length)
        MoveLength(index + 1);
    return true;
}

void RKScriptStandardArrayInstance::MoveLength(uint32_t length)
{
    m_length = length;
    SetLengthProperty(this, m_length);
}

bool RKScriptStandardArrayInstance::IsIndexName(const RKString& name, uint32_t& index)
{
    // A name of digits only is an index exactly when it is written without
    // leading zeros and stays below a million (from there on numbers are
    // written with an exponent); other names take the conversions below.
    const char* text = name.GetText();
    const int32_t length = name.GetLength();
    if (length == 0 || text[0] < '0' || text[0] > '9')
        return false;
    int32_t digits = 0;
    uint32_t value = 0;
    while (digits < length && text[digits] >= '0' && text[digits] <= '9') {
        if (digits < 7)
            value = value * 10 + static_cast<uint32_t>(text[digits] - '0');
        ++digits;
    }
    if (digits == length) {
        if (length > 6 || (text[0] == '0' && length > 1))
            return false;
        index = value;
        return true;
    }
    RKScriptValue number(text, length);
    index = number.ToUint32();
    if (index == 4294967295u)
        return false;
    RKScriptValue written(static_cast<double>(index));
    written.ConvertToString();
    return name.GetLength() == written.GetStringLength() && name == written.GetStringBuffer();
}

void RKScriptStandardArrayInstance::InsertLengthProperty(RKScriptObject* object, uint32_t length)
{
    RKScriptValue value(static_cast<double>(length));
    value.SetAttributes(RKScriptAttributeDontEnum | RKScriptAttributeDontDelete);
    object->RKScriptObject::PutDirect(RKScriptStandardArrayInstance::LengthName(), value);
}

bool RKScriptStandardArrayInstance::ArrayPut(RKScriptObject* object, uint32_t& length, const RKString& name,
                                             const RKScriptValue& value, BaseStore store)
{
    if (!object->CanPut(name))
        return false;
    if (!(name == RKScriptStandardArrayInstance::LengthName())) {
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
