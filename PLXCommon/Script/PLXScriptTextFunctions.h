#pragma once
// The global functions on text and values that every page's and the
// publication's scripts find on their scope: "CountLines", "CountWords",
// "TimeGetSeconds", "RGB", "GenerateGUID", "StringReplace", "GetLocale".
#include <cstdint>
#include <string>
#include <string_view>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class PLXScriptTextFunctions {
public:
    static const PLXScriptMethodEntry MethodTable[];

    // 1 + the line feeds.
    static int32_t CountLines(std::string_view text);
    // Runs of bytes that are none of blank, line feed, tab and zero.
    static int32_t CountWords(std::string_view text);
    // The first occurrence replaced, then up to 10,000 more in the rest
    // after each replacement.
    static std::string Replace(std::string_view text, std::string_view find, std::string_view with);
    // "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" of a new GUID.
    static std::string NewGuidText();
    // Kind 1 the two-letter country, 2 the two-letter language, any other
    // the three-letter country; at most 9 characters.
    static std::string Locale(int32_t kind);
};
