#pragma once
// The common base of the draw-object managers (styles of the drawing module;
// fonts, font families and text transforms of the text library).
#include <cstdint>

#include "rklib2/RKUtil2/IRKDrawObjectMan.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKDrawObjectMan : public RKUnknown, public virtual IRKDrawObjectMan {
public:
    RKDrawObjectMan() = default;
    ~RKDrawObjectMan() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    IRKDrawObject* SelectCurrent(const int16_t& id) override;
    IRKDrawObject* Add(IRKDrawObject* object) override;
    int16_t FindEqual(IRKDrawObject* object) override;
    IRKDrawObject* GetObject(const int16_t& id) override;
    bool Remove(const int16_t& id) override;
    IRKDrawObject* GetCurrent() override;
    int16_t GetCurrentId() override;
    IRKDrawObject* GetFirst(RKDrawObjectPosition& position) override;
    IRKDrawObject* GetNext(RKDrawObjectPosition& position) override;

    // Nothing for null, nor when the default object has the same id.
    virtual void SetDefault(IRKDrawObject* object);
    // The id of an equal stored object; otherwise stores the object at the
    // head (reference added) and answers -1.
    virtual int16_t Insert(IRKDrawObject* object);
    // Releases the stored objects, then the default, then the current one.
    virtual void RemoveAll();

    int32_t GetCount() const { return m_objects.GetCount(); }

protected:
    // The kind's select operation of an object (the object itself for one
    // that is not an RKDrawObject).
    static IRKDrawObject* SelectObject(IRKDrawObject* object);

private:
    RKList<IRKDrawObject*> m_objects; // newest first, one reference each
    IRKDrawObject* m_current = nullptr;
    IRKDrawObject* m_default = nullptr;
};
