#pragma once
// The single value type of the script language: a kind, a word of property
// attribute flags and a payload. Objects are never held by pointer: an Object
// value holds a handle into the object table, so a value that outlives its
// object finds "no object" instead of freed memory. (It also keeps the cell
// of the object's registration, which answers for the table while it still
// matches: see RKScriptObjectCell.) A Reference names a
// property of an object (the base handle, 0 for none, and the name); it is
// what identifiers and member selections give before they are read or written.
// A String's text never changes once made, so copies of a value share it.
//
// Conversions come in two families that differ in several cases: read-only
// ones (ToBoolean, ToInteger, ToNumber, ToString) answer a plain value; the
// in-place ones (Convert...) change the value's own kind.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "rklib2/RKUtil2/RKString.h"

class RKScriptObject;
class RKScriptExecutionContext;
class RKScriptObjectTable;

using RKScriptHandle = uint32_t;

// Where a value finds its object without a lookup: the table and handle the
// object is registered under, and the object. A cell answers only while both
// still match (it is taken again for another object once its own has left
// its table), so what it answers is what the table would. Cells are never
// freed: a value that outlives its object, or the table, may still point at
// one.
struct RKScriptObjectCell {
    std::atomic<RKScriptHandle> handle{0};
    std::atomic<RKScriptObjectTable*> table{nullptr}; // null while unused
    RKScriptObject* object = nullptr;
    RKScriptObjectCell* nextFree = nullptr;
};

// The table of the script running on this thread (RKScriptObjectTable's
// RunScope sets it), or null.
extern constinit thread_local RKScriptObjectTable* t_scriptRunningTable;

enum RKScriptValueKind : int32_t {
    RKScriptKindUndefined = 0,
    RKScriptKindNull = 1,
    RKScriptKindBoolean = 2,
    RKScriptKindNumber = 3,
    RKScriptKindString = 4,
    RKScriptKindObject = 5,
    RKScriptKindReference = 6,
};

// Attribute flags; they matter when the value is stored as a property.
enum RKScriptAttributes : int32_t {
    RKScriptAttributeReadOnly = 0x10,   // Put leaves the property unchanged
    RKScriptAttributeDontEnum = 0x20,   // for-in skips the property
    RKScriptAttributeDontDelete = 0x40, // Delete answers false
};

// Hints of ConvertToPrimitive and DefaultValue.
enum RKScriptHint : int32_t {
    RKScriptHintNone = 0,
    RKScriptHintNumber = 3,
    RKScriptHintString = 4,
};

class RKScriptValue {
public:
    RKScriptValue() : m_kind(RKScriptKindUndefined), m_attributes(0) { m_payload.number = 0; }
    // Undefined or Null (a kind without payload).
    explicit RKScriptValue(RKScriptValueKind kind);
    RKScriptValue(int value);
    RKScriptValue(double value);
    // A flag would silently become the Number 0 or 1: use MakeBoolean.
    RKScriptValue(bool) = delete;
    // A String; length -1 measures the text up to its NUL; null is the empty text.
    RKScriptValue(const char* text, int32_t length = -1);
    // An Object value; a null pointer gives Undefined. The object is
    // registered in the object table when it has no handle yet.
    explicit RKScriptValue(RKScriptObject* object);
    // A Reference to the named property of the object with the handle.
    RKScriptValue(RKScriptHandle base, const char* name);
    RKScriptValue(const RKScriptValue& other) : m_kind(other.m_kind), m_attributes(other.m_attributes)
    {
        m_payload = other.m_payload;
        if (m_kind >= RKScriptKindString)
            CopyOwnedPayload();
    }
    RKScriptValue(RKScriptValue&& other) noexcept;
    virtual ~RKScriptValue()
    {
        if (m_kind >= RKScriptKindString)
            FreeData();
    }

    RKScriptValue& operator=(const RKScriptValue& other)
    {
        Assign(other);
        return *this;
    }
    RKScriptValue& operator=(RKScriptValue&& other) noexcept
    {
        if (m_kind >= RKScriptKindString || this == &other)
            return MoveAssign(other);
        m_kind = other.m_kind;
        m_attributes = other.m_attributes;
        m_payload = other.m_payload;
        other.m_kind = RKScriptKindUndefined;
        other.m_payload.number = 0;
        return *this;
    }

    static RKScriptValue MakeBoolean(bool flag);
    static RKScriptValue MakeObjectHandle(RKScriptHandle handle);

    // Copy from another value: kind, attributes and payload (text and names
    // duplicated, a reference added for a handle).
    virtual void Assign(const RKScriptValue& other);
    // The same as Assign without the virtual call; kinds that own nothing
    // are copied inline (the engine's hot paths copy mostly numbers).
    void CopyFrom(const RKScriptValue& other)
    {
        if (m_kind < RKScriptKindString && other.m_kind < RKScriptKindString) {
            m_kind = other.m_kind;
            m_attributes = other.m_attributes;
            // These kinds keep all they hold in the first eight bytes (a
            // flag is written over a zero number); a wider load of a value
            // just written eight bytes at a time would stall the copy.
            std::memcpy(&m_payload, &other.m_payload, sizeof(double));
        } else {
            RKScriptValue::Assign(other);
        }
    }

    // Setters release the old payload and keep the attributes.
    void SetUndefined()
    {
        if (m_kind >= RKScriptKindString)
            FreeData();
        m_kind = RKScriptKindUndefined;
        m_payload.number = 0;
    }
    void SetNull();
    void SetBoolean(bool flag)
    {
        if (m_kind >= RKScriptKindString)
            FreeData();
        m_kind = RKScriptKindBoolean;
        m_payload.number = 0;
        m_payload.flag = flag;
    }
    void SetInteger(int value) { SetNumber(value); }
    void SetNumber(double value)
    {
        if (m_kind >= RKScriptKindString)
            FreeData();
        m_kind = RKScriptKindNumber;
        m_payload.number = value;
    }
    void SetString(const char* text, int32_t length = -1);
    void SetObjectHandle(RKScriptHandle handle);
    void SetObject(RKScriptObject* object);
    void SetReference(RKScriptHandle base, const char* name);
    void SetAttributes(int32_t flags) { m_attributes = flags; }
    // A buffer for the bytes of a new text (length bytes and the NUL after
    // them, already set), to be filled and then given to AttachString.
    static char* NewStringBuffer(int32_t length);
    // Takes over a buffer from NewStringBuffer (null: the empty text).
    void AttachString(char* buffer, int32_t length);
    // Appends the bytes to the text of a String that this value alone
    // holds, in its own buffer (grown with room to spare; run-time error
    // 1001 past the longest text). False, with nothing done, for a text
    // that is shared or a value of another kind. The bytes may not be
    // the value's own.
    bool AppendToOwnText(const char* text, int32_t length);

    // Reading without conversion.
    RKScriptValueKind GetKind() const { return static_cast<RKScriptValueKind>(m_kind); }
    int32_t GetAttributes() const { return m_attributes; }
    double GetNumber() const { return m_payload.number; }
    bool GetBoolean() const { return m_payload.flag; }
    // The text of a String, the name of a Reference; null for other kinds.
    const char* GetStringBuffer() const;
    int32_t GetStringLength() const { return m_kind == RKScriptKindString ? m_payload.text.length : 0; }
    // The handle of an Object or the base handle of a Reference; 0 otherwise.
    RKScriptHandle GetHandle() const
    {
        return m_kind == RKScriptKindObject      ? m_payload.handle
               : m_kind == RKScriptKindReference ? m_payload.reference.handle
                                                 : 0;
    }
    const char* GetReferenceName() const { return m_kind == RKScriptKindReference ? m_payload.reference.name : nullptr; }
    bool IsUndefined() const { return m_kind == RKScriptKindUndefined; }
    bool IsNull() const { return m_kind == RKScriptKindNull; }
    bool IsString() const { return m_kind == RKScriptKindString; }
    bool IsNumber() const { return m_kind == RKScriptKindNumber; }
    bool IsObject() const { return m_kind == RKScriptKindObject; }
    bool IsReference() const { return m_kind == RKScriptKindReference; }
    bool IsPrimitive() const { return m_kind <= RKScriptKindString; }

    // Object access.
    // The live object of an Object value; null for other kinds or a gone object.
    // (Inline: a running script's values find their objects through their
    // cells, which answer for its table.)
    RKScriptObject* GetObject() const
    {
        if (m_kind != RKScriptKindObject)
            return nullptr;
        if (const RKScriptObjectCell* cell = m_payload.object.cell) {
            RKScriptObjectTable* table = cell->table.load(std::memory_order_relaxed);
            if (table && table == t_scriptRunningTable &&
                cell->handle.load(std::memory_order_relaxed) == m_payload.object.handle)
                return cell->object;
        }
        return LookUpObject();
    }
    // The live object of an Object value; run-time error 1030 when there is none.
    RKScriptObject* GetObjectChecked() const
    {
        if (RKScriptObject* object = GetObject())
            return object;
        ThrowNoObject();
    }
    // The live base object of a Reference, or null; other kinds raise 1011.
    RKScriptObject* GetReferenceObject() const;

    // Read-only conversions.
    bool ToBoolean() const;
    int32_t ToInteger() const;
    double ToNumber() const;
    RKString& ToString(RKString& text) const;

    // In-place conversions.
    void ConvertToBoolean();
    void ConvertToNumber();
    void ConvertToString();
    void ConvertToObject();
    void ConvertToPrimitive(int32_t hint);
    void ConvertToInteger();
    int32_t ToInt32();
    uint32_t ToUint32();
    uint16_t ToUint16();
    // What ToUint32 gives for a Number value holding the number.
    static uint32_t NumberToUint32(double number);

    // References.
    // A Reference becomes a copy of the named property's value (attributes
    // 0); other kinds are unchanged.
    void Dereference(RKScriptExecutionContext* context = nullptr);
    // Stores a value into the property a Reference names; with the base gone
    // (or none) it goes to the global object of the context's session.
    void PutReference(RKScriptExecutionContext* context, const RKScriptValue& value);

    // Comparison.
    // The language's ==; may convert both operands in place.
    bool LooseEquals(RKScriptValue& other);
    // The language's ===.
    bool StrictEquals(const RKScriptValue& other) const;
    // On copies of the two values, which stay unchanged.
    static bool IsEqual(const RKScriptValue& a, const RKScriptValue& b);
    static bool IsNotEqual(const RKScriptValue& a, const RKScriptValue& b);
    static bool IsLess(const RKScriptValue& a, const RKScriptValue& b);
    static bool IsLessOrEqual(const RKScriptValue& a, const RKScriptValue& b);
    static bool IsGreater(const RKScriptValue& a, const RKScriptValue& b);
    static bool IsGreaterOrEqual(const RKScriptValue& a, const RKScriptValue& b);

    // The value written as script source.
    RKString& ToLiteralText(RKString& text) const;

    // The two shared constants of the program.
    // Longest text the engine builds (concatenation, join), on both paths;
    // CheckStringLength raises run-time error 1001 for a longer one.
    static void SetMaxStringLength(int32_t length);
    static int32_t GetMaxStringLength();
    static void CheckStringLength(int64_t length);

    static const RKScriptValue& Undefined();
    static const RKScriptValue& Null();

    // Makes the Boolean, Number or String instance that wraps a primitive
    // (installed by the standard library). Without one, ConvertToObject of a
    // primitive raises run-time error 1020.
    using PrimitiveWrapper = RKScriptObject* (*)(const RKScriptValue& primitive);
    static void SetPrimitiveWrapper(PrimitiveWrapper wrapper);

private:
    // GetObject of an Object value whose cell does not answer.
    [[gnu::noinline]] RKScriptObject* LookUpObject() const;
    [[noreturn]] static void ThrowNoObject();
    RKScriptValue& MoveAssign(RKScriptValue& other) noexcept;
    // Assign when one of the two owns something (out of line, so the
    // copies of plain kinds stay short).
    [[gnu::noinline]] void AssignOwned(const RKScriptValue& other);
    void FreeData();
    // After a bitwise copy of another value's payload: own copies of texts
    // and names, a reference added for a handle.
    void CopyOwnedPayload();
    // The relational rule: (p sorts before q) XOR r, false with NaN, r when equal.
    static bool Relational(const RKScriptValue& p, const RKScriptValue& q, bool r);
    // For read-only conversions of an Object: its default value for the hint.
    void ObjectDefaultValue(RKScriptValue& result, int32_t hint) const;

    int32_t m_kind;
    int32_t m_attributes;
    union Payload {
        bool flag;
        double number;
        struct {
            char* buffer;
            int32_t length;
        } text;
        RKScriptHandle handle;
        // An Object: the handle, and the cell of the object found under it
        // when the value was made (checked before use; null: none found).
        struct {
            RKScriptHandle handle;
            RKScriptObjectCell* cell;
        } object;
        struct {
            RKScriptHandle handle;
            char* name;
        } reference;
    } m_payload;
};

// A heap copy (new[]) of a NUL-terminated text; null for null.
char* RKScriptDuplicateText(const char* text);
// Whether a script identifier stands for a publication object's name.
bool RKScriptNameMatches(const char* identifier, const char* name);
// Turns an object name into a script identifier in place.
void RKScriptMakeIdentifier(RKString& text);
