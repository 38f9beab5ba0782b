#pragma once
// Primitives whose implementation is chosen once by the processor-feature
// word. Callers use these entry points and never test features themselves.
#include <cstddef>
#include <cstdint>

void* RKMemCopy(void* destination, const void* source, size_t count); // no overlap
void* RKMemMove(void* destination, const void* source, size_t count); // overlap allowed
void* RKMemSet(void* destination, int value, size_t count);
void RKFloatArrayAdd(float* values, float value, uint32_t count);
void RKDoubleArrayAdd(double* values, double value, uint32_t count);
void RKSinCos(float* sine, float* cosine, const float* angle);
void RKSqrt(float* value);
void RKRecipSqrt(float* value); // an estimate of 1 / sqrt

// The table behind the entry points.
struct RKCpuDispatchTable {
    void* (*copy)(void*, const void*, size_t);
    void* (*move)(void*, const void*, size_t);
    void* (*fill)(void*, int, size_t);
    void (*floatAdd)(float*, float, uint32_t);
    void (*doubleAdd)(double*, double, uint32_t);
    void (*sinCos)(float*, float*, const float*);
    void (*sqrt)(float*);
    void (*recipSqrt)(float*);
};

// The routines that a feature word selects (the extension bits of
// RKCpuFeatures.h may be ORed in).
RKCpuDispatchTable RKCpuSelectRoutines(uint32_t features);
// The table in use (before RKCpuInit: the portable routines).
const RKCpuDispatchTable& RKCpuGetDispatchTable();
// Installs the table for a word; RKCpuInit calls it once, with the narrowed
// word and extensions.
void RKCpuInstallRoutines(uint32_t features);
