#include "rklib2/RKUtil2/RKVariant.h"

#include "rklib2/RKUtil2/IRKDispatch.h"
#include "rklib2/RKUtil2/RKAnsiToWide.h"

RKVariant::RKVariant(const RKVariant& other)
{
    Copy(*this, other);
}

RKVariant& RKVariant::operator=(const RKVariant& other)
{
    if (this != &other)
        Copy(*this, other);
    return *this;
}

RKVariant::~RKVariant()
{
    Clear();
}

void RKVariant::Clear()
{
    if (m_dispatch)
        m_dispatch->Release();
    m_dispatch = nullptr;
    m_type = RK_VT_EMPTY;
    m_int = 0;
    m_double = 0;
    m_text.clear();
}

int32_t RKVariant::Copy(RKVariant& destination, const RKVariant& source)
{
    if (&destination == &source)
        return RK_DISP_S_OK;
    destination.Clear();
    switch (source.m_type) {
    case RK_VT_EMPTY:
    case RK_VT_NULL:
    case RK_VT_I2:
    case RK_VT_I4:
    case RK_VT_R4:
    case RK_VT_R8:
    case RK_VT_BSTR:
    case RK_VT_ERROR:
    case RK_VT_BOOL:
    case RK_VT_DISPATCH:
        break;
    default:
        return RK_DISP_E_BADVARTYPE;
    }
    destination.m_type = source.m_type;
    destination.m_int = source.m_int;
    destination.m_double = source.m_double;
    destination.m_text = source.m_text;
    destination.m_dispatch = source.m_dispatch;
    if (destination.m_dispatch)
        destination.m_dispatch->AddRef();
    return RK_DISP_S_OK;
}

RKVariant RKVariant::OfInt(uint16_t type, int32_t value)
{
    RKVariant v;
    v.m_type = type;
    v.m_int = value;
    return v;
}

RKVariant RKVariant::OfReal(uint16_t type, double value)
{
    RKVariant v;
    v.m_type = type;
    v.m_double = value;
    return v;
}

RKVariant RKVariant::FromInt(int32_t value)
{
    return OfInt(RK_VT_I4, value);
}

RKVariant RKVariant::FromShort(int16_t value)
{
    return OfInt(RK_VT_I2, value);
}

RKVariant RKVariant::FromFloat(float value)
{
    return OfReal(RK_VT_R4, value);
}

RKVariant RKVariant::FromDouble(double value)
{
    return OfReal(RK_VT_R8, value);
}

RKVariant RKVariant::FromBool(bool value)
{
    return OfInt(RK_VT_BOOL, value ? -1 : 0); // VARIANT_TRUE
}

RKVariant RKVariant::FromString(const char16_t* text)
{
    RKVariant v;
    v.m_type = RK_VT_BSTR;
    v.m_text = text ? text : u"";
    return v;
}

RKVariant RKVariant::FromAnsi(const char* text)
{
    RKAnsiToWide wide(text ? text : "");
    return FromString(wide.Get());
}

RKVariant RKVariant::FromDispatch(IRKDispatch* object)
{
    RKVariant v;
    v.m_type = RK_VT_DISPATCH;
    v.m_dispatch = object;
    if (object)
        object->AddRef();
    return v;
}

RKVariant RKVariant::FromError(int32_t status)
{
    return OfInt(RK_VT_ERROR, status);
}

RKVariant RKVariant::WithRawType(uint16_t type)
{
    RKVariant v;
    v.m_type = type;
    return v;
}
