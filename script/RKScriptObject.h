#pragma once
// The base of every object a script can see: standard constructors,
// prototypes and instances, activation and argument objects, global objects
// and every publication object of the bindings. It keeps its properties in a
// small hash table of names to values, exposes the object protocol as
// virtual operations, and is reference counted by the values that name it
// (through its handle in the object table).
#include <cstdint>

#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptPropertyTable.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

class RKScriptExecutionContext;
class RKScriptObjectTable;
struct RKScriptObjectCell;

// Type codes: the low four bits give the family, the bits above the class
// of the standard family.
enum RKScriptObjectFamily : int32_t {
    RKScriptFamilyGlobal = 1,
    RKScriptFamilyActivation = 2,
    RKScriptFamilyStandard = 3,
    RKScriptFamilyExtension = 4,
    RKScriptFamilyBuiltIn = 5,
};
enum RKScriptStandardClass : int32_t {
    RKScriptClassObject = 16,
    RKScriptClassFunction = 32,
    RKScriptClassArray = 48,
    RKScriptClassString = 64,
    RKScriptClassBoolean = 80,
    RKScriptClassNumber = 96,
    RKScriptClassMath = 112,
    RKScriptClassDate = 128,
    RKScriptClassDebug = 2048,
};
constexpr int32_t RKScriptTypeFunctionInstance = static_cast<int32_t>(RKScriptFamilyStandard) | static_cast<int32_t>(RKScriptClassFunction); // 35
constexpr int32_t RKScriptTypeBuiltInFunction = 2053;

class RKScriptObject {
public:
    class PropertyEnumerator {
    public:
        PropertyEnumerator() = default;
        virtual ~PropertyEnumerator() = default;
        PropertyEnumerator(const PropertyEnumerator&) = delete;
        PropertyEnumerator& operator=(const PropertyEnumerator&) = delete;
    };

    // Walks the own properties, then those of the prototype chain.
    class BasicPropertyEnumerator : public PropertyEnumerator {
    public:
        enum Phase { AtStart, InOwn, InPrototype, Finished };

        Phase phase = AtStart;
        // The next own entry to yield (null at the end of the own properties).
        RKScriptPropertyTable::Entry* next = nullptr;
        bool prototypeFetched = false;
        // The prototype, not owned; found again through its handle when it
        // has one, so an enumerator never follows a prototype that has gone.
        RKScriptObject* prototype = nullptr;
        RKScriptHandle prototypeHandle = 0;
        PropertyEnumerator* prototypeEnumerator = nullptr;
    };

    // register: registers in the object table at once.
    explicit RKScriptObject(bool registerNow = false);
    virtual ~RKScriptObject();
    RKScriptObject(const RKScriptObject&) = delete;
    RKScriptObject& operator=(const RKScriptObject&) = delete;

    // Registers the object on first use and answers its handle (0 when there
    // is no object table).
    RKScriptHandle GetHandle();
    // The handle without registering.
    RKScriptHandle PeekHandle() const { return m_handle; }
    int32_t GetReferenceCount() const { return m_referenceCount; }

    // Virtual operations, in the order of their slots.
    virtual void AddRef() { ++m_referenceCount; }
    // (Inline: subclasses end theirs with this one.)
    virtual void Release()
    {
        if (m_referenceCount <= 0)
            return;
        if (--m_referenceCount == 0)
            FinalRelease();
    }
    virtual void Register();
    virtual RKScriptObject* GetPrototype();
    virtual int32_t GetObjectType();
    virtual const RKScriptValue* GetPrimitiveValue();
    // The own property's stored value; else the prototype's Get; with no
    // prototype the shared undefined value. Never null.
    virtual const RKScriptValue* Get(const RKString& name);
    // Nothing is stored (answer false) when CanPut refuses the name;
    // otherwise the own property is overwritten with Assign (attributes
    // included) or a copy is added.
    virtual bool Put(const RKString& name, const RKScriptValue& value);
    virtual bool CanPut(const RKString& name);
    // CanPut of the name the decimal digits of index write (index below a
    // billion), without writing them out. A class that overrides CanPut
    // overrides this too.
    virtual bool CanPutElement(uint32_t index);
    virtual bool HasProperty(const RKString& name);
    // Whether an own property, where there is one, is what HasProperty and
    // Get answer for its name, so that a lookup may read it directly. False
    // here; a class that says true and is derived from must stay so (a
    // subclass overriding Get or HasProperty otherwise answers false).
    virtual bool AnswersOwnPropertiesFirst() const { return false; }
    virtual bool Delete(const RKString& name);
    // Hint 0 is taken as Number; String tries "toString" then "valueOf",
    // the others "valueOf" then "toString"; run-time error 1023 when neither
    // gives a primitive.
    virtual void DefaultValue(RKScriptValue& result, int32_t hint);
    virtual RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context,
                                      RKScriptValue* arguments, int32_t count, const RKScriptValue& thisValue);
    virtual RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                                 int32_t count, const RKScriptValue& thisValue);
    // As Put without asking CanPut.
    virtual void PutDirect(const RKString& name, const RKScriptValue& value);
    // Removes an own property whatever its attributes.
    virtual bool RemoveProperty(const RKString& name);
    virtual PropertyEnumerator* CreatePropertyEnumerator();
    // The next property name (own ones first, then the prototype's), or null
    // at the end, when the enumerator is also deleted and set to null. The
    // name stays valid until the property is removed.
    virtual const RKString* NextProperty(PropertyEnumerator*& enumerator);
    virtual void Initialise();
    virtual void ClearProperties();
    virtual void FinalRelease();

    // Helpers for subclasses and the engine.
    // The own property's value, or null.
    RKScriptValue* GetOwnProperty(const RKString& name) const;
    bool HasOwnProperty(const RKString& name) const { return GetOwnProperty(name) != nullptr; }
    // Stores a copy with the given attributes, whatever CanPut says.
    void PutDirect(const RKString& name, const RKScriptValue& value, int32_t attributes);
    RKScriptPropertyTable& GetPropertyTable() { return m_properties; }
    // Ends an enumeration before it is exhausted.
    void DeletePropertyEnumerator(PropertyEnumerator*& enumerator);

    // Called by the object table.
    void SetHandle(RKScriptHandle handle, RKScriptObjectTable* table, RKScriptObjectCell* cell)
    {
        m_handle = handle;
        m_table = table;
        m_cell = cell;
    }
    // The cell of the object's registration, or null.
    RKScriptObjectCell* GetCell() const { return m_cell; }

private:
    bool OwnsEnumerator(PropertyEnumerator* enumerator) const;
    // Moves enumerators off an entry that is about to be removed.
    void EnumeratorsForget(RKScriptPropertyTable::Entry* entry);
    void RemoveEntry(RKScriptPropertyTable::Entry* entry);
    void DeleteEnumerator(PropertyEnumerator* enumerator);

    int32_t m_referenceCount = 0;
    RKScriptHandle m_handle = 0;
    RKScriptObjectTable* m_table = nullptr;
    RKScriptObjectCell* m_cell = nullptr;
    RKScriptPropertyTable m_properties;
    RKList<PropertyEnumerator*>* m_enumerators = nullptr;
};

// "Global", "Activation", "Extension", "BuiltIn", the standard class names,
// "Unknown Standard" or "Unknown".
const char* RKScriptObjectTypeName(int32_t code);
// Whether typeof calls the object a function: a script function instance or
// a built-in method object; constructors and other objects are not.
bool RKScriptObjectIsFunction(RKScriptObject* object);
