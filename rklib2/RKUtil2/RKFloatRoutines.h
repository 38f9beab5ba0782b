#pragma once
// The maths primitives behind the dispatched entry points, in each form:
// "x87" forms compute in extended precision (long double), SSE and 3DNow! forms
// with those instruction sets.
#include <cstdint>
#include <span>

#include "rklib2/RKUtil2/RKRoutineForm.h"

using RKFloatAddRoutine = void (*)(float* values, float value, uint32_t count);
using RKDoubleAddRoutine = void (*)(double* values, double value, uint32_t count);
using RKSinCosRoutine = void (*)(float* sine, float* cosine, const float* angle);
using RKFloatInPlaceRoutine = void (*)(float* value);

void RKFloatArrayAddPlain(float* values, float value, uint32_t count);
void RKFloatArrayAddSSE(float* values, float value, uint32_t count);
void RKFloatArrayAdd3DNow(float* values, float value, uint32_t count);
void RKDoubleArrayAddPlain(double* values, double value, uint32_t count);
void RKDoubleArrayAddSSE2(double* values, double value, uint32_t count);

void RKSinCosX87(float* sine, float* cosine, const float* angle);
void RKSinCos3DNowEntry(float* sine, float* cosine, const float* angle);

void RKSqrtX87(float* value);
void RKSqrtSSE(float* value);
void RKSqrt3DNowEntry(float* value);

// Estimate without SSE: the bit-pattern guess 0x5F3759DF - (x >> 1) and one
// Newton step (within 0.2 percent).
void RKRecipSqrtEstimate(float* value);
void RKRecipSqrtSSE(float* value); // the hardware estimate

std::span<const RKRoutineForm<RKFloatAddRoutine>> RKFloatAddForms();
std::span<const RKRoutineForm<RKDoubleAddRoutine>> RKDoubleAddForms();
std::span<const RKRoutineForm<RKSinCosRoutine>> RKSinCosForms();
std::span<const RKRoutineForm<RKFloatInPlaceRoutine>> RKSqrtForms();
std::span<const RKRoutineForm<RKFloatInPlaceRoutine>> RKRecipSqrtForms();
