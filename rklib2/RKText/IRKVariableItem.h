#pragma once
// A run whose characters stand for the value of a variable: the variable's
// id, by which the document finds the runs to refresh.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKVariableItem = RKMakeGUID("{5E9639A4-D5CE-4B3B-952D-FD2BB37ED0E6}");

class IRKVariableItem : public virtual IRKUnknown {
public:
    virtual void SetVariableId(int32_t id) = 0;
    virtual int32_t GetVariableId() = 0;

protected:
    ~IRKVariableItem() = default;
};
