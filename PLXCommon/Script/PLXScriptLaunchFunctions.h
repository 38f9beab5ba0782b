#pragma once
// The global functions that reach outside the publication: "LaunchFile"
// and "LaunchURL" hand the player a launch action, which asks the reader
// before any program starts and opens only web, mail and file links;
// "SendEmail" opens the reader's mail composer with the message.
#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class PLXScriptLaunchFunctions {
public:
    static const PLXScriptMethodEntry MethodTable[];
};
