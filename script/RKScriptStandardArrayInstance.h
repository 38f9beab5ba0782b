#pragma once
// A script array: an ordinary object whose elements are properties named by
// decimal numbers ("0", "1", ...) and whose "length" (a real property, not
// enumerated, not deletable) is kept one above the highest index stored, or
// at the last length assigned. Arrays are sparse. The player's own script
// array class derives from this one and keeps its rules.
#include <cstdint>

#include "script/RKScriptStandardInstance.h"

class RKScriptStandardArrayInstance : public RKScriptStandardInstance {
public:
    // An empty array of length 0.
    RKScriptStandardArrayInstance();

    RKScriptObject* GetPrototype() override;
    int32_t GetObjectType() override;
    const RKScriptValue* GetPrimitiveValue() override;
    bool Put(const RKString& name, const RKScriptValue& value) override;

    uint32_t GetLength() const { return m_length; }

    // The Put rule that arrays and the Array prototype share: a stored index
    // at or above the length moves the length; assigning "length" removes
    // the elements at and above the new length (run-time error 1018 for a
    // length that is not a whole number from 0 to 4294967295). store is the
    // object's plain store (the base Put).
    using BaseStore = bool (*)(RKScriptObject* object, const RKString& name, const RKScriptValue& value);
    static bool ArrayPut(RKScriptObject* object, uint32_t& length, const RKString& name, const RKScriptValue& value,
                         BaseStore store);
    // The store of the engine's arrays: the base Put once ArrayPut has
    // found that CanPut allows it (nothing has changed since).
    static bool PlainStore(RKScriptObject* object, const RKString& name, const RKScriptValue& value);
    // Put of the element named by the digits of index: what Put of that
    // name does.
    bool PutElement(uint32_t index, const RKScriptValue& value);
    // The rest of PutElement for an element below a million that the array
    // lacks, once CanPutElement has allowed it.
    void AddMissingElement(uint32_t index, const RKScriptValue& value)
    {
        GetPropertyTable().AddElement(index, value);
        if (index >= m_length)
            MoveLength(index + 1);
    }
    // The index a property name stands for, or false when the name is not
    // the exact decimal text of an index below 4294967295.
    static bool IsIndexName(const RKString& name, uint32_t& index);
    // The name of an element: its index in decimal digits ("%u").
    static RKString IndexName(uint32_t index);
    // "length".
    static const RKString& LengthName();
    // Inserts "length" (number, not enumerated, not deletable) straight into
    // the table.
    static void InsertLengthProperty(RKScriptObject* object, uint32_t length);

private:
    void MoveLength(uint32_t length);

    uint32_t m_length = 0;
};
