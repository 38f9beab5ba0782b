#pragma once
// An operator applied to one or two operands; its code names the rule. The
// instruction compiler uses the same codes. Evaluation can be suspended in
// the middle of an operator (an operand calls a script function that waits):
// the node's resume record on the context keeps the first operand's value so
// the operator resumes where it stopped.
#include <cstdint>

#include "script/RKScriptExpression.h"

enum RKScriptOperatorCode : int32_t {
    RKScriptOpUnaryPlus = 0,
    RKScriptOpNegate = 1,
    RKScriptOpAdd = 2,
    RKScriptOpSubtract = 3,
    RKScriptOpMultiply = 4,
    RKScriptOpDivide = 5,
    RKScriptOpModulo = 6,
    RKScriptOpEqual = 7,
    RKScriptOpNotEqual = 8,
    RKScriptOpLess = 9,
    RKScriptOpLessOrEqual = 10,
    RKScriptOpGreater = 11,
    RKScriptOpGreaterOrEqual = 12,
    RKScriptOpLogicalOr = 13,
    RKScriptOpLogicalAnd = 14,
    RKScriptOpLogicalNot = 15,
    RKScriptOpBitNot = 16,
    RKScriptOpBitAnd = 17,
    RKScriptOpBitXor = 18,
    RKScriptOpBitOr = 19,
    RKScriptOpShiftLeft = 20,
    RKScriptOpShiftRight = 21,
    RKScriptOpShiftRightUnsigned = 22,
    RKScriptOpAssign = 23,
    RKScriptOpAddAssign = 24,
    RKScriptOpSubtractAssign = 25,
    RKScriptOpMultiplyAssign = 26,
    RKScriptOpDivideAssign = 27,
    RKScriptOpBitAndAssign = 28,
    RKScriptOpBitOrAssign = 29,
    RKScriptOpBitXorAssign = 30,
    RKScriptOpModuloAssign = 31,
    RKScriptOpShiftLeftAssign = 32,
    RKScriptOpShiftRightAssign = 33,
    RKScriptOpShiftRightUnsignedAssign = 34,
    RKScriptOpDelete = 35,
    RKScriptOpVoid = 36,
    RKScriptOpTypeOf = 37,
    RKScriptOpComma = 38,
    RKScriptOpPostIncrement = 39,
    RKScriptOpPreIncrement = 40,
    RKScriptOpPostDecrement = 41,
    RKScriptOpPreDecrement = 42,
    RKScriptOpStrictEqual = 43,
    RKScriptOpStrictNotEqual = 44,
    RKScriptOpCodeCount = 45,
};

// Argument types of the operator table.
enum RKScriptOperatorType : int32_t {
    RKScriptOperatorPrefix = 0,
    RKScriptOperatorPostfix = 1,
    RKScriptOperatorBinary = 2,
};

class RKScriptOperator : public RKScriptExpression {
public:
    // Takes ownership of the operands; second is null for one-operand codes.
    RKScriptOperator(int32_t code, RKScriptExpression* first, RKScriptExpression* second);
    ~RKScriptOperator() override;

    void Accept(RKScriptVisitor& visitor) override;
    // "RKScriptOperator: Symbol: %s ArguementType: %s\n", then the operands.
    void Dump(int32_t level) override;
    RKScriptStatus& Evaluate(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context) override;

    // Evaluate one operand into a value; the first one's value is kept in
    // the node's resume record, so a resumed rule does not evaluate it again.
    RKScriptStatus& EvaluateFirstOperand(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context);
    RKScriptStatus& EvaluateSecondOperand(RKScriptStatus& status, RKScriptValue& result,
                                          RKScriptExecutionContext* context);

    int32_t GetCode() const { return m_code; }
    RKScriptExpression* GetFirst() const { return m_first; }
    RKScriptExpression* GetSecond() const { return m_second; }

    // The table: symbol ("Undefined" for an unknown code), argument type
    // (binary for an unknown code), and the binary code a compound
    // assignment applies (-1 for the others).
    static const char* GetSymbol(int32_t code);
    static int32_t GetArgumentType(int32_t code);
    static const char* GetArgumentTypeText(int32_t type);
    static int32_t GetCompoundBase(int32_t code);

    // Codes whose rule evaluates the first operand, then maybe the second,
    // and computes a value: a left-leaning run of them (1 + 1 + 1 ...) is a
    // chain, one level deep however long, walked without recursion.
    static bool IsChainCode(int32_t code);
    // The expression as a link of such a chain, or null.
    static RKScriptOperator* AsChainLink(RKScriptExpression* expression);

private:
    RKScriptStatus& EvaluateChain(RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context);
    RKScriptStatus& Rule(int32_t code, RKScriptStatus& status, RKScriptValue& result, RKScriptExecutionContext* context);

    int32_t m_code;
    RKScriptExpression* m_first;
    RKScriptExpression* m_second;
};
