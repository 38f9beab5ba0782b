#pragma once
// Reads a date text into a time value (UTC milliseconds since 1970). It reads
// what the Date methods write (format A as local time, format B through its
// "+0:00" zone) and loose variants; it never fails: what it does not know it
// ignores, and fields it does not find are 0 (so the empty text is
// 31 December 1899, local midnight). A text of more than 20 tokens gives 0.
#include <cstdint>

class RKScriptDateParser {
public:
    static constexpr int32_t MaxTokens = 20;

    enum TokenKind : int32_t {
        TokenNumber,
        TokenDayName,
        TokenMonth,
        TokenMeridian,
        TokenPlus,
        TokenMinus,
        TokenSlash,
        TokenColon,
        TokenIgnored,
        TokenUsed,
    };

    struct Token {
        int32_t kind = TokenIgnored;
        const char* text = nullptr;
        int32_t length = 0;
        int32_t value = 0;
    };

    RKScriptDateParser() = default;

    // The time value of the text (null reads as the empty text).
    double Parse(const char* text);

    // After Parse: the tokens found (for tests).
    int32_t GetTokenCount() const { return m_count; }
    const Token& GetToken(int32_t index) const { return m_tokens[index]; }

private:
    // Fills the token table; false when the text has too many tokens.
    bool Tokenise(const char* text);
    void FindTimesAndZones();
    void FindDate();
    bool IsKind(int32_t index, int32_t kind) const
    {
        return index >= 0 && index < m_count && m_tokens[index].kind == kind;
    }

    Token m_tokens[MaxTokens];
    int32_t m_count = 0;
    // Wide enough that sums of saturated token values cannot overflow.
    int64_t m_year = 0;
    int64_t m_month = 0;
    int64_t m_day = 0;
    int64_t m_hour = 0;
    int64_t m_minute = 0;
    int64_t m_second = 0;
    int64_t m_zone = -1; // minutes; -1: none found
    bool m_zoneFound = false;
};
