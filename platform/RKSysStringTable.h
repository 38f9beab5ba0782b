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

// Language versions of a table, as the original system's language ids. The
// user's language comes from LC_ALL, LC_MESSAGES or LANG (the first one set):
// "it..." is Italian, "pt_BR..." Portuguese (Brazil), anything else English.
// A text is looked up in the user's language, then in English, then among the
// texts registered without a language.
enum : uint16_t {
    RK_LANG_NEUTRAL = 0x0000,
    RK_LANG_ENGLISH = 0x0009,
    RK_LANG_ITALIAN = 0x0010,
    RK_LANG_PORTUGUESE_BRAZIL = 0x0416,
};
uint16_t RKSysGetUserLanguage();
// Tests switch languages between loads; 0 goes back to the environment.
void RKSysSetUserLanguage(uint16_t language);
void RKSysRegisterStrings(RKSysInstance module, const RKSysStringEntry* entries, int count, uint16_t language);

// Registers a table at static initialisation. Put it in a source file that
// is linked for another reason: the linker drops unreferenced objects of a
// static library, and their registrars with them.
struct RKSysStringTableRegistrar {
    RKSysStringTableRegistrar(const RKSysStringEntry* entries, int count, RKSysInstance module = nullptr,
                              uint16_t language = RK_LANG_NEUTRAL);
};
