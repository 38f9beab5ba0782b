#pragma once
// The interface base: every interface derives virtually from it, so an
// object holds one IRKUnknown part however many interfaces it implements.
#include "rklib2/RKUtil2/IRKReferenceClass2.h"

inline constexpr RKGUID IID_IRKUnknown = RKMakeGUID("{49090F6B-B69B-4DDE-B73F-846C4678BD1E}");

class IRKUnknown : public virtual IRKReferenceClass2 {
public:
    // On success the out pointer receives the requested interface of the same
    // object with one reference added; on failure null, and false.
    virtual bool QueryInterface(RKREFIID iid, void** out) = 0;

protected:
    ~IRKUnknown() = default;
};

// Queries into a typed out pointer.
template <class T>
bool RKQueryInterface(IRKUnknown* object, RKREFIID iid, T** out)
{
    if (!object) {
        *out = nullptr;
        return false;
    }
    void* p = nullptr;
    bool ok = object->QueryInterface(iid, &p);
    *out = static_cast<T*>(p);
    return ok;
}
