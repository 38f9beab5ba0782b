#pragma once
// Code pages: the ANSI code page (1252 unless RK_CODEPAGE or RKSysSetACP
// chooses another) to and from UTF-16 and UTF-8, and case mapping of 8-bit
// text that never depends on the C library's locale.
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint32_t RK_CP_ACP = 0;
constexpr uint32_t RK_CP_UTF8 = 65001;
constexpr uint32_t RK_CP_SYMBOL = 42;
// Conversion flags: precomposed characters (the default), or each character
// that has a canonical decomposition given as its base and combining marks.
constexpr uint32_t RK_MB_PRECOMPOSED = 0x1;
constexpr uint32_t RK_MB_COMPOSITE = 0x2;

uint32_t RKSysGetACP();
// False, and nothing changed, when the code page is not available here.
bool RKSysSetACP(uint32_t codePage);
bool RKSysIsValidCodePage(uint32_t codePage);

// Shaped like the original system's calls. A source length of -1 means
// NUL-terminated, terminator included in the result. A capacity of 0 asks for
// the size needed. Answers the units written, or 0 on failure (the last error
// then says why: EINVAL for a bad code page, ERANGE for a short buffer).
int RKSysMultiByteToWideChar(uint32_t codePage, const char* source, int sourceLength, char16_t* target, int capacity,
                             uint32_t flags = 0);
// Characters the page lacks become defaultChar ('?' when null); replaced, when
// given, receives how many did.
int RKSysWideCharToMultiByte(uint32_t codePage, const char16_t* source, int sourceLength, char* target, int capacity,
                             const char* defaultChar = nullptr, int* replaced = nullptr);

// The full canonical decomposition of one unit into out (at most 4 units);
// answers how many, 0 when the unit has none.
int RKSysDecompose(char16_t unit, char16_t out[4]);

// The default ANSI and OEM code pages of a Windows locale id, by the
// documented values (by its primary language where the exact id is not
// listed). False, and 0s, for a locale with no 8-bit code page.
bool RKSysCodePagesOfLocale(uint32_t lcid, uint32_t* ansi, uint32_t* oem);

// Conveniences over the calls above (ANSI means the current ANSI code page).
std::u16string RKSysAnsiToUtf16(std::string_view text);
std::string RKSysUtf16ToAnsi(std::u16string_view text, int* replaced = nullptr);
std::string RKSysAnsiToUtf8(std::string_view text);
std::string RKSysUtf8ToAnsi(std::string_view text, int* replaced = nullptr);
std::string RKSysUtf16ToUtf8(std::u16string_view text);
std::u16string RKSysUtf8ToUtf16(std::string_view text);

// Case of one byte of ANSI text, by the code page's letters (CharUpper).
unsigned char RKSysCharUpper(unsigned char c);
unsigned char RKSysCharLower(unsigned char c);
// Case of a UTF-16 unit by the simple Unicode mappings of the common scripts.
char16_t RKSysWideUpper(char16_t c);
char16_t RKSysWideLower(char16_t c);

// The runtime library's plain forms: ASCII letters only, whatever the locale.
inline char RKSysAsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char RKSysAsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
// Case-insensitive comparison of the runtime library: both sides folded to
// lower case (ASCII), then compared as unsigned bytes. Negative, 0, positive.
int RKSysStrCmpNoCase(const char* a, const char* b);
int RKSysStrNCmpNoCase(const char* a, const char* b, size_t count);
int RKSysWcsCmpNoCase(const char16_t* a, const char16_t* b);
int RKSysWcsNCmpNoCase(const char16_t* a, const char16_t* b, size_t count);
