// Fuzz target: a typed text against an answer expression (brackets nested
// deep, long lists of terms, quotes cut short, every operator), and the
// expression's tokens one by one until it is used up.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PLXCommon/Publication/PLXCBTManager.h"
#include "rklib2/RKUtil2/RKString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text, a zero byte, the expression (zero bytes end a C string).
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* cut = std::memchr(bytes, 0, size);
    const size_t textLength = cut ? size_t(static_cast<const char*>(cut) - bytes) : 0;
    const std::string text(bytes, textLength);
    std::string expression(bytes + (cut ? textLength + 1 : 0), size - (cut ? textLength + 1 : 0));
    expression.erase(std::find(expression.begin(), expression.end(), '\0'), expression.end());
    PLXCBTManager::MatchAnswerExpression(RKString(text.c_str()), RKString(expression.c_str()));
    RKString rest(expression.c_str()), token;
    size_t steps = 0;
    int32_t length = rest.GetLength();
    while (PLXCBTManager::NextAnswerToken(rest, token)) {
        // Each token takes something, so the expression is used up.
        if (rest.GetLength() >= length && token.IsEmpty())
            std::abort();
        length = rest.GetLength();
        if (++steps > expression.size() + 1)
            std::abort();
    }
    return 0;
}
