#pragma once
// An object that answers late-bound calls from a table of members: methods
// and properties found by name (without regard to letter case, as automation
// names are) and called with typed arguments. Components that offer
// automation (the stand-in for an embedded player control, script-visible
// objects) are built on it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "rklib2/RKUtil2/IRKDispatch.h"
#include "rklib2/RKUtil2/RKUnknown.h"

class RKDispatchObject : public RKUnknown, public virtual IRKDispatch {
public:
    // Arguments in their natural order (first argument first).
    using Method = std::function<int32_t(std::span<const RKVariant> arguments, RKVariant* result)>;
    using Getter = std::function<int32_t(RKVariant* result)>;
    using Setter = std::function<int32_t(const RKVariant& value)>;

    RKDispatchObject() = default;

    bool QueryInterface(RKREFIID iid, void** out) override;
    int32_t GetIDsOfNames(RKREFIID iid, const char16_t* const* names, uint32_t count, uint32_t locale,
                          int32_t* ids) override;
    int32_t Invoke(int32_t id, RKREFIID iid, uint32_t locale, uint16_t flags, RKDispatchParams* params,
                   RKVariant* result, RKDispatchExceptionInfo* exception, uint32_t* argumentError) override;

    // Members get the ids 1, 2, 3 ... in the order they are added. A property
    // without a setter is read-only; one without a getter write-only.
    int32_t AddMethod(const char16_t* name, Method method);
    int32_t AddProperty(const char16_t* name, Getter getter, Setter setter = {});

    // How many names GetIDsOfNames was asked to look up (each name counts).
    int32_t GetNameLookupCount() const { return m_lookups; }

private:
    struct Member {
        std::u16string name;
        Method method;
        Getter getter;
        Setter setter;
    };
    std::vector<Member> m_members;
    int32_t m_lookups = 0;
};
