#include "rklib2/RKUtil2/RKMatrix4x4.h"

#include <cstring>
#include <new>
#include <vector>

#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKMatrixMath.h"
#include "rklib2/RKUtil2/RKMiniHeapManager.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

constexpr size_t kElementBytes = 16 * sizeof(float);
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const RKMatrix4Routines& Routines()
{
    static const RKMatrix4Routines routines = RKMatrix4SelectRoutines(RKCpuGetFeatures());
    return routines;
}

RKMiniHeap* Heap()
{
    static RKMiniHeap* heap = RKMiniHeapManager::ObtainHeap(sizeof(RKMatrix4x4), 100);
    return heap;
}

} // namespace

void* RKMatrix4x4::operator new(size_t size)
{
    // A derived class of another size goes to the general allocator.
    if (size != sizeof(RKMatrix4x4))
        return ::operator new(size);
    return Heap()->Allocate(size);
}

void RKMatrix4x4::operator delete(void* block, size_t size)
{
    if (!block)
        return;
    if (size != sizeof(RKMatrix4x4)) {
        ::operator delete(block);
        return;
    }
    Heap()->Free(block);
}

bool RKMatrix4x4::operator==(const RKMatrix4x4& other) const
{
    return m_flags == other.m_flags && std::memcmp(m_elements, other.m_elements, kElementBytes) == 0;
}

void RKMatrix4x4::SetIdentity()
{
    std::memcpy(m_elements, kIdentity, kElementBytes);
    m_flags = 0;
}

bool RKMatrix4x4::IsIdentity() const
{
    return std::memcmp(m_elements, kIdentity, kElementBytes) == 0;
}

bool RKMatrix4x4::IsPlanar() const
{
    const float* m = m_elements;
    return m[2] == 0 && m[6] == 0 && m[8] == 0 && m[9] == 0 && m[11] == 0 && m[14] == 0 && m[10] == 1;
}

RKMatrix4x4& RKMatrix4x4::operator+=(const RKMatrix4x4& other)
{
    RKTRACE("If anything actually uses this it needs updating to use matrix types \n");
    for (int i = 0; i < 16; ++i)
        m_elements[i] += other.m_elements[i];
    m_flags |= other.m_flags;
    return *this;
}

RKMatrix4x4& RKMatrix4x4::operator-=(const RKMatrix4x4& other)
{
    RKTRACE("If anything actually uses this it needs updating to use matrix types \n");
    for (int i = 0; i < 16; ++i)
        m_elements[i] -= other.m_elements[i];
    m_flags |= other.m_flags;
    return *this;
}

RKMatrix4x4 RKMatrix4x4::operator+(const RKMatrix4x4& other) const
{
    RKMatrix4x4 r(*this);
    r += other;
    return r;
}

RKMatrix4x4 RKMatrix4x4::operator-(const RKMatrix4x4& other) const
{
    RKMatrix4x4 r(*this);
    r -= other;
    return r;
}

void RKMatrix4x4::PreMultiply(const RKMatrix4x4& other)
{
    if (other.m_flags == 0)
        return;
    if (m_flags <= RK_MATRIX_TRANSLATE_XY && other.m_flags <= RK_MATRIX_TRANSLATE_XY) {
        m_elements[3] += other.m_elements[3];
        m_elements[7] += other.m_elements[7];
    } else {
        Routines().multiply(m_elements, other.m_elements, m_elements); // this x other
    }
    m_flags |= other.m_flags;
}

void RKMatrix4x4::Multiply(const RKMatrix4x4& other)
{
    if (other.m_flags == 0)
        return;
    if (m_flags <= RK_MATRIX_TRANSLATE_XY && other.m_flags <= RK_MATRIX_TRANSLATE_XY) {
        m_elements[3] += other.m_elements[3];
        m_elements[7] += other.m_elements[7];
    } else {
        Routines().multiply(m_elements, m_elements, other.m_elements); // other x this
    }
    m_flags |= other.m_flags;
}

void RKMatrix4x4::TransformPoint(float& x, float& y) const
{
    Routines().transformPoint(m_elements, &x, &y);
}

void RKMatrix4x4::ProjectPoint(float& x, float& y, float& z, float* factor, float viewingDistance) const
{
    const float* m = m_elements;
    float px = x, py = y, pz = z;
    if (m_flags & RK_MATRIX_LINEAR_3D) {
        x = m[0] * px + m[1] * py + m[2] * pz;
        y = m[4] * px + m[5] * py + m[6] * pz;
        z = m[8] * px + m[9] * py + m[10] * pz;
    } else if (m_flags & RK_MATRIX_LINEAR_XY) {
        x = m[0] * px + m[1] * py;
        y = m[4] * px + m[5] * py;
        if (m_flags & RK_MATRIX_SCALE_Z)
            z = m[10] * pz;
    } else if (m_flags & (RK_MATRIX_SCALE_XY | RK_MATRIX_SCALE_Z)) {
        x = m[0] * px;
        y = m[5] * py;
        z = m[10] * pz;
    }
    if (m_flags & (RK_MATRIX_TRANSLATE_XY | RK_MATRIX_TRANSLATE_Z)) {
        x += m[3];
        y += m[7];
        z += m[11];
    }
    if (z == 0.0f)
        return;
    float f = viewingDistance / (z + viewingDistance);
    x *= f;
    y *= f;
    if (factor)
        *factor = f;
}

void RKMatrix4x4::TransformPoints(float* xs, float* ys, int count, float viewingDistance) const
{
    if (count <= 0)
        return;
    if (count <= 4) {
        for (int i = 0; i < count; ++i) {
            float z = 0.0f;
            ProjectPoint(xs[i], ys[i], z, nullptr, 1000.0f);
        }
        return;
    }
    // Scratch z values, grown to the largest count seen and reused (one set
    // per thread, so drawing on worker threads is safe).
    thread_local std::vector<float> zs;
    if (zs.size() < static_cast<size_t>(count))
        zs.resize(count);
    const float* m = m_elements;
    bool depth = m_flags & (RK_MATRIX_TRANSLATE_Z | RK_MATRIX_LINEAR_3D);
    for (int i = 0; i < count; ++i) {
        float px = xs[i], py = ys[i];
        zs[i] = 0.0f;
        if (m_flags & RK_MATRIX_LINEAR_3D) {
            xs[i] = m[0] * px + m[1] * py;
            ys[i] = m[4] * px + m[5] * py;
            zs[i] = m[8] * px + m[9] * py;
        } else if (m_flags & RK_MATRIX_LINEAR_XY) {
            xs[i] = m[0] * px + m[1] * py;
            ys[i] = m[4] * px + m[5] * py;
        } else if (m_flags & (RK_MATRIX_SCALE_XY | RK_MATRIX_SCALE_Z)) {
            xs[i] = m[0] * px;
            ys[i] = m[5] * py;
        }
    }
    if (m_flags & (RK_MATRIX_TRANSLATE_XY | RK_MATRIX_TRANSLATE_Z)) {
        for (int i = 0; i < count; ++i) {
            xs[i] += m[3];
            ys[i] += m[7];
        }
    }
    if (depth) {
        for (int i = 0; i < count; ++i) {
            zs[i] += m[11];
            if (zs[i] == 0.0f)
                continue;
            float f = viewingDistance / (zs[i] + viewingDistance);
            xs[i] *= f;
            ys[i] *= f;
        }
    }
}

void RKMatrix4x4::TransformPoints(const float* xs, const float* ys, float* outXs, float* outYs, int count) const
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = i; k < i + 4; ++k) {
            float x = xs[k], y = ys[k], z = 0.0f;
            ProjectPoint(x, y, z, nullptr, 1000.0f);
            outXs[k] = x;
            outYs[k] = y;
        }
    }
    for (; i < count; ++i) {
        float x = xs[i], y = ys[i], z = 0.0f;
        ProjectPoint(x, y, z, nullptr, 1000.0f);
        outXs[i] = x;
        outYs[i] = y;
    }
}

float RKMatrix4x4::Determinant() const
{
    return RKMatrix4Determinant(m_elements);
}

bool RKMatrix4x4::Invert()
{
    float inverse[16];
    if (!RKMatrix4Invert(inverse, m_elements))
        return false;
    std::memcpy(m_elements, inverse, kElementBytes);
    return true;
}

void RKMatrix4x4::DivideByDeterminant()
{
    float reciprocal = static_cast<float>(1.0 / static_cast<double>(Determinant()));
    for (int i = 0; i < 16; ++i)
        m_elements[i] *= reciprocal;
}
