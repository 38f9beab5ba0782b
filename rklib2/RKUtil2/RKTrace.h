#pragma once
// Trace sites and the debug print of the base library.
//
// A trace site names its source file and line, then its message:
//     RKTRACE("RKApp::LoadDLL : loaded %s\n", name);
// Release builds (NDEBUG) discard trace sites unless a capture is installed
// (tests do); debug builds send them to the debugger output (standard error).
// RKDebugPrint always reaches the debugger output, which the platform layer
// writes to standard error when tracing is on (RK_TRACE set).
#include <functional>
#include <string>

// The path of a source file as the traces name it (root-relative).
const char* RKTraceSourceFile(const char* path);

// Trace entry: discards its input in the shipped build.
void RKTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One trace site: "%s(%d): " with the file and line, then the message.
void RKTraceSite(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Formats into a 1024-byte buffer (longer output is cut) and writes it to the
// debugger output under the trace lock; never throws.
void RKDebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes one text to the debugger output under the trace lock; never throws.
void RKDebugOutput(const char* text);

// Tests: receive every trace site's text (file/line prefix, then message),
// in every build. Pass an empty function to stop.
using RKTraceCapture = std::function<void(const std::string& text)>;
void RKSetTraceCapture(RKTraceCapture capture);

#ifdef NDEBUG
#define RKTRACE_ENABLED 0
#else
#define RKTRACE_ENABLED 1
#endif

#define RKTRACE(...) RKTraceSite(__FILE__, __LINE__, __VA_ARGS__)
