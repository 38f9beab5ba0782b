#include "platform/RKSysFault.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace {

char g_prefix[128];
bool g_installed = false;

void WriteAll(const char* text, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(2, text, n);
        if (w <= 0)
            return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

// Only async-signal-safe calls from here on.
void OnFault(int sig, siginfo_t* info, void*)
{
    char line[160];
    size_t n = 0;
    for (const char* p = g_prefix; *p && n < 128; ++p)
        line[n++] = *p;
    uint32_t code = RKSysFaultCode(sig, info ? info->si_code : 0);
    char digits[8];
    int count = 0;
    do {
        digits[count++] = "0123456789abcdef"[code & 0xF];
        code >>= 4;
    } while (code && count < 8);
    while (count > 0)
        line[n++] = digits[--count];
    line[n++] = '\n';
    WriteAll(line, n);

    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    raise(sig);
}

}

uint32_t RKSysFaultCode(int signalNumber, int signalCode)
{
    switch (signalNumber) {
    case SIGSEGV:
        return RK_FAULT_ACCESS_VIOLATION;
    case SIGBUS:
        return RK_FAULT_IN_PAGE_ERROR;
    case SIGILL:
        return RK_FAULT_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV:
            return RK_FAULT_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return RK_FAULT_INT_OVERFLOW;
        case FPE_FLTDIV:
            return RK_FAULT_FLT_DIVIDE_BY_ZERO;
        default:
            return RK_FAULT_FLT_INVALID_OPERATION;
        }
    default:
        return 0;
    }
}

void RKSysInstallFaultHandler(const char* prefix)
{
    // The prefix is read by the handler: write it before the handler exists
    // and only grow it in place afterwards.
    size_t n = prefix ? std::strlen(prefix) : 0;
    if (n > sizeof g_prefix - 1)
        n = sizeof g_prefix - 1;
    std::memcpy(g_prefix, prefix ? prefix : "", n);
    g_prefix[n] = 0;
    if (g_installed)
        return;
    g_installed = true;

    static char altStack[64 * 1024];
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = altStack;
    ss.ss_size = sizeof altStack;
    sigaltstack(&ss, nullptr);

    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnFault;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        sigaction(sig, &sa, nullptr);
}
