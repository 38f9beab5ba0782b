// Operators evaluated on the syntax tree: the rules of the operator table,
// their resume records across a suspension, expression statements, and the
// debug dump of operator and other nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/RKSysClock.h"
#include "script/RKScriptDateTime.h"
#include "script/RKScriptTree.h"
#include "script/tests/ScriptTimeZone.h"
#include "testsupport/RKTestTempDir.h"
#include "script/tests/ScriptFrontFixture.h"

namespace {
RKScriptExpression* C(const RKScriptValue& value)
{
    return new RKScriptConstant(value);
}
RKScriptExpression* Op(int32_t code, RKScriptExpression* a, RKScriptExpression* b = nullptr)
{
    return new RKScriptOperator(code, a, b);
}

class ScriptOperator : public ContextFixture {
protected:
    // Evaluates a node (owned here) to completion; the value dereferenced.
    RKScriptValue Eval(RKScriptExpression* node)
    {
        std::unique_ptr<RKScriptExpression> owned(node);
        RKScriptStatus status;
        RKScriptValue result;
        node->Evaluate(status, result, Context());
        EXPECT_EQ(RKScriptStatusNormal, status.Get());
        EXPECT_EQ(0, Context()->GetStatementPositionCount());
        result.Dereference();
        return result;
    }
    // The error number a node's evaluation raises, or 0.
    int32_t ErrorOf(RKScriptExpression* node)
    {
        std::unique_ptr<RKScriptExpression> owned(node);
        RKScriptStatus status;
        RKScriptValue result;
        try {
            node->Evaluate(status, result, Context());
        } catch (RKScriptRuntimeException* error) {
            int32_t number = error->GetNumber();
            delete error;
            Context()->ClearStatementPositions();
            return number;
        }
        return 0;
    }
    // An object value with a property, and a Reference to that property.
    RKScriptValue Holder(const char* name, const RKScriptValue& value)
    {
        RKScriptObject* object = new RKScriptObject();
        object->Put(name, value);
        return RKScriptValue(object);
    }
    RKScriptExpression* Ref(const RKScriptValue& holder, const char* name, int suspensions = 0)
    {
        return new TestExpression(RKScriptValue(holder.GetHandle(), name), suspensions);
    }
};
}

TEST_F(ScriptOperator, Arithmetic)
{
    EXPECT_STREQ("12", Eval(Op(RKScriptOpAdd, C(1), C("2"))).GetStringBuffer());
    EXPECT_EQ(2.0, Eval(Op(RKScriptOpSubtract, C("3"), C(1))).GetNumber());
    EXPECT_STREQ("1.23457e+006", Eval(Op(RKScriptOpAdd, C(1234567), C(""))).GetStringBuffer());
    EXPECT_STREQ("3x", Eval(Op(RKScriptOpAdd, Op(RKScriptOpAdd, C(1), C(2)), C("x"))).GetStringBuffer());
    EXPECT_STREQ("truenull", Eval(Op(RKScriptOpAdd, C(RKScriptValue::MakeBoolean(true)), C("null"))).GetStringBuffer());
    EXPECT_TRUE(std::isnan(Eval(Op(RKScriptOpAdd, C(1), C(RKScriptValue()))).GetNumber()));
    EXPECT_EQ(2.0, Eval(Op(RKScriptOpModulo, C(5), C(3))).GetNumber());
    EXPECT_EQ(-2.0, Eval(Op(RKScriptOpModulo, C(-5), C(3))).GetNumber());
    EXPECT_TRUE(std::isnan(Eval(Op(RKScriptOpModulo, C(5), C(0))).GetNumber()));
    EXPECT_EQ(HUGE_VAL, Eval(Op(RKScriptOpDivide, C(1), C(0))).GetNumber());
    EXPECT_EQ(12.0, Eval(Op(RKScriptOpMultiply, C("3"), C(4))).GetNumber());
    EXPECT_TRUE(IsNegativeZero(Eval(Op(RKScriptOpNegate, C(0))).GetNumber()));
    EXPECT_TRUE(std::isnan(Eval(Op(RKScriptOpNegate, C("x"))).GetNumber()));
    EXPECT_EQ(-26.0, Eval(Op(RKScriptOpNegate, C("0x1A"))).GetNumber());
    EXPECT_EQ(5.0, Eval(Op(RKScriptOpUnaryPlus, C("5"))).GetNumber());
}

TEST_F(ScriptOperator, BitsAndShifts)
{
    EXPECT_EQ(15.0, Eval(Op(RKScriptOpShiftRightUnsigned, C(-1), C(28))).GetNumber());
    EXPECT_EQ(4294967295.0, Eval(Op(RKScriptOpShiftRightUnsigned, C(-1), C(0))).GetNumber());
    EXPECT_EQ(2.0, Eval(Op(RKScriptOpShiftLeft, C(1), C(33))).GetNumber());
    EXPECT_EQ(-4.0, Eval(Op(RKScriptOpShiftRight, C(-8), C(1))).GetNumber());
    EXPECT_EQ(-2147483648.0, Eval(Op(RKScriptOpShiftLeft, C(1), C(31))).GetNumber());
    EXPECT_EQ(-1.0, Eval(Op(RKScriptOpBitNot, C(0))).GetNumber());
    EXPECT_EQ(-6.0, Eval(Op(RKScriptOpBitNot, C(5))).GetNumber());
    EXPECT_EQ(2.0, Eval(Op(RKScriptOpBitAnd, C(6), C(3))).GetNumber());
    EXPECT_EQ(5.0, Eval(Op(RKScriptOpBitXor, C(6), C(3))).GetNumber());
    EXPECT_EQ(7.0, Eval(Op(RKScriptOpBitOr, C(6), C("1"))).GetNumber());
    EXPECT_EQ(1.0, Eval(Op(RKScriptOpBitOr, C(4294967297.0), C(0))).GetNumber());
}

TEST_F(ScriptOperator, ComparisonsAndLogic)
{
    EXPECT_TRUE(Eval(Op(RKScriptOpEqual, C("1"), C(1))).GetBoolean());
    EXPECT_TRUE(Eval(Op(RKScriptOpNotEqual, C(RKScriptValue::Null()), C(0))).GetBoolean());
    EXPECT_FALSE(Eval(Op(RKScriptOpStrictEqual, C("1"), C(1))).GetBoolean());
    EXPECT_TRUE(Eval(Op(RKScriptOpStrictNotEqual, C(RKScriptValue()), C(RKScriptValue::Null()))).GetBoolean());
    EXPECT_TRUE(Eval(Op(RKScriptOpLess, C(2), C("10"))).GetBoolean());
    EXPECT_FALSE(Eval(Op(RKScriptOpLess, C("2"), C("10"))).GetBoolean());
    EXPECT_TRUE(Eval(Op(RKScriptOpGreaterOrEqual, C("a"), C("a"))).GetBoolean());
    // On the tree, a comparison with NaN is false whatever the operator.
    for (int32_t code : {RKScriptOpLess, RKScriptOpLessOrEqual, RKScriptOpGreater, RKScriptOpGreaterOrEqual})
        EXPECT_FALSE(Eval(Op(code, C(std::nan("")), C(1))).GetBoolean()) << code;

    EXPECT_STREQ("x", Eval(Op(RKScriptOpLogicalOr, C(RKScriptValue::Null()), C("x"))).GetStringBuffer());
    EXPECT_EQ(3.0, Eval(Op(RKScriptOpLogicalOr, C(3), C("x"))).GetNumber());
    int evaluations = 0;
    RKScriptValue zero = Eval(Op(RKScriptOpLogicalAnd, C(0), new TestExpression(RKScriptValue(1), 0, &evaluations)));
    EXPECT_EQ(0.0, zero.GetNumber());
    EXPECT_EQ(0, evaluations);
    EXPECT_STREQ("b", Eval(Op(RKScriptOpLogicalAnd, C("a"), C("b"))).GetStringBuffer());
    EXPECT_FALSE(Eval(Op(RKScriptOpLogicalNot, C("x"))).GetBoolean());
    EXPECT_TRUE(Eval(Op(RKScriptOpLogicalNot, C(""))).GetBoolean());
    EXPECT_EQ(2.0, Eval(Op(RKScriptOpComma, C(1), C(2))).GetNumber());
    EXPECT_TRUE(Eval(Op(RKScriptOpVoid, C(1))).IsUndefined());
}

TEST_F(ScriptOperator, TypeOf)
{
    EXPECT_STREQ("object", Eval(Op(RKScriptOpTypeOf, C(RKScriptValue::Null()))).GetStringBuffer());
    EXPECT_STREQ("undefined", Eval(Op(RKScriptOpTypeOf, C(RKScriptValue()))).GetStringBuffer());
    EXPECT_STREQ("number", Eval(Op(RKScriptOpTypeOf, C(1))).GetStringBuffer());
    EXPECT_STREQ("string", Eval(Op(RKScriptOpTypeOf, C(""))).GetStringBuffer());
    EXPECT_STREQ("boolean", Eval(Op(RKScriptOpTypeOf, C(RKScriptValue::MakeBoolean(false)))).GetStringBuffer());
    // An undeclared name gives "undefined" without an error.
    EXPECT_STREQ("undefined",
                 Eval(Op(RKScriptOpTypeOf, new TestExpression(RKScriptValue(0u, "nowhere")))).GetStringBuffer());
    RKScriptValue function(new FixedFunction(RKScriptValue(1)));
    EXPECT_STREQ("function", Eval(Op(RKScriptOpTypeOf, C(function))).GetStringBuffer());
    RKScriptValue plain(new RKScriptObject());
    EXPECT_STREQ("object", Eval(Op(RKScriptOpTypeOf, C(plain))).GetStringBuffer());
    RKScriptValue holder = Holder("f", function);
    EXPECT_STREQ("function", Eval(Op(RKScriptOpTypeOf, Ref(holder, "f"))).GetStringBuffer());
    RKScriptObject* gone = new RKScriptObject();
    RKScriptExpression* goneConstant = C(RKScriptValue(gone));
    delete gone;
    EXPECT_STREQ("undefined", Eval(Op(RKScriptOpTypeOf, goneConstant)).GetStringBuffer());
}

TEST_F(ScriptOperator, DeleteAndAssignment)
{
    RKScriptValue holder = Holder("p", RKScriptValue(1));
    holder.GetObject()->PutDirect("fixed", RKScriptValue(1), RKScriptAttributeDontDelete);
    EXPECT_TRUE(Eval(Op(RKScriptOpDelete, Ref(holder, "p"))).GetBoolean());
    EXPECT_FALSE(holder.GetObject()->HasProperty("p"));
    EXPECT_FALSE(Eval(Op(RKScriptOpDelete, Ref(holder, "fixed"))).GetBoolean());
    EXPECT_EQ(RKScriptErrorReferenceExpected, ErrorOf(Op(RKScriptOpDelete, C(1))));
    // Delete of a property of an object that has gone gives true.
    RKScriptValue doomed = Holder("q", RKScriptValue(1));
    RKScriptExpression* doomedRef = Ref(doomed, "q");
    delete doomed.GetObject();
    EXPECT_TRUE(Eval(Op(RKScriptOpDelete, doomedRef)).GetBoolean());

    EXPECT_EQ(5.0, Eval(Op(RKScriptOpAssign, Ref(holder, "n"), C(5))).GetNumber());
    EXPECT_EQ(5.0, holder.GetObject()->Get("n")->GetNumber());
    EXPECT_STREQ("5x", Eval(Op(RKScriptOpAddAssign, Ref(holder, "n"), C("x"))).GetStringBuffer());
    EXPECT_STREQ("5x", holder.GetObject()->Get("n")->GetStringBuffer());
    holder.GetObject()->Put("n", RKScriptValue(6));
    EXPECT_EQ(3.0, Eval(Op(RKScriptOpShiftRightAssign, Ref(holder, "n"), C(1))).GetNumber());
    EXPECT_EQ(RKScriptErrorNotAReference, ErrorOf(Op(RKScriptOpAssign, C(1), C(2))));
    EXPECT_EQ(RKScriptErrorNotAReference, ErrorOf(Op(RKScriptOpMultiplyAssign, C(1), C(2))));

    // Assigning to an undeclared name creates a global variable.
    Eval(Op(RKScriptOpAssign, new TestExpression(RKScriptValue(0u, "fresh")), C(9)));
    EXPECT_EQ(9.0, m_global->Get("fresh")->GetNumber());
}

TEST_F(ScriptOperator, IncrementAndDecrement)
{
    RKScriptValue holder = Holder("i", RKScriptValue("5"));
    EXPECT_EQ(5.0, Eval(Op(RKScriptOpPostIncrement, Ref(holder, "i"))).GetNumber());
    EXPECT_EQ(6.0, holder.GetObject()->Get("i")->GetNumber());
    EXPECT_EQ(7.0, Eval(Op(RKScriptOpPreIncrement, Ref(holder, "i"))).GetNumber());
    EXPECT_EQ(7.0, Eval(Op(RKScriptOpPostDecrement, Ref(holder, "i"))).GetNumber());
    EXPECT_EQ(5.0, Eval(Op(RKScriptOpPreDecrement, Ref(holder, "i"))).GetNumber());
    EXPECT_EQ(5.0, holder.GetObject()->Get("i")->GetNumber());
    EXPECT_EQ(RKScriptErrorNotAReference, ErrorOf(Op(RKScriptOpPostIncrement, C(1))));
}

TEST_F(ScriptOperator, SuspensionResumesWithoutEvaluatingTheFirstOperandAgain)
{
    RKScriptValue holder = Holder("x", RKScriptValue(1));
    int firstEvaluations = 0;
    auto* first = new TestExpression(RKScriptValue(holder.GetHandle(), "x"), 0, &firstEvaluations);
    std::unique_ptr<RKScriptExpression> node(Op(RKScriptOpAddAssign, first, new TestExpression(RKScriptValue(10), 2)));
    RKScriptStatus status;
    RKScriptValue result;
    for (int round = 0; round < 2; ++round) {
        node->Evaluate(status, result, Context());
        EXPECT_EQ(RKScriptStatusSuspended, status.Get());
        // x += f() where f waits: x is unchanged until the statement completes.
        EXPECT_EQ(1.0, holder.GetObject()->Get("x")->GetNumber());
        EXPECT_EQ(1, Context()->GetStatementPositionCount());
    }
    node->Evaluate(status, result, Context());
    EXPECT_EQ(RKScriptStatusNormal, status.Get());
    EXPECT_EQ(11.0, holder.GetObject()->Get("x")->GetNumber());
    EXPECT_EQ(11.0, result.GetNumber());
    EXPECT_EQ(1, firstEvaluations);
    EXPECT_EQ(0, Context()->GetStatementPositionCount());

    // A first operand that suspends is evaluated again on resumption.
    int evaluations = 0;
    std::unique_ptr<RKScriptExpression> sum(
        Op(RKScriptOpAdd, new TestExpression(RKScriptValue(2), 1, &evaluations), C(3)));
    sum->Evaluate(status, result, Context());
    EXPECT_EQ(RKScriptStatusSuspended, status.Get());
    sum->Evaluate(status, result, Context());
    EXPECT_EQ(RKScriptStatusNormal, status.Get());
    EXPECT_EQ(5.0, result.GetNumber());
    EXPECT_EQ(2, evaluations);
}

TEST_F(ScriptOperator, ExpressionStatements)
{
    // The value becomes the context's return value.
    std::unique_ptr<RKScriptExpression> statement(Op(RKScriptOpAdd, C(1), C(2)));
    RKScriptStatus status;
    statement->Execute(status, Context());
    EXPECT_EQ(RKScriptStatusNormal, status.Get());
    EXPECT_EQ(3.0, Context()->GetReturnValue().GetNumber());

    // An error from away from the tree takes the statement's position.
    std::unique_ptr<RKScriptExpression> failing(new TestExpression(RKScriptValue(0u, "undeclared")));
    failing->SetPosition(RKScriptSourcePosition("script", 7));
    try {
        failing->Execute(status, Context());
        ADD_FAILURE() << "no error";
    } catch (RKScriptRuntimeException* error) {
        EXPECT_EQ(RKScriptErrorUndefinedName, error->GetNumber());
        EXPECT_EQ(7, error->GetPosition().GetLine());
        EXPECT_STREQ("script", error->GetPosition().GetSourceName().GetText());
        delete error;
    }

    // A suspended statement leaves the return value alone.
    Context()->SetReturnValue(RKScriptValue("kept"));
    std::unique_ptr<RKScriptExpression> waiting(new TestExpression(RKScriptValue(1), 1));
    waiting->Execute(status, Context());
    EXPECT_EQ(RKScriptStatusSuspended, status.Get());
    EXPECT_STREQ("kept", Context()->GetReturnValue().GetStringBuffer());
}

TEST(ScriptOperatorTable, SymbolsAndTypes)
{
    EXPECT_STREQ("||", RKScriptOperator::GetSymbol(RKScriptOpLogicalOr));
    EXPECT_STREQ("|", RKScriptOperator::GetSymbol(RKScriptOpBitOr));
    EXPECT_STREQ("|=", RKScriptOperator::GetSymbol(RKScriptOpBitOrAssign));
    EXPECT_STREQ(">>>=", RKScriptOperator::GetSymbol(RKScriptOpShiftRightUnsignedAssign));
    EXPECT_STREQ("Undefined", RKScriptOperator::GetSymbol(45));
    EXPECT_STREQ("Undefined", RKScriptOperator::GetSymbol(-1));
    EXPECT_EQ(RKScriptOperatorBinary, RKScriptOperator::GetArgumentType(99));
    EXPECT_EQ(RKScriptOperatorPostfix, RKScriptOperator::GetArgumentType(RKScriptOpPostDecrement));
    EXPECT_EQ(RKScriptOperatorPrefix, RKScriptOperator::GetArgumentType(RKScriptOpTypeOf));
    const int32_t compounds[][2] = {{24, 2}, {25, 3}, {26, 4}, {27, 5}, {28, 17}, {29, 19},
                                    {30, 18}, {31, 6}, {32, 20}, {33, 21}, {34, 22}};
    for (const auto& pair : compounds)
        EXPECT_EQ(pair[1], RKScriptOperator::GetCompoundBase(pair[0])) << pair[0];
    EXPECT_EQ(-1, RKScriptOperator::GetCompoundBase(RKScriptOpAssign));
}

TEST(ScriptDebugLog, WrittenOnlyWhenNamed)
{
    RKTestTempDir dir;
    std::string path = dir.Path() + "/dump.txt";
    // Without a name nothing is written anywhere.
    RKScriptSetDebugLogFile(nullptr);
    {
        std::unique_ptr<RKScriptExpression> node(Op(RKScriptOpAdd, C(1), C("x")));
        node->Dump(0);
    }
    RKScriptSetDebugLogFile(path.c_str());
    {
        RKScriptParser parser;
        ASSERT_TRUE(parser.Parse("if (a) b = -c; else return;"));
        parser.GetStatementList()->Dump(0);
    }
    RKScriptSetDebugLogFile(nullptr);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string dump = text.str();
    EXPECT_EQ(0u, dump.find("PLX5 Script Parse Debug Output : Started:- "));
    const char* expected = "StatementList, entries= 1\n"
                           ". If - (condition, statement, else_statement)\n"
                           ". . Identifier - name=a\n"
                           ". . RKScriptOperator: Symbol: = ArguementType: Binary\n"
                           ". . . Identifier - name=b\n"
                           ". . . RKScriptOperator: Symbol: - ArguementType: Unary Prefix\n"
                           ". . . . Identifier - name=c\n"
                           ". . Return - (value)\n"
                           ". . . No value\n";
    EXPECT_NE(std::string::npos, dump.find(expected)) << dump;
}

TEST(ScriptDebugLog, StampedWithTheEnginesClock)
{
    // The log's first line carries the local time the engine reads, so a
    // virtual clock moved by days shows in it.
    ScriptTimeZone zone("UTC");
    RKTestTempDir dir;
    const std::string path = dir.Path() + "/stamped.txt";
    RKSysUseVirtualClock(true, 0);
    RKSysAdvanceVirtualClock(3u * 86400000u);
    const double now = RKScriptDateTime::CurrentTime(false);
    RKScriptSetDebugLogFile(path.c_str());
    {
        std::unique_ptr<RKScriptExpression> node(Op(RKScriptOpAdd, C(1), C(2)));
        node->Dump(0);
    }
    RKScriptSetDebugLogFile(nullptr);
    RKSysUseVirtualClock(false);
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    const time_t seconds = static_cast<time_t>(now / 1000);
    tm parts{};
    gmtime_r(&seconds, &parts);
    char expected[96];
    std::strftime(expected, sizeof expected, "PLX5 Script Parse Debug Output : Started:- %a %b %e %H:%M:%S %Y", &parts);
    EXPECT_EQ(first, expected);
}
