#pragma once
// Shared libraries loaded at run time and their exported symbols.
#include <string>

// Null on failure; RKSysGetLibraryError then tells why. A Windows-style name
// ("plugins\\Foo.dll") is resolved through the file layer's path rules. A
// bare file name is looked for first in the program's own folder (ignoring
// case, as the original system's loader does), then by the system loader's
// own search.
void* RKSysLoadLibrary(const char* path);
void* RKSysGetProcAddress(void* library, const char* name);
void RKSysFreeLibrary(void* library);
std::string RKSysGetLibraryError();
// The running program's own file (native path); false when unknown.
bool RKSysGetModuleFileName(std::string& path);

// Modules the layer provides itself in place of system libraries (e.g.
// "User32"): LoadLibrary finds them by bare name, ".dll" and case ignored,
// before any file; GetProcAddress answers the registered entry points.
void RKSysRegisterBuiltinLibrary(const char* module, const char* symbol, void* address);
// The argument kinds a built-in entry point takes, for callers that name
// them at run time: "RESULT(ARG,ARG...)" with the kinds "slong", "ulong",
// "float", "string", "hwnd" and "void" (a result only). Empty when none is
// declared (or the library is not built in).
void RKSysRegisterBuiltinSignature(const char* module, const char* symbol, const char* signature);
std::string RKSysGetBuiltinSignature(void* library, const char* symbol);
// True for the name of one of the layer's own modules.
bool RKSysIsBuiltinLibrary(const char* name);
// A built-in module that is there only while the service behind it is:
// LoadLibrary asks available() each time and fails when it answers false.
void RKSysSetBuiltinLibraryCondition(const char* module, bool (*available)());
