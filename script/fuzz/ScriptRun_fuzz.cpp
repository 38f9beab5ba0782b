// Fuzz target: parses the input as a script and, when it parses, compiles
// and runs it in a session with the standard objects, within a budget of
// branch checks and calls, waits that pass at once on a virtual clock and a
// cap on the length of texts built by concatenation. Nothing may crash, hang
// or leak.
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
#include "script/RKScriptStandardObjects.h"

namespace {

constexpr int32_t kBranchBudget = 100000;
constexpr int32_t kCallBudget = 20000;
constexpr int32_t kExecuteBudget = 200;

class NullOutput : public IRKScriptOutput {
public:
    void Write(const char*, const char* text) override { m_bytes += std::strlen(text); }
    void Clear(const char*) override {}
    size_t m_bytes = 0;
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
void Sweep(RKScriptStandardObjects& set, RKScriptObject* keep)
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

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));

    RKSysUseVirtualClock(true, 1000);
    // A loop that keeps lengthening a text allocates about the square of
    // the cap in all; a small cap keeps that within what the sanitizers'
    // allocator holds on to.
    RKScriptJITExecutionContext::SetMaxStringLength(1 << 12);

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
            global.ClearProperties();
            code = nullptr;
            Sweep(set, &global);
        }
    }
    set.Release();
    app.SetStandardObjectSet(nullptr);
    RKSysUseVirtualClock(false);
    return 0;
}
