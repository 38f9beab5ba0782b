#pragma once
// Late-bound automation: members found by name (name lookup gives ids) and
// called by id with typed arguments, as the original system's IDispatch.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"
#include "rklib2/RKUtil2/RKVariant.h"

inline constexpr RKGUID IID_IRKDispatch = RKMakeGUID("{00020400-0000-0000-C000-000000000046}");
inline constexpr RKGUID IID_RKNull = RKMakeGUID("{00000000-0000-0000-0000-000000000000}");

// The system default locale.
constexpr uint32_t RK_LOCALE_SYSTEM_DEFAULT = 0x800;

// Invoke flags.
enum : uint16_t {
    RK_DISPATCH_METHOD = 0x1,
    RK_DISPATCH_PROPERTYGET = 0x2,
    RK_DISPATCH_PROPERTYPUT = 0x4,
};

// The named argument of a property put.
constexpr int32_t RK_DISPID_PROPERTYPUT = -3;
constexpr int32_t RK_DISPID_UNKNOWN = -1;

// The arguments of a call, last argument first (the dispatch convention).
struct RKDispatchParams {
    RKVariant* arguments;
    int32_t* namedArgumentIds;
    uint32_t argumentCount;
    uint32_t namedArgumentCount;
};

struct RKDispatchExceptionInfo; // not used: calls pass null

class IRKDispatch : public virtual IRKUnknown {
public:
    // One id per name; unknown names give RK_DISPID_UNKNOWN and RK_DISP_E_UNKNOWNNAME.
    virtual int32_t GetIDsOfNames(RKREFIID iid, const char16_t* const* names, uint32_t count, uint32_t locale,
                                  int32_t* ids) = 0;
    virtual int32_t Invoke(int32_t id, RKREFIID iid, uint32_t locale, uint16_t flags, RKDispatchParams* params,
                           RKVariant* result, RKDispatchExceptionInfo* exception, uint32_t* argumentError) = 0;

protected:
    ~IRKDispatch() = default;
};
