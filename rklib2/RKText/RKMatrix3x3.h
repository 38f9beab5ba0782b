#pragma once
// A 3x3 float matrix (row-major) of the text transforms: a kind number (1
// identity, 3 general) and the nine values, 16-byte aligned.
#include <cstdint>

class RKMatrix3x3 {
public:
    enum : int32_t { kIdentity = 1, kGeneral = 3 };

    RKMatrix3x3() { SetIdentity(); }
    RKMatrix3x3(const RKMatrix3x3& other) = default;
    RKMatrix3x3& operator=(const RKMatrix3x3& other) = default;

    void SetIdentity();
    float& operator[](int index) { return m_values[index]; }
    float operator[](int index) const { return m_values[index]; }
    const float* GetValues() const { return m_values; }
    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }

    // a x b, kind general. Each value is summed left to right in single
    // precision, as the processor variants of the original all round.
    static RKMatrix3x3 Product(const RKMatrix3x3& a, const RKMatrix3x3& b);

private:
    alignas(16) float m_values[9];
    int32_t m_kind = kIdentity;
};
