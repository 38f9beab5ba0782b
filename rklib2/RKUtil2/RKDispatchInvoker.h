#pragma once
// Calls methods and reads and writes properties of an automation object by
// name, converting each name to its dispatch id once and keeping the ids in a
// small cache (10 buckets by RKStringHash; names compared byte for byte).
// Failures are status codes: RK_DISP_E_FAIL for names the object does not
// know (or no object), otherwise the object's own Invoke status.
#include <cstdint>

#include "rklib2/RKUtil2/IRKDispatch.h"
#include "rklib2/RKUtil2/RKList.h"
#include "rklib2/RKUtil2/RKString.h"

class RKDispatchInvoker {
public:
    static constexpr uint32_t kBuckets = 10;

    RKDispatchInvoker() = default;
    ~RKDispatchInvoker();
    RKDispatchInvoker(const RKDispatchInvoker&) = delete;
    RKDispatchInvoker& operator=(const RKDispatchInvoker&) = delete;

    // The invoker keeps its own reference to the object.
    void SetDispatch(IRKDispatch* dispatch);
    IRKDispatch* GetDispatch() const { return m_dispatch; }

    // -1 without an object or for a name the object rejects (nothing cached then).
    int32_t GetDispID(const char* name);

    int32_t GetProperty(const char* name, RKVariant* result);
    int32_t PutProperty(const char* name, const RKVariant& value);
    int32_t Call(const char* name, RKVariant* result);
    int32_t Call(const char* name, RKVariant* result, const RKVariant* a1);
    int32_t Call(const char* name, RKVariant* result, const RKVariant* a1, const RKVariant* a2);
    int32_t Call(const char* name, RKVariant* result, const RKVariant* a1, const RKVariant* a2, const RKVariant* a3);
    int32_t CallNoResult(const char* name);

    int32_t GetCacheCount() const { return m_count; }

private:
    struct Entry {
        RKString name;
        int32_t id;
        uint32_t bucket;
    };
    int32_t Invoke(const char* name, uint16_t flags, const RKVariant* const* arguments, uint32_t count,
                   RKVariant* result);

    IRKDispatch* m_dispatch = nullptr;
    RKList<Entry*> m_buckets[kBuckets];
    int32_t m_count = 0;
};
