#include "rklib2/RKText/RKMatrix3x3.h"

void RKMatrix3x3::SetIdentity()
{
    for (int i = 0; i < 9; ++i)
        m_values[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    m_kind = kIdentity;
}

RKMatrix3x3 RKMatrix3x3::Product(const RKMatrix3x3& a, const RKMatrix3x3& b)
{
    RKMatrix3x3 p;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = a[r * 3] * b[c];
            sum += a[r * 3 + 1] * b[3 + c];
            sum += a[r * 3 + 2] * b[6 + c];
            p[r * 3 + c] = sum;
        }
    }
    p.m_kind = kGeneral;
    return p;
}
