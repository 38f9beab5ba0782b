#include "script/RKScriptLexer.h"

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rklib2/RKUtil2/RKException.h"
#include "script/RKScriptConstant.h"
#include "script/RKScriptIdentifier.h"
#include "script/RKScriptNumberText.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptRuntimeException.h"

namespace {
constexpr int32_t kWordNull = -1;
constexpr int32_t kWordTrue = -2;
constexpr int32_t kWordFalse = -3;
constexpr int32_t kWordUndefined = -4;

const std::unordered_map<std::string_view, int32_t>& Words()
{
    static const std::unordered_map<std::string_view, int32_t> words = {
        {"break", 257},        {"continue", 258},   {"delete", 259},    {"else", 260},       {"for", 261},
        {"function", 262},     {"if", 263},         {"in", 264},        {"new", 265},        {"return", 266},
        {"this", 267},         {"typeof", 268},     {"var", 269},       {"void", 270},       {"while", 271},
        {"with", 272},         {"switch", 273},     {"case", 274},      {"default", 275},    {"abstract", 1000},
        {"boolean", 1001},     {"byte", 1002},      {"catch", 1003},    {"char", 1004},      {"class", 1005},
        {"const", 1006},       {"debugger", 1007},  {"do", 1008},       {"double", 1009},    {"enum", 1010},
        {"export", 1011},      {"extends", 1012},   {"final", 1013},    {"finally", 1014},   {"float", 1015},
        {"goto", 1016},        {"implements", 1017}, {"import", 1018},  {"instanceof", 1019}, {"int", 1020},
        {"interface", 1021},   {"long", 1022},      {"native", 1023},   {"package", 1024},   {"private", 1025},
        {"protected", 1026},   {"public", 1027},    {"short", 1028},    {"static", 1029},    {"super", 1030},
        {"synchronized", 1031}, {"throw", 1032},    {"throws", 1033},   {"transient", 1034}, {"try", 1035},
        {"volatile", 1036},    {"null", kWordNull}, {"true", kWordTrue}, {"false", kWordFalse},
        {"undefined", kWordUndefined},
    };
    return words;
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsOctalDigit(int c)
{
    return c >= '0' && c <= '7';
}

bool IsIdentifierStart(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsIdentifierPart(int c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}

// Growing a buffer of the lexer raises the allocation exception.
[[noreturn]] void AllocationFailed(size_t size)
{
    throw RKNewFailException(size);
}
}

RKYACCParser* RKScriptLexer::GetParser()
{
    return GetScriptParser();
}

RKScriptParser* RKScriptLexer::GetScriptParser()
{
    return dynamic_cast<RKScriptParser*>(m_parser);
}

void RKScriptLexer::PushBackToken(int32_t code)
{
    try {
        m_pushBack.push_back(code);
    } catch (const std::bad_alloc&) {
        AllocationFailed(m_pushBack.size() * sizeof(int32_t) * 2);
    }
}

int32_t RKScriptLexer::PeekToken()
{
    int32_t code = NextToken();
    PushBackToken(code);
    return code;
}

int32_t RKScriptLexer::NextToken()
{
    if (!m_pushBack.empty()) {
        int32_t code = m_pushBack.back();
        m_pushBack.pop_back();
        return code;
    }
    m_newlineBefore = false;
    m_errorPosition = -1;
    int32_t token;
    try {
        token = Scan();
        if (m_errorPosition >= 0)
            ReportUnaccepted();
    } catch (const std::bad_alloc&) {
        // The token's text could not be held: the allocation exception, as
        // for any other allocation of the system.
        AllocationFailed(static_cast<size_t>(GetTextLength() - m_tokenStart) + 1);
    }
    return token;
}

void RKScriptLexer::ReportUnaccepted()
{
    if (!m_parser)
        return;
    int32_t available = m_tokenStart - m_errorPosition;
    if (available < 0)
        available = 0;
    std::string snippet(GetText() + m_errorPosition, static_cast<size_t>(available < 10 ? available : 10));
    if (available >= 10)
        snippet += "...";
    RKString format = RKScriptLoadMessageFormat(RKScriptLexicalErrorResource);
    RKString message = RKScriptFormatMessageText(format, snippet.c_str(), nullptr);
    m_parser->ReportLexicalError(message);
}

void RKScriptLexer::SetValue(RKScriptTreeElement* node)
{
    std::unique_ptr<RKScriptTreeElement> owned(node);
    if (!m_valueSlot)
        return;
    // What the slot still holds was never taken by the parser.
    delete *m_valueSlot;
    *m_valueSlot = owned.release();
}

int32_t RKScriptLexer::WordCode(const char* text, int32_t length)
{
    const auto& words = Words();
    auto it = words.find(std::string_view(text, static_cast<size_t>(length)));
    return it == words.end() ? 0 : it->second;
}

int32_t RKScriptLexer::Scan()
{
    for (;;) {
        m_tokenStart = GetOffset();

        if (m_condition == ConditionBlockComment) {
            if (AtEnd()) {
                m_condition = ConditionNormal;
                if (m_parser)
                    m_parser->ReportProblem(4);
                if (m_tokenising)
                    return RKScriptTokenCommentUnterminated;
                return RKScriptTokenEnd;
            }
            int c = Peek();
            if (c == '/' && Peek(1) == '*') {
                Advance(2);
            } else if (c == '*' && Peek(1) == '/') {
                Advance(2);
                if (--m_commentDepth <= 0) {
                    m_commentDepth = 0;
                    m_condition = ConditionNormal;
                    if (m_tokenising)
                        return RKScriptTokenCommentEnd;
                }
            } else {
                if (c == '\n')
                    m_newlineBefore = true;
                Advance(1);
            }
            continue;
        }

        if (m_condition == ConditionLineComment) {
            if (AtEnd()) {
                // A comment that runs to the end of the text ends its line.
                m_condition = ConditionNormal;
                m_newlineBefore = true;
                if (m_tokenising)
                    return RKScriptTokenCommentEnd;
                return RKScriptTokenEnd;
            }
            int c = Peek();
            Advance(1);
            if (c == '\n') {
                m_newlineBefore = true;
                m_condition = ConditionNormal;
                if (m_tokenising)
                    return RKScriptTokenCommentEnd;
            }
            continue;
        }

        if (AtEnd()) {
            m_newlineBefore = true;
            m_condition = ConditionNormal;
            return RKScriptTokenEnd;
        }

        int c = Peek();
        switch (c) {
        case ' ':
        case '\t':
        case '\v':
        case '\f': {
            int32_t n = 1;
            for (int d = Peek(n); d == ' ' || d == '\t' || d == '\v' || d == '\f'; d = Peek(n))
                ++n;
            Advance(n);
            if (m_tokenising)
                return RKScriptTokenWhiteSpace;
            continue;
        }
        case '\n':
        case '\r':
            Advance(1);
            m_newlineBefore = true;
            if (m_tokenising)
                return RKScriptTokenWhiteSpace;
            continue;
        case '/':
            if (Peek(1) == '/') {
                Advance(2);
                m_condition = ConditionLineComment;
                continue;
            }
            if (Peek(1) == '*') {
                Advance(2);
                if (m_commentDepth == 0)
                    m_commentDepth = 1;
                m_condition = ConditionBlockComment;
                continue;
            }
            return ScanPunctuator(c);
        case '"':
        case '\'':
            if (MatchString(c))
                return ScanString(c);
            break;
        case '.':
            if (IsDigit(Peek(1)))
                return ScanNumber();
            return ScanPunctuator(c);
        default:
            if (IsDigit(c))
                return ScanNumber();
            if (IsIdentifierStart(c)) {
                int32_t n = 1;
                while (IsIdentifierPart(Peek(n)))
                    ++n;
                const char* text = GetText() + GetOffset();
                int32_t code = WordCode(text, n);
                std::string name(text, static_cast<size_t>(n));
                Advance(n);
                switch (code) {
                case 0:
                    SetValue(new RKScriptIdentifier(name.c_str()));
                    return RKScriptTokenIdentifier;
                case kWordNull:
                    SetValue(new RKScriptConstant(RKScriptValue::Null()));
                    return RKScriptTokenLiteral;
                case kWordTrue:
                case kWordFalse:
                    SetValue(new RKScriptConstant(RKScriptValue::MakeBoolean(code == kWordTrue)));
                    return RKScriptTokenLiteral;
                case kWordUndefined:
                    SetValue(new RKScriptConstant(RKScriptValue::Undefined()));
                    return RKScriptTokenLiteral;
                default:
                    return code;
                }
            }
            if (int32_t code = ScanPunctuator(c))
                return code;
            break;
        }

        // A byte that no rule accepts is skipped.
        if (m_errorPosition < 0)
            m_errorPosition = GetOffset();
        Advance(1);
        if (m_tokenising)
            return RKScriptTokenUnaccepted;
    }
}

int32_t RKScriptLexer::ScanNumber()
{
    // Decimal: "0" or [1-9][0-9]*, optional "." [0-9]*; or "." [0-9]+; then
    // an optional exponent with at least one digit.
    int32_t decimal = 0;
    if (Peek() == '.') {
        decimal = 1;
        while (IsDigit(Peek(decimal)))
            ++decimal;
    } else {
        decimal = 1;
        if (Peek() != '0')
            while (IsDigit(Peek(decimal)))
                ++decimal;
        if (Peek(decimal) == '.') {
            ++decimal;
            while (IsDigit(Peek(decimal)))
                ++decimal;
        }
    }
    if (Peek(decimal) == 'e' || Peek(decimal) == 'E') {
        int32_t j = decimal + 1;
        if (Peek(j) == '+' || Peek(j) == '-')
            ++j;
        if (IsDigit(Peek(j))) {
            while (IsDigit(Peek(j)))
                ++j;
            decimal = j;
        }
    }
    // Hexadecimal: "0x" and at least one digit.
    int32_t hex = 0;
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && RKHexDigitValue(Peek(2)) >= 0) {
        hex = 2;
        while (RKHexDigitValue(Peek(hex)) >= 0)
            ++hex;
    }
    // Octal: "0" and at least one digit 0-7.
    int32_t octal = 0;
    if (Peek() == '0' && IsOctalDigit(Peek(1))) {
        octal = 1;
        while (IsOctalDigit(Peek(octal)))
            ++octal;
    }

    const char* text = GetText() + GetOffset();
    double value = 0.0;
    int32_t length;
    if (decimal >= hex && decimal >= octal) {
        length = decimal;
        value = RKScriptDecimalToDouble(text, static_cast<size_t>(length));
    } else if (hex >= octal) {
        length = hex;
        for (int32_t i = 2; i < length; ++i)
            value = value * 16.0 + RKHexDigitValue(static_cast<unsigned char>(text[i]));
    } else {
        length = octal;
        for (int32_t i = 1; i < length; ++i)
            value = value * 8.0 + (text[i] - '0');
    }
    Advance(length);
    SetValue(new RKScriptConstant(RKScriptValue(value)));
    return RKScriptTokenLiteral;
}

int32_t RKScriptLexer::MatchString(int quote) const
{
    int32_t i = 1;
    for (;;) {
        int c = Peek(i);
        if (c < 0 || c == '\n' || c == '\r')
            return 0;
        if (c == quote)
            return i + 1;
        if (c != '\\') {
            ++i;
            continue;
        }
        int d = Peek(i + 1);
        if (d < 0)
            return 0;
        if (d == 'x') {
            if (RKHexDigitValue(Peek(i + 2)) < 0 || RKHexDigitValue(Peek(i + 3)) < 0)
                return 0;
            i += 4;
        } else if (d == 'u') {
            for (int k = 2; k < 6; ++k)
                if (RKHexDigitValue(Peek(i + k)) < 0)
                    return 0;
            i += 6;
        } else {
            i += 2;
        }
    }
}

int32_t RKScriptLexer::ScanString(int quote)
{
    int32_t length = MatchString(quote);
    const char* text = GetText() + GetOffset();
    std::string decoded;
    decoded.reserve(static_cast<size_t>(length));
    int32_t end = length - 1;
    for (int32_t i = 1; i < end;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c != '\\') {
            decoded += static_cast<char>(c);
            ++i;
            continue;
        }
        unsigned char d = static_cast<unsigned char>(text[i + 1]);
        i += 2;
        switch (d) {
        case 'b':
            decoded += '\b';
            break;
        case 'f':
            decoded += '\f';
            break;
        case 'n':
            decoded += '\n';
            break;
        case 'r':
            decoded += '\r';
            break;
        case 't':
            decoded += '\t';
            break;
        case 'x':
            decoded += static_cast<char>(RKHexDigitValue(text[i]) * 16 + RKHexDigitValue(text[i + 1]));
            i += 2;
            break;
        case 'u': {
            int value = 0;
            for (int k = 0; k < 4; ++k)
                value = value * 16 + RKHexDigitValue(text[i + k]);
            decoded += static_cast<char>(value & 0xFF);
            i += 4;
            break;
        }
        default:
            if (IsOctalDigit(d)) {
                int value = d - '0';
                if (i < end && IsOctalDigit(static_cast<unsigned char>(text[i]))) {
                    value = value * 8 + (text[i++] - '0');
                    if (value < 32 && i < end && IsOctalDigit(static_cast<unsigned char>(text[i])))
                        value = value * 8 + (text[i++] - '0');
                }
                decoded += static_cast<char>(value & 0xFF);
            } else {
                decoded += static_cast<char>(d);
            }
            break;
        }
    }
    Advance(length);
    // The value is measured up to its first zero byte.
    SetValue(new RKScriptConstant(RKScriptValue(decoded.c_str())));
    return RKScriptTokenLiteral;
}

int32_t RKScriptLexer::ScanPunctuator(int c)
{
    int c1 = Peek(1);
    int c2 = Peek(2);
    int c3 = Peek(3);
    int32_t code = 0;
    int32_t length = 1;
    auto pick = [&](int32_t n, int32_t token) {
        length = n;
        code = token;
    };
    switch (c) {
    case '=':
        if (c1 == '=' && c2 == '=')
            pick(3, RKScriptTokenStrictEqual);
        else if (c1 == '=')
            pick(2, RKScriptTokenEqual);
        else
            pick(1, RKScriptTokenAssign);
        break;
    case '>':
        if (c1 == '>' && c2 == '>' && c3 == '=')
            pick(4, RKScriptTokenShiftRightUnsignedAssign);
        else if (c1 == '>' && c2 == '>')
            pick(3, RKScriptTokenShiftRightUnsigned);
        else if (c1 == '>' && c2 == '=')
            pick(3, RKScriptTokenShiftRightAssign);
        else if (c1 == '>')
            pick(2, RKScriptTokenShiftRight);
        else if (c1 == '=')
            pick(2, RKScriptTokenGreaterOrEqual);
        else
            pick(1, RKScriptTokenGreater);
        break;
    case '<':
        if (c1 == '<' && c2 == '=')
            pick(3, RKScriptTokenShiftLeftAssign);
        else if (c1 == '<')
            pick(2, RKScriptTokenShiftLeft);
        else if (c1 == '=')
            pick(2, RKScriptTokenLessOrEqual);
        else
            pick(1, RKScriptTokenLess);
        break;
    case '!':
        if (c1 == '=' && c2 == '=')
            pick(3, RKScriptTokenStrictNotEqual);
        else if (c1 == '=')
            pick(2, RKScriptTokenNotEqual);
        else
            pick(1, RKScriptTokenNot);
        break;
    case '&':
        if (c1 == '&')
            pick(2, RKScriptTokenAnd);
        else if (c1 == '=')
            pick(2, RKScriptTokenBitAndAssign);
        else
            pick(1, RKScriptTokenBitAnd);
        break;
    case '|':
        if (c1 == '|')
            pick(2, RKScriptTokenOr);
        else if (c1 == '=')
            pick(2, RKScriptTokenBitOrAssign);
        else
            pick(1, RKScriptTokenBitOr);
        break;
    case '+':
        if (c1 == '+')
            pick(2, RKScriptTokenIncrement);
        else if (c1 == '=')
            pick(2, RKScriptTokenPlusAssign);
        else
            pick(1, RKScriptTokenPlus);
        break;
    case '-':
        if (c1 == '-')
            pick(2, RKScriptTokenDecrement);
        else if (c1 == '=')
            pick(2, RKScriptTokenMinusAssign);
        else
            pick(1, RKScriptTokenMinus);
        break;
    case '*':
        pick(c1 == '=' ? 2 : 1, c1 == '=' ? RKScriptTokenStarAssign : RKScriptTokenStar);
        break;
    case '/':
        pick(c1 == '=' ? 2 : 1, c1 == '=' ? RKScriptTokenSlashAssign : RKScriptTokenSlash);
        break;
    case '^':
        pick(c1 == '=' ? 2 : 1, c1 == '=' ? RKScriptTokenBitXorAssign : RKScriptTokenBitXor);
        break;
    case '%':
        pick(c1 == '=' ? 2 : 1, c1 == '=' ? RKScriptTokenPercentAssign : RKScriptTokenPercent);
        break;
    case ',':
        pick(1, RKScriptTokenComma);
        break;
    case '~':
        pick(1, RKScriptTokenTilde);
        break;
    case '?':
        pick(1, RKScriptTokenQuestion);
        break;
    case ':':
        pick(1, RKScriptTokenColon);
        break;
    case '.':
        pick(1, RKScriptTokenDot);
        break;
    case '(':
        pick(1, RKScriptTokenOpenParen);
        break;
    case ')':
        pick(1, RKScriptTokenCloseParen);
        break;
    case '{':
        pick(1, RKScriptTokenOpenBrace);
        break;
    case '}':
        pick(1, RKScriptTokenCloseBrace);
        break;
    case '[':
        pick(1, RKScriptTokenOpenBracket);
        break;
    case ']':
        pick(1, RKScriptTokenCloseBracket);
        break;
    case ';':
        pick(1, RKScriptTokenSemicolon);
        break;
    default:
        return 0;
    }
    Advance(length);
    return code;
}

bool RKScriptLexer::Tokenise(const char* text, RKArray<int32_t, 10>& codes, RKArray<int32_t, 10>& ends,
                             RKArray<RKScriptTreeElement*, 10>& values, bool& inComment)
{
    struct Restore {
        RKScriptLexer& lexer;
        RKScriptTreeElement** slot;
        ~Restore()
        {
            lexer.m_tokenising = false;
            lexer.m_valueSlot = slot;
        }
    } restore{*this, m_valueSlot};
    RKScriptTreeElement* value = nullptr;
    m_valueSlot = &value;
    m_tokenising = true;
    SetInput(text, -1);
    if (inComment) {
        m_condition = ConditionBlockComment;
        m_commentDepth = 1;
    }
    int32_t last = 0;
    int32_t index = 0;
    for (;;) {
        int32_t code = NextToken();
        if (code == RKScriptTokenEnd)
            break;
        std::unique_ptr<RKScriptTreeElement> owned(value);
        value = nullptr;
        codes[index] = code;
        ends[index] = GetOffset();
        values[index] = owned.get();
        owned.release();
        ++index;
        last = code;
    }
    inComment = last == RKScriptTokenCommentUnterminated;
    return true;
}

bool RKScriptLexer::ReadLeadingNumber(const char* text, double& number)
{
    RKScriptLexer lexer;
    RKScriptTreeElement* value = nullptr;
    lexer.m_valueSlot = &value;
    lexer.m_tokenising = true;
    lexer.SetInput(text, -1);
    int32_t code = lexer.NextToken();
    std::unique_ptr<RKScriptTreeElement> owned(value);
    auto* constant = dynamic_cast<RKScriptConstant*>(value);
    if (code != RKScriptTokenLiteral || !constant || !constant->GetValue().IsNumber())
        return false;
    number = constant->GetValue().GetNumber();
    return true;
}
