#pragma once
// The executor's prepared form of compiled code, one entry per instruction
// (same indices, so branch offsets, resumption and source lines are those of
// the instructions). Preparing does not change what the code does; it only
// saves work:
// - a name pushed as a string and used only as a name (by Get, Set, a call,
//   a member access) is not copied onto the stack: its consumer carries it;
// - a name push followed by Get, or a member-name push followed by GetMember,
//   runs as one step;
// - the head of a for-in loop tells its end marker apart from a name, so a
//   property named by the empty string does not end the loop early.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"

class RKScriptJITCode;
class RKScriptValue;

// Steps that exist only in the prepared form, numbered after the instructions.
enum RKScriptJITStep : int32_t {
    RKJITStep_PushPlaceholder = 47, // a name slot whose consumer carries the name
    RKJITStep_GetName = 48,         // Push name + Get
    RKJITStep_GetMemberName = 49,   // Push name + GetMember
    RKJITStep_ForInTest = 50,       // DuplicateStack + Not + BranchIf at a for-in head
    RKJITStep_ForInDrop = 51,       // BranchIf -1: drop the names left and the end marker
    RKJITStep_TypeOfName = 52,      // Push name + Get + TypeOf: an undeclared name is "undefined"
    RKJITStep_Count = 53
};

struct RKScriptJITProgram {
    struct Step {
        int32_t code;               // opcode or RKScriptJITStep
        int32_t operand;            // the instruction's operand; ForInTest: absolute exit index
        const RKScriptValue* value; // the instruction's value operand
        const RKString* name;       // the name a consumer carries, or null
        int32_t line;
    };

    std::vector<Step> steps;
    std::deque<RKString> names;

    static std::unique_ptr<RKScriptJITProgram> Build(const RKScriptJITCode& code);
};
