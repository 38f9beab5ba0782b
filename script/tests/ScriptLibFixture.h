#pragma once
// Runs small scripts through the player's path (parse, compile, instruction
// session) with the standard objects, and answers the text of a value.
#include <string>

#include "script/tests/ScriptRunFixture.h"

class ScriptLibTest : public ScriptFixture {
protected:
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
};
