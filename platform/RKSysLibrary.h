#pragma once
// Shared libraries loaded at run time and their exported symbols.
#include <string>

// Null on failure; RKSysGetLibraryError then tells why. A Windows-style name
// ("plugins\\Foo.dll") is resolved through the file layer's path rules.
void* RKSysLoadLibrary(const char* path);
void* RKSysGetProcAddress(void* library, const char* name);
void RKSysFreeLibrary(void* library);
std::string RKSysGetLibraryError();
