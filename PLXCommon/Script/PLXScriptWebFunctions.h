#pragma once
// The global functions that post to web servers from a script:
// "InternetPostData" and "InternetGetData". Both wait for the answer inside
// a script thread.
#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "rklib2/RKUtil2/RKString.h"

class RKScriptValue;

class PLXScriptWebFunctions {
public:
    static const PLXScriptMethodEntry MethodTable[];

    // The body a script's data gives: an object's enumerable properties as
    // name=value joined by "&", object values left out, nothing encoded;
    // any other value its text.
    static RKString DataText(const RKScriptValue& data);
};
