#include "PLXCommon/Script/PLXScriptPrepareExpressionSource.h"

#include <cstring>
#include <string>

void PLXScriptPrepareExpressionSource(const char* source, RKString& result)
{
    if (!source) {
        result = RKString("");
        return;
    }
    const size_t n = std::strlen(source);
    std::string out;
    out.reserve(n * 2);
    bool inString = false;
    for (size_t i = 0; i < n; ++i) {
        const char c = source[i];
        if (c == '"') {
            inString = !inString;
            out += c;
        } else if (inString) {
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += ' ';
        } else if (c == '=') {
            const char next = i + 1 < n ? source[i + 1] : '\0';
            // An "=" after "==" is copied, so "===" stays.
            if (next == '=') {
                out += "==";
                ++i;
            } else if (i > 0 && !std::strchr("+-/*%!&|><=", source[i - 1])) {
                out += "==";
            } else {
                out += '=';
            }
        } else {
            out += c;
        }
    }
    result = RKString(out.c_str(), int32_t(out.size()));
}
