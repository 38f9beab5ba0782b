#pragma once
// The saturating conversion lives with the utilities; the vector code names it here.
#include "rklib2/RKUtil2/RKSaturate.h"
