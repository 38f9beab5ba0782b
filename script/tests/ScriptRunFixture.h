#pragma once
// Runs script texts the way the player does (parse, compile, instruction
// session) in a test application with the standard objects, and keeps what
// the script wrote: the default pane, the "Errors" pane and other panes.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITExecutionContext.h"
#include "script/RKScriptJITCompiler.h"
#include "script/RKScriptJITSession.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptObjectTable.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptRuntimeException.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptStatementList.h"
#include "script/tests/ScriptSweep.h"

class CapturingOutput : public IRKScriptOutput {
public:
    void Write(const char* pane, const char* text) override
    {
        if (!pane)
            out += text;
        else if (std::string(pane) == "Errors")
            errors += text;
        else
            other += std::string(pane) + ": " + text;
    }
    void Clear(const char* pane) override { cleared.push_back(pane ? pane : "(default)"); }

    std::string out;
    std::string errors;
    std::string other;
    std::vector<std::string> cleared;
};

// An instruction session that also records the numbers of the errors it is
// asked to report (1000 and 1002 included, though they write nothing).
class RecordingSession : public RKScriptJITSession {
public:
    using RKScriptJITSession::RKScriptJITSession;
    void ReportError(const RKScriptRuntimeException& error) override
    {
        numbers.push_back(error.GetNumber());
        lines.push_back(error.GetPosition().GetLine());
        RKScriptJITSession::ReportError(error);
    }
    std::vector<int32_t> numbers;
    std::vector<int32_t> lines;
};

// How many values a session's instruction stack holds now, and how many it
// has room for; -1 without an instruction context.
inline int32_t StackDepthOf(RKScriptSession& session)
{
    auto* context = dynamic_cast<RKScriptJITExecutionContext*>(session.GetContext());
    return context ? context->GetStackDepth() : -1;
}
inline int32_t StackSizeOf(RKScriptSession& session)
{
    auto* context = dynamic_cast<RKScriptJITExecutionContext*>(session.GetContext());
    return context ? context->GetStackSize() : -1;
}

// A parsed and compiled script with its global object (its functions on it
// as instruction-form function objects) and the output of its session.
class CompiledScript {
public:
    explicit CompiledScript(const std::string& text, const char* sourceName = "test") : m_parser(sourceName)
    {
        RKString report;
        m_parsed = m_parser.Parse(text.c_str(), report, -1);
        if (!m_parsed)
            return;
        m_global.Initialise();
        for (auto position = m_parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
            RKScriptFunctionDefinition* definition = m_parser.GetFunctionDefinitions().GetNext(position);
            RKScriptValue function(new RKScriptJITStandardFunctionInstance(definition, definition->GetName()));
            if (definition->GetName())
                m_global.Put(definition->GetName(), function);
        }
        RKScriptJITCompiler compiler("");
        compiler.Compile(m_parser.GetStatementList(), m_code);
        m_compileErrors = compiler.GetErrorText().GetText();
    }
    // The session (a subclass's) has gone by now.
    ~CompiledScript() { m_global.ClearProperties(); }
    CompiledScript(const CompiledScript&) = delete;
    CompiledScript& operator=(const CompiledScript&) = delete;

    bool Parsed() const { return m_parsed; }
    const std::string& CompileErrors() const { return m_compileErrors; }
    RKScriptGlobalObject& Global() { return m_global; }
    RKScriptJITCode* Code() { return m_code.Get(); }
    // A global variable as text (ToString), or "<none>".
    std::string Global(const char* name)
    {
        if (!m_global.HasProperty(name))
            return "<none>";
        RKString text;
        m_global.Get(name)->ToString(text);
        return text.GetText();
    }
    const RKScriptValue& GlobalValue(const char* name) { return *m_global.Get(name); }

    CapturingOutput output;

private:
    RKScriptParser m_parser;
    bool m_parsed = false;
    RKScriptGlobalObject m_global;
    RKScriptJITCodePtr m_code;
    std::string m_compileErrors;
};

// A compiled script with a recording session.
class ScriptRun : public CompiledScript {
public:
    explicit ScriptRun(const std::string& text, const char* sourceName = "test") : CompiledScript(text, sourceName)
    {
        if (Parsed())
            m_session = std::make_unique<RecordingSession>(Code(), &Global(), nullptr, &output);
    }

    RecordingSession& Session() { return *m_session; }
    // The first error number reported, or 0.
    int32_t FirstError() const { return m_session->numbers.empty() ? 0 : m_session->numbers.front(); }

    // Execute once; true when the script finished.
    bool Step() { return m_session->Execute(); }
    // Execute until finished (at most limit times); answers the count.
    int RunToEnd(int limit = 1000)
    {
        int count = 1;
        while (!m_session->Execute() && count < limit)
            ++count;
        return count;
    }

private:
    std::unique_ptr<RecordingSession> m_session;
};

// A script that reports a run-time error: its text, the error's number
// and the line it is reported at.
struct ScriptErrorCase {
    const char* text;
    int32_t number;
    int32_t line;
};

// Runs the script to its end: it parsed, and its first error is the case's,
// reported at the case's line.
inline void ExpectFirstErrorAt(ScriptRun& run, const ScriptErrorCase& c)
{
    ASSERT_TRUE(run.Parsed()) << c.text;
    run.RunToEnd();
    EXPECT_EQ(run.FirstError(), c.number) << c.text;
    ASSERT_FALSE(run.Session().lines.empty()) << c.text;
    EXPECT_EQ(run.Session().lines.front(), c.line) << c.text;
}

struct ExpectedGlobal {
    const char* name;
    const char* value;
};

// Runs the script to its end, which reports no error, and compares the
// globals it leaves; false when it did not parse. The run stays for more
// checks.
inline bool RunToGlobals(ScriptRun& run, std::initializer_list<ExpectedGlobal> globals)
{
    EXPECT_TRUE(run.Parsed());
    if (!run.Parsed())
        return false;
    run.RunToEnd();
    EXPECT_EQ(run.output.errors, "");
    for (const ExpectedGlobal& global : globals)
        EXPECT_EQ(run.Global(global.name), global.value) << global.name;
    return true;
}


// The test application with the standard objects, made before and released
// after each test.
class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = std::make_unique<RKTestApp>();
        m_objects = std::make_unique<RKScriptStandardObjects>();
        m_app->SetStandardObjectSet(m_objects.get());
        m_objects->CreateObjects();
        m_objects->InitialiseAll();
        RKScriptSession::ResetBreakCounter();
    }
    void TearDown() override
    {
        SweepScriptObjects(*m_objects);
        m_objects->Release();
        m_app->SetStandardObjectSet(nullptr);
        m_objects.reset();
        m_app.reset();
    }

    // Runs a script to its end; answers the default pane's text, with the
    // "Errors" pane's text after "ERR:" when there is any.
    std::string Run(const std::string& text)
    {
        ScriptRun run(text);
        if (!run.Parsed())
            return "<no parse>";
        run.RunToEnd();
        std::string result = run.output.out;
        if (!run.output.errors.empty())
            result += "ERR:" + run.output.errors;
        return result;
    }

    // Runs the prelude, then answers the value of the expression as the
    // language's string conversion gives it, or "ERR:<number>" when the
    // script reported a run-time error, or "<no parse>".
    std::string Eval(const std::string& expression, const std::string& prelude = "")
    {
        ScriptRun run(prelude + "\nvar result__ = (" + expression + ");\n");
        if (!run.Parsed())
            return "<no parse>";
        run.RunToEnd();
        if (run.FirstError())
            return "ERR:" + std::to_string(run.FirstError());
        RKScriptValue value(run.GlobalValue("result__"));
        value.ConvertToString();
        return value.GetStringBuffer();
    }

    // Calls a method of an object from native code with the argument array
    // (converted in place by the method); answers the result.
    RKScriptValue CallMethod(RKScriptObject* object, const char* name, RKScriptValue* arguments, int32_t count)
    {
        RKScriptExecutionContext context(static_cast<RKScriptSession*>(nullptr), nullptr, GlobalCode);
        RKScriptObject* method = object->Get(name)->GetObjectChecked();
        RKScriptStatus status;
        method->Call(status, &context, arguments, count, RKScriptValue(object));
        return status.Is(RKScriptStatusReturn) ? context.GetReturnValue() : RKScriptValue();
    }

    // Runs a script and answers the first error number reported (0 for none).
    int32_t ErrorOf(const std::string& text)
    {
        ScriptRun run(text);
        if (!run.Parsed())
            return -1;
        run.RunToEnd();
        return run.FirstError();
    }

    RKScriptStandardObjects& Objects() { return *m_objects; }

private:
    std::unique_ptr<RKTestApp> m_app;
    std::unique_ptr<RKScriptStandardObjects> m_objects;
};
