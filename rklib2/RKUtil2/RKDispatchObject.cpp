#include "rklib2/RKUtil2/RKDispatchObject.h"

#include <algorithm>

namespace {

char16_t Fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameName(const std::u16string& a, const char16_t* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (!b[i] || Fold(a[i]) != Fold(b[i]))
            return false;
    return b[i] == 0;
}

} // namespace

bool RKDispatchObject::QueryInterface(RKREFIID iid, void** out)
{
    if (out && IsEqualGUID(iid, IID_IRKDispatch))
        return Answer(static_cast<IRKDispatch*>(this), out);
    return RKUnknown::QueryInterface(iid, out);
}

int32_t RKDispatchObject::GetIDsOfNames(RKREFIID, const char16_t* const* names, uint32_t count, uint32_t,
                                        int32_t* ids)
{
    if (!names || !ids)
        return RK_DISP_E_FAIL;
    int32_t status = RK_DISP_S_OK;
    for (uint32_t n = 0; n < count; ++n) {
        ++m_lookups;
        ids[n] = RK_DISPID_UNKNOWN;
        for (size_t i = 0; i < m_members.size() && names[n]; ++i) {
            if (SameName(m_members[i].name, names[n])) {
                ids[n] = static_cast<int32_t>(i + 1);
                break;
            }
        }
        if (ids[n] == RK_DISPID_UNKNOWN)
            status = RK_DISP_E_UNKNOWNNAME;
    }
    return status;
}

int32_t RKDispatchObject::Invoke(int32_t id, RKREFIID, uint32_t, uint16_t flags, RKDispatchParams* params,
                                 RKVariant* result, RKDispatchExceptionInfo*, uint32_t* argumentError)
{
    if (id < 1 || static_cast<size_t>(id) > m_members.size())
        return RK_DISP_E_MEMBERNOTFOUND;
    const Member& m = m_members[id - 1];
    uint32_t count = params ? params->argumentCount : 0;
    if (count && !params->arguments)
        return RK_DISP_E_FAIL;

    if (flags & RK_DISPATCH_PROPERTYPUT) {
        if (!m.setter)
            return RK_DISP_E_MEMBERNOTFOUND;
        bool named = params && params->namedArgumentCount == 1 && params->namedArgumentIds &&
                     params->namedArgumentIds[0] == RK_DISPID_PROPERTYPUT;
        if (count != 1 || !named)
            return count == 1 ? RK_DISP_E_PARAMNOTOPTIONAL : RK_DISP_E_BADPARAMCOUNT;
        return m.setter(params->arguments[0]);
    }
    if ((flags & RK_DISPATCH_PROPERTYGET) && m.getter && count == 0) {
        RKVariant ignored;
        return m.getter(result ? result : &ignored);
    }
    if ((flags & RK_DISPATCH_METHOD) && m.method) {
        // The dispatch convention passes the last argument first.
        std::vector<RKVariant> natural(count);
        for (uint32_t i = 0; i < count; ++i) {
            if (RKVariant::Copy(natural[i], params->arguments[count - 1 - i]) != RK_DISP_S_OK) {
                if (argumentError)
                    *argumentError = count - 1 - i;
                return RK_DISP_E_TYPEMISMATCH;
            }
        }
        RKVariant ignored;
        return m.method(natural, result ? result : &ignored);
    }
    return RK_DISP_E_MEMBERNOTFOUND;
}

int32_t RKDispatchObject::AddMethod(const char16_t* name, Method method)
{
    m_members.push_back({name ? name : u"", std::move(method), {}, {}});
    return static_cast<int32_t>(m_members.size());
}

int32_t RKDispatchObject::AddProperty(const char16_t* name, Getter getter, Setter setter)
{
    m_members.push_back({name ? name : u"", {}, std::move(getter), std::move(setter)});
    return static_cast<int32_t>(m_members.size());
}
