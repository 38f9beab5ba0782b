#pragma once
// What uses resources whose names may depend on publication variables: the
// scope those names are resolved in, and the news that a resource's state
// changed.
#include <cstdint>

class PLXScriptGlobalObject;

class PLXResourceUser {
public:
    virtual ~PLXResourceUser() = default;
    // The script scope of the page instance holding the user, or null.
    virtual PLXScriptGlobalObject* GetScriptScope() = 0;
    virtual void ResourceStateChanged(int32_t value) { (void)value; }
};
