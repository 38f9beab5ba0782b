#pragma once
// A page whose content cannot be had (no handle of its part, a missing
// content folder or a short record in it).
#include "rklib2/RKUtil2/RKException.h"

class PLXPageCannotLoadException : public RKException {
public:
    PLXPageCannotLoadException() = default;
};
