#pragma once
// Compiled code of one script, eval text or function body: a flat list of
// instructions run from index 0, the names its var statements declare, and the
// deepest the operand stack gets.
#include <cstdint>
#include <memory>
#include <vector>
#include "rklib2/RKUtil2/RKString.h"
#include "script/RKScriptJITInstruction.h"

struct RKScriptJITProgram;

class RKScriptJITCode {
public:
    RKScriptJITCode();
    ~RKScriptJITCode();
    RKScriptJITCode(const RKScriptJITCode&) = delete;
    RKScriptJITCode& operator=(const RKScriptJITCode&) = delete;

    int32_t GetInstructionCount() const { return static_cast<int32_t>(m_instructions.size()); }
    const RKScriptJITInstruction& GetInstruction(int32_t index) const { return m_instructions[index]; }
    // For fix-ups while the code is built; forgets the prepared form.
    RKScriptJITInstruction& EditInstruction(int32_t index);
    // Appends an instruction and answers its index.
    int32_t Append(RKScriptJITInstruction&& instruction);

    int32_t GetVariableCount() const { return static_cast<int32_t>(m_variables.size()); }
    const RKString& GetVariableName(int32_t index) const { return m_variables[index]; }
    void AddVariableName(const RKString& name) { m_variables.push_back(name); }

    // Function bodies: the formal parameters of the function, in order (the
    // executor keeps a function's parameters and variables at hand).
    bool IsFunctionBody() const { return m_functionBody; }
    int32_t GetParameterCount() const { return static_cast<int32_t>(m_parameters.size()); }
    const RKString& GetParameterName(int32_t index) const { return m_parameters[index]; }
    void SetFunctionBody(std::vector<RKString> parameters);

    int32_t GetMaxStackDepth() const { return m_maxDepth; }
    void SetMaxStackDepth(int32_t depth) { m_maxDepth = depth; }

    const RKString& GetSourceName() const { return m_sourceName; }
    void SetSourceName(const RKString& name) { m_sourceName = name; }

    // The executor's prepared form of the instructions, made on first run.
    RKScriptJITProgram* GetProgram() { return m_program ? m_program.get() : BuildProgram(); }

private:
    std::vector<RKScriptJITInstruction> m_instructions;
    std::vector<RKString> m_variables;
    std::vector<RKString> m_parameters;
    bool m_functionBody = false;
    int32_t m_maxDepth = 0;
    RKString m_sourceName;
    RKScriptJITProgram* BuildProgram();
    // The prepared form goes (the kept contexts stop waiting for it).
    void DropProgram();
    std::unique_ptr<RKScriptJITProgram> m_program;
};

// Owning pointer to compiled code.
class RKScriptJITCodePtr {
public:
    RKScriptJITCodePtr() = default;
    explicit RKScriptJITCodePtr(RKScriptJITCode* code) : m_code(code) {}
    ~RKScriptJITCodePtr() { delete m_code; }
    RKScriptJITCodePtr(const RKScriptJITCodePtr&) = delete;
    RKScriptJITCodePtr& operator=(const RKScriptJITCodePtr&) = delete;

    RKScriptJITCode* Get() const { return m_code; }
    // Gives the code up to the caller.
    RKScriptJITCode* Release() { RKScriptJITCode* code = m_code; m_code = nullptr; return code; }
    // Takes another code, deleting the old one.
    RKScriptJITCodePtr& operator=(RKScriptJITCode* code)
    {
        if (code != m_code) {
            delete m_code;
            m_code = code;
        }
        return *this;
    }

private:
    RKScriptJITCode* m_code = nullptr;
};
