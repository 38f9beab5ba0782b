#include "rklib2/RKDatabase/RKDatabaseText.h"

#include <cstdio>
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

namespace {

bool TwoWide(int v) { return v >= 0 && v <= 99; }
bool FourWide(int v) { return v >= 0 && v <= 9999; }

char* PutTwo(char* out, int v)
{
    out[0] = char('0' + v / 10);
    out[1] = char('0' + v % 10);
    return out + 2;
}

char* PutFour(char* out, int v)
{
    return PutTwo(PutTwo(out, v / 100), v % 100);
}

char* PutDate(char* out, int year, int month, int day)
{
    out = PutFour(out, year);
    *out++ = '-';
    out = PutTwo(out, month);
    *out++ = '-';
    return PutTwo(out, day);
}

char* PutTime(char* out, int hour, int minute, int second)
{
    out = PutTwo(out, hour);
    *out++ = ':';
    out = PutTwo(out, minute);
    *out++ = ':';
    return PutTwo(out, second);
}

} // namespace

size_t RKDatabaseFormatTimestamp(char* out, int year, int month, int day, int hour, int minute, int second)
{
    if (!FourWide(year) || !TwoWide(month) || !TwoWide(day) || !TwoWide(hour) || !TwoWide(minute) ||
        !TwoWide(second))
        return size_t(std::snprintf(out, 64, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second));
    char* end = PutDate(out, year, month, day);
    *end++ = ' ';
    end = PutTime(end, hour, minute, second);
    *end = 0;
    return size_t(end - out);
}

size_t RKDatabaseFormatDate(char* out, int year, int month, int day)
{
    if (!FourWide(year) || !TwoWide(month) || !TwoWide(day))
        return size_t(std::snprintf(out, 64, "%04d-%02d-%02d", year, month, day));
    char* end = PutDate(out, year, month, day);
    *end = 0;
    return size_t(end - out);
}

size_t RKDatabaseFormatTime(char* out, int hour, int minute, int second)
{
    if (!TwoWide(hour) || !TwoWide(minute) || !TwoWide(second))
        return size_t(std::snprintf(out, 64, "%02d:%02d:%02d", hour, minute, second));
    char* end = PutTime(out, hour, minute, second);
    *end = 0;
    return size_t(end - out);
}
