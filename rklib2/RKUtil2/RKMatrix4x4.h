#pragma once
// The transform of the drawing code: a 4x4 float matrix (row-major; elements
// 3, 7 and 11 hold the x, y and z translation) with kind flags naming the
// transforms it holds, so combining and applying skip what is not there.
#include <cstddef>
#include <cstdint>

enum : uint32_t {
    RK_MATRIX_TRANSLATE_XY = 0x01,
    RK_MATRIX_SCALE_XY = 0x02,
    RK_MATRIX_LINEAR_XY = 0x04, // rotation or shear in x-y
    RK_MATRIX_TRANSLATE_Z = 0x10,
    RK_MATRIX_SCALE_Z = 0x20,
    RK_MATRIX_LINEAR_3D = 0x40, // rotation about x or y
};

class RKMatrix4x4 {
public:
    RKMatrix4x4() : m_flags(0), m_elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {} // identity, flags 0
    RKMatrix4x4(const RKMatrix4x4& other) = default;
    RKMatrix4x4& operator=(const RKMatrix4x4& other) = default;
    ~RKMatrix4x4() = default;

    // Equal when the flags and all 64 bytes of elements are.
    bool operator==(const RKMatrix4x4& other) const;
    bool operator!=(const RKMatrix4x4& other) const { return !(*this == other); }

    float& operator[](int index) { return m_elements[index]; }
    float operator[](int index) const { return m_elements[index]; }
    float* GetElements() { return m_elements; }
    const float* GetElements() const { return m_elements; }

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void AddFlags(uint32_t flags) { m_flags |= flags; }

    void SetIdentity();
    // By the elements alone: the flags are not consulted.
    bool IsIdentity() const;
    bool IsPlanar() const;

    // Element by element; the flags become the OR of both.
    RKMatrix4x4& operator+=(const RKMatrix4x4& other);
    RKMatrix4x4& operator-=(const RKMatrix4x4& other);
    RKMatrix4x4 operator+(const RKMatrix4x4& other) const;
    RKMatrix4x4 operator-(const RKMatrix4x4& other) const;

    void PreMultiply(const RKMatrix4x4& other); // this := this x other
    void Multiply(const RKMatrix4x4& other);    // this := other x this

    // x' = m0 x + m1 y + m3, y' = m4 x + m5 y + m7.
    void TransformPoint(float& x, float& y) const;
    // Applies the parts the flags name, then the perspective d / (z + d); the
    // factor is written only when z is not 0 (factor may be null).
    void ProjectPoint(float& x, float& y, float& z, float* factor, float viewingDistance) const;
    // Points at z = 0, in place.
    void TransformPoints(float* xs, float* ys, int count, float viewingDistance) const;
    // Points at z = 0 into output arrays, each projected at distance 1000.
    void TransformPoints(const float* xs, const float* ys, float* outXs, float* outYs, int count) const;

    float Determinant() const;
    // A matrix too near singular to invert stays unchanged; false then.
    bool Invert();
    void DivideByDeterminant();

    // Matrix objects come from a process-wide small-block heap (100 per chunk).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    uint32_t m_flags;
    // Held in place: a matrix made for one hit test or one move no longer
    // costs an allocation and a free.
    alignas(16) float m_elements[16];
};
