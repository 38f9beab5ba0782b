#pragma once
// Determinant, inverse, product and point-transform routines for 3x3 and 4x4
// float matrices (row-major: element r * n + c is row r, column c). The x87
// forms compute in extended precision and store floats; the SSE and 3DNow!
// forms may differ from them in the last bits.
#include <bit>
#include <cstdint>
#include <span>

#include "rklib2/RKUtil2/RKRoutineForm.h"

// |determinant| below this (bit pattern 0x3A03126F) counts as singular.
inline constexpr float RKMatrixSingularThreshold = std::bit_cast<float>(0x3A03126Fu);

float RKMatrix3Determinant(const float* m);
// In place; a singular matrix becomes the identity and the answer is false.
bool RKMatrix3Invert(float* m);
// The 3x3 matrix left when row and column (0 to 3) are removed.
void RKMatrix4Minor(float* out, const float* m, int row, int column);
float RKMatrix4Determinant(const float* m);
// out must not be m; a singular m leaves out untouched and answers false.
bool RKMatrix4Invert(float* out, const float* m);

// out := a x b; out may be a, not b.
using RKMatrix3MultiplyRoutine = void (*)(float* out, const float* a, const float* b);
void RKMatrix3MultiplyX87(float* out, const float* a, const float* b);
void RKMatrix3MultiplySSE(float* out, const float* a, const float* b);
void RKMatrix3Multiply3DNow(float* out, const float* a, const float* b);

// out := b x a for 4x4 matrices (the convention of RKMatrix4x4); out may be a or b.
using RKMatrix4MultiplyRoutine = void (*)(float* out, const float* a, const float* b);
void RKMatrix4MultiplyX87(float* out, const float* a, const float* b);
void RKMatrix4MultiplySSE(float* out, const float* a, const float* b);
void RKMatrix4Multiply3DNow(float* out, const float* a, const float* b);

// out := a x b for 4x4 matrices, all inputs read before out is written.
void RKMatrix4MultiplyAB(float* out, const float* a, const float* b);
void RKMatrix4MultiplyABUnrolled(float* out, const float* a, const float* b);

// out[j] = v0 * m[0][j] + v1 * m[1][j] + v2 * m[2][j].
using RKVector3TimesMatrix3Routine = void (*)(float* out, const float* v, const float* m);
void RKVector3TimesMatrix3Plain(float* out, const float* v, const float* m);
void RKVector3TimesMatrix3SSE(float* out, const float* v, const float* m);

// The affine 2-D map of a 3x3 matrix: x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5.
using RKMatrix3TransformPointRoutine = void (*)(const float* m, float* x, float* y);
void RKMatrix3TransformPointX87(const float* m, float* x, float* y);
void RKMatrix3TransformPointSSE(const float* m, float* x, float* y);
void RKMatrix3TransformPoint3DNow(const float* m, float* x, float* y);

// The x-y part of a 4x4 matrix: x' = m0 x + m1 y + m3, y' = m4 x + m5 y + m7.
using RKMatrix4TransformPointRoutine = void (*)(const float* m, float* x, float* y);
void RKMatrix4TransformPointX87(const float* m, float* x, float* y);
void RKMatrix4TransformPointSSE(const float* m, float* x, float* y);
void RKMatrix4TransformPoint3DNow(const float* m, float* x, float* y);

// Chosen once by the users when they are built: SSE forms with RK_CPU_SSE,
// else 3DNow! forms with RK_CPU_3DNOW, else x87 forms.
struct RKMatrix3Routines {
    RKMatrix3MultiplyRoutine multiply;
    RKMatrix3TransformPointRoutine transformPoint;
};
struct RKMatrix4Routines {
    RKMatrix4MultiplyRoutine multiply;
    RKMatrix4TransformPointRoutine transformPoint;
};
RKMatrix3Routines RKMatrix3SelectRoutines(uint32_t features);
RKMatrix4Routines RKMatrix4SelectRoutines(uint32_t features);

std::span<const RKRoutineForm<RKMatrix3MultiplyRoutine>> RKMatrix3MultiplyForms();
std::span<const RKRoutineForm<RKMatrix4MultiplyRoutine>> RKMatrix4MultiplyForms();
std::span<const RKRoutineForm<RKMatrix4MultiplyRoutine>> RKMatrix4MultiplyABForms();
std::span<const RKRoutineForm<RKVector3TimesMatrix3Routine>> RKVector3TimesMatrix3Forms();
std::span<const RKRoutineForm<RKMatrix3TransformPointRoutine>> RKMatrix3TransformPointForms();
std::span<const RKRoutineForm<RKMatrix4TransformPointRoutine>> RKMatrix4TransformPointForms();
