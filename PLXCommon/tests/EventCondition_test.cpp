// The event condition: its records by version, its comparisons against the
// script engine's own operators (compiled expressions over the same
// values), its cases and the sources of other kinds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXActionList.h"
#include "PLXCommon/Actions/PLXActionScope.h"
#include "PLXCommon/Actions/PLXEventCase.h"
#include "PLXCommon/Actions/PLXEventCondition.h"
#include "PLXCommon/Objects/PLXPlayerButton.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXTestNode.h"
#include "PLXCommon/tests/PLXTestPlayer.h"
#include "PLXCommon/tests/PLXTestSupport.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"

namespace EventConditionTest {

// The engine's answer to "v OP o" with the values in the page's variables.
bool ScriptSays(PLXTestPage& page, const char* op)
{
    std::unique_ptr<PLXScriptParser> parser =
        PLXActionScope::Parse("Check", RKString((std::string("v ") + op + " o").c_str()), true, &page);
    EXPECT_TRUE(parser) << op;
    RKScriptValue r;
    EXPECT_TRUE(PLXActionScope::Evaluate(parser.get(), &page, r)) << op;
    return r.ToBoolean();
}

PLXEventCase* CaseOf(const RKScriptValue& low, const RKScriptValue& high, PLXActionListEntry* entry)
{
    auto* c = new PLXEventCase;
    if (!low.IsUndefined()) {
        PLXEventCase::Pair p;
        p.first = low;
        p.second = high;
        c->AddPair(p);
    }
    if (entry)
        c->AddAction(entry);
    return c;
}

} // namespace EventConditionTest

using namespace EventConditionTest;

TEST(EventCondition, ComparisonsEqualTheScriptOperators)
{
    PLXTestApp app;
    PLXTestPage page(1);
    page.DefineVariable("v", RKScriptValue(0));
    page.DefineVariable("o", RKScriptValue(0));
    const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
    struct Pair {
        RKScriptValue v;
        const char* operand;
        uint8_t operandKind;
    } pairs[] = {
        {RKScriptValue(5), "5", 0},      {RKScriptValue(5), "5", 1},        {RKScriptValue(5), "6", 0},
        {RKScriptValue("abc"), "abd", 0}, {RKScriptValue("10"), "9", 0},     {RKScriptValue("10"), "9", 1},
        {RKScriptValue(2.5), "2.5", 1},  {RKScriptValue(-1), "", 0},        {RKScriptValue("Hello"), "hello", 0},
    };
    PLXEventCondition c;
    c.SetTextA("v");
    c.Attach(&page);
    for (const Pair& p : pairs) {
        page.SetVariable("v", p.v);
        RKScriptValue o(p.operand);
        if (p.operandKind == 1)
            o.ConvertToNumber();
        page.SetVariable("o", o);
        c.SetTextB(p.operand);
        c.SetOperandKind(p.operandKind);
        for (int op = 2; op <= 7; ++op) {
            for (uint16_t negate : {uint16_t(0), uint16_t(PLXEventCondition::kNegate)}) {
                c.SetFlags(uint16_t(op | negate));
                const bool expected = ScriptSays(page, ops[op - 2]) != (negate != 0);
                EXPECT_EQ(c.GetVariableValue(), expected) << "op " << op << " operand " << p.operand;
            }
        }
        c.SetFlags(9);
        EXPECT_EQ(c.GetVariableValue(), p.v.ToBoolean());
    }
    // 5 == "5"; operator 8 ignores case; 0 and 1 test the operand alone.
    page.SetVariable("v", RKScriptValue(5));
    c.SetTextB("5");
    c.SetOperandKind(0);
    c.SetFlags(2);
    EXPECT_TRUE(c.GetVariableValue());
    page.SetVariable("v", RKScriptValue("Hello World"));
    c.SetTextB("WORLD");
    c.SetFlags(8);
    EXPECT_TRUE(c.GetVariableValue());
    c.SetTextB("word");
    EXPECT_FALSE(c.GetVariableValue());
    c.SetTextB("1");
    c.SetOperandKind(1);
    c.SetFlags(0);
    EXPECT_TRUE(c.GetVariableValue());
    c.SetFlags(1);
    EXPECT_FALSE(c.GetVariableValue());
    c.SetFlags(42);
    EXPECT_TRUE(c.GetVariableValue());
    // Operand kind 2: another variable's value, or "" when none has it.
    page.SetVariable("o", RKScriptValue("Hello World"));
    c.SetTextB("o");
    c.SetOperandKind(2);
    c.SetFlags(2);
    EXPECT_TRUE(c.GetVariableValue());
    c.SetTextB("nowhere");
    c.SetFlags(8);
    EXPECT_TRUE(c.GetVariableValue());
    // A variable no scope has is undefined.
    c.SetTextA("ghost");
    c.SetTextB("undefined");
    c.SetOperandKind(0);
    c.SetFlags(3);
    EXPECT_TRUE(c.GetVariableValue());
    c.Detach(&page);
    page.ClearProperties();
}

TEST(EventCondition, RecordsByVersionAndTheirDefaultCase)
{
    {
        // Two default cases: the first is kept and moved to the end.
        PLXWrittenFolder folder(0x05000110, "  condition 3/23/0 flags 0x400 texta \"n + 1\" kind 1\n"
                                            "    case 3/23/1\n    case 3/23/2\n      pair 3 null\n    case 3/23/3\n");
        PLXEventCondition c;
        c.Read(folder.File());
        EXPECT_EQ(c.GetSourceKind(), PLXEventCondition::kExpression);
        EXPECT_EQ(std::string(c.GetTextA().GetText()), "n + 1");
        ASSERT_EQ(c.GetCaseCount(), 2);
        PLXEventCase* first = c.GetFirstCase();
        EXPECT_EQ(first->GetPairCount(), 1);
        EXPECT_EQ(c.GetNextCase()->GetPairCount(), 0);
    }
    {
        // Old flags are 8-bit; no kind and no cases; an old question code makes kind 2.
        PLXWrittenFolder folder(0x04000002, "  condition 3/23/0 flags 0x12 texta \"a\" textb \"b\" operand 1 "
                                            "object 1/15/7 mode 1 number 2\n");
        PLXEventCondition c;
        c.Read(folder.File());
        EXPECT_EQ(c.GetFlags(), 0x12);
        EXPECT_EQ(c.GetSourceKind(), PLXEventCondition::kVariable);
        EXPECT_EQ(c.GetCaseCount(), 0);
        EXPECT_EQ(c.GetOperandKind(), 1);
        EXPECT_EQ(c.GetObjectCodeField(), PLXObjectCode(1, 15, 7));
        EXPECT_EQ(c.GetMode(), 1);
        EXPECT_EQ(c.GetNumber(), 2u);
    }
    {
        PLXWrittenFolder folder(0x05000001, "  condition 3/23/0 flags 0x802 object 1/15/7\n");
        PLXEventCondition c;
        c.Read(folder.File());
        EXPECT_EQ(c.GetSourceKind(), PLXEventCondition::kQuestion);
        EXPECT_EQ(c.GetCaseCount(), 0);
        PLXEventCondition d(c);
        EXPECT_TRUE(c.Equals(&d));
        d.SetNumber(3);
        EXPECT_FALSE(c.Equals(&d));
    }
    {
        // The kind is mandatory above 0x5000001: the record ends too early.
        PLXWrittenFolder folder(0x05000110, "  condition 3/23/0 flags 2 texta \"a\" textb \"b\" end textb\n");
        PLXEventCondition c;
        EXPECT_THROW(c.Read(folder.File()), RKFileNonFatalException);
    }
}

TEST(EventCondition, RunsTheFirstMatchingCase)
{
    PLXTestApp app;
    PLXTestPage page(1);
    page.DefineVariable("n", RKScriptValue(4));
    PLXEventCondition c(PLXEventCondition::kExpression);
    EXPECT_EQ(c.GetFlags(), PLXEventCondition::kMadeAsExpression);
    c.SetTextA("n * 2");
    auto* low = new PLXTestEntry(1);
    auto* high = new PLXTestEntry(2);
    auto* other = new PLXTestEntry(3);
    high->answer = 0;
    // A range is stored upper value first.
    PLXEventCase* lowCase = CaseOf(RKScriptValue(5), RKScriptValue(0), low);
    PLXEventCase* highCase = CaseOf(RKScriptValue(10), RKScriptValue(6), high);
    PLXEventCase* rest = CaseOf(RKScriptValue(), RKScriptValue(), other);
    EXPECT_TRUE(c.AddCase(rest, true));
    EXPECT_TRUE(c.AddCase(lowCase, true));
    EXPECT_TRUE(c.InsertCase(highCase, lowCase, true));
    EXPECT_FALSE(c.AddCase(lowCase, true));
    // The default case stays last.
    EXPECT_EQ(c.GetFirstCase(), lowCase);
    EXPECT_EQ(c.GetNextCase(), highCase);
    EXPECT_EQ(c.GetNextCase(), rest);
    PLXTestCallback cb;
    EXPECT_EQ(c.Execute(&cb, 0), 2); // no host
    c.Attach(&page);
    // 8 lies in 6..10: that case's waiting list answers running.
    EXPECT_EQ(c.Execute(&cb, 0), 0);
    EXPECT_EQ(high->executed, 1);
    high->Finish(1);
    app.Pass(1);
    EXPECT_EQ(cb.results, std::vector<int32_t>{1});
    page.SetVariable("n", RKScriptValue(2));
    EXPECT_EQ(c.Execute(&cb, 0), 1);
    EXPECT_EQ(low->executed, 1);
    page.SetVariable("n", RKScriptValue(50));
    EXPECT_EQ(c.Execute(&cb, 0), 1);
    EXPECT_EQ(other->executed, 1);
    // An expression that does not parse is undefined: only the default case takes it.
    c.SetTextA("n *");
    EXPECT_EQ(c.Execute(&cb, 0), 1);
    EXPECT_EQ(other->executed, 2);
    // True and false cases are found, or made.
    PLXEventCondition v;
    EXPECT_EQ(v.FindTrueCase(false), nullptr);
    PLXEventCase* t = v.FindTrueCase(true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(v.FindTrueCase(false), t);
    EXPECT_NE(v.FindFalseCase(true), t);
    EXPECT_EQ(v.GetCaseCount(), 2);
    c.Detach(&page);
    for (PLXEventCase* k : {lowCase, highCase, rest})
        k->Release();
    for (PLXTestEntry* e : {low, high, other})
        e->Release();
    page.ClearProperties();
}

namespace EventConditionTest {
PLXRecursiveObjectContainer* g_downButton = nullptr;
bool StandInButtonDown(PLXRecursiveObjectContainer* button)
{
    return button == g_downButton;
}
} // namespace EventConditionTest

TEST(EventCondition, ButtonsQuestionsTopicsAndTestWithoutATest)
{
    PLXTestApp app;
    PLXTestPage page(1);
    auto* button = new PLXTestNode(PLXObjectCode(1, 2, 5));
    page.AddChild(button, nullptr);
    PLXEventCondition c;
    c.SetSourceKind(PLXEventCondition::kButton);
    c.SetObjectCodeField(PLXObjectCode(1, 2, 5));
    c.Attach(&page);
    // An object that is not a button reads as up.
    EXPECT_FALSE(c.GetButtonValue());
    EventConditionTest::g_downButton = button;
    PLXEventCondition::SetButtonDownReader(&EventConditionTest::StandInButtonDown);
    EXPECT_TRUE(c.GetButtonValue());
    c.SetFlags(PLXEventCondition::kNegate);
    EXPECT_FALSE(c.GetButtonValue());
    // Not on the page: false, true with negation.
    c.SetObjectCodeField(PLXObjectCode(1, 2, 6));
    EXPECT_TRUE(c.GetButtonValue());
    c.SetFlags(0);
    EXPECT_FALSE(c.GetButtonValue());
    PLXEventCondition::SetButtonDownReader(nullptr);
    // Without a publication's test: every test state is false.
    PLXEventCondition q;
    q.SetSourceKind(PLXEventCondition::kTopic);
    EXPECT_EQ(q.GetMode(), 6);
    EXPECT_FALSE(q.GetTopicValue());
    q.SetSourceKind(PLXEventCondition::kTest);
    EXPECT_EQ(q.GetMode(), 9);
    EXPECT_FALSE(q.GetTestValue());
    q.SetFlags(PLXEventCondition::kNegate);
    EXPECT_TRUE(q.GetTestValue());
    c.Detach(&page);
}

TEST(EventCondition, AButtonReadsItsOwnState)
{
    PLXTestApp app;
    PLXTestPage page(1);
    auto* button = new PLXPlayerButton(PLXObjectCode(1, 2, 7));
    page.AddChild(button, nullptr);
    PLXEventCondition c;
    c.SetSourceKind(PLXEventCondition::kButton);
    c.SetObjectCodeField(PLXObjectCode(1, 2, 7));
    c.Attach(&page);
    EXPECT_FALSE(c.GetButtonValue());
    button->Press();
    EXPECT_TRUE(c.GetButtonValue());
    button->ReleaseButton();
    EXPECT_FALSE(c.GetButtonValue());
    c.Detach(&page);
}
