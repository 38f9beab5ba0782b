#pragma once
// Block copy and fill routines in their portable, MMX, SSE and SSE2 forms.
// RKCpuSelectRoutines picks among them; the others stay callable for tests and
// benchmarks.
#include <cstddef>
#include <cstdint>
#include <span>

#include "rklib2/RKUtil2/RKRoutineForm.h"

using RKCopyRoutine = void* (*)(void* destination, const void* source, size_t count);
using RKFillRoutine = void* (*)(void* destination, int value, size_t count);
using RKFillDwordsRoutine = void* (*)(void* destination, uint32_t value, size_t count);

// Portable forms: the standard library's routines.
void* RKMemCopyPlain(void* destination, const void* source, size_t count);
void* RKMemMovePlain(void* destination, const void* source, size_t count);
void* RKMemSetPlain(void* destination, int value, size_t count);

// Forward copies tuned by size: ordinary stores while the data fits the cache,
// non-temporal stores beyond it, and for large blocks a read-ahead of 8 KB at a
// time before streaming it out. The MMX form keeps the sizes of its time
// (64 KB, 197 KB); the SSE forms take them from this processor's cache.
void* RKFastCopy(void* destination, const void* source, size_t count); // MMX with AMD extensions
void* RKFastCopySSE(void* destination, const void* source, size_t count);

// Forward copies of the vector width: both ends through unaligned loads and
// stores, everything between with aligned stores four vectors at a time,
// non-temporal once the data no longer fits the cache.
void* RKFastCopySSE2(void* destination, const void* source, size_t count);
void* RKFastCopyAVX2(void* destination, const void* source, size_t count); // needs RK_CPU_EXT_AVX2

// The copies installed with SSE2: the standard library's copy, except for
// copies over 2 KB whose destination lies 1 to 63 bytes past the source
// within a 4 KB page. There the library's string-move path runs at a small
// fraction of its speed on some processors (AMD Zen 3 and 4), and the vector
// copy of the same width takes over.
void* RKMemCopySSE2(void* destination, const void* source, size_t count);
void* RKMemCopyAVX2(void* destination, const void* source, size_t count); // needs RK_CPU_EXT_AVX2
// Whether a copy falls in that band.
bool RKMemCopyIsPageAliased(const void* destination, const void* source, size_t count);

// Moves (overlap allowed): forward through the copy of the same form when the
// destination lies below the source or apart from it, else backward from the
// end, 64 bytes at a time.
void* RKMemMoveMMX(void* destination, const void* source, size_t count);
void* RKMemMoveSSE(void* destination, const void* source, size_t count);
void* RKMemMoveSSE2(void* destination, const void* source, size_t count);

// Fills: the byte replicated over the vector width; non-temporal stores past
// the first 64 KB of a fill larger than 128 KB (MMX) or than the cache (SSE).
void* RKFastFill(void* destination, int value, size_t count); // MMX
void* RKFastFillSSE(void* destination, int value, size_t count);
void* RKFastFillSSE2(void* destination, int value, size_t count);

// Repeats a 32-bit value over count bytes with non-temporal stores in runs of
// 64, 32, 16 and 8 bytes; the last (count mod 8) bytes get the value's low byte.
void* RKFillDwordsPlain(void* destination, uint32_t value, size_t count);
void* RKFillDwords(void* destination, uint32_t value, size_t count); // MMX

// Copies the whole 2 KB blocks through a 2 KB bounce buffer (per thread), the
// rest directly.
void* RKBounceCopy(void* destination, const void* source, size_t count);

// Every form of each routine, the portable one first. A form runs where
// RKCpuDetectCapabilities() has all its feature bits.
std::span<const RKRoutineForm<RKCopyRoutine>> RKMemCopyForms();
std::span<const RKRoutineForm<RKCopyRoutine>> RKMemMoveForms();
std::span<const RKRoutineForm<RKFillRoutine>> RKMemFillForms();
std::span<const RKRoutineForm<RKFillDwordsRoutine>> RKFillDwordsForms();

// The largest data cache of this processor in bytes (0 when unknown).
size_t RKCpuGetLargestCacheSize();
