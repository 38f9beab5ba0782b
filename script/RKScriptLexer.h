#pragma once
// The script language's lexer: keywords, punctuators, identifiers, numbers
// and strings, with the tree nodes that carry identifier and literal values
// (handed to the parser through its lookahead slot). It notes whether a line
// terminator came before a token (semicolon insertion depends on it), keeps
// a stack of tokens pushed back by the parser, skips comments, and can run in
// a tokenising mode in which white space and comments become tokens too.
// Bytes are 8-bit values; only ASCII letters, digits, "_" and "$" form
// identifiers.
#include <cstdint>
#include <vector>

#include "rklib2/RKUtil2/RKArray.h"
#include "script/RKLEXAnalyser.h"

class RKScriptParser;

enum RKScriptToken : int32_t {
    RKScriptTokenEnd = 0,
    RKScriptTokenError = 256,
    RKScriptTokenBreak = 257,
    RKScriptTokenContinue = 258,
    RKScriptTokenDelete = 259,
    RKScriptTokenElse = 260,
    RKScriptTokenFor = 261,
    RKScriptTokenFunction = 262,
    RKScriptTokenIf = 263,
    RKScriptTokenIn = 264,
    RKScriptTokenNew = 265,
    RKScriptTokenReturn = 266,
    RKScriptTokenThis = 267,
    RKScriptTokenTypeOf = 268,
    RKScriptTokenVar = 269,
    RKScriptTokenVoid = 270,
    RKScriptTokenWhile = 271,
    RKScriptTokenWith = 272,
    RKScriptTokenSwitch = 273,
    RKScriptTokenCase = 274,
    RKScriptTokenDefault = 275,
    RKScriptTokenIdentifier = 276,
    RKScriptTokenAssign = 277,         // =
    RKScriptTokenGreater = 278,        // >
    RKScriptTokenLess = 279,           // <
    RKScriptTokenEqual = 280,          // ==
    RKScriptTokenLessOrEqual = 281,    // <=
    RKScriptTokenGreaterOrEqual = 282, // >=
    RKScriptTokenNotEqual = 283,       // !=
    RKScriptTokenComma = 284,          // ,
    RKScriptTokenNot = 285,            // !
    RKScriptTokenTilde = 286,          // ~
    RKScriptTokenQuestion = 287,       // ?
    RKScriptTokenColon = 288,          // :
    RKScriptTokenDot = 289,            // .
    RKScriptTokenAnd = 290,            // &&
    RKScriptTokenOr = 291,             // ||
    RKScriptTokenIncrement = 292,      // ++
    RKScriptTokenDecrement = 293,      // --
    RKScriptTokenPlus = 294,           // +
    RKScriptTokenMinus = 295,          // -
    RKScriptTokenStar = 296,           // *
    RKScriptTokenSlash = 297,          // /
    RKScriptTokenBitAnd = 298,         // &
    RKScriptTokenBitOr = 299,          // |
    RKScriptTokenBitXor = 300,         // ^
    RKScriptTokenPercent = 301,        // %
    RKScriptTokenShiftLeft = 302,      // <<
    RKScriptTokenShiftRight = 303,     // >>
    RKScriptTokenShiftRightUnsigned = 304, // >>>
    RKScriptTokenPlusAssign = 305,     // +=
    RKScriptTokenMinusAssign = 306,    // -=
    RKScriptTokenStarAssign = 307,     // *=
    RKScriptTokenSlashAssign = 308,    // /=
    RKScriptTokenBitAndAssign = 309,   // &=
    RKScriptTokenBitOrAssign = 310,    // |=
    RKScriptTokenBitXorAssign = 311,   // ^=
    RKScriptTokenPercentAssign = 312,  // %=
    RKScriptTokenShiftLeftAssign = 313,    // <<=
    RKScriptTokenShiftRightAssign = 314,   // >>=
    RKScriptTokenShiftRightUnsignedAssign = 315, // >>>=
    RKScriptTokenOpenParen = 316,      // (
    RKScriptTokenCloseParen = 317,     // )
    RKScriptTokenOpenBrace = 318,      // {
    RKScriptTokenCloseBrace = 319,     // }
    RKScriptTokenOpenBracket = 320,    // [
    RKScriptTokenCloseBracket = 321,   // ]
    RKScriptTokenSemicolon = 322,      // ;
    RKScriptTokenStrictEqual = 323,    // ===
    RKScriptTokenStrictNotEqual = 324, // !==
    RKScriptTokenLiteral = 325,
    // Reserved words are recognised (codes 1000 to 1036) but no rule of the
    // grammar takes them.
    RKScriptTokenReservedFirst = 1000,
    RKScriptTokenReservedLast = 1036,
    // Tokenising mode only.
    RKScriptTokenWhiteSpace = 2000,
    RKScriptTokenCommentEnd = 2001,
    RKScriptTokenCommentUnterminated = 2002,
    RKScriptTokenUnaccepted = 2003,
};

class RKScriptLexer : public RKLEXAnalyser {
public:
    RKScriptLexer() = default;

    // The driving parser as a script parser, or null.
    RKYACCParser* GetParser() override;
    RKScriptParser* GetScriptParser();
    // Pushed-back codes first (last pushed first), then the next scanned one.
    int32_t NextToken() override;
    void PushBackToken(int32_t code);
    // Scans the next token and pushes it back.
    int32_t PeekToken();
    // Whether a line terminator came before the token last scanned.
    bool NewlineBefore() const { return m_newlineBefore; }

    // Tokenising mode: every token (white space and comments included) of the
    // text, its code, the offset just past it and its value node (which the
    // caller owns), from index 0. inComment: start inside a block comment;
    // on return, whether the text ended inside one.
    bool Tokenise(const char* text, RKArray<int32_t, 10>& codes, RKArray<int32_t, 10>& ends,
                  RKArray<RKScriptTreeElement*, 10>& values, bool& inComment);

    // The number of a text whose first token (in tokenising mode: white
    // space and comments are tokens too) is a numeric literal; false when it
    // is any other token. What parseFloat reads.
    static bool ReadLeadingNumber(const char* text, double& number);

    // Byte offsets of the last scanned token in the text.
    int32_t GetTokenStart() const { return m_tokenStart; }
    int32_t GetTokenEnd() const { return GetOffset(); }

    // The keyword, reserved word or literal word code of an identifier-like
    // text (0 when it is a plain identifier, -1..-4 for null, true, false and
    // undefined).
    static int32_t WordCode(const char* text, int32_t length);

private:
    int32_t Scan();
    // The value node of a token goes to the parser's lookahead slot.
    void SetValue(RKScriptTreeElement* node);
    int32_t ScanNumber();
    int32_t ScanString(int quote);
    int32_t ScanPunctuator(int c);
    // Length of a string literal starting at the read position (the quote
    // included), 0 when the text there is not one.
    int32_t MatchString(int quote) const;
    void ReportUnaccepted();

    bool m_tokenising = false;
    int32_t m_commentDepth = 0;
    bool m_newlineBefore = false;
    int32_t m_errorPosition = -1;
    int32_t m_tokenStart = 0;
    std::vector<int32_t> m_pushBack;
};
