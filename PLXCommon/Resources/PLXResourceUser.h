#pragma once
// What uses a resource and wants to hear when its data has changed. A
// user registered with the resource manager leaves it when it goes.
#include <cstdint>

class PLXScriptGlobalObject;

class PLXResourceUser {
public:
    PLXResourceUser() = default;
    PLXResourceUser(const PLXResourceUser&) = default;
    PLXResourceUser& operator=(const PLXResourceUser&) = default;
    // Leaves every resource of the current application's manager.
    virtual ~PLXResourceUser();
    // The script scope resource names with variables are resolved in; none here.
    virtual PLXScriptGlobalObject* GetScriptScope() { return nullptr; }
    // The data of the resource with this id has changed.
    virtual void ResourceStateChanged(int32_t resource) { (void)resource; }
};
