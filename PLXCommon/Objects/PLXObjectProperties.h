#pragma once
// Base of every properties record (code 0/0/0).
#include "PLXCommon/Objects/PLXFileDataObject.h"

class PLXObjectProperties : public PLXFileDataObject {
public:
    PLXObjectProperties() = default;
    PLXObjectProperties(const PLXObjectProperties&) = default;

    // A new copy of this record; null in the base.
    virtual PLXObjectProperties* Clone() const { return nullptr; }
    // Takes the values of another record of the same class.
    virtual void CopyFrom(const PLXObjectProperties& other) { (void)other; }
    // The record as the class whose tag is given (a class's own static
    // member), or null: what dynamic_cast answers for the classes that
    // override it, without searching the class tree on every lookup.
    virtual void* AsKind(const void* tag) { (void)tag; return nullptr; }
};
