#pragma once
// Single-precision maths for the drawing code. The 3DNow! forms run only where
// the processor reports 3DNow! (RK_CPU_3DNOW); each has a plain form that
// computes the same approximation with ordinary float arithmetic, which is what
// runs (and is tested) everywhere else.
#include <cstdint>
#include <span>

// 3DNow! forms. Each enters and leaves the 3DNow! state, so x87 code can run
// before and after.
float RK3DNowSqrt(float x);
void RK3DNowSinCos(float angle, float* pair); // pair[0] cosine, pair[1] sine
float RK3DNowSin(float x);
float RK3DNowCos(float x);
float RK3DNowTan(float x);
float RK3DNowAtan(float x);
float RK3DNowAtan2(float y, float x);
float RK3DNowAsin(float x);
float RK3DNowAcos(float x);
float RK3DNowLog(float x);
float RK3DNowLog10(float x);
float RK3DNowExp(float x);
float RK3DNowPow(float x, float y);

// Plain forms of the same approximations.
void RKFloatSinCosPlain(float angle, float* pair); // pair[0] cosine, pair[1] sine
float RKFloatSinPlain(float x);
float RKFloatCosPlain(float x);
float RKFloatTanPlain(float x);
float RKFloatAtanPlain(float x);
float RKFloatAtan2Plain(float y, float x);
float RKFloatAsinPlain(float x);
float RKFloatAcosPlain(float x);
float RKFloatLogPlain(float x);
float RKFloatLog10Plain(float x);
float RKFloatExpPlain(float x);
float RKFloatPowPlain(float x, float y);

// Bit-pattern functions (integer work on the float's bits).
float RKFloatAbs(float x);
float RKFloatCeil(float x);
float RKFloatFloor(float x);
float RKFloatFrexp(float x, int* exponent);
float RKFloatLdexp(float x, int exponent);
float RKFloatModf(float x, float* integerPart);
float RKFloatFmod(float x, float y);

struct RKFloatMathRoutine {
    const char* name;
    float (*plain)(float);
    float (*amd3DNow)(float);
};
struct RKFloatMathRoutine2 {
    const char* name;
    float (*plain)(float, float);
    float (*amd3DNow)(float, float);
};
std::span<const RKFloatMathRoutine> RKFloatMathRoutines();
std::span<const RKFloatMathRoutine2> RKFloatMathRoutines2();
