#pragma once
// The kinds the fuzz targets register: a placed-object kind with events,
// and the data kinds of events, actions and triggers.
#include "PLXCommon/Actions/PLXCustomAction.h"
#include "PLXCommon/Actions/PLXCustomTrigger.h"
#include "PLXCommon/Actions/PLXEvent.h"
#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Actions/PLXSynchronizationTrigger.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObject.h"

class PLXFuzzObject : public PLXObject {
public:
    explicit PLXFuzzObject(const PLXObjectCode& code) : PLXObject(code) { GetPropertySets().CreateDefaultSet(); }
    PLXFuzzObject(const PLXFuzzObject& other) : PLXObject(other) {}
    PLXObjectProperties* CreateProperties() override { return new PLXObjectObjectProperties; }
    PLXObject* Clone() const override { return new PLXFuzzObject(*this); }
};

inline void PLXFuzzRegisterKinds()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    PLXClassRegistry::Register(nullptr, 1, 1, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
        return new PLXFuzzObject(PLXObjectCode::FromWords(w0, w1));
    });
    PLXClassRegistry::Register(nullptr, 3, 0, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXEvent; });
    PLXClassRegistry::Register(nullptr, 3, 1, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXObjectAction; });
    PLXClassRegistry::Register(nullptr, 3, 3, [](uint32_t, uint32_t) -> PLXCodedObject* {
        return new PLXPlayerGotoPageAction;
    });
    PLXClassRegistry::Register(nullptr, 3, 17, [](uint32_t, uint32_t) -> PLXCodedObject* {
        return new PLXSynchronizationTrigger;
    });
    PLXClassRegistry::Register(nullptr, 3, 104, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXCustomAction; });
    PLXClassRegistry::Register(nullptr, 3, 105, [](uint32_t, uint32_t) -> PLXCodedObject* { return new PLXCustomTrigger; });
}
