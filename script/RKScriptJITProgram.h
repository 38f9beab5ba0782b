#pragma once
// The executor's prepared form of compiled code, one entry per instruction
// (same indices, so branch offsets, resumption and source lines are those of
// the instructions). Preparing does not change what the code does; it only
// saves work:
// - a name pushed as a string and used only as a name (by Get, Set, a call,
//   a member access) is not copied onto the stack: its consumer carries it;
// - a name push followed by Get, or a member-name push followed by GetMember,
//   runs as one step;
// - a comparison followed by its branch, and a statement that only steps a
//   variable up or down (i++), run as one step each;
// - in a function body, a name that is one of the function's parameters or
//   variables carries its index, so the executor can reach the value without
//   a lookup while the activation object is the innermost scope and has not
//   changed shape;
// - a name looked up on the global object remembers the entry it found there,
//   valid while the global object's property table keeps its stamp;
// - the head of a for-in loop tells its end marker apart from a name, so a
//   property named by the empty string does not end the loop early.
// A step that runs several instructions starts at the index of the first and
// leaves the others in place as steps of their own: a run that stops inside
// (an error, a suspension at the branch) resumes at one of them.
//
// On top of these plain steps (each complete in itself) lies a second layer
// of fast steps for the common cases: a binary operation whose operands are
// names or constants (with its branch, or its assignment to a name), and an
// array element named by a name and a number (read, or stored from an
// operand), a member of the this value or of a name's object read by a
// member name, a store of an operand into a member of the this value, and
// the head of a compound assignment. A fast step handles only
// numbers and names found without a lookup; in any other case the executor
// runs the plain step at the same index instead, so a fast step never needs
// a slow path of its own.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptJITInstruction.h"
#include "script/RKScriptPropertyTable.h"

class RKScriptJITCode;
class RKScriptObject;
class RKScriptValue;

// Steps that exist only in the prepared form, numbered after the
// instructions, then the fast steps (see RKScriptJITSteps.h).
enum RKScriptJITStep : int32_t {
    RKJITStep_BeforeFirst = RKJIT_OpcodeCount - 1,
#define RK_JIT_STEP(name, handler) RKJITStep_##name,
    RK_JIT_PREPARED_STEPS(RK_JIT_STEP)
#undef RK_JIT_STEP
    RKJITStep_Count,
#define RK_JIT_FAST(name, handler) RKJITFast_##name,
    RK_JIT_FAST_STEPS(RK_JIT_FAST)
#undef RK_JIT_FAST
    RKJITFast_End, // one past the last code
};
static_assert(int32_t(RKJITStep_PushPlaceholder) == int32_t(RKJIT_OpcodeCount) && RKJITFast_Branch2 == RKJITStep_Count + 1);

struct RKScriptJITProgram {
    // What every step reads (its handler and the plain operands) first,
    // the caches of a few steps last.
    struct Step {
        // The executor's handler of fast.code (set when the program first
        // runs).
        mutable const void* handler = nullptr;
        int32_t code = RKJIT_Nop;             // opcode or RKScriptJITStep
        int32_t operand = 0;                  // the instruction's operand; ForInTest, CompareBranch: absolute target
        const RKScriptValue* value = nullptr; // the instruction's value operand
        const RKString* name = nullptr;       // the name a consumer carries, or null
        int32_t line = 0;
        // A name looked up along the scope chain: the function's parameter
        // or variable it names (index into locals), or -1.
        int32_t local = -1;
        // The name is "arguments", which the activation object may make
        // later; its lookups never skip the activation object.
        bool argumentsName = false;
        // CompareBranch: the comparison (Less, Equal or StrictEqual) and its
        // index, whether a SwapStack came first, whether the branch is taken
        // on a false result (an odd number of Nots), the index of the
        // BranchIf.
        int32_t compare = 0;
        int32_t compareIndex = 0;
        bool swapped = false;
        bool negated = false;
        int32_t branchIndex = 0;
        // StepName: Increment or Decrement, whether the register takes the
        // value before the step (postfix), and the register.
        int32_t stepOpcode = 0;
        bool postfix = false;
        int32_t stepRegister = 0;
        bool stepReturns = false; // ends with ReturnExpression, not Pop
        // The step's AbsentCache in the program's absentCaches, or -1.
        mutable int32_t absent = -1;
        // What the executor runs at this index first: this plain step, or a
        // fast step that starts here.
        struct Fast {
            int32_t code = RKJIT_Nop; // the plain code, or RKJITFast_...
            // The plain steps of the operands (no left one when it is on
            // the stack) and of the Set.
            const Step* left = nullptr;
            const Step* right = nullptr;
            const Step* assign = nullptr;
            // Operands that are constants: their values; operands (and the
            // Set) that name locals of the function: their indices, or -1.
            const RKScriptValue* leftConstant = nullptr;
            const RKScriptValue* rightConstant = nullptr;
            int32_t leftLocal = -1;
            int32_t rightLocal = -1;
            int32_t assignLocal = -1;
            // The Set stores into the name of the left operand.
            bool assignIsLeft = false;
            int32_t opcode = 0;        // the binary instruction
            // With the left operand on the stack: whether the operands were
            // swapped (two operands are simply read the other way round).
            bool swapped = false;
            bool negated = false;      // the branch is taken on a false result
            // Branches (also Jump and CompareBranch): the BranchIf (where a
            // suspension rests) and where the branch goes.
            const Step* branch = nullptr;
            const Step* target = nullptr;
            const Step* next = nullptr; // the step after the whole sequence
            // Element: the key of an element of the element, and the step
            // after the first GetMember; SetElement: the stored value.
            const Step* extra = nullptr;
            const RKScriptValue* extraConstant = nullptr;
            int32_t extraLocal = -1;
            const Step* inner = nullptr;
        } fast;
        // The global object's entry for the name (GetMemberName: the
        // object's own entry) and the stamp of the table it was found under.
        mutable uint64_t cacheStamp = 0;
        mutable RKScriptPropertyTable::Entry* cacheEntry = nullptr;
        // Names looked up along the scopes: a scope of the standard objects
        // the last lookup found without the name, with what that rests on
        // (the method and property tables' stamps of it and its prototypes,
        // nearest first, each the prototype of the one before). Kept by the
        // program (see absentCaches): every byte of a step costs where many
        // small programs run by turns.
        struct AbsentCache {
            static constexpr int32_t kDepth = 3;
            const RKScriptObject* objects[kDepth] = {};
            uint64_t stamps[kDepth] = {};
            uint64_t methodStamps[kDepth] = {};
            int32_t depth = 0; // 0: nothing remembered
        };
        // Member steps with a name (GetMember, SetMember, CallMember): the
        // prototypes the last lookup past a plain object's own properties
        // passed (their tables' stamps, nearest first) and the entry the
        // last of them has, or none (no prototype had the name).
        struct MemberCache {
            static constexpr int32_t kDepth = 4;
            uint64_t stamps[kDepth] = {};
            int32_t depth = 0; // 0: nothing remembered
            RKScriptPropertyTable::Entry* entry = nullptr;
            // The bucket of the name; -1 not known yet, -2 a number's name.
            int32_t bucket = -1;
            // The object of the last plain run of the step was not a plain
            // one (the fast steps then leave it to the plain step).
            bool notPlain = false;
        };
        mutable MemberCache member;
        // Calls: the object the callee's handle named, and the epoch of the
        // object table it was found under (see RKScriptObjectTable::GetEpoch).
        mutable uint64_t calleeEpoch = 0;
        mutable uint32_t calleeHandle = 0;
        mutable RKScriptObject* callee = nullptr;
    };

    // A parameter or variable of a function body, in the order the
    // activation object gets them (each name once).
    struct Local {
        RKString name;
        // The argument it starts with (the last parameter of that name), or
        // -1 when it starts undefined (a variable, also one named like a
        // parameter).
        int32_t argument;
    };

    // Unique among all programs ever built (a program built later at the
    // same address has another id).
    uint64_t id = 0;
    // One step per instruction, and after them an End (where a branch to
    // the end of the code, or beyond it, lands).
    std::vector<Step> steps;
    int32_t count = 0;
    // The steps know their executor's handlers.
    mutable bool threaded = false;
    mutable bool threadedPlain = false; // threaded with plain steps only
    std::deque<RKString> names;
    // The name steps' AbsentCaches, made as a step first needs one.
    mutable std::deque<Step::AbsentCache> absentCaches;
    bool functionBody = false;
    std::vector<Local> locals;
    // No parameter or variable is named "arguments", so the activation
    // object holds exactly the locals until a script changes it.
    bool plainLocals = true;
    // Some step writes a register (only SetRegister and the steps made of
    // it do).
    bool usesRegisters = false;

    static std::unique_ptr<RKScriptJITProgram> Build(const RKScriptJITCode& code);
};
