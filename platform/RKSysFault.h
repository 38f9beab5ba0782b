#pragma once
// Fatal faults (access violations, bus errors, arithmetic and illegal
// instruction traps). Nothing resumes after one: the handler writes one line,
// the prefix and the fault's code in lower-case hexadecimal, to standard
// error and ends the process with the signal.
#include <cstdint>

// Codes of the original system's structured exceptions, for the report.
constexpr uint32_t RK_FAULT_ACCESS_VIOLATION = 0xC0000005u;
constexpr uint32_t RK_FAULT_IN_PAGE_ERROR = 0xC0000006u;
constexpr uint32_t RK_FAULT_ILLEGAL_INSTRUCTION = 0xC000001Du;
constexpr uint32_t RK_FAULT_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr uint32_t RK_FAULT_FLT_INVALID_OPERATION = 0xC0000090u;
constexpr uint32_t RK_FAULT_INT_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr uint32_t RK_FAULT_INT_OVERFLOW = 0xC0000095u;

// The code reported for a signal and its si_code.
uint32_t RKSysFaultCode(int signalNumber, int signalCode);

// Installs the handler for SIGSEGV, SIGBUS, SIGFPE and SIGILL, on an
// alternate stack so a stack overflow is reported too. The prefix is copied
// (at most 127 bytes). Installing again replaces the prefix.
void RKSysInstallFaultHandler(const char* prefix);
