#pragma once
// Told by a scope when one of its variables has changed.
#include "rklib2/RKUtil2/RKString.h"

class RKScriptValue;

class PLXVariableChangedCallback {
public:
    virtual void VariableChanged(const RKString& name, const RKScriptValue& value) = 0;

protected:
    ~PLXVariableChangedCallback() = default;
};
