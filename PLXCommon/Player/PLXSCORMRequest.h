#pragma once
// One learning-management call waiting in the manager's queue; copies hold
// their own reference to the callback.
#include <cstdint>

#include "PLXCommon/Player/IPLXSCORMManagerCallback.h"
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptValue.h"

class PLXSCORMRequest {
public:
    enum Kind : int32_t { kInitialize = 0, kCommit = 1, kFinish = 2, kGetValue = 3, kSetValue = 4 };

    PLXSCORMRequest(int32_t kind, IPLXSCORMManagerCallback* callback);
    PLXSCORMRequest(const PLXSCORMRequest& other);
    PLXSCORMRequest& operator=(const PLXSCORMRequest& other);
    ~PLXSCORMRequest();

    // The JavaScript call the hosting page runs.
    RKString GetCallText() const;
    // The text as a JavaScript string body: backslashes, quotes and control
    // characters escaped, so nothing ends the string early.
    static RKString EscapeForScript(const char* text);

    int32_t kind;
    RKString element;
    RKScriptValue value;
    RKString text;
    IPLXSCORMManagerCallback* callback;
};
