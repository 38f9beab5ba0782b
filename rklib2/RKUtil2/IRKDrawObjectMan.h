#pragma once
// A store of draw objects without duplicates, reached by 16-bit id, with a
// current object (the one drawing selects) and a default object that is also
// a one-entry cache of the last object found.
#include <cstdint>

#include "rklib2/RKUtil2/IRKDrawObject.h"
#include "rklib2/RKUtil2/RKList.h"

inline constexpr RKGUID IID_IRKDrawObjectMan = RKMakeGUID("{64EA4A48-7248-4A6E-9827-24931BB6558E}");

// A place in the stored objects, newest first; valid until the store changes.
using RKDrawObjectPosition = RKList<IRKDrawObject*>::Position;

class IRKDrawObjectMan : public virtual IRKUnknown {
public:
    // -1 with a current object selects it again; otherwise the object of the
    // id becomes current (none for an id nobody has). Answers the select
    // operation's result (no reference added), null when there is no object.
    virtual IRKDrawObject* SelectCurrent(const int16_t& id) = 0;
    // Stores the object unless an equal one is stored, then selects the one
    // stored.
    virtual IRKDrawObject* Add(IRKDrawObject* object) = 0;
    // The id of a stored object equal to this one (the default object tried
    // first), which becomes the default object; -1 when none.
    virtual int16_t FindEqual(IRKDrawObject* object) = 0;
    // The object of the id, with a reference added; null for none or a negative id.
    virtual IRKDrawObject* GetObject(const int16_t& id) = 0;
    virtual bool Remove(const int16_t& id) = 0;
    virtual IRKDrawObject* GetCurrent() = 0; // reference added
    virtual int16_t GetCurrentId() = 0;      // -1 without a current object
    virtual IRKDrawObject* GetFirst(RKDrawObjectPosition& position) = 0; // reference added
    virtual IRKDrawObject* GetNext(RKDrawObjectPosition& position) = 0;  // reference added

protected:
    ~IRKDrawObjectMan() = default;
};
