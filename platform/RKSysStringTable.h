#pragma once
// String resources: the texts a module loads by number (the original system's
// string tables). Each module handle has its own table; the program's own is
// RKSysGetProgramInstance(). Texts are 8-bit in the ANSI code page.
#include <cstdint>

using RKSysInstance = void*;

struct RKSysStringEntry {
    uint32_t id;
    const char* text;
};

RKSysInstance RKSysGetProgramInstance();

// Adds texts to a module's table; a later entry with the same id replaces the
// earlier one. The texts must outlive the program (string literals).
void RKSysRegisterStrings(RKSysInstance module, const RKSysStringEntry* entries, int count);

// As LoadStringA: copies at most capacity - 1 bytes and a NUL into buffer and
// answers the number of bytes copied; 0 (and an empty buffer) when the module
// has no such text.
int RKSysLoadString(RKSysInstance module, uint32_t id, char* buffer, int capacity);
// The same for 16-bit text, converted from the ANSI code page.
int RKSysLoadStringW(RKSysInstance module, uint32_t id, char16_t* buffer, int capacity);

// Registers a table at static initialisation. Put it in a source file that
// is linked for another reason: the linker drops unreferenced objects of a
// static library, and their registrars with them.
struct RKSysStringTableRegistrar {
    RKSysStringTableRegistrar(const RKSysStringEntry* entries, int count, RKSysInstance module = nullptr);
};
