#pragma once
// Told by a watched array when one of its elements is assigned.
#include "rklib2/RKUtil2/RKString.h"

class RKScriptValue;

class PLXArrayElementListener {
public:
    virtual void ElementChanged(const RKString& arrayName, const RKString& elementName, const RKScriptValue& value) = 0;

protected:
    ~PLXArrayElementListener() = default;
};
