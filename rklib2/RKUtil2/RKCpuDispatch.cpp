#include "rklib2/RKUtil2/RKCpuDispatch.h"

#include "rklib2/RKUtil2/RKCpuFeatures.h"
#include "rklib2/RKUtil2/RKFloatRoutines.h"
#include "rklib2/RKUtil2/RKMemRoutines.h"

namespace {

// Portable routines until detection has run, so calls made by other units'
// static initialisers are safe.
constinit RKCpuDispatchTable g_table = {
    RKMemCopyPlain,       RKMemMovePlain, RKMemSetPlain, RKFloatArrayAddPlain,
    RKDoubleArrayAddPlain, RKSinCosX87,   RKSqrtX87,     RKRecipSqrtEstimate,
};

struct RKDispatchStartup {
    RKDispatchStartup() { RKCpuInit(); }
} g_dispatchStartup;

} // namespace

RKCpuDispatchTable RKCpuSelectRoutines(uint32_t features)
{
    RKCpuDispatchTable t = g_table;
    bool sse = features & RK_CPU_SSE;
    bool amd3DNow = features & RK_CPU_3DNOW;

    // Maths entries.
    t.floatAdd = RKFloatArrayAddPlain;
    t.doubleAdd = RKDoubleArrayAddPlain;
    t.sinCos = sse ? RKSinCosX87 : amd3DNow ? RKSinCos3DNowEntry : RKSinCosX87;
    t.sqrt = sse ? RKSqrtSSE : amd3DNow ? RKSqrt3DNowEntry : RKSqrtX87;
    t.recipSqrt = sse ? RKRecipSqrtSSE : RKRecipSqrtEstimate;

    // Memory entries. With SSE2 the standard library's copy (which uses the
    // widest vector unit of the processor) is faster than the MMX and SSE
    // forms; it is installed with a guard for the one band where it is slow.
    if (features & RK_CPU_SSE2)
        t.copy = (features & RK_CPU_EXT_AVX2) ? RKMemCopyAVX2 : RKMemCopySSE2;
    else if (sse)
        t.copy = RKFastCopySSE;
    else if (features & RK_CPU_MMX_EXT)
        t.copy = RKFastCopy;
    else
        t.copy = RKMemCopyPlain;
    t.move = RKMemMovePlain;
    t.fill = RKMemSetPlain;
    return t;
}

const RKCpuDispatchTable& RKCpuGetDispatchTable()
{
    return g_table;
}

void RKCpuInstallRoutines(uint32_t features)
{
    g_table = RKCpuSelectRoutines(features);
}

void* RKMemCopy(void* destination, const void* source, size_t count)
{
    return g_table.copy(destination, source, count);
}

void* RKMemMove(void* destination, const void* source, size_t count)
{
    return g_table.move(destination, source, count);
}

void* RKMemSet(void* destination, int value, size_t count)
{
    return g_table.fill(destination, value, count);
}

void RKFloatArrayAdd(float* values, float value, uint32_t count)
{
    g_table.floatAdd(values, value, count);
}

void RKDoubleArrayAdd(double* values, double value, uint32_t count)
{
    g_table.doubleAdd(values, value, count);
}

void RKSinCos(float* sine, float* cosine, const float* angle)
{
    g_table.sinCos(sine, cosine, angle);
}

void RKSqrt(float* value)
{
    g_table.sqrt(value);
}

void RKRecipSqrt(float* value)
{
    g_table.recipSqrt(value);
}
