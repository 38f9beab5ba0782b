#include "rklib2/RKGfxUtil/RKGfxTransformChain.h"

#include <iterator>

RKGfxTransformChain::RKGfxTransformChain()
{
    m_matrices.push_back(std::make_unique<RKMatrix4x4>());
}

RKGfxTransformChain::RKGfxTransformChain(const RKMatrix4x4& matrix)
{
    m_matrices.push_back(std::make_unique<RKMatrix4x4>(matrix));
}

RKGfxTransformChain::RKGfxTransformChain(const RKGfxTransformChain& other) : m_distance(other.m_distance)
{
    for (const auto& m : other.m_matrices)
        m_matrices.push_back(std::make_unique<RKMatrix4x4>(*m));
}

RKGfxTransformChain& RKGfxTransformChain::operator=(const RKGfxTransformChain& other)
{
    if (this == &other)
        return *this;
    m_distance = other.m_distance;
    m_matrices.clear();
    for (const auto& m : other.m_matrices)
        m_matrices.push_back(std::make_unique<RKMatrix4x4>(*m));
    return *this;
}

RKGfxTransformChain::~RKGfxTransformChain()
{
    while (!m_matrices.empty())
        m_matrices.pop_back();
}

void RKGfxTransformChain::SetToMatrix(const RKMatrix4x4& matrix)
{
    m_distance = kViewingDistance;
    RKMatrix4x4 copy(matrix); // the matrix may be one of ours
    while (m_matrices.size() > 1)
        m_matrices.pop_back();
    *m_matrices.front() = copy;
}

void RKGfxTransformChain::ResetToIdentity()
{
    SetToMatrix(RKMatrix4x4());
}

void RKGfxTransformChain::Append(const RKGfxTransformChain& other)
{
    if (&other == this) {
        RKGfxTransformChain copy(other);
        Append(copy);
        return;
    }
    auto it = other.m_matrices.begin();
    m_matrices.back()->Multiply(**it);
    for (++it; it != other.m_matrices.end(); ++it)
        m_matrices.push_back(std::make_unique<RKMatrix4x4>(**it));
}

void RKGfxTransformChain::Prepend(const RKGfxTransformChain& other)
{
    if (&other == this) {
        RKGfxTransformChain copy(other);
        Prepend(copy);
        return;
    }
    auto it = other.m_matrices.rbegin();
    m_matrices.front()->PreMultiply(**it);
    for (++it; it != other.m_matrices.rend(); ++it)
        m_matrices.push_front(std::make_unique<RKMatrix4x4>(**it));
}

void RKGfxTransformChain::AddMatrix(const RKMatrix4x4& matrix)
{
    m_matrices.push_back(std::make_unique<RKMatrix4x4>(matrix));
}

void RKGfxTransformChain::Project(const RKMatrix4x4& matrix, float& x, float& y, float& z, float* factor,
                                  float distance)
{
    const float* m = matrix.GetElements();
    uint32_t flags = matrix.GetFlags();
    float px = x, py = y, pz = z;
    if (flags & RK_MATRIX_LINEAR_3D) {
        x = m[0] * px + m[1] * py + m[2] * pz;
        y = m[4] * px + m[5] * py + m[6] * pz;
        z = m[8] * px + m[9] * py + m[10] * pz;
    } else if (flags & RK_MATRIX_LINEAR_XY) {
        x = m[0] * px + m[1] * py;
        y = m[4] * px + m[5] * py;
        if (flags & RK_MATRIX_SCALE_Z)
            z = m[10] * pz;
    } else if (flags & (RK_MATRIX_SCALE_XY | RK_MATRIX_SCALE_Z)) {
        x = m[0] * px;
        y = m[5] * py;
        z = m[10] * pz;
    }
    if (flags & (RK_MATRIX_TRANSLATE_XY | RK_MATRIX_TRANSLATE_Z)) {
        x += m[3];
        y += m[7];
        z += m[11];
    }
    if (z == 0.0f)
        return;
    float divisor = z + distance;
    if (divisor == 0.0f)
        return;
    float f = distance / divisor;
    x *= f;
    y *= f;
    if (factor)
        *factor = f;
}

void RKGfxTransformChain::TransformPoints(float* xy, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i) {
        float z = 0.0f;
        for (const auto& m : m_matrices) {
            Project(*m, xy[2 * i], xy[2 * i + 1], z, nullptr, m_distance);
            z = 0.0f;
        }
    }
}

void RKGfxTransformChain::TransformPointArrays(float* xs, float* ys, int32_t count) const
{
    for (const auto& m : m_matrices) {
        if (m->GetFlags() == 0)
            continue;
        for (int32_t i = 0; i < count; ++i) {
            float z = 0.0f;
            Project(*m, xs[i], ys[i], z, nullptr, kViewingDistance);
        }
    }
}

void RKGfxTransformChain::TransformPointsWithDepth(float* xyz, const int32_t* count) const
{
    for (int32_t i = 0; i < *count; ++i) {
        float* p = xyz + 3 * i;
        float factor = 1.0f, z = p[2];
        for (const auto& m : m_matrices) {
            Project(*m, p[0], p[1], z, &factor, m_distance);
            z = 0.0f;
        }
        p[2] = factor != 0.0f ? 1.0f / factor : 1.0f;
    }
}

void RKGfxTransformChain::GetCombinedMatrix(RKMatrix4x4& out) const
{
    out.SetIdentity();
    for (const auto& m : m_matrices)
        out.Multiply(*m);
}

uint32_t RKGfxTransformChain::GetKindFlags() const
{
    uint32_t flags = 0;
    for (const auto& m : m_matrices)
        flags |= m->GetFlags();
    return flags;
}

void RKGfxTransformChain::GetTranslation(RKFloatPoint& out) const
{
    float x = 0.0f, y = 0.0f;
    for (const auto& m : m_matrices) {
        x += (*m)[3];
        y += (*m)[7];
    }
    out.Set(x, y);
}

bool RKGfxTransformChain::operator==(const RKGfxTransformChain& other) const
{
    if (this == &other)
        return true;
    if (m_distance != other.m_distance || m_matrices.size() != other.m_matrices.size())
        return false;
    auto a = m_matrices.begin();
    for (auto b = other.m_matrices.begin(); b != other.m_matrices.end(); ++a, ++b) {
        if ((*a)->GetFlags() != (*b)->GetFlags())
            return false;
        for (int k = 0; k < 16; ++k)
            if ((**a)[k] != (**b)[k])
                return false;
    }
    return true;
}

const RKMatrix4x4& RKGfxTransformChain::GetMatrix(int32_t index) const
{
    return **std::next(m_matrices.begin(), index);
}
