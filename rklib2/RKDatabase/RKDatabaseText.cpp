#include "rklib2/RKDatabase/RKDatabaseText.h"

#include <cstring>

#include "platform/RKSysCodePage.h"

std::string RKDatabaseToDriver(std::string_view ansi) { return RKSysAnsiToUtf8(ansi); }

RKString RKDatabaseFromDriver(std::string_view utf8)
{
    std::string ansi = RKSysUtf8ToAnsi(utf8);
    return RKString(ansi.c_str(), int32_t(ansi.size()));
}

size_t RKDatabaseFromDriverInPlace(char* text)
{
    if (!text)
        return 0;
    const size_t n = std::strlen(text);
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii)
        return n;
    std::string ansi = RKSysUtf8ToAnsi(std::string_view(text, n));
    const size_t m = ansi.size() < n ? ansi.size() : n;
    std::memcpy(text, ansi.data(), m);
    text[m] = 0;
    return m;
}
