#pragma once
// Every step the compiled-code executor knows, listed once. The opcode and
// step enums, the mnemonics, the compiler's stack effects, the printer's
// operand kinds and the step loop's jump table are all made from these
// lists, so they cannot drift apart.
//
// A row's handler is the step loop's label for the code: "plain" runs the
// general definition (ExecuteStep); any other label is a fast form that
// handles the common case and goes to the general definition (or to the
// fast form it specialises) where its guard fails.

// Instructions, in opcode order from 0:
// X(name, stack effect as the compiler counts it, operand kind, handler).
// Calls have effect 0 here; the compiler adjusts them per call.
#define RK_JIT_INSTRUCTIONS(X)                        \
    X(Add, -1, None, add)                             \
    X(Subtract, -1, None, subtract)                   \
    X(Negate, 0, None, plain)                         \
    X(Multiply, -1, None, multiply)                   \
    X(Divide, -1, None, binary)                       \
    X(Modulo, -1, None, binary)                       \
    X(BitAnd, -1, None, binary)                       \
    X(BitOr, -1, None, binary)                        \
    X(BitXor, -1, None, binary)                       \
    X(BitShiftLeft, -1, None, binary)                 \
    X(BitShiftRightS, -1, None, binary)               \
    X(BitShiftRightUS, -1, None, binary)              \
    X(Not, 0, None, notStep)                          \
    X(Increment, 0, None, plain)                      \
    X(Decrement, 0, None, plain)                      \
    X(Equal, -1, None, binary)                        \
    X(StrictEqual, -1, None, binary)                  \
    X(Less, -1, None, binary)                         \
    X(Jump, 0, Jump, jump)                            \
    X(BranchIf, -1, Jump, branchIf)                   \
    X(Call, 0, None, call)                            \
    X(CallMember, 0, None, call)                      \
    X(New, 0, None, call)                             \
    X(NewMember, 0, None, call)                       \
    X(Return, -1, None, ret)                          \
    X(ReturnExpression, -1, None, returnExpression)   \
    X(End, 0, None, plain)                            \
    X(Push, 1, Value, push)                           \
    X(Pop, -1, None, pop)                             \
    X(DuplicateStack, 1, None, plain)                 \
    X(DuplicateStack2, 2, None, plain)                \
    X(SwapStack, 0, None, plain)                      \
    X(SetRegister, 0, Register, plain)                \
    X(GetRegister, 1, Register, plain)                \
    X(Get, 0, None, plain)                            \
    X(GetMember, -1, None, getMember)                 \
    X(Set, -2, None, set)                             \
    X(SetMember, -3, None, setMember)                 \
    X(Delete, -1, None, plain)                        \
    X(DeleteMember, -2, None, plain)                  \
    X(This, 1, None, thisValue)                       \
    X(Enumerate, 0, None, plain)                      \
    X(EndEnumerate, 0, None, plain)                   \
    X(With, -1, None, plain)                          \
    X(EndWith, 0, None, plain)                        \
    X(TypeOf, 0, None, plain)                         \
    X(Nop, 0, None, plain)

// Steps that exist only in the prepared form, numbered after the
// instructions: X(name, handler). Each is complete in itself.
#define RK_JIT_PREPARED_STEPS(X)                                                                             \
    X(PushPlaceholder, placeholder) /* a name slot whose consumer carries the name */                        \
    X(GetName, getName)             /* Push name + Get */                                                    \
    X(GetMemberName, memberName)    /* Push name + GetMember */                                              \
    X(ForInTest, plain)             /* DuplicateStack + Not + BranchIf at a for-in head */                   \
    X(ForInDrop, plain)             /* BranchIf -1: drop the names left and the end marker */                \
    X(TypeOfName, plain)            /* Push name + Get + TypeOf: an undeclared name is "undefined" */        \
    X(CompareBranch, compareBranch) /* [SwapStack] Less/Equal/StrictEqual [Not...] BranchIf */               \
    X(StepName, stepName)           /* Push name, DuplicateStack, Get, ++/-- and SetRegister, Set,           \
                                       GetRegister, Pop or ReturnExpression */

// Fast steps, numbered after the prepared ones and the step count: X(name,
// handler). An operand is a name (GetName and its Get) or a constant (Push);
// "left on the stack" means the stack's top is the left operand. Where a
// fast step's guard fails the executor runs the plain step at its index.
#define RK_JIT_FAST_STEPS(X)                                                                                 \
    X(Branch2, branch2)           /* operand, operand, comparison with its branch (a CompareBranch) */       \
    X(Branch1, branch1)           /* the same with the left operand on the stack */                          \
    X(Push2, push2)               /* operand, operand, binary operation */                                   \
    X(Push1, push1)               /* the same with the left operand on the stack */                          \
    X(Assign2, assign2)           /* placeholder, operand, operand, binary operation, Set of the name */     \
    X(Copy, copy)                 /* placeholder, operand, Set of the name */                                \
    X(Element, element)           /* name, operand, GetMember [operand, GetMember] */                        \
    X(Member, member)             /* This or a name, then a member name and GetMember */                     \
    X(ThisStore, thisStore)       /* This, member name placeholder, operand, SetMember */                    \
    X(SetElement, setElement)     /* name, operand, operand, SetMember */                                    \
    X(CompoundHead, compoundHead) /* placeholder, DuplicateStack, Get of the name (x op= ...) */             \
    X(Branch2Locals, branch2Locals) /* Branch2 of two locals of the function (else as Branch2) */            \
    X(AddToLocal, addToLocal)       /* Assign2 of x = x + y on two locals (else as Assign2) */
