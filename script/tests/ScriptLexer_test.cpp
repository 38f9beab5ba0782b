// The script lexer: tokens, literal values, comments and line terminators,
// line counting, unaccepted bytes and the tokenising mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/RKScriptConstant.h"
#include "script/RKScriptIdentifier.h"
#include "script/RKScriptLexer.h"
#include "script/RKScriptParser.h"

namespace {
struct Token {
    int32_t code;
    std::string value; // identifier name or literal text
    bool newlineBefore;
};

// A parser only as the lexer's partner: it records lexical errors and problems.
class RecordingParser : public RKScriptParser {
public:
    void ReportLexicalError(const char* message) override { lexical.push_back(message); }
    void ReportProblem(int32_t kind) override { problems.push_back(kind); }
    std::vector<std::string> lexical;
    std::vector<int32_t> problems;
};

std::vector<Token> Scan(RKScriptLexer& lexer, const char* text, int32_t length = -1)
{
    RKScriptTreeElement* slot = nullptr;
    lexer.Connect(&slot, lexer.GetParser() ? lexer.GetParser() : nullptr);
    lexer.SetInput(text, length);
    std::vector<Token> tokens;
    for (int guard = 0; guard < 1000; ++guard) {
        int32_t code = lexer.NextToken();
        Token token{code, "", lexer.NewlineBefore()};
        if (auto* identifier = dynamic_cast<RKScriptIdentifier*>(slot))
            token.value = identifier->GetName();
        else if (auto* constant = dynamic_cast<RKScriptConstant*>(slot)) {
            RKString literal;
            constant->GetValue().ToLiteralText(literal);
            token.value = literal.GetText();
        }
        delete slot;
        slot = nullptr;
        tokens.push_back(token);
        if (code == 0)
            break;
    }
    return tokens;
}

std::vector<Token> Scan(const char* text, int32_t length = -1)
{
    RKScriptLexer lexer;
    return Scan(lexer, text, length);
}

std::vector<int32_t> Codes(const std::vector<Token>& tokens)
{
    std::vector<int32_t> codes;
    for (const Token& t : tokens)
        codes.push_back(t.code);
    return codes;
}

double NumberOf(const char* text)
{
    std::vector<Token> tokens = Scan(text);
    EXPECT_EQ(RKScriptTokenLiteral, tokens[0].code) << text;
    return std::stod(tokens[0].value);
}

std::string StringOf(const char* text)
{
    RKScriptLexer lexer;
    RKScriptTreeElement* slot = nullptr;
    lexer.Connect(&slot, nullptr);
    lexer.SetInput(text, -1);
    EXPECT_EQ(RKScriptTokenLiteral, lexer.NextToken()) << text;
    std::unique_ptr<RKScriptTreeElement> owned(slot);
    auto* constant = dynamic_cast<RKScriptConstant*>(slot);
    if (!constant || !constant->GetValue().IsString())
        return "<not a string>";
    return constant->GetValue().GetStringBuffer();
}
}

TEST(ScriptLexer, PunctuatorsTakeTheLongestMatch)
{
    EXPECT_EQ((std::vector<int32_t>{RKScriptTokenIdentifier, RKScriptTokenDecrement, RKScriptTokenGreater,
                                    RKScriptTokenIdentifier, 0}),
              Codes(Scan("a-->b")));
    EXPECT_EQ((std::vector<int32_t>{315, 304, 314, 303, 282, 278, 313, 302, 281, 279, 0}),
              Codes(Scan(">>>= >>> >>= >> >= > <<= << <= <")));
    EXPECT_EQ((std::vector<int32_t>{323, 280, 277, 324, 283, 285, 0}), Codes(Scan("=== == = !== != !")));
    EXPECT_EQ((std::vector<int32_t>{290, 309, 298, 291, 310, 299, 292, 305, 294, 293, 306, 295, 0}),
              Codes(Scan("&& &= & || |= | ++ += + -- -= -")));
    EXPECT_EQ((std::vector<int32_t>{307, 296, 308, 297, 311, 300, 312, 301, 284, 286, 287, 288, 289, 0}),
              Codes(Scan("*= * /= / ^= ^ %= % , ~ ? : .")));
    EXPECT_EQ((std::vector<int32_t>{316, 317, 318, 319, 320, 321, 322, 0}), Codes(Scan("(){}[];")));
}

TEST(ScriptLexer, KeywordsReservedWordsAndLiteralWords)
{
    EXPECT_EQ((std::vector<int32_t>{257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271,
                                    272, 273, 274, 275, 0}),
              Codes(Scan("break continue delete else for function if in new return this typeof var void while "
                         "with switch case default")));
    EXPECT_EQ((std::vector<int32_t>{1000, 1008, 1019, 1035, 1036, 1032, 0}),
              Codes(Scan("abstract do instanceof try volatile throw")));
    std::vector<Token> words = Scan("null true false undefined NaN Infinity arguments prototype breakfast $x _9");
    std::vector<std::string> expected = {"null", "true", "false", "undefined", "NaN", "Infinity", "arguments",
                                         "prototype", "breakfast", "$x", "_9"};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(i < 4 ? RKScriptTokenLiteral : RKScriptTokenIdentifier, words[i].code) << expected[i];
        EXPECT_EQ(expected[i], words[i].value);
    }
}

TEST(ScriptLexer, Numbers)
{
    EXPECT_EQ(31, NumberOf("0x1F"));
    EXPECT_EQ(15, NumberOf("017"));
    EXPECT_EQ(0.05, NumberOf(".5e-1"));
    EXPECT_EQ(5, NumberOf("5."));
    EXPECT_EQ(1500, NumberOf("1.5e3"));
    EXPECT_EQ(5000, NumberOf("5.e3"));
    EXPECT_EQ(0, NumberOf("0e5"));
    EXPECT_EQ(1e308 * 10, NumberOf("1e309"));
    // "09" is two numbers; "019" the octal "01" then "9"; "1e" the number 1 and the identifier e.
    std::vector<Token> nine = Scan("09");
    EXPECT_EQ((std::vector<int32_t>{325, 325, 0}), Codes(nine));
    EXPECT_EQ("0", nine[0].value);
    EXPECT_EQ("9", nine[1].value);
    std::vector<Token> octal = Scan("019");
    EXPECT_EQ("1", octal[0].value);
    EXPECT_EQ("9", octal[1].value);
    std::vector<Token> exponent = Scan("1e");
    EXPECT_EQ((std::vector<int32_t>{325, 276, 0}), Codes(exponent));
    EXPECT_EQ("e", exponent[1].value);
    std::vector<Token> hex = Scan("0x");
    EXPECT_EQ((std::vector<int32_t>{325, 276, 0}), Codes(hex));
    EXPECT_EQ("x", hex[1].value);
    EXPECT_EQ((std::vector<int32_t>{325, 325, 0}), Codes(Scan("07.5")));
    EXPECT_EQ((std::vector<int32_t>{325, 276, 0}), Codes(Scan("0x1G")));
    EXPECT_EQ((std::vector<int32_t>{289, 0}), Codes(Scan(".")));
}

TEST(ScriptLexer, Strings)
{
    EXPECT_EQ("it's", StringOf("'it\\'s'"));
    EXPECT_EQ("A", StringOf("'\\101'"));
    EXPECT_EQ(" 0", StringOf("'\\400'"));
    EXPECT_EQ("A", StringOf("'\\u0141'"));
    EXPECT_EQ("AB", StringOf("\"\\x41\\x42\""));
    EXPECT_EQ("\b\f\n\r\tv\"q", StringOf("'\\b\\f\\n\\r\\t\\v\\\"\\q'"));
    EXPECT_EQ("a", StringOf("'a\\0b'"));
    EXPECT_EQ("a", StringOf("'a\\x00b'"));
    EXPECT_EQ("\x07" "8", StringOf("'\\78'"));
    EXPECT_EQ("line\nbreak", StringOf("'line\\\nbreak'"));
    EXPECT_EQ("say \"hi\"", StringOf("'say \"hi\"'"));
    EXPECT_EQ("", StringOf("\"\""));
}

TEST(ScriptLexer, UnclosedStringsAndUnacceptedBytes)
{
    RecordingParser parser;
    RKScriptLexer& lexer = parser.GetLexer();
    // The quote of an unclosed string is skipped; the rest is code.
    std::vector<Token> tokens = Scan(lexer, "'abc\nx");
    EXPECT_EQ((std::vector<int32_t>{276, 276, 0}), Codes(tokens));
    EXPECT_EQ("abc", tokens[0].value);
    ASSERT_EQ(1u, parser.lexical.size());
    EXPECT_NE(std::string::npos, parser.lexical[0].find("'"));
    // A bad escape makes the string no string.
    std::vector<Token> escape = Scan("'\\xZZ'");
    EXPECT_EQ((std::vector<int32_t>{276, 0}), Codes(escape));
    EXPECT_EQ("xZZ", escape[0].value);
    parser.lexical.clear();
    tokens = Scan(lexer, "a # @ \\ ` \x80 b");
    EXPECT_EQ((std::vector<int32_t>{276, 276, 0}), Codes(tokens));
    ASSERT_EQ(1u, parser.lexical.size());
    EXPECT_NE(std::string::npos, parser.lexical[0].find("# @ \\ ` "));
    // A zero byte inside an explicit length is one more unaccepted byte.
    EXPECT_EQ((std::vector<int32_t>{276, 276, 0}), Codes(Scan("a\0b", 3)));
    // A long run of bad bytes is cut to ten and marked.
    parser.lexical.clear();
    Scan(lexer, "############## z");
    ASSERT_EQ(1u, parser.lexical.size());
    EXPECT_NE(std::string::npos, parser.lexical[0].find("##########..."));
}

TEST(ScriptLexer, CommentsAndLineTerminators)
{
    std::vector<Token> tokens = Scan("a /* b\nc */ d");
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ("d", tokens[1].value);
    EXPECT_TRUE(tokens[1].newlineBefore);
    tokens = Scan("a /* b\rc */ d");
    EXPECT_FALSE(tokens[1].newlineBefore);
    tokens = Scan("a\rd");
    EXPECT_TRUE(tokens[1].newlineBefore);
    // Comments do not nest: the first "*/" ends one.
    EXPECT_EQ((std::vector<int32_t>{276, 296, 297, 0}), Codes(Scan("/* a /* b */ c */")));
    tokens = Scan("x // rest\ny");
    EXPECT_EQ((std::vector<int32_t>{276, 276, 0}), Codes(tokens));
    EXPECT_TRUE(tokens[1].newlineBefore);
    // The end of input counts as a line break, with or without one.
    EXPECT_TRUE(Scan("x\n").back().newlineBefore);
    EXPECT_TRUE(Scan("x").back().newlineBefore);
    EXPECT_TRUE(Scan("x // end").back().newlineBefore);
    EXPECT_FALSE(Scan("x y")[1].newlineBefore);
}

TEST(ScriptLexer, UnterminatedCommentIsReported)
{
    RecordingParser parser;
    std::vector<Token> tokens = Scan(parser.GetLexer(), "a /* never closed");
    EXPECT_EQ((std::vector<int32_t>{276, 0}), Codes(tokens));
    EXPECT_EQ((std::vector<int32_t>{RKYACCParser::ProblemUnterminatedComment}), parser.problems);
}

TEST(ScriptLexer, LinesCountLineFeedsOnly)
{
    RKScriptLexer lexer;
    RKScriptTreeElement* slot = nullptr;
    lexer.Connect(&slot, nullptr);
    lexer.SetInput("a\r\nb\n\nc\rd /*\n*/ e", -1);
    std::vector<int32_t> lines;
    while (lexer.NextToken()) {
        delete slot;
        slot = nullptr;
        lines.push_back(lexer.GetLine());
    }
    EXPECT_EQ((std::vector<int32_t>{1, 2, 4, 4, 5}), lines);
    // A new input keeps counting.
    lexer.SetInput("\nz", -1);
    lexer.NextToken();
    delete slot;
    EXPECT_EQ(6, lexer.GetLine());
}

TEST(ScriptLexer, PushedBackTokensComeFirst)
{
    RKScriptLexer lexer;
    RKScriptTreeElement* slot = nullptr;
    lexer.Connect(&slot, nullptr);
    lexer.SetInput("a\nb", -1);
    EXPECT_EQ(276, lexer.NextToken());
    delete slot;
    slot = nullptr;
    EXPECT_EQ(276, lexer.PeekToken());
    EXPECT_TRUE(lexer.NewlineBefore());
    lexer.PushBackToken(322);
    EXPECT_EQ(322, lexer.NextToken());
    EXPECT_EQ(276, lexer.NextToken());
    EXPECT_TRUE(lexer.NewlineBefore());
    EXPECT_EQ(std::string("b"), static_cast<RKScriptIdentifier*>(slot)->GetName());
    delete slot;
}

TEST(ScriptLexer, Tokenising)
{
    struct Case {
        const char* text;
        bool startsInComment;
        std::vector<int32_t> codes;
        std::vector<int32_t> ends;
        bool endsInComment;
    } cases[] = {
        {"  1.5e3 // x", false, {2000, 325, 2000, 2001}, {2, 7, 8, 12}, false},
        {"/* a", false, {2002}, {4}, true},
        {"x */ y", true, {2001, 2000, 276}, {4, 5, 6}, false},
        {"a\nb", false, {276, 2000, 276}, {1, 2, 3}, false},
        {"#", false, {2003}, {1}, false},
        {"", false, {}, {}, false},
        {"// c\n1", false, {2001, 325}, {5, 6}, false},
    };
    for (const Case& c : cases) {
        RKScriptLexer lexer;
        RKArray<int32_t, 10> codes;
        RKArray<int32_t, 10> ends;
        RKArray<RKScriptTreeElement*, 10> values;
        bool inComment = c.startsInComment;
        EXPECT_TRUE(lexer.Tokenise(c.text, codes, ends, values, inComment));
        std::vector<int32_t> gotCodes, gotEnds;
        for (int32_t i = 0; i < codes.GetSize(); ++i) {
            gotCodes.push_back(codes.GetAt(i));
            gotEnds.push_back(ends.GetAt(i));
        }
        EXPECT_EQ(c.codes, gotCodes) << c.text;
        EXPECT_EQ(c.ends, gotEnds) << c.text;
        EXPECT_EQ(c.endsInComment, inComment) << c.text;
        for (int32_t i = 0; i < values.GetSize(); ++i) {
            RKScriptTreeElement* value = values.GetAt(i);
            if (codes.GetAt(i) == 325) {
                auto* constant = dynamic_cast<RKScriptConstant*>(value);
                ASSERT_NE(nullptr, constant);
                if (std::string(c.text) == "  1.5e3 // x") {
                    EXPECT_EQ(1500.0, constant->GetValue().GetNumber());
                }
            } else if (codes.GetAt(i) != 276) {
                EXPECT_EQ(nullptr, value);
            }
            delete value;
        }
    }
}

TEST(ScriptLexer, LeadingNumber)
{
    double number = -1;
    EXPECT_TRUE(RKScriptLexer::ReadLeadingNumber("3.5kg", number));
    EXPECT_EQ(3.5, number);
    EXPECT_TRUE(RKScriptLexer::ReadLeadingNumber("0x1F", number));
    EXPECT_EQ(31, number);
    EXPECT_TRUE(RKScriptLexer::ReadLeadingNumber("017", number));
    EXPECT_EQ(15, number);
    for (const char* text : {"-3", "abc", "'1'", " 1", "\n1", "", "true", ".", "/* c */ 1"})
        EXPECT_FALSE(RKScriptLexer::ReadLeadingNumber(text, number)) << text;
}
