#pragma once
// What a requester of a learning-management call gives the manager: told
// once when the call is complete; reference counted.
#include <cstdint>

class RKScriptValue;

class IPLXSCORMManagerCallback {
public:
    virtual void OnComplete(const RKScriptValue& value, int32_t code) = 0;
    virtual void AddRef() = 0;
    virtual void Release() = 0;

protected:
    ~IPLXSCORMManagerCallback() = default;
};
