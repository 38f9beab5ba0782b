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
};
