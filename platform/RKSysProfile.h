#pragma once
// Private profile (INI) files, by the original system's rules: sections
// "[name]" and entries "key=value", names compared without regard to case
// (ANSI letters), blanks around names and values dropped, one pair of
// matching quotes around a value dropped on reading. Lines beginning with
// ";" are comments. A file name without a folder lies in the layer's
// Windows folder (RKSysGetSpecialFolder). Lines may end in CR LF or LF;
// written lines end in CR LF.
//
// The text forms work on a file's bytes in memory (any bytes are accepted),
// so stored text can be read without a file.
#include <cstdint>
#include <string>
#include <string_view>

// GetPrivateProfileString: the value of key in section, or def (trailing
// blanks dropped) when there is none, into buffer (size bytes, terminator
// included; longer text is cut). A null section gives every section's name,
// a null key every key of the section, each ended by a zero byte and the
// list by a second one (cut lists keep both zeros). Answers the bytes
// copied without the final terminator(s).
uint32_t RKSysGetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                      uint32_t size, const char* file);
// GetPrivateProfileSection: every line "key=value" of the section (comments
// left out), each ended by a zero byte, the list by a second one. Answers
// the bytes copied without the final zero; size - 2 when the list was cut.
uint32_t RKSysGetPrivateProfileSection(const char* section, char* buffer, uint32_t size, const char* file);
// WritePrivateProfileString: sets key in section (made at the end of the
// file or section when missing); a null value deletes the key, a null key
// deletes the section with its entries. The file is made when missing and
// replaced in one step (written beside it, then renamed). False when the
// file cannot be read or written, or section is null.
bool RKSysWritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// The native path a profile file name reads and writes (a bare name in the
// Windows folder); "" for no name.
std::string RKSysProfileFilePath(const char* file);

uint32_t RKSysProfileGetString(std::string_view text, const char* section, const char* key, const char* def,
                               char* buffer, uint32_t size);
uint32_t RKSysProfileGetSection(std::string_view text, const char* section, char* buffer, uint32_t size);
// The text with the change made; false when section is null.
bool RKSysProfileWrite(std::string_view text, const char* section, const char* key, const char* value,
                       std::string& result);
