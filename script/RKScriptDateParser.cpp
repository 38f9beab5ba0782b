#include "script/RKScriptDateParser.h"

#include <cstdint>

#include "script/RKScriptDateTime.h"

namespace {

const char* const DayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Bytes above 127 are neither letters nor digits here.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(const char* text, const char* prefix, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    return true;
}

}

bool RKScriptDateParser::Tokenise(const char* text)
{
    m_count = 0;
    const char* p = text;
    for (;;) {
        if (m_count == MaxTokens && *p)
            return false;
        if (!*p)
            return true;
        const char c = *p;
        if (IsBlank(c)) {
            ++p;
            continue;
        }
        Token token;
        token.text = p;
        if (IsDigit(c)) {
            int64_t value = 0;
            while (IsDigit(*p)) {
                if (value < INT32_MAX)
                    value = value * 10 + (*p - '0');
                ++p;
            }
            token.kind = TokenNumber;
            token.value = value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
        } else if (IsLetter(c)) {
            while (IsLetter(*p))
                ++p;
            const int32_t length = static_cast<int32_t>(p - token.text);
            token.kind = TokenIgnored;
            bool found = false;
            if (length >= 3) {
                for (int32_t i = 0; i < 7 && !found; ++i)
                    if (StartsWithNoCase(token.text, DayNames[i], 3)) {
                        token.kind = TokenDayName;
                        token.value = i;
                        found = true;
                    }
                for (int32_t i = 0; i < 12 && !found; ++i)
                    if (StartsWithNoCase(token.text, MonthNames[i], 3)) {
                        token.kind = TokenMonth;
                        token.value = i;
                        found = true;
                    }
            }
            if (!found && length >= 2) {
                if (StartsWithNoCase(token.text, "AM", 2)) {
                    token.kind = TokenMeridian;
                    token.value = 0;
                } else if (StartsWithNoCase(token.text, "PM", 2)) {
                    token.kind = TokenMeridian;
                    token.value = 1;
                }
            }
        } else {
            while (*p && !IsLetter(*p) && !IsDigit(*p) && !IsBlank(*p))
                ++p;
            if (p - token.text != 1)
                continue; // a longer run makes no token
            switch (c) {
            case '+': token.kind = TokenPlus; break;
            case '-': token.kind = TokenMinus; break;
            case '/':
            case '\\': token.kind = TokenSlash; break;
            case ':': token.kind = TokenColon; break;
            default: continue;
            }
        }
        token.length = static_cast<int32_t>(p - token.text);
        m_tokens[m_count++] = token;
    }
}

void RKScriptDateParser::FindTimesAndZones()
{
    int32_t i = 0;
    while (i + 2 < m_count) {
        if (!(IsKind(i, TokenNumber) && IsKind(i + 1, TokenColon) && IsKind(i + 2, TokenNumber))) {
            ++i;
            continue;
        }
        const bool signedBefore = i > 0 && (IsKind(i - 1, TokenPlus) || IsKind(i - 1, TokenMinus));
        if (!signedBefore) {
            m_hour = m_tokens[i].value;
            m_minute = m_tokens[i + 2].value;
            m_tokens[i].kind = m_tokens[i + 1].kind = m_tokens[i + 2].kind = TokenUsed;
            int32_t next = i + 3;
            if (IsKind(next, TokenColon) && IsKind(next + 1, TokenNumber)) {
                m_second = m_tokens[next + 1].value;
                m_tokens[next].kind = m_tokens[next + 1].kind = TokenUsed;
                next += 2;
            }
            if (IsKind(next, TokenMeridian)) {
                m_hour += 12 * m_tokens[next].value;
                m_tokens[next].kind = TokenUsed;
                ++next;
            }
            i = next;
        } else {
            const bool negative = IsKind(i - 1, TokenMinus);
            const int64_t minutes = static_cast<int64_t>(m_tokens[i].value) * 60 + m_tokens[i + 2].value;
            m_zone = negative ? -minutes : minutes;
            m_zoneFound = true;
            m_tokens[i - 1].kind = m_tokens[i].kind = m_tokens[i + 1].kind = m_tokens[i + 2].kind = TokenUsed;
            i += 3;
        }
    }
}

void RKScriptDateParser::FindDate()
{
    int32_t month = -1;
    for (int32_t i = 0; i < m_count; ++i)
        if (m_tokens[i].kind == TokenMonth) {
            month = i;
            break;
        }
    if (month < 0)
        return;
    m_month = m_tokens[month].value;
    m_tokens[month].kind = TokenUsed;
    int32_t next = month + 1;
    if (IsKind(month - 1, TokenNumber)) {
        m_day = m_tokens[month - 1].value;
        m_tokens[month - 1].kind = TokenUsed;
    } else if (IsKind(month + 1, TokenNumber)) {
        m_day = m_tokens[month + 1].value;
        m_tokens[month + 1].kind = TokenUsed;
        next = month + 2;
    }
    if (IsKind(next, TokenNumber)) {
        m_year = m_tokens[next].value;
        m_tokens[next].kind = TokenUsed;
    }
}

double RKScriptDateParser::Parse(const char* text)
{
    m_year = m_month = m_day = m_hour = m_minute = m_second = 0;
    m_zone = -1;
    m_zoneFound = false;
    if (!Tokenise(text ? text : ""))
        return 0;
    FindTimesAndZones();
    FindDate();
    double year = static_cast<double>(m_year);
    if (m_year >= 0 && m_year <= 99)
        year += 1900;
    const double f = RKScriptDateTime::MakeDate(
        RKScriptDateTime::MakeDay(year, static_cast<double>(m_month), static_cast<double>(m_day)),
        RKScriptDateTime::MakeTime(static_cast<double>(m_hour), static_cast<double>(m_minute),
                                   static_cast<double>(m_second), 0));
    // A found zone is told apart from "none" by its own flag, so an offset of
    // exactly -1 minute still counts as a zone.
    if (m_zoneFound)
        return f - static_cast<double>(m_zone) * 60000.0;
    return RKScriptDateTime::UTC(f);
}
