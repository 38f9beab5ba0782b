#include "rklib2/RKUtil2/RKDispatchInvoker.h"

#include <cstring>
#include <vector>

#include "rklib2/RKUtil2/RKAnsiToWide.h"
#include "rklib2/RKUtil2/RKStringHash.h"

RKDispatchInvoker::~RKDispatchInvoker()
{
    for (auto& bucket : m_buckets) {
        while (!bucket.IsEmpty())
            delete bucket.RemoveHead();
    }
    m_count = 0;
    if (m_dispatch)
        m_dispatch->Release();
}

void RKDispatchInvoker::SetDispatch(IRKDispatch* dispatch)
{
    if (dispatch)
        dispatch->AddRef();
    if (m_dispatch)
        m_dispatch->Release();
    m_dispatch = dispatch;
}

int32_t RKDispatchInvoker::GetDispID(const char* name)
{
    if (!m_dispatch || !name)
        return -1;
    uint32_t bucket = RKStringHash(name) % kBuckets;
    auto find = [&]() -> Entry* {
        for (auto pos = m_buckets[bucket].GetHeadPosition(); pos;) {
            Entry* e = m_buckets[bucket].GetNext(pos);
            if (std::strcmp(e->name.GetText(), name) == 0)
                return e;
        }
        return nullptr;
    };
    if (Entry* e = find())
        return e->id;

    RKAnsiToWide wide(name);
    const char16_t* names[1] = {wide.Get()};
    int32_t id = -1;
    if (m_dispatch->GetIDsOfNames(IID_RKNull, names, 1, RK_LOCALE_SYSTEM_DEFAULT, &id) != RK_DISP_S_OK)
        return -1;
    if (Entry* e = find()) { // cached meanwhile
        e->id = id;
        return id;
    }
    m_buckets[bucket].AddTail(new Entry{RKString(name), id, bucket});
    ++m_count;
    return id;
}

int32_t RKDispatchInvoker::Invoke(const char* name, uint16_t flags, const RKVariant* const* arguments,
                                  uint32_t count, RKVariant* result)
{
    int32_t id = GetDispID(name);
    if (id == -1)
        return RK_DISP_E_FAIL;
    // The dispatch convention: the first argument in the last element.
    std::vector<RKVariant> args(count);
    for (uint32_t i = 0; i < count; ++i) {
        RKVariant& slot = args[count - 1 - i];
        int32_t status = arguments[i] ? RKVariant::Copy(slot, *arguments[i]) : RK_DISP_S_OK;
        if (status != RK_DISP_S_OK)
            slot = RKVariant::FromError(status);
    }
    int32_t putId = RK_DISPID_PROPERTYPUT;
    RKDispatchParams params{count ? args.data() : nullptr, nullptr, count, 0};
    if (flags & RK_DISPATCH_PROPERTYPUT) {
        params.namedArgumentIds = &putId;
        params.namedArgumentCount = 1;
    }
    return m_dispatch->Invoke(id, IID_RKNull, RK_LOCALE_SYSTEM_DEFAULT, flags, &params, result, nullptr, nullptr);
}

int32_t RKDispatchInvoker::GetProperty(const char* name, RKVariant* result)
{
    return Invoke(name, RK_DISPATCH_PROPERTYGET, nullptr, 0, result);
}

int32_t RKDispatchInvoker::PutProperty(const char* name, const RKVariant& value)
{
    const RKVariant* args[1] = {&value};
    RKVariant dropped;
    int32_t status = Invoke(name, RK_DISPATCH_PROPERTYPUT, args, 1, &dropped);
    dropped.Clear();
    return status;
}

int32_t RKDispatchInvoker::Call(const char* name, RKVariant* result)
{
    return Invoke(name, RK_DISPATCH_METHOD, nullptr, 0, result);
}

int32_t RKDispatchInvoker::Call(const char* name, RKVariant* result, const RKVariant* a1)
{
    const RKVariant* args[1] = {a1};
    return Invoke(name, RK_DISPATCH_METHOD, args, 1, result);
}

int32_t RKDispatchInvoker::Call(const char* name, RKVariant* result, const RKVariant* a1, const RKVariant* a2)
{
    const RKVariant* args[2] = {a1, a2};
    return Invoke(name, RK_DISPATCH_METHOD, args, 2, result);
}

int32_t RKDispatchInvoker::Call(const char* name, RKVariant* result, const RKVariant* a1, const RKVariant* a2,
                                const RKVariant* a3)
{
    const RKVariant* args[3] = {a1, a2, a3};
    return Invoke(name, RK_DISPATCH_METHOD, args, 3, result);
}

int32_t RKDispatchInvoker::CallNoResult(const char* name)
{
    RKVariant dropped;
    int32_t status = Invoke(name, RK_DISPATCH_METHOD, nullptr, 0, &dropped);
    dropped.Clear();
    return status;
}
