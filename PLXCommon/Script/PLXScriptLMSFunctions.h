#pragma once
// The learning-management functions only the publication's scope carries:
// the hosting page's start and end calls and the manager's five requests,
// under two spellings each for set and get.
#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class PLXScriptLMSFunctions {
public:
    static const PLXScriptMethodEntry MethodTable[];
};
