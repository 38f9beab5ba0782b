#include "rklib2/RKUtil2/RKCpuFeatures.h"

#include <cpuid.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysInstructionProbe.h"
#include "rklib2/RKUtil2/RKCpuDispatch.h"
#include "rklib2/RKUtil2/RKHexDigit.h"

namespace {

std::atomic<uint32_t> g_features{0};
std::atomic<uint32_t> g_extensions{0};
std::atomic<bool> g_initialised{false};
std::once_flag g_initOnce;

void TouchSSERegister()
{
    __asm__ volatile("xorps %%xmm0, %%xmm0" ::: "xmm0");
}

// Detection runs during static initialisation, before any thread exists.
struct RKCpuStartup {
    RKCpuStartup() { RKCpuInit(); }
} g_cpuStartup;

} // namespace

uint32_t RKCpuBuildFeatureWord(uint32_t leaf1Edx, uint32_t maxExtendedLeaf, uint32_t extendedEdx,
                               bool osSupportsSSE)
{
    if (maxExtendedLeaf < 0x80000001u)
        extendedEdx = 0;
    uint32_t word = 0;
    if (leaf1Edx & ((1u << 24) | (1u << 25) | (1u << 26)))
        word |= RK_CPU_FXSR;
    if (leaf1Edx & (1u << 23)) {
        word |= RK_CPU_MMX;
        if (extendedEdx & (1u << 22))
            word |= RK_CPU_MMX_EXT;
    }
    if ((leaf1Edx & (1u << 25)) && osSupportsSSE) {
        word |= RK_CPU_SSE;
        if (leaf1Edx & (1u << 26))
            word |= RK_CPU_SSE2;
    }
    if (extendedEdx & (1u << 31)) {
        word |= RK_CPU_3DNOW;
        if (extendedEdx & (1u << 30))
            word |= RK_CPU_3DNOW_EXT;
    }
    return word;
}

bool RKCpuOSSupportsSSE()
{
    // A processor that reports SSE to a system that does not save its state
    // raises an invalid-opcode fault on the first SSE instruction.
    return RKSysProbeInstructions(TouchSSERegister);
}

namespace {

uint32_t DetectOnce()
{
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return 0;
    uint32_t leaf1Edx = edx;
    unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
    uint32_t extEdx = 0;
    if (maxExt >= 0x80000001u) {
        __cpuid(0x80000001u, eax, ebx, ecx, edx);
        extEdx = edx;
    }
    bool os = (leaf1Edx & (1u << 25)) ? RKCpuOSSupportsSSE() : false;
    return RKCpuBuildFeatureWord(leaf1Edx, maxExt, extEdx, os);
}

} // namespace

uint32_t RKCpuDetectExtensions()
{
    static const uint32_t extensions = [] {
        unsigned eax, ebx, ecx, edx;
        if (__get_cpuid_max(0, nullptr) < 7 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx))
            return 0u;
        // AVX needs the system to save the upper halves of the registers
        // (OSXSAVE, and XCR0 with SSE and AVX state).
        constexpr unsigned kOSXSAVE = 1u << 27, kAVX = 1u << 28;
        if ((ecx & (kOSXSAVE | kAVX)) != (kOSXSAVE | kAVX))
            return 0u;
        unsigned xcr0Low, xcr0High;
        __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        if ((xcr0Low & 6) != 6)
            return 0u;
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        return (ebx & (1u << 5)) ? uint32_t(RK_CPU_EXT_AVX2) : 0u;
    }();
    return extensions;
}

uint32_t RKCpuDetectCapabilities()
{
    return RKCpuDetect() | RKCpuDetectExtensions();
}

uint32_t RKCpuDetect()
{
    // The processor does not change: ask it once (the SSE probe swaps a
    // process-wide signal handler, which must not race with another thread).
    static const uint32_t word = DetectOnce();
    return word;
}

bool RKCpuParseFeatureMask(const char* text, uint32_t& mask)
{
    if (!text)
        return false;
    std::string s(text);
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    s = s.substr(b, e - b + 1);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s = s.substr(2);
    }
    uint64_t value = 0;
    for (char c : s) {
        int digit = RKHexDigitValue(static_cast<unsigned char>(c));
        if (digit < 0 || digit >= base)
            return false;
        value = value * base + digit;
        if (value > 0xFFFFFFFFu)
            return false;
    }
    mask = static_cast<uint32_t>(value);
    return true;
}

void RKCpuInit()
{
    if (g_initialised.load(std::memory_order_acquire))
        return;
    std::call_once(g_initOnce, [] {
        uint32_t word = RKCpuDetect();
        uint32_t extensions = RKCpuDetectExtensions();
        std::string narrow;
        uint32_t mask;
        if (RKSysGetEnvironmentVariable("RK_CPU_FEATURES", narrow) && RKCpuParseFeatureMask(narrow.c_str(), mask)) {
            word &= mask;
            extensions &= mask;
        }
        g_features.store(word, std::memory_order_relaxed);
        g_extensions.store(extensions, std::memory_order_relaxed);
        RKCpuInstallRoutines(word | extensions);
        g_initialised.store(true, std::memory_order_release);
    });
}

uint32_t RKCpuGetFeatures()
{
    RKCpuInit();
    return g_features.load(std::memory_order_relaxed);
}

uint32_t RKCpuGetExtensions()
{
    RKCpuInit();
    return g_extensions.load(std::memory_order_relaxed);
}

void RKCpuSetFeatures(uint32_t mask)
{
    RKCpuInit();
    g_features.fetch_or(mask, std::memory_order_relaxed);
}

void RKCpuClearFeatures(uint32_t mask)
{
    RKCpuInit();
    g_features.fetch_and(~mask, std::memory_order_relaxed);
}

int RKCpuHasFXSR() { return (RKCpuGetFeatures() >> 0) & 1; }
int RKCpuHasMMX() { return (RKCpuGetFeatures() >> 1) & 1; }
int RKCpuHasMMXExt() { return (RKCpuGetFeatures() >> 2) & 1; }
int RKCpuHasSSE() { return (RKCpuGetFeatures() >> 3) & 1; }
int RKCpuHasSSE2() { return (RKCpuGetFeatures() >> 4) & 1; }
int RKCpuHas3DNow() { return (RKCpuGetFeatures() >> 5) & 1; }
int RKCpuHas3DNowExt() { return (RKCpuGetFeatures() >> 6) & 1; }
