#pragma once
// An application whose resource manager serves one block of bytes as every
// resource and counts its locks, for the streams that play a resource.
#include <cstdint>
#include <vector>

#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/tests/PLXTestSupport.h"

class PLXTestOneResource : public PLXResourceManager {
public:
    static constexpr int32_t kHandle = 5;

    int32_t OpenResource(const PLXResourceIdentifier&, int32_t size) override
    {
        lastSize = size;
        return present ? kHandle : -1;
    }
    bool LockResource(int32_t resource) override
    {
        if (resource != kHandle)
            return false;
        ++locks;
        return true;
    }
    void UnlockResource(int32_t) override { --locks; }
    void GetResourceData(int32_t, const uint8_t** data, uint32_t* size) override
    {
        *data = bytes.data();
        *size = uint32_t(bytes.size());
    }

    std::vector<uint8_t> bytes;
    bool present = true;
    int32_t locks = 0;
    int32_t lastSize = 0;
};

class PLXTestOneResourceApp : public PLXTestApp {
public:
    PLXResourceManager* GetResourceManager() override { return &resources; }
    PLXTestOneResource resources;
};
