#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Script/PLXScriptBuiltInFunction.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptIdentifierListExtractor.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptPrepareExpressionSource.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "PLXCommon/tests/PLXTestScopeScripts.h"
#include "script/RKScriptBuiltInFunction.h"
#include "script/RKScriptBuiltInObject.h"
#include "script/RKScriptMethodTable.h"
#include "script/RKScriptStandardObjects.h"
#include "script/tests/ScriptRunFixture.h"

namespace ScriptSessionTest {

std::string Prepared(const char* text)
{
    RKString out;
    PLXScriptPrepareExpressionSource(text, out);
    return out.GetText();
}

std::string AsText(const RKScriptValue& value)
{
    RKString text;
    value.ToString(text);
    return text.GetText();
}

// Records the numbers of the errors the session reports.
class ReportingSession : public PLXScriptSession {
public:
    using PLXScriptSession::PLXScriptSession;
    void ReportError(const RKScriptRuntimeException& error) override
    {
        numbers.push_back(error.GetNumber());
        PLXScriptSession::ReportError(error);
    }
    std::vector<int32_t> numbers;
};

RKScriptStatus& StringLeft(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                           int32_t count, const RKScriptValue&)
{
    status.Set(RKScriptStatusNormal);
    if (count < 2)
        return status;
    RKString text;
    arguments[0].ToString(text);
    int32_t n = arguments[1].ToInteger();
    if (n > text.GetLength())
        n = text.GetLength();
    context->SetReturnValue(RKScriptValue(text.GetText(), n < 0 ? 0 : n));
    status.Set(RKScriptStatusReturn);
    return status;
}

class ScriptSession : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        publication = new PLXScriptGlobalObject;
        page = new PLXScriptGlobalObject;
        publication->Initialise();
        page->Initialise();
        page->SetParentScope(publication);
        RKScriptValue left(new RKScriptBuiltInFunction(StringLeft));
        RKApp::GetCurrent()->GetStandardObjectSet()->GetStringConstructor()->PutDirect("left", left, RKScriptAttributeDontEnum);
    }
    void TearDown() override
    {
        RKApp::GetCurrent()->GetStandardObjectSet()->GetStringConstructor()->RemoveProperty("left");
        page->ClearProperties();
        publication->ClearProperties();
        delete page;
        delete publication;
        ScriptFixture::TearDown();
    }

    struct Outcome {
        bool ok = false;
        std::string value;
        std::vector<int32_t> errors;
    };

    Outcome Evaluate(const char* text, bool expression, uint8_t restricted = 0)
    {
        Outcome o;
        PLXScriptParser parser("Event Condition");
        RKString report;
        const bool parsed = expression ? parser.ParseExpression(text, report) : parser.Parse(text, report);
        EXPECT_TRUE(parsed) << text << ": " << report.GetText();
        if (!parsed)
            return o;
        ReportingSession session(&parser, page, nullptr, restricted);
        RKScriptValue result;
        o.ok = session.Evaluate(result);
        o.value = AsText(result);
        o.errors = session.numbers;
        return o;
    }

    PLXScriptGlobalObject* publication = nullptr;
    PLXScriptGlobalObject* page = nullptr;
};

} // namespace ScriptSessionTest

using namespace ScriptSessionTest;

TEST(ScriptExpressionSource, EqualsBecomesAnEqualityTest)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a = 1", "a == 1"},         {"a == 1", "a == 1"},        {"a >= 1", "a >= 1"},
        {"a <= 1", "a <= 1"},        {"a != 1", "a != 1"},        {"a += 1", "a += 1"},
        {"=1", "=1"},                {"s = \"x=y\"", "s == \"x=y\""}, {"a\r\n= 2", "a  == 2"},
        {"\"a\nb\" = t", "\"a\nb\" == t"}, {"a=b=c", "a==b==c"},   {"", ""},
        {"x === 1", "x === 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Prepared(c.in), c.out) << c.in;
}

TEST_F(ScriptSession, ConditionsCompareAndReadBothScopes)
{
    publication->DefineVariable("Score", RKScriptValue(10));
    publication->DefineVariable("Title", RKScriptValue("Welcome"));
    const struct {
        const char* text;
        const char* value;
    } cases[] = {
        {"Score = 10", "true"},  {"Score == 10", "true"}, {"Score >= 11", "false"},
        {"Score <= 10", "true"}, {"left(Title, 3)", "Wel"}, {"Title = \"Welcome\"", "true"},
    };
    for (const auto& c : cases) {
        Outcome o = Evaluate(c.text, true);
        EXPECT_TRUE(o.ok) << c.text;
        EXPECT_EQ(o.value, c.value) << c.text;
    }
    EXPECT_EQ(AsText(*publication->FindVariable("Score")), "10");
    // A page variable of the same name hides the publication's.
    page->DefineVariable("Score", RKScriptValue(3));
    EXPECT_EQ(Evaluate("Score = 3", true).value, "true");
}

TEST_F(ScriptSession, RestrictedEvaluationCannotAssign)
{
    publication->DefineVariable("Score", RKScriptValue(5));
    Outcome o = Evaluate("Score = 1", false, 1);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errors, (std::vector<int32_t>{RKScriptErrorStoreRefused}));
    EXPECT_EQ(AsText(*publication->FindVariable("Score")), "5");
    EXPECT_EQ(page->GetLockCount(), 0);
    EXPECT_EQ(publication->GetLockCount(), 0);
    // Unrestricted, the same text assigns.
    o = Evaluate("Score = 1", false, 0);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(AsText(*publication->FindVariable("Score")), "1");
}

// An expression's names pass the String constructor and its prototypes
// first; what one evaluation found absent there must not hide a name any of
// them gains later. The same compiled expression is evaluated throughout.
TEST_F(ScriptSession, NamesGainedByTheStandardScopesAreSeen)
{
    page->DefineVariable("Kind", RKScriptValue("page"));
    PLXScriptParser parser("Event Condition");
    RKString report;
    ASSERT_TRUE(parser.ParseExpression("typeof Kind == \"string\" ? Kind : typeof Kind", report));
    auto evaluate = [&] {
        ReportingSession session(&parser, page, nullptr, 0);
        RKScriptValue result;
        EXPECT_TRUE(session.Evaluate(result));
        return AsText(result);
    };
    RKScriptStandardObjects* set = RKApp::GetCurrent()->GetStandardObjectSet();
    RKScriptObject* scopes[] = {set->GetStringConstructor(), set->GetFunctionPrototype(), set->GetObjectPrototype()};
    const char* names[] = {"constructor", "function prototype", "object prototype"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(evaluate(), "page");
        EXPECT_EQ(evaluate(), "page");
        scopes[i]->PutDirect("Kind", RKScriptValue(names[i]), RKScriptAttributeDontEnum);
        EXPECT_EQ(evaluate(), names[i]);
        scopes[i]->RemoveProperty("Kind");
        EXPECT_EQ(evaluate(), "page");
    }
    // A method added to the constructor's table.
    auto& methods = static_cast<RKScriptBuiltInObject*>(scopes[0])->GetMethodTable();
    RKScriptMethodTable saved;
    saved.CopyFrom(methods);
    methods.FindOrAdd("Kind") = StringLeft;
    EXPECT_EQ(evaluate(), "function");
    methods.CopyFrom(saved);
    scopes[0]->RemoveProperty("Kind");
    EXPECT_EQ(evaluate(), "page");
}

// Each evaluation's context may be the last one's, kept: nothing of the
// last run (its scope, restriction, error or values) shows in the next.
TEST_F(ScriptSession, ExpressionsInTurnKeepNothingOfTheLast)
{
    page->DefineVariable("x", RKScriptValue(1));
    publication->DefineVariable("y", RKScriptValue(2));
    PLXScriptGlobalObject other;
    other.Initialise();
    other.SetParentScope(publication);
    other.DefineVariable("x", RKScriptValue(10));
    RKScriptValue unsafe(new PLXScriptBuiltInFunction(StringLeft, 0, "unsafe"));
    page->DefineVariable("unsafe", unsafe);
    const struct {
        const char* text;
        bool expression;
        uint8_t restricted;
        bool inOther;
        bool ok;
        const char* value; // null: not compared
        int32_t error;     // 0: none
    } steps[] = {
        {"x + y", true, 0, false, true, "3", 0},
        {"x = 4", false, 1, false, false, nullptr, RKScriptErrorStoreRefused},
        {"x = 5", false, 0, false, true, nullptr, 0},
        {"nothing + 1", true, 0, false, false, nullptr, RKScriptErrorUndefinedName},
        {"x + y", true, 0, false, true, "7", 0},
        {"x + y", true, 0, true, true, "12", 0},
        {"x = 6", false, 1, true, false, nullptr, RKScriptErrorStoreRefused},
        {"x", true, 0, true, true, "10", 0},
        {"x", true, 1, false, true, "5", 0},
        {"unsafe(\"abc\", 1)", true, 1, false, false, nullptr, RKScriptErrorMethodNotAllowed},
        {"unsafe(\"abc\", 1)", true, 0, false, true, "a", 0},
        {"unsafe(\"abc\", 2)", true, 1, false, false, nullptr, RKScriptErrorMethodNotAllowed},
        {"unsafe(\"abc\", 2)", true, 0, false, true, "ab", 0},
    };
    for (const auto& step : steps) {
        PLXScriptParser parser("Event Condition");
        RKString report;
        ASSERT_TRUE(step.expression ? parser.ParseExpression(step.text, report) : parser.Parse(step.text, report));
        ReportingSession session(&parser, step.inOther ? &other : page, nullptr, step.restricted);
        RKScriptValue result;
        EXPECT_EQ(session.Evaluate(result), step.ok) << step.text;
        if (step.value)
            EXPECT_EQ(AsText(result), step.value) << step.text;
        EXPECT_EQ(session.numbers, step.error ? std::vector<int32_t>{step.error} : std::vector<int32_t>{}) << step.text;
    }
    EXPECT_EQ(AsText(*page->FindVariable("x")), "5");
    EXPECT_EQ(AsText(*other.FindVariable("x")), "10");
    EXPECT_EQ(page->GetLockCount(), 0);
    EXPECT_EQ(other.GetLockCount(), 0);
    EXPECT_EQ(publication->GetLockCount(), 0);
    other.ClearProperties();
}

TEST_F(ScriptSession, RunTimeErrorsFailTheEvaluation)
{
    Outcome o = Evaluate("nothing + 1", true);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.errors, (std::vector<int32_t>{RKScriptErrorUndefinedName}));
}

TEST_F(ScriptSession, FunctionsOfAPageSeeThePublication)
{
    publication->DefineVariable("Level", RKScriptValue(4));
    PLXScriptParser parser("Script");
    RKString report;
    ASSERT_TRUE(parser.Parse("function g() { return Level * 2; } Debug.trace(g());", report));
    PLXTestDefineFunctions(parser, page);
    CapturingOutput output;
    ReportingSession session(&parser, page, nullptr, 0);
    session.SetOutput(&output);
    for (int i = 0; i < 10 && !session.Execute(); ++i) {
    }
    EXPECT_EQ(output.out, "8");
    EXPECT_EQ(output.errors, "");
    EXPECT_TRUE(session.numbers.empty());
}

TEST_F(ScriptSession, AFailedParseKeepsTheEarlierCode)
{
    PLXScriptParser parser("Event Condition");
    RKString report;
    ASSERT_TRUE(parser.Parse("1 + 1", report));
    RKScriptJITCode* code = parser.GetCode();
    ASSERT_NE(code, nullptr);
    EXPECT_FALSE(parser.Parse("1 +* (", report));
    EXPECT_EQ(parser.GetCode(), code);
}

TEST_F(ScriptSession, IdentifiersAndCallsOfTextExpressions)
{
    const struct {
        const char* text;
        std::vector<std::string> names;
        bool calls;
    } cases[] = {
        {"Score", {"Score"}, false},
        {"Score + Score * Bonus", {"Score", "Score", "Bonus"}, false},
        {"GetPage().GetPageNumber()", {"GetPage", "GetPageNumber"}, true},
        {"a.b", {"a", "b"}, true},
    };
    for (const auto& c : cases) {
        PLXScriptParser parser("Text Expr");
        RKString report;
        ASSERT_TRUE(parser.Parse(c.text, report)) << c.text;
        PLXScriptIdentifierListExtractor extractor(parser);
        std::vector<std::string> names;
        for (const RKString& n : extractor.GetIdentifiers())
            names.push_back(n.GetText());
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(extractor.HasCalls() != 0, c.calls) << c.text;
    }
}
