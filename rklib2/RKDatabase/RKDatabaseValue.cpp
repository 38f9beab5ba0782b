#include "rklib2/RKDatabase/RKDatabaseValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void RKDatabaseValue::FreeData()
{
    if (kind == Binary && value.data) {
        delete[] value.data;
        value.data = nullptr;
    }
}

RKDatabaseValue& RKDatabaseValue::operator=(const RKDatabaseValue& other)
{
    if (this == &other)
        return *this;
    FreeData();
    kind = other.kind;
    byteCount = other.byteCount;
    text = other.text;
    if (kind == Binary) {
        value.data = nullptr;
        if (other.value.data && other.byteCount > 0) {
            value.data = new uint8_t[size_t(other.byteCount)];
            std::memcpy(value.data, other.value.data, size_t(other.byteCount));
        }
    } else {
        value = other.value;
    }
    return *this;
}

RKDatabaseValue RKDatabaseValue::MakeText(const RKString& text, int32_t kind)
{
    RKDatabaseValue v;
    v.kind = kind;
    v.text = text;
    v.byteCount = text.GetLength();
    return v;
}

RKDatabaseValue RKDatabaseValue::MakeInteger(int64_t value)
{
    RKDatabaseValue v;
    v.kind = Integer64;
    v.value.integer64 = value;
    return v;
}

RKDatabaseValue RKDatabaseValue::MakeReal(double value)
{
    RKDatabaseValue v;
    v.kind = Real;
    v.value.real = value;
    return v;
}

RKDatabaseValue RKDatabaseValue::MakeNumber(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    const double shown = std::strtod(text, nullptr);
    if (std::isfinite(shown) && shown == std::trunc(shown) && std::fabs(shown) < 9.2e18 &&
        !std::strpbrk(text, ".eEn"))
        return MakeInteger(int64_t(shown));
    return MakeReal(shown);
}

RKDatabaseValue RKDatabaseValue::MakeBinary(const void* data, int32_t count)
{
    RKDatabaseValue v;
    v.kind = Binary;
    v.byteCount = count > 0 ? count : 0;
    if (v.byteCount) {
        v.value.data = new uint8_t[size_t(v.byteCount)];
        std::memcpy(v.value.data, data, size_t(v.byteCount));
    }
    return v;
}

RKString RKDatabaseValue::Render() const
{
    RKString out;
    switch (kind) {
    case Flag:
        out.Format("%d", int(value.flag));
        break;
    case Integer64:
        out.Format("%lld", static_cast<long long>(value.integer64));
        break;
    case Real:
        out.Format("%.15g", value.real);
        break;
    case Text: {
        std::string quoted = "'";
        for (int32_t i = 0; i < text.GetLength(); ++i) {
            quoted += text.GetAt(i);
            if (text.GetAt(i) == '\'')
                quoted += '\'';
        }
        quoted += '\'';
        out = quoted.c_str();
        break;
    }
    case Timestamp:
        out.Format("{ts '%s'}", text.GetText());
        break;
    case Date:
        out.Format("{d '%s'}", text.GetText());
        break;
    case Time:
        out.Format("{t '%s'}", text.GetText());
        break;
    case Binary:
        out.Format("<%d bytes>", byteCount);
        break;
    default:
        out.Format("%d", value.integer32);
        break;
    }
    return out;
}

RKDatabaseValue& RKDatabaseValueArray::GetAt(int32_t index)
{
    if (index >= GetCount())
        m_values.resize(size_t(index) + 1);
    return m_values[size_t(index)];
}

RKString RKDatabaseRenderStatement(const char* statement, const RKDatabaseValueArray& values)
{
    std::string out;
    bool literal = false;
    int32_t next = 0;
    for (const char* p = statement ? statement : ""; *p; ++p) {
        if (*p == '\'')
            literal = !literal;
        if (*p == '?' && !literal && next < values.GetCount()) {
            out += values.GetAt(next++).Render().GetText();
            continue;
        }
        out += *p;
    }
    return RKString(out.c_str(), int32_t(out.size()));
}
