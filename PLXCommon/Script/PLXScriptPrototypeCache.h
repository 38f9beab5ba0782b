#pragma once
// The prototypes of the script classes, one per class number, made on the
// first request and kept until the cache (the application's) goes.
#include <cstdint>
#include <map>

class PLXScriptPrototypeObject;

class PLXScriptPrototypeCache {
public:
    using Creator = PLXScriptPrototypeObject* (*)();

    PLXScriptPrototypeCache() = default;
    ~PLXScriptPrototypeCache();
    PLXScriptPrototypeCache(const PLXScriptPrototypeCache&) = delete;
    PLXScriptPrototypeCache& operator=(const PLXScriptPrototypeCache&) = delete;

    // The class's prototype; create makes it on the first request.
    PLXScriptPrototypeObject* Get(int32_t classNumber, Creator create);
    void Clear();

private:
    std::map<int32_t, PLXScriptPrototypeObject*> m_prototypes;
};
