#pragma once
// The automation value passed to and from late-bound calls (in place of the
// original system's VARIANT): a type tag with the original type numbers and
// its payload. Text is UTF-16, as automation text is.
#include <cstdint>
#include <string>

class IRKDispatch;

enum RKVariantType : uint16_t {
    RK_VT_EMPTY = 0,
    RK_VT_NULL = 1,
    RK_VT_I2 = 2,
    RK_VT_I4 = 3,
    RK_VT_R4 = 4,
    RK_VT_R8 = 5,
    RK_VT_BSTR = 8,
    RK_VT_DISPATCH = 9,
    RK_VT_ERROR = 10,
    RK_VT_BOOL = 11,
};

// Status codes of automation calls (HRESULT values).
enum : int32_t {
    RK_DISP_S_OK = 0,
    RK_DISP_E_FAIL = static_cast<int32_t>(0x80004005u),
    RK_DISP_E_MEMBERNOTFOUND = static_cast<int32_t>(0x80020003u),
    RK_DISP_E_TYPEMISMATCH = static_cast<int32_t>(0x80020005u),
    RK_DISP_E_UNKNOWNNAME = static_cast<int32_t>(0x80020006u),
    RK_DISP_E_BADVARTYPE = static_cast<int32_t>(0x80020008u),
    RK_DISP_E_BADPARAMCOUNT = static_cast<int32_t>(0x8002000Eu),
    RK_DISP_E_PARAMNOTOPTIONAL = static_cast<int32_t>(0x8002000Fu),
};

class RKVariant {
public:
    RKVariant() = default;
    RKVariant(const RKVariant& other);
    RKVariant& operator=(const RKVariant& other);
    ~RKVariant();

    static RKVariant FromInt(int32_t value);
    static RKVariant FromShort(int16_t value);
    static RKVariant FromFloat(float value);
    static RKVariant FromDouble(double value);
    static RKVariant FromBool(bool value);
    static RKVariant FromString(const char16_t* text);
    static RKVariant FromAnsi(const char* text); // converted from the ANSI code page
    static RKVariant FromDispatch(IRKDispatch* object); // a reference is added
    static RKVariant FromError(int32_t status);

    // VariantCopy: the destination is cleared first; an unknown type tag
    // answers RK_DISP_E_BADVARTYPE and leaves the destination empty.
    static int32_t Copy(RKVariant& destination, const RKVariant& source);
    // VariantClear: releases what the value holds; it becomes empty.
    void Clear();

    uint16_t GetType() const { return m_type; }
    int32_t GetInt() const { return m_int; }       // I4, I2, ERROR
    double GetDouble() const { return m_double; }  // R8, R4
    bool GetBool() const { return m_int != 0; }    // BOOL
    const std::u16string& GetString() const { return m_text; } // BSTR
    IRKDispatch* GetDispatch() const { return m_dispatch; }    // no reference added

    // A value of a type tag this build does not know (for tests of copy failures).
    static RKVariant WithRawType(uint16_t type);

private:
    // A value of the type holding an integer (I2, I4, BOOL, ERROR) or a
    // floating-point number (R4, R8).
    static RKVariant OfInt(uint16_t type, int32_t value);
    static RKVariant OfReal(uint16_t type, double value);

    uint16_t m_type = RK_VT_EMPTY;
    int32_t m_int = 0;
    double m_double = 0;
    std::u16string m_text;
    IRKDispatch* m_dispatch = nullptr;
};
