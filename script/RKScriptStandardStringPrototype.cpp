#include "script/RKScriptStandardStringPrototype.h"

#include <cmath>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "script/RKScriptBuiltInFunction.h"
#include "script/RKScriptNativeReturn.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStandardArrayInstance.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptStandardStringInstance.h"

namespace {

RKScriptStatus& ToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue);

// The this value converted to a string (a copy; a text this value, which
// stays for the call, is read where it is).
struct ThisText {
    explicit ThisText(const RKScriptValue& thisValue)
    {
        if (thisValue.GetKind() == RKScriptKindString) {
            text = thisValue.GetStringBuffer();
            length = thisValue.GetStringLength();
            return;
        }
        value = thisValue;
        value.SetAttributes(0);
        // A String object with the built-in toString gives its own text:
        // read it without the call.
        const RKScriptValue* own = nullptr;
        if (value.GetKind() == RKScriptKindObject)
            if (RKScriptObject* object = value.GetObject())
                own = RKScriptStandardStringPrototype::BuiltInText(object);
        if (own)
            value = RKScriptValue(*own);
        value.SetAttributes(0);
        value.ConvertToString();
        text = value.GetStringBuffer();
        length = value.GetStringLength();
    }
    RKScriptValue value;
    const char* text;
    int32_t length;
};

// A position argument: converted in place to an integer, then its low 32
// bits as a signed number; without the argument, the default.
int32_t Position(RKScriptValue* arguments, int32_t count, int32_t index, int32_t absent)
{
    if (count <= index)
        return absent;
    arguments[index].ConvertToInteger();
    const double x = arguments[index].GetNumber();
    if (!std::isfinite(x) || std::fabs(x) >= 9.2e18)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(x))));
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

// A text argument converted in place (its text held here); without the
// argument "undefined".
struct TextArgument {
    TextArgument(RKScriptValue* arguments, int32_t count, int32_t index)
    {
        if (count <= index)
            return;
        arguments[index].ConvertToString();
        value = arguments[index];
        text = value.GetStringBuffer();
        length = value.GetStringLength();
    }
    RKScriptValue value;
    const char* text = "undefined";
    int32_t length = 9;
};

// The first position from start (up to last) where the search text is.
int32_t FindForward(const char* text, int32_t start, int32_t last, const TextArgument& search)
{
    if (search.length == 0)
        return start <= last ? start : -1;
    const char first = search.text[0];
    for (int32_t position = start; position <= last; ++position) {
        const void* hit = std::memchr(text + position, first, static_cast<size_t>(last - position + 1));
        if (!hit)
            return -1;
        position = static_cast<int32_t>(static_cast<const char*>(hit) - text);
        if (std::memcmp(text + position + 1, search.text + 1, static_cast<size_t>(search.length - 1)) == 0)
            return position;
    }
    return -1;
}

RKScriptStatus& ReturnText(RKScriptStatus& status, RKScriptExecutionContext* context, const char* text,
                           int32_t length)
{
    // Bytes of a text value hold no NUL: longer ones are copied as they are.
    if (length <= 1)
        return RKScriptNativeReturn(status, context, RKScriptValue(text, length));
    RKScriptValue result;
    char* buffer = RKScriptValue::NewStringBuffer(length);
    std::memcpy(buffer, text, static_cast<size_t>(length));
    result.AttachString(buffer, length);
    return RKScriptNativeReturn(status, context, std::move(result));
}

RKScriptStatus& ToStringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                               const RKScriptValue& thisValue)
{
    RKScriptObject* object = thisValue.GetObjectChecked();
    if (object->GetObjectType() != 67)
        throw new RKScriptRuntimeException(RKScriptErrorNotString);
    RKScriptValue primitive(*object->GetPrimitiveValue());
    primitive.SetAttributes(0);
    return RKScriptNativeReturn(status, context, primitive);
}

RKScriptStatus& CharAtMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                             int32_t count, const RKScriptValue& thisValue)
{
    ThisText s(thisValue);
    const int32_t position = Position(arguments, count, 0, 0);
    if (position < 0 || position >= s.length)
        return ReturnText(status, context, "", 0);
    return ReturnText(status, context, s.text + position, 1);
}

RKScriptStatus& CharCodeAtMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                                 int32_t count, const RKScriptValue& thisValue)
{
    ThisText s(thisValue);
    const int32_t position = Position(arguments, count, 0, 0);
    if (position < 0 || position >= s.length)
        return RKScriptNativeReturn(status, context, RKScriptValue(std::nan("")));
    return RKScriptNativeReturn(status, context,
                                RKScriptValue(static_cast<int>(static_cast<unsigned char>(s.text[position]))));
}

RKScriptStatus& IndexOfMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue)
{
    ThisText s(thisValue);
    const TextArgument search(arguments, count, 0);
    const int32_t start = Clamp(Position(arguments, count, 1, 0), 0, s.length);
    const int32_t found = FindForward(s.text, start, s.length - search.length, search);
    return RKScriptNativeReturn(status, context, RKScriptValue(found));
}

RKScriptStatus& LastIndexOfMethod(RKScriptStatus& status, RKScriptExecutionContext* context,
                                  RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue)
{
    ThisText s(thisValue);
    const TextArgument search(arguments, count, 0);
    const int32_t start = Clamp(Position(arguments, count, 1, s.length), 0, s.length);
    const int32_t searchLength = search.length;
    int32_t found = -1;
    for (int32_t position = start; position >= 0; --position)
        // A match cannot run past the end of the text.
        if (position + searchLength <= s.length &&
            std::memcmp(s.text + position, search.text, static_cast<size_t>(searchLength)) == 0) {
            found = position;
            break;
        }
    return RKScriptNativeReturn(status, context, RKScriptValue(found));
}

RKScriptStatus& SplitMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                            int32_t count, const RKScriptValue& thisValue)
{
    ThisText s(thisValue);
    auto* array = new RKScriptStandardArrayInstance();
    RKScriptValue result(array);
    uint32_t next = 0;
    auto add = [&](const char* text, int32_t length) {
        array->Put(RKScriptStandardArrayInstance::IndexName(next++), RKScriptValue(text, length));
    };
    if (count < 1) {
        add(s.text, s.length);
    } else {
        arguments[0].ConvertToString();
        const char* separator = arguments[0].GetStringBuffer();
        const int32_t separatorLength = arguments[0].GetStringLength();
        if (separatorLength == 0) {
            for (int32_t i = 0; i < s.length; ++i)
                add(s.text + i, 1);
        } else {
            int32_t pieceStart = 0;
            int32_t position = 0;
            while (position <= s.length - separatorLength) {
                if (std::memcmp(s.text + position, separator, static_cast<size_t>(separatorLength)) == 0) {
                    add(s.text + pieceStart, position - pieceStart);
                    position += separatorLength;
                    pieceStart = position;
                } else {
                    ++position;
                }
            }
            add(s.text + pieceStart, s.length - pieceStart);
        }
    }
    return RKScriptNativeReturn(status, context, result);
}

RKScriptStatus& SubstringMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                                int32_t count, const RKScriptValue& thisValue)
{
    ThisText s(thisValue);
    int32_t start = Clamp(Position(arguments, count, 0, 0), 0, s.length);
    int32_t end = Clamp(Position(arguments, count, 1, s.length), 0, s.length);
    if (end < start) {
        const int32_t swap = start;
        start = end;
        end = swap;
    }
    return ReturnText(status, context, s.text + start, end - start);
}

// The case mapping of the "C" locale, which the process keeps: only the
// ASCII letters change.
template <bool Upper>
RKScriptStatus& CaseMethod(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue*, int32_t,
                           const RKScriptValue& thisValue)
{
    ThisText s(thisValue);
    auto map = [](char c) {
        if (Upper && c >= 'a' && c <= 'z')
            return static_cast<char>(c - 'a' + 'A');
        if (!Upper && c >= 'A' && c <= 'Z')
            return static_cast<char>(c - 'A' + 'a');
        return c;
    };
    if (s.length == 1) {
        const char c = map(s.text[0]);
        return ReturnText(status, context, &c, 1);
    }
    RKScriptValue result;
    char* buffer = RKScriptValue::NewStringBuffer(s.length);
    for (int32_t i = 0; i < s.length; ++i)
        buffer[i] = map(s.text[i]);
    result.AttachString(buffer, s.length);
    return RKScriptNativeReturn(status, context, std::move(result));
}

// The methods that read their this value only through ThisText.
bool ReadsThisAsText(RKScriptNativeMethod callback)
{
    return callback == CharAtMethod || callback == CharCodeAtMethod || callback == IndexOfMethod ||
           callback == LastIndexOfMethod || callback == SplitMethod || callback == SubstringMethod ||
           callback == CaseMethod<false> || callback == CaseMethod<true>;
}

// The callback of a built-in function value; null for anything else.
RKScriptNativeMethod BuiltInCallback(const RKScriptValue& value)
{
    if (value.GetKind() != RKScriptKindObject)
        return nullptr;
    RKScriptObject* function = value.GetObject();
    if (!function || typeid(*function) != typeid(RKScriptBuiltInFunction))
        return nullptr;
    return static_cast<RKScriptBuiltInFunction*>(function)->GetCallback();
}

const RKString& ToStringName()
{
    static const RKString name("toString");
    return name;
}

}

const RKScriptValue* RKScriptStandardStringPrototype::BuiltInText(RKScriptObject* object)
{
    // As the conversion to a string would go: toString is read first, and
    // the built-in one answers the primitive value of a String object.
    // Only the standard String objects: others may convert otherwise.
    const std::type_info& type = typeid(*object);
    if (type != typeid(RKScriptStandardStringInstance) && type != typeid(RKScriptStandardStringPrototype))
        return nullptr;
    if (BuiltInCallback(*object->Get(ToStringName())) != ToStringMethod)
        return nullptr;
    const RKScriptValue* primitive = object->GetPrimitiveValue();
    return primitive && primitive->IsString() ? primitive : nullptr;
}

const RKScriptValue* RKScriptStandardStringPrototype::FindTextMethod(const RKString& name)
{
    // A wrapper has "length" of its own; everything else it finds on the
    // String prototype.
    if (name.GetLength() == 6 && std::memcmp(name.GetText(), "length", 6) == 0)
        return nullptr;
    RKScriptStandardObjects* set = RKScriptStandardObjects::Current();
    RKScriptObject* prototype = set ? set->GetStringPrototype() : nullptr;
    if (!prototype || typeid(*prototype) != typeid(RKScriptStandardStringPrototype))
        return nullptr;
    return static_cast<RKScriptStandardStringPrototype*>(prototype)->FindTextMethodHere(name);
}

const RKScriptValue* RKScriptStandardStringPrototype::FindTextMethodHere(const RKString& name)
{
    // While the table has the stamp of a lookup, Get answers the entries it
    // found (own properties come first); their values are checked each time.
    const uint64_t stamp = GetPropertyTable().GetStamp();
    for (const TextMethod& known : m_textMethods) {
        if (known.stamp != stamp || !known.method || known.name.GetLength() != name.GetLength() ||
            std::memcmp(known.name.GetText(), name.GetText(), static_cast<size_t>(name.GetLength())) != 0)
            continue;
        const RKScriptValue* method = known.method->value;
        if (!ReadsThisAsText(BuiltInCallback(*method)) ||
            BuiltInCallback(*known.toString->value) != ToStringMethod)
            return nullptr;
        return method;
    }
    const RKScriptValue* method = Get(name);
    if (!ReadsThisAsText(BuiltInCallback(*method)))
        return nullptr;
    // The method's first act on a wrapper is reading its toString.
    if (BuiltInCallback(*Get(ToStringName())) != ToStringMethod)
        return nullptr;
    const RKScriptPropertyTable::Entry* methodEntry = GetPropertyTable().Find(name);
    const RKScriptPropertyTable::Entry* toStringEntry = GetPropertyTable().Find(ToStringName());
    if (methodEntry && toStringEntry && methodEntry->value == method) {
        TextMethod& slot = m_textMethods[m_nextTextMethod];
        m_nextTextMethod = (m_nextTextMethod + 1) % kTextMethods;
        slot.name = name;
        slot.stamp = GetPropertyTable().GetStamp();
        slot.method = methodEntry;
        slot.toString = toStringEntry;
    }
    return method;
}

RKScriptStandardStringPrototype::RKScriptStandardStringPrototype() : m_primitive("", 0)
{
    // One table for every run: the rows never change, a change gives the
    // object a copy of its own.
    static const RKScriptMethodTable* const shared = [] {
        auto* table = new RKScriptMethodTable;
        table->FindOrAdd("toString") = ToStringMethod;
        table->FindOrAdd("valueOf") = ToStringMethod;
        table->FindOrAdd("charAt") = CharAtMethod;
        table->FindOrAdd("charCodeAt") = CharCodeAtMethod;
        table->FindOrAdd("indexOf") = IndexOfMethod;
        table->FindOrAdd("lastIndexOf") = LastIndexOfMethod;
        table->FindOrAdd("split") = SplitMethod;
        table->FindOrAdd("substring") = SubstringMethod;
        table->FindOrAdd("toLowerCase") = CaseMethod<false>;
        table->FindOrAdd("toUpperCase") = CaseMethod<true>;
        table->FindOrAdd("tolower") = CaseMethod<false>;
        table->FindOrAdd("toupper") = CaseMethod<true>;
        return table;
    }();
    m_methods.Share(shared);
}

int32_t RKScriptStandardStringPrototype::GetObjectType()
{
    return 67;
}

const RKScriptValue* RKScriptStandardStringPrototype::GetPrimitiveValue()
{
    return &m_primitive;
}

void RKScriptStandardStringPrototype::Initialise()
{
    if (RKScriptStandardObjects* set = RKScriptStandardObjects::Current())
        PutConstructor(set->GetStringConstructor(), 0);
    RKScriptBuiltInObject::Initialise();
}
