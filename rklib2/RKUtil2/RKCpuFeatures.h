#pragma once
// The processor-feature word: detected once at start, read by every routine
// selector (dispatched primitives, matrix routines, span selectors, blitters).
#include <cstdint>

enum : uint32_t {
    RK_CPU_FXSR = 0x01,       // FXSR, SSE or SSE2 reported
    RK_CPU_MMX = 0x02,
    RK_CPU_MMX_EXT = 0x04,    // MMX with AMD extensions
    RK_CPU_SSE = 0x08,        // SSE usable (the operating system saves SSE state)
    RK_CPU_SSE2 = 0x10,       // SSE2 usable
    RK_CPU_3DNOW = 0x20,
    RK_CPU_3DNOW_EXT = 0x40,
    RK_CPU_ALL_FEATURES = 0x7F,
};

// Capabilities outside the feature word (whose bits 7 to 31 stay 0): only the
// copy routines look at them. RK_CPU_FEATURES narrows them with the word.
constexpr uint32_t RK_CPU_EXT_AVX2 = 0x100; // AVX2 usable (the system saves AVX state)

// Detects once (later calls return at once), applies the RK_CPU_FEATURES
// narrowing, then installs the dispatched routines.
void RKCpuInit();

// The word as this processor reports it (no narrowing); 0 when the query fails.
uint32_t RKCpuDetect();

// The capabilities outside the word as this processor reports them.
uint32_t RKCpuDetectExtensions();
// Word and extensions together, unnarrowed: what decides which routine forms
// can run here (RKRoutineForm::RunsOn).
uint32_t RKCpuDetectCapabilities();

// Executes one SSE instruction; false when it faults (no operating-system support).
bool RKCpuOSSupportsSSE();

// Builds the word from the processor's answers: leaf 1 EDX, the highest
// extended leaf, extended leaf 0x80000001 EDX, and the SSE execution test.
uint32_t RKCpuBuildFeatureWord(uint32_t leaf1Edx, uint32_t maxExtendedLeaf, uint32_t extendedEdx,
                               bool osSupportsSSE);

// RK_CPU_FEATURES holds a mask (decimal, or hexadecimal with 0x) that the
// detected word is narrowed to; false (mask untouched) for an unusable text.
bool RKCpuParseFeatureMask(const char* text, uint32_t& mask);

uint32_t RKCpuGetFeatures();
// The extensions after narrowing (RKCpuSetFeatures and RKCpuClearFeatures do
// not touch them).
uint32_t RKCpuGetExtensions();
void RKCpuSetFeatures(uint32_t mask);   // ORs the mask in; the dispatch table stays
void RKCpuClearFeatures(uint32_t mask); // clears the mask's bits; the dispatch table stays

int RKCpuHasFXSR();
int RKCpuHasMMX();
int RKCpuHasMMXExt();
int RKCpuHasSSE();
int RKCpuHasSSE2();
int RKCpuHas3DNow();
int RKCpuHas3DNowExt();
