#pragma once
// The standard implementation of IRKUnknown. A component class derives from
// RKUnknown plus its interfaces (each deriving virtually from IRKUnknown),
// answers its own ids in QueryInterface and passes the rest to its base.
#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKReferenceClass2.h"

class RKUnknown : public virtual IRKUnknown, public RKReferenceClass2 {
public:
    RKUnknown() = default;
    // Answers IID_IRKUnknown and IID_IRKReferenceClass2.
    bool QueryInterface(RKREFIID iid, void** out) override;

protected:
    // For derived classes: stores the interface with a reference added.
    template <class I>
    bool Answer(I* interface, void** out)
    {
        interface->AddRef();
        *out = interface;
        return true;
    }
};
