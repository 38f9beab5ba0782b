#include "script/RKScriptValue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <cstring>
#include <utility>

#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptNumberText.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"

namespace {
int32_t g_maxScriptStringLength = 0x3FFFFFFF;
}

void RKScriptValue::SetMaxStringLength(int32_t length)
{
    g_maxScriptStringLength = length > 0 ? length : 0;
}

int32_t RKScriptValue::GetMaxStringLength()
{
    return g_maxScriptStringLength;
}

void RKScriptValue::CheckStringLength(int64_t length)
{
    if (length > g_maxScriptStringLength)
        throw new RKScriptRuntimeException(RKScriptErrorInternal);
}

namespace {
RKScriptValue::PrimitiveWrapper g_primitiveWrapper = nullptr;

const char kMissingObject[] = "[Missing Object]";

// A new buffer holding length bytes of the text and a NUL.
char* CopyText(const char* text, int32_t length)
{
    char* buffer = new char[static_cast<size_t>(length) + 1];
    if (length)
        std::memcpy(buffer, text, static_cast<size_t>(length));
    buffer[length] = 0;
    return buffer;
}

// String texts are shared by the copies of a value: a block holds the
// number of holders and the room for bytes, then the bytes and a NUL. A copy
// takes a hold, the last release frees the block; a text never changes
// while it has more than one holder. The texts of no byte and of one byte
// are made once and always held by the table, so they are never alone.
struct SharedTextHeader {
    std::atomic<int32_t> holders;
    int32_t room; // bytes the block has for the text, without the NUL
};
static_assert(sizeof(SharedTextHeader) == 8, "keeps the bytes aligned");

struct ShortText {
    SharedTextHeader header;
    char bytes[8];
};

ShortText* ShortTexts()
{
    // Index 0 is the empty text, 1 + c the text of the byte c (c > 0).
    static ShortText* const texts = [] {
        static ShortText table[257];
        for (int i = 0; i < 257; ++i) {
            new (&table[i].header) SharedTextHeader{{1}, 0};
            table[i].bytes[0] = static_cast<char>(i ? i - 1 : 0);
            table[i].bytes[1] = 0;
        }
        return table;
    }();
    return texts;
}

SharedTextHeader* HeaderOf(const char* text)
{
    return reinterpret_cast<SharedTextHeader*>(const_cast<char*>(text) - sizeof(SharedTextHeader));
}

char* NewSharedText(int32_t length)
{
    void* block = std::malloc(sizeof(SharedTextHeader) + static_cast<size_t>(length) + 1);
    if (!block)
        throw std::bad_alloc();
    new (block) SharedTextHeader{{1}, length};
    char* text = static_cast<char*>(block) + sizeof(SharedTextHeader);
    text[length] = 0;
    return text;
}

char* ShareText(char* text)
{
    HeaderOf(text)->holders.fetch_add(1, std::memory_order_relaxed);
    return text;
}

char* CopySharedText(const char* text, int32_t length)
{
    if (length <= 1 && (length == 0 || text[0] != 0))
        return ShareText(ShortTexts()[length ? 1 + static_cast<unsigned char>(text[0]) : 0].bytes);
    char* copy = NewSharedText(length);
    if (length)
        std::memcpy(copy, text, static_cast<size_t>(length));
    return copy;
}

void ReleaseText(char* text)
{
    SharedTextHeader* header = HeaderOf(text);
    if (header->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        header->~SharedTextHeader();
        std::free(header);
    }
}

int32_t MeasureText(const char* text, int32_t length)
{
    if (!text)
        return 0;
    if (length < 0)
        return static_cast<int32_t>(std::strlen(text));
    if (length <= 1)
        return length == 1 && !text[0] ? 0 : length;
    // An explicit length stops at an embedded NUL: values never hold one.
    const void* nul = std::memchr(text, 0, static_cast<size_t>(length));
    return nul ? static_cast<int32_t>(static_cast<const char*>(nul) - text) : length;
}

// (As the table's AddRefHandle and ReleaseHandle, with the lookup here:
// every copy of an object value comes this way.)
void AddRefHandle(RKScriptHandle handle)
{
    if (!handle)
        return;
    if (RKScriptObjectTable* table = RKScriptObjectTable::Current())
        if (RKScriptObject* object = table->FromHandle(handle))
            object->AddRef();
}

void ReleaseHandle(RKScriptHandle handle)
{
    if (!handle)
        return;
    if (RKScriptObjectTable* table = RKScriptObjectTable::Current())
        if (RKScriptObject* object = table->FromHandle(handle))
            object->Release();
}

RKScriptObject* ObjectFromHandle(RKScriptHandle handle)
{
    if (!handle)
        return nullptr;
    RKScriptObjectTable* table = RKScriptObjectTable::Current();
    return table ? table->FromHandle(handle) : nullptr;
}

// The same for an Object value's payload: its cell answers first. (The
// lookups are out of line, so the paths through the cell stay short.)
[[gnu::noinline]] RKScriptObject* LookUpObject(RKScriptHandle handle, const RKScriptObjectCell* cell)
{
    if (RKScriptObject* object = RKScriptObjectTable::CellObject(handle, cell))
        return object;
    return ObjectFromHandle(handle);
}

inline RKScriptObject* PayloadObject(RKScriptHandle handle, const RKScriptObjectCell* cell)
{
    if (RKScriptObject* object = RKScriptObjectTable::RunningCellObject(handle, cell))
        return object;
    return LookUpObject(handle, cell);
}

// (Out of line, so the paths of other kinds stay short.)
[[gnu::noinline]] void AddRefPayload(RKScriptHandle handle, const RKScriptObjectCell* cell)
{
    if (RKScriptObject* object = PayloadObject(handle, cell))
        object->AddRef();
}

[[gnu::noinline]] void ReleasePayload(RKScriptHandle handle, const RKScriptObjectCell* cell)
{
    if (RKScriptObject* object = PayloadObject(handle, cell))
        object->Release();
}

[[gnu::noinline]] void ReleaseReference(RKScriptHandle handle, char* name)
{
    delete[] name;
    ReleaseHandle(handle);
}

// Holds one reference on an object for a scope.
class HeldReference {
public:
    explicit HeldReference(RKScriptObject* object) : m_object(object) { m_object->AddRef(); }
    ~HeldReference() { m_object->Release(); }
    HeldReference(const HeldReference&) = delete;
    HeldReference& operator=(const HeldReference&) = delete;

private:
    RKScriptObject* m_object;
};

bool IsIdentifierChar(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// The language's strict string-to-number conversion.
double StringToNumber(const char* text)
{
    if (!*text)
        return 0.0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        double value = 0.0;
        for (const char* p = text + 2; *p; ++p) {
            const int digit = RKHexDigitValue(*p);
            if (digit < 0)
                return std::nan("");
            value = value * 16.0 + digit;
        }
        return value;
    }
    const char* p = text;
    double sign = 1.0;
    if (*p == '-') {
        sign = -1.0;
        ++p;
    }
    if (*p == '+') {
        sign = 1.0;
        ++p;
    }
    double value = 0.0;
    p += RKScriptReadDecimal(p, value);
    while (RKScriptIsSpace(*p))
        ++p;
    if (*p)
        return std::nan("");
    return value * sign;
}

// t modulo 2^32 of a finite number cut toward zero, as unsigned.
uint32_t Modulo32(double x)
{
    if (std::isnan(x) || std::isinf(x) || x == 0.0)
        return 0;
    double t = std::trunc(x);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0)
        m += 4294967296.0;
    return static_cast<uint32_t>(m);
}
}

RKScriptValue::RKScriptValue(RKScriptValueKind kind) : m_kind(kind), m_attributes(0)
{
    m_payload.number = 0;
    if (kind != RKScriptKindNull)
        m_kind = RKScriptKindUndefined;
}

RKScriptValue::RKScriptValue(int value) : m_kind(RKScriptKindNumber), m_attributes(0)
{
    m_payload.number = value;
}

RKScriptValue::RKScriptValue(double value) : m_kind(RKScriptKindNumber), m_attributes(0)
{
    m_payload.number = value;
}

RKScriptValue::RKScriptValue(const char* text, int32_t length) : m_kind(RKScriptKindUndefined), m_attributes(0)
{
    int32_t n = MeasureText(text, length);
    m_payload.text.buffer = CopySharedText(text ? text : "", n);
    m_payload.text.length = n;
    m_kind = RKScriptKindString;
}

RKScriptValue::RKScriptValue(RKScriptObject* object) : m_kind(RKScriptKindUndefined), m_attributes(0)
{
    m_payload.number = 0;
    SetObject(object);
}

RKScriptValue::RKScriptValue(RKScriptHandle base, const char* name) : m_kind(RKScriptKindUndefined), m_attributes(0)
{
    int32_t n = MeasureText(name, -1);
    m_payload.reference.name = CopyText(name ? name : "", n);
    m_payload.reference.handle = base;
    m_kind = RKScriptKindReference;
    AddRefHandle(base);
}

RKScriptValue::RKScriptValue(RKScriptValue&& other) noexcept : m_kind(other.m_kind), m_attributes(other.m_attributes)
{
    m_payload = other.m_payload;
    other.m_kind = RKScriptKindUndefined;
    other.m_payload.number = 0;
}

RKScriptValue& RKScriptValue::MoveAssign(RKScriptValue& other) noexcept
{
    if (this != &other) {
        Payload payload = other.m_payload;
        int32_t kind = other.m_kind;
        int32_t attributes = other.m_attributes;
        other.m_kind = RKScriptKindUndefined;
        other.m_payload.number = 0;
        try {
            FreeData();
        } catch (...) {
            // Releasing an object never lets an exception out of a move.
        }
        m_kind = kind;
        m_attributes = attributes;
        m_payload = payload;
    }
    return *this;
}

RKScriptValue RKScriptValue::MakeBoolean(bool flag)
{
    RKScriptValue value;
    value.SetBoolean(flag);
    return value;
}

RKScriptValue RKScriptValue::MakeObjectHandle(RKScriptHandle handle)
{
    RKScriptValue value;
    value.SetObjectHandle(handle);
    return value;
}

void RKScriptValue::CopyOwnedPayload()
{
    switch (m_kind) {
    case RKScriptKindString:
        m_payload.text.buffer = ShareText(m_payload.text.buffer);
        break;
    case RKScriptKindObject:
        AddRefPayload(m_payload.object.handle, m_payload.object.cell);
        break;
    case RKScriptKindReference: {
        const char* name = m_payload.reference.name;
        m_payload.reference.name = nullptr;
        m_payload.reference.name = RKScriptDuplicateText(name);
        AddRefHandle(m_payload.reference.handle);
        break;
    }
    default:
        break;
    }
}

void RKScriptValue::Assign(const RKScriptValue& other)
{
    if (this == &other)
        return;
    if (m_kind < RKScriptKindString && other.m_kind < RKScriptKindString) {
        m_kind = other.m_kind;
        m_attributes = other.m_attributes;
        m_payload = other.m_payload;
        return;
    }
    if (m_kind == RKScriptKindObject && other.m_kind == RKScriptKindObject &&
        m_payload.handle == other.m_payload.handle) {
        // The reference held stays the one needed.
        m_attributes = other.m_attributes;
        return;
    }
    AssignOwned(other);
}

void RKScriptValue::AssignOwned(const RKScriptValue& other)
{
    // Build the new payload first: the other value may live inside an object
    // that the release of the old payload ends.
    Payload payload = other.m_payload;
    switch (other.m_kind) {
    case RKScriptKindString:
        payload.text.buffer = ShareText(other.m_payload.text.buffer);
        break;
    case RKScriptKindObject:
        AddRefPayload(payload.object.handle, payload.object.cell);
        break;
    case RKScriptKindReference:
        payload.reference.name = RKScriptDuplicateText(other.m_payload.reference.name);
        AddRefHandle(payload.reference.handle);
        break;
    default:
        break;
    }
    int32_t kind = other.m_kind;
    int32_t attributes = other.m_attributes;
    FreeData();
    m_kind = kind;
    m_attributes = attributes;
    m_payload = payload;
}

void RKScriptValue::FreeData()
{
    int32_t kind = m_kind;
    Payload payload = m_payload;
    m_kind = RKScriptKindUndefined;
    m_payload.number = 0;
    if (kind == RKScriptKindString)
        ReleaseText(payload.text.buffer);
    else if (kind == RKScriptKindObject)
        ReleasePayload(payload.object.handle, payload.object.cell);
    else if (kind == RKScriptKindReference)
        ReleaseReference(payload.reference.handle, payload.reference.name);
}

void RKScriptValue::SetNull()
{
    FreeData();
    m_kind = RKScriptKindNull;
}

void RKScriptValue::SetString(const char* text, int32_t length)
{
    int32_t n = MeasureText(text, length);
    char* buffer = CopySharedText(text ? text : "", n);
    FreeData();
    m_kind = RKScriptKindString;
    m_payload.text.buffer = buffer;
    m_payload.text.length = n;
}

char* RKScriptValue::NewStringBuffer(int32_t length)
{
    return NewSharedText(length);
}

void RKScriptValue::AttachString(char* buffer, int32_t length)
{
    FreeData();
    if (!buffer) {
        buffer = CopySharedText("", 0);
        length = 0;
    }
    m_kind = RKScriptKindString;
    m_payload.text.buffer = buffer;
    m_payload.text.length = length;
}

bool RKScriptValue::AppendToOwnText(const char* text, int32_t length)
{
    if (m_kind != RKScriptKindString)
        return false;
    char* buffer = m_payload.text.buffer;
    SharedTextHeader* header = HeaderOf(buffer);
    if (header->holders.load(std::memory_order_acquire) != 1)
        return false;
    const int32_t had = m_payload.text.length;
    const int64_t needed = static_cast<int64_t>(had) + length;
    CheckStringLength(needed);
    if (needed > header->room) {
        // Room for as much again, so a text built by appends is copied
        // a logarithmic number of times.
        const int64_t room = std::max<int64_t>(needed, std::min<int64_t>(2 * static_cast<int64_t>(had), 0x7FFFFFF0));
        void* grown = std::realloc(header, sizeof(SharedTextHeader) + static_cast<size_t>(room) + 1);
        if (!grown)
            throw std::bad_alloc();
        header = static_cast<SharedTextHeader*>(grown);
        header->room = static_cast<int32_t>(room);
        buffer = reinterpret_cast<char*>(header) + sizeof(SharedTextHeader);
        m_payload.text.buffer = buffer;
    }
    std::memmove(buffer + had, text, static_cast<size_t>(length));
    buffer[needed] = 0;
    m_payload.text.length = static_cast<int32_t>(needed);
    return true;
}

void RKScriptValue::SetObjectHandle(RKScriptHandle handle)
{
    RKScriptObject* object = ObjectFromHandle(handle);
    RKScriptObjectCell* cell = nullptr;
    if (object) {
        object->AddRef();
        cell = object->GetCell();
    }
    FreeData();
    m_kind = RKScriptKindObject;
    m_payload.object.handle = handle;
    m_payload.object.cell = cell;
}

void RKScriptValue::SetObject(RKScriptObject* object)
{
    if (!object) {
        FreeData();
        return;
    }
    const RKScriptHandle handle = object->GetHandle();
    // Registered in the current table, the object is the one its handle
    // finds there.
    RKScriptObjectCell* cell = object->GetCell();
    if (!RKScriptObjectTable::CellObject(handle, cell)) {
        SetObjectHandle(handle);
        return;
    }
    object->AddRef();
    FreeData();
    m_kind = RKScriptKindObject;
    m_payload.object.handle = handle;
    m_payload.object.cell = cell;
}

void RKScriptValue::SetReference(RKScriptHandle base, const char* name)
{
    char* copy = CopyText(name ? name : "", MeasureText(name, -1));
    AddRefHandle(base);
    FreeData();
    m_kind = RKScriptKindReference;
    m_payload.reference.handle = base;
    m_payload.reference.name = copy;
}

const char* RKScriptValue::GetStringBuffer() const
{
    if (m_kind == RKScriptKindString)
        return m_payload.text.buffer;
    if (m_kind == RKScriptKindReference)
        return m_payload.reference.name;
    return nullptr;
}

RKScriptObject* RKScriptValue::LookUpObject() const
{
    return ::LookUpObject(m_payload.object.handle, m_payload.object.cell);
}

void RKScriptValue::ThrowNoObject()
{
    throw new RKScriptRuntimeException(RKScriptErrorNoObject);
}

RKScriptObject* RKScriptValue::GetReferenceObject() const
{
    if (m_kind != RKScriptKindReference)
        throw new RKScriptRuntimeException(RKScriptErrorReferenceExpected);
    return ObjectFromHandle(m_payload.reference.handle);
}

void RKScriptValue::ObjectDefaultValue(RKScriptValue& result, int32_t hint) const
{
    RKScriptObject* object = GetObject();
    if (!object) {
        result.SetString(kMissingObject);
        return;
    }
    result.Assign(*this);
    HeldReference hold(object);
    object->DefaultValue(result, hint);
}

bool RKScriptValue::ToBoolean() const
{
    switch (m_kind) {
    case RKScriptKindBoolean:
        return m_payload.flag;
    case RKScriptKindNumber:
        return !(m_payload.number == 0.0 || std::isnan(m_payload.number));
    case RKScriptKindString:
        return m_payload.text.length != 0;
    case RKScriptKindObject: {
        RKScriptValue temporary;
        ObjectDefaultValue(temporary, RKScriptHintNumber);
        if (temporary.IsObject())
            return m_payload.handle != 0;
        return temporary.ToBoolean();
    }
    default:
        return false;
    }
}

int32_t RKScriptValue::ToInteger() const
{
    switch (m_kind) {
    case RKScriptKindBoolean:
        return m_payload.flag ? 1 : 0;
    case RKScriptKindNumber: {
        double x = m_payload.number;
        if (std::isnan(x) || std::isinf(x) || std::fabs(x) >= 9223372036854775808.0)
            return 0;
        int64_t t = static_cast<int64_t>(x);
        return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t)));
    }
    case RKScriptKindString:
        return RKScriptParseLeadingInteger(m_payload.text.buffer);
    case RKScriptKindObject: {
        RKScriptValue temporary;
        ObjectDefaultValue(temporary, RKScriptHintNumber);
        if (temporary.IsObject())
            return 1;
        return temporary.ToInteger();
    }
    default:
        return 0;
    }
}

double RKScriptValue::ToNumber() const
{
    switch (m_kind) {
    case RKScriptKindBoolean:
        return m_payload.flag ? 1.0 : 0.0;
    case RKScriptKindNumber:
        return m_payload.number;
    case RKScriptKindString:
        return RKScriptParseLeadingNumber(m_payload.text.buffer);
    case RKScriptKindObject: {
        RKScriptValue temporary;
        ObjectDefaultValue(temporary, RKScriptHintNumber);
        if (temporary.IsObject())
            return 1.0;
        return temporary.ToNumber();
    }
    default:
        return 0.0;
    }
}

RKString& RKScriptValue::ToString(RKString& text) const
{
    switch (m_kind) {
    case RKScriptKindBoolean:
        text = m_payload.flag ? "true" : "false";
        break;
    case RKScriptKindNumber: {
        char buffer[48];
        int n = RKScriptFormatNumber(m_payload.number, 10, buffer);
        text.SetBuffer(buffer, n);
        break;
    }
    case RKScriptKindString:
        text.SetBuffer(m_payload.text.buffer, m_payload.text.length);
        break;
    case RKScriptKindObject: {
        RKScriptValue temporary;
        ObjectDefaultValue(temporary, RKScriptHintString);
        if (temporary.IsObject())
            text = "object";
        else
            temporary.ToString(text);
        break;
    }
    default:
        text.Empty();
        break;
    }
    return text;
}

void RKScriptValue::ConvertToBoolean()
{
    bool flag;
    switch (m_kind) {
    case RKScriptKindBoolean:
        return;
    case RKScriptKindNumber:
        flag = !(m_payload.number == 0.0 || std::isnan(m_payload.number));
        break;
    case RKScriptKindString:
        flag = m_payload.text.length != 0;
        break;
    case RKScriptKindObject:
        flag = true;
        break;
    default:
        flag = false;
        break;
    }
    SetBoolean(flag);
}

void RKScriptValue::ConvertToNumber()
{
    switch (m_kind) {
    case RKScriptKindUndefined:
        SetNumber(std::nan(""));
        break;
    case RKScriptKindNull:
    case RKScriptKindReference:
        SetNumber(0.0);
        break;
    case RKScriptKindBoolean:
        SetNumber(m_payload.flag ? 1.0 : 0.0);
        break;
    case RKScriptKindNumber:
        break;
    case RKScriptKindObject:
        ConvertToPrimitive(RKScriptHintNumber);
        ConvertToNumber();
        break;
    case RKScriptKindString:
        SetNumber(StringToNumber(m_payload.text.buffer));
        break;
    }
}

void RKScriptValue::ConvertToString()
{
    switch (m_kind) {
    case RKScriptKindUndefined:
        SetString("undefined");
        break;
    case RKScriptKindNull:
        SetString("null");
        break;
    case RKScriptKindBoolean:
        SetString(m_payload.flag ? "true" : "false");
        break;
    case RKScriptKindString:
        break;
    case RKScriptKindReference:
        SetString("");
        break;
    case RKScriptKindNumber: {
        char buffer[48];
        const int n = RKScriptNumberToText(m_payload.number, buffer);
        SetString(buffer, n);
        break;
    }
    case RKScriptKindObject:
        ConvertToPrimitive(RKScriptHintString);
        ConvertToString();
        break;
    }
}

void RKScriptValue::ConvertToObject()
{
    switch (m_kind) {
    case RKScriptKindBoolean:
    case RKScriptKindNumber:
    case RKScriptKindString: {
        if (!g_primitiveWrapper)
            throw new RKScriptRuntimeException(RKScriptErrorToObject);
        RKScriptObject* object = g_primitiveWrapper(*this);
        if (!object)
            throw new RKScriptRuntimeException(RKScriptErrorToObject);
        SetObject(object);
        break;
    }
    case RKScriptKindUndefined:
    case RKScriptKindNull:
        throw new RKScriptRuntimeException(RKScriptErrorToObject);
    default:
        break;
    }
}

void RKScriptValue::ConvertToPrimitive(int32_t hint)
{
    if (m_kind != RKScriptKindObject)
        return;
    RKScriptObject* object = GetObject();
    if (!object) {
        SetString(kMissingObject);
        return;
    }
    {
        HeldReference hold(object);
        object->DefaultValue(*this, hint);
    }
    if (m_kind == RKScriptKindObject || m_kind == RKScriptKindReference)
        throw new RKScriptRuntimeException(RKScriptErrorNotPrimitive);
}

void RKScriptValue::ConvertToInteger()
{
    if (m_kind != RKScriptKindNumber)
        ConvertToNumber();
    double x = m_payload.number;
    if (std::isnan(x))
        m_payload.number = 0.0;
    else if (x != 0.0 && !std::isinf(x))
        m_payload.number = std::trunc(x);
}

int32_t RKScriptValue::ToInt32()
{
    if (m_kind != RKScriptKindNumber)
        ConvertToNumber();
    return static_cast<int32_t>(Modulo32(m_payload.number));
}

uint32_t RKScriptValue::ToUint32()
{
    if (m_kind != RKScriptKindNumber)
        ConvertToNumber();
    return Modulo32(m_payload.number);
}

uint32_t RKScriptValue::NumberToUint32(double number)
{
    return Modulo32(number);
}

uint16_t RKScriptValue::ToUint16()
{
    if (m_kind != RKScriptKindNumber)
        ConvertToNumber();
    return static_cast<uint16_t>(Modulo32(m_payload.number) & 0xFFFF);
}

void RKScriptValue::Dereference(RKScriptExecutionContext*)
{
    if (m_kind != RKScriptKindReference)
        return;
    RKScriptHandle handle = m_payload.reference.handle;
    RKScriptObject* object = ObjectFromHandle(handle);
    if (!object)
        throw new RKScriptRuntimeException(handle ? RKScriptErrorBaseObjectGone : RKScriptErrorUndefinedName,
                                           m_payload.reference.name);
    RKString name(m_payload.reference.name);
    HeldReference hold(object);
    Assign(*object->Get(name));
    m_attributes = 0;
}

void RKScriptValue::PutReference(RKScriptExecutionContext* context, const RKScriptValue& value)
{
    if (m_kind != RKScriptKindReference)
        throw new RKScriptRuntimeException(RKScriptErrorNotAReference);
    RKString name(m_payload.reference.name);
    if (RKScriptObject* object = ObjectFromHandle(m_payload.reference.handle)) {
        HeldReference hold(object);
        object->Put(name, value);
        return;
    }
    RKScriptSession* session = context ? context->GetSession() : nullptr;
    RKScriptObject* global = session ? session->GetGlobalObject() : nullptr;
    if (global)
        global->Put(name, value);
}

bool RKScriptValue::LooseEquals(RKScriptValue& other)
{
    for (;;) {
        int32_t a = m_kind;
        int32_t b = other.m_kind;
        // Values of one kind compare as === compares them.
        if (a == b)
            return StrictEquals(other);
        if ((a == RKScriptKindUndefined && b == RKScriptKindNull) ||
            (a == RKScriptKindNull && b == RKScriptKindUndefined))
            return true;
        if (a == RKScriptKindNumber && b == RKScriptKindString) {
            other.ConvertToNumber();
        } else if ((a == RKScriptKindString && b == RKScriptKindNumber) || a == RKScriptKindBoolean) {
            ConvertToNumber();
        } else if (b == RKScriptKindBoolean) {
            other.ConvertToNumber();
        } else if ((a == RKScriptKindString || a == RKScriptKindNumber) && b == RKScriptKindObject) {
            other.ConvertToPrimitive(RKScriptHintNone);
        } else if (a == RKScriptKindObject && (b == RKScriptKindString || b == RKScriptKindNumber)) {
            ConvertToPrimitive(RKScriptHintNone);
        } else {
            return false;
        }
    }
}

bool RKScriptValue::StrictEquals(const RKScriptValue& other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case RKScriptKindUndefined:
    case RKScriptKindNull:
        return true;
    case RKScriptKindNumber:
        return m_payload.number == other.m_payload.number;
    case RKScriptKindString:
        return m_payload.text.length == other.m_payload.text.length &&
               std::memcmp(m_payload.text.buffer, other.m_payload.text.buffer,
                           static_cast<size_t>(m_payload.text.length)) == 0;
    case RKScriptKindBoolean:
        return m_payload.flag == other.m_payload.flag;
    case RKScriptKindObject:
        return m_payload.handle == other.m_payload.handle;
    default:
        return false;
    }
}

bool RKScriptValue::IsEqual(const RKScriptValue& a, const RKScriptValue& b)
{
    RKScriptValue x(a);
    RKScriptValue y(b);
    return x.LooseEquals(y);
}

bool RKScriptValue::IsNotEqual(const RKScriptValue& a, const RKScriptValue& b)
{
    return !IsEqual(a, b);
}

bool RKScriptValue::Relational(const RKScriptValue& p, const RKScriptValue& q, bool r)
{
    RKScriptValue x(p);
    RKScriptValue y(q);
    x.ConvertToPrimitive(RKScriptHintNumber);
    y.ConvertToPrimitive(RKScriptHintNumber);
    if (x.IsString() && y.IsString()) {
        int32_t n = x.m_payload.text.length < y.m_payload.text.length ? x.m_payload.text.length
                                                                       : y.m_payload.text.length;
        int c = std::memcmp(x.m_payload.text.buffer, y.m_payload.text.buffer, static_cast<size_t>(n));
        bool before = c < 0 || (c == 0 && x.m_payload.text.length < y.m_payload.text.length);
        return before != r;
    }
    x.ConvertToNumber();
    y.ConvertToNumber();
    double a = x.m_payload.number;
    double b = y.m_payload.number;
    if (std::isnan(a) || std::isnan(b))
        return false;
    if (a == b)
        return r;
    return (a < b) != r;
}

bool RKScriptValue::IsLess(const RKScriptValue& a, const RKScriptValue& b)
{
    return Relational(a, b, false);
}

bool RKScriptValue::IsLessOrEqual(const RKScriptValue& a, const RKScriptValue& b)
{
    return Relational(b, a, true);
}

bool RKScriptValue::IsGreater(const RKScriptValue& a, const RKScriptValue& b)
{
    return Relational(b, a, false);
}

bool RKScriptValue::IsGreaterOrEqual(const RKScriptValue& a, const RKScriptValue& b)
{
    return Relational(a, b, true);
}

RKString& RKScriptValue::ToLiteralText(RKString& text) const
{
    switch (m_kind) {
    case RKScriptKindUndefined:
        text = "undefined";
        break;
    case RKScriptKindNull:
    case RKScriptKindObject:
    case RKScriptKindReference:
        text = "null";
        break;
    case RKScriptKindBoolean:
        text = m_payload.flag ? "true" : "false";
        break;
    case RKScriptKindNumber: {
        char buffer[48];
        int n = RKScriptFormatNumber(m_payload.number, 6, buffer);
        text.SetBuffer(buffer, n);
        break;
    }
    case RKScriptKindString: {
        static const char kHex[] = "0123456789abcdef";
        std::string out;
        out.reserve(static_cast<size_t>(m_payload.text.length) + 2);
        out += '"';
        for (int32_t i = 0; i < m_payload.text.length; ++i) {
            unsigned char c = static_cast<unsigned char>(m_payload.text.buffer[i]);
            switch (c) {
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
            case '\'':
            case '\\':
                out += '\\';
                out += static_cast<char>(c);
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
                break;
            }
        }
        out += '"';
        text.SetBuffer(out.data(), static_cast<int32_t>(out.size()));
        break;
    }
    }
    return text;
}

const RKScriptValue& RKScriptValue::Undefined()
{
    static const RKScriptValue undefinedValue;
    return undefinedValue;
}

const RKScriptValue& RKScriptValue::Null()
{
    static const RKScriptValue nullValue(RKScriptKindNull);
    return nullValue;
}

void RKScriptValue::SetPrimitiveWrapper(PrimitiveWrapper wrapper)
{
    g_primitiveWrapper = wrapper;
}

char* RKScriptDuplicateText(const char* text)
{
    if (!text)
        return nullptr;
    return CopyText(text, static_cast<int32_t>(std::strlen(text)));
}

bool RKScriptNameMatches(const char* identifier, const char* name)
{
    if (!identifier || !name)
        return false;
    const unsigned char* i = reinterpret_cast<const unsigned char*>(identifier);
    const unsigned char* n = reinterpret_cast<const unsigned char*>(name);
    if (*n >= '0' && *n <= '9' && *n != *i && *i == '_')
        ++i;
    for (; *i && *n; ++i, ++n) {
        if (*i == *n)
            continue;
        if (*i == '_' && !IsIdentifierChar(*n))
            continue;
        return false;
    }
    return *i == 0 && *n == 0;
}

void RKScriptMakeIdentifier(RKString& text)
{
    if (text.IsEmpty())
        return;
    std::string out;
    const char* p = text.GetText();
    if (*p >= '0' && *p <= '9')
        out += '_';
    for (; *p; ++p)
        out += IsIdentifierChar(static_cast<unsigned char>(*p)) ? *p : '_';
    text.SetBuffer(out.data(), static_cast<int32_t>(out.size()));
}
