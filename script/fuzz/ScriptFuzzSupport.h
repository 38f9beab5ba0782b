#pragma once
// What the script-running fuzz targets share: a session within a budget of
// branch checks and calls that suspends now and then, an output that keeps
// a bounded copy of what was written, the sweep of left-over objects, and
// one run of a text from parse to its end on a virtual clock.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/RKSysClock.h"
#include "rklib2/RKApp/RKTestApp.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITCompiler.h"
#include "script/RKScriptJITExecutionContext.h"
#include "script/RKScriptJITSession.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptObject.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptStackGuard.h"
#include "script/RKScriptStandardObjects.h"

namespace ScriptFuzz {

constexpr int32_t kBranchBudget = 100000;
constexpr int32_t kCallBudget = 20000;
constexpr int32_t kExecuteBudget = 200;

// Keeps the first 64 KB of what is written, pane names included.
class NullOutput : public IRKScriptOutput {
public:
    void Write(const char* pane, const char* text) override
    {
        m_bytes += std::strlen(text);
        if (m_text.size() < 65536)
            m_text += std::string(pane ? pane : "") + ":" + text;
    }
    void Clear(const char* pane) override { m_text += std::string("clear ") + (pane ? pane : ""); }
    size_t m_bytes = 0;
    std::string m_text;
};

// A session that stops a script (error 1002, not reported) once it has used
// its budget, and suspends it now and then as a held Escape key would.
class BudgetSession : public RKScriptJITSession {
public:
    BudgetSession(RKScriptJITCode* code, RKScriptGlobalObject* global, RKScriptObject* thisObject,
                  IRKScriptOutput* output)
        : RKScriptJITSession(code, global, thisObject, output)
    {
        // Every call is counted here.
        m_plainCallContexts = false;
    }

    int32_t CheckBreak() override
    {
        if (++m_branches > kBranchBudget)
            return 1;
        return (m_branches % 5003) == 0 ? 2 : 0;
    }
    RKScriptExecutionContext* CreateFunctionContext(RKScriptExecutionContext* caller,
                                                    RKScriptStandardFunctionInstance* function,
                                                    RKScriptValue* arguments, int32_t count,
                                                    const RKScriptValue& thisValue) override
    {
        if (++m_calls > kCallBudget)
            throw new RKScriptRuntimeException(RKScriptErrorStopped);
        return RKScriptJITSession::CreateFunctionContext(caller, function, arguments, count, thisValue);
    }

private:
    int32_t m_branches = 0;
    int32_t m_calls = 0;
};

// Ends every script object still alive (reference cycles such as a function
// and its prototype object), leaving the standard objects to their set.
inline void Sweep(RKScriptStandardObjects& set, RKScriptObject* keep)
{
    RKScriptObjectTable* table = set.GetObjectTable();
    std::vector<RKScriptObject*> standard = {
        set.GetArrayConstructor(),  set.GetArrayPrototype(),    set.GetBooleanConstructor(),
        set.GetBooleanPrototype(),  set.GetDateConstructor(),   set.GetDatePrototype(),
        set.GetFunctionConstructor(), set.GetFunctionPrototype(), set.GetNumberConstructor(),
        set.GetNumberPrototype(),   set.GetObjectConstructor(), set.GetObjectPrototype(),
        set.GetStringConstructor(), set.GetStringPrototype(),   set.GetMathObject(),
        set.GetDebugObject(),       keep,
    };
    auto isKept = [&](RKScriptObject* object) {
        for (RKScriptObject* s : standard)
            if (s == object)
                return true;
        return false;
    };
    RKScriptHandle end = table->GetNextHandle();
    // Dropping every property breaks the cycles; what reaches no count of 0
    // then is ended directly.
    for (RKScriptHandle h = 1; h < end; ++h) {
        RKScriptObject* object = table->FromHandle(h);
        if (object && !isKept(object))
            object->ClearProperties();
    }
    for (RKScriptHandle h = 1; h < end; ++h) {
        RKScriptObject* object = table->FromHandle(h);
        if (object && !isKept(object))
            delete object;
    }
}

// Parses, compiles and runs the text (plain steps only when asked); answers
// what it wrote, "<no parse>" when it does not parse. stackLimit, when
// given, tells whether the run was stopped for want of native stack.
inline std::string RunText(const std::string& text, bool plainOnly, bool* stackLimit = nullptr)
{
    const uint64_t refusals = RKScriptStackGuard::GetRefusalCount();
    RKSysUseVirtualClock(true, 1000);
    // A loop that keeps lengthening a text allocates about the square of
    // the cap in all; a small cap keeps that within what the sanitizers'
    // allocator holds on to.
    RKScriptJITExecutionContext::SetMaxStringLength(1 << 12);
    RKScriptJITExecutionContext::SetPlainStepsOnly(plainOnly);
    std::string written = "<no parse>";
    RKTestApp app;
    RKScriptStandardObjects set;
    app.SetStandardObjectSet(&set);
    set.CreateObjects();
    set.InitialiseAll();
    {
        RKScriptParser parser("fuzz");
        RKString report;
        if (parser.Parse(text.c_str(), report, -1)) {
            RKScriptGlobalObject global;
            global.Initialise();
            NullOutput output;
            for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
                RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetNext(position);
                RKScriptValue function(new RKScriptJITStandardFunctionInstance(definition, definition->GetName()));
                if (definition->GetName())
                    global.Put(definition->GetName(), function);
            }
            RKScriptJITCompiler compiler("");
            RKScriptJITCodePtr code;
            compiler.Compile(parser.GetStatementList(), code);
            {
                BudgetSession session(code.Get(), &global, nullptr, &output);
                for (int32_t i = 0; i < kExecuteBudget && !session.Execute(); ++i)
                    RKSysAdvanceVirtualClock(session.GetRemainingWait() + 1);
            }
            written = output.m_text;
            global.ClearProperties();
            code = nullptr;
            Sweep(set, &global);
        }
    }
    set.Release();
    app.SetStandardObjectSet(nullptr);
    RKScriptJITExecutionContext::SetPlainStepsOnly(false);
    RKSysUseVirtualClock(false);
    if (stackLimit)
        *stackLimit = RKScriptStackGuard::GetRefusalCount() != refusals;
    return written;
}

} // namespace ScriptFuzz
