// rkscript FILE: runs a script file in a session with the standard objects.
//
//   rkscript FILE            compiled instructions (as the player runs scripts)
//   rkscript --tree FILE     tree evaluation
//   rkscript --source FILE   the source writer's text of the parsed script
//   rkscript --code FILE     the instruction printer's listing
//
// The default pane goes to standard output as written, the pane "Errors" to
// standard error, other panes to standard output as "PANE: text". A wait is
// honoured by resuming the session once its time has passed.
// Exit status: 0 the script ran to its end, 1 an error was reported, 2 it did
// not parse, 3 tree evaluation is not available, 4 bad usage or unreadable file.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "rklib2/RKApp/RKTestApp.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptEmptyStatement.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptGlobalObject.h"
#include "script/RKScriptJITCode.h"
#include "script/RKScriptJITCompiler.h"
#include "script/RKScriptJITInstructionPrinter.h"
#include "script/RKScriptJITSession.h"
#include "script/RKScriptJITStandardFunctionInstance.h"
#include "script/RKScriptParser.h"
#include "script/RKScriptStandardObjects.h"
#include "script/RKScriptSession.h"
#include "script/RKScriptStandardFunctionInstance.h"
#include "script/RKScriptStatementList.h"
#include "script/RKScriptWriteScriptVisitor.h"

namespace {

enum ExitStatus { ExitRan = 0, ExitError = 1, ExitNoParse = 2, ExitNoTree = 3, ExitUsage = 4 };

class ConsoleOutput : public IRKScriptOutput {
public:
    // silent: only notes whether errors were written.
    explicit ConsoleOutput(bool silent = false) : m_silent(silent) {}

    void Write(const char* pane, const char* text) override
    {
        if (m_silent) {
            if (pane && std::strcmp(pane, "Errors") == 0)
                m_errors = true;
            return;
        }
        if (!pane || !*pane) {
            std::fputs(text, stdout);
        } else if (std::strcmp(pane, "Errors") == 0) {
            std::fflush(stdout);
            std::fputs(text, stderr);
            m_errors = true;
        } else {
            std::printf("%s: %s", pane, text);
        }
    }
    void Clear(const char*) override {}
    bool HadErrors() const { return m_errors; }

private:
    bool m_silent;
    bool m_errors = false;
};

class ConsolePrinter : public RKScriptJITInstructionPrinter {
public:
    void Write(const char* text) override { std::fputs(text, stdout); }
};

// Whether the syntax tree can run: an empty statement run through a plain
// session reports no error.
bool TreeEvaluationAvailable()
{
    RKScriptGlobalObject global;
    ConsoleOutput output(true);
    RKScriptStatementList statements(new RKScriptEmptyStatement());
    {
        RKScriptSession session(&statements, &global, nullptr, &output);
        session.Execute();
    }
    global.ClearProperties();
    return !output.HadErrors();
}

// Runs the session to its end, sleeping through waits.
void RunToEnd(RKScriptSession& session)
{
    while (!session.Execute()) {
        uint32_t wait = session.GetRemainingWait();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    std::fflush(stdout);
}

int Usage()
{
    std::fputs("usage: rkscript [--tree | --source | --code] FILE\n", stderr);
    return ExitUsage;
}

}

int main(int argc, char** argv)
{
    enum class Mode { Run, Tree, Source, Code } mode = Mode::Run;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tree") == 0)
            mode = Mode::Tree;
        else if (std::strcmp(argv[i], "--source") == 0)
            mode = Mode::Source;
        else if (std::strcmp(argv[i], "--code") == 0)
            mode = Mode::Code;
        else if (argv[i][0] == '-' && argv[i][1] != '\0')
            return Usage();
        else if (!path)
            path = argv[i];
        else
            return Usage();
    }
    if (!path)
        return Usage();

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rkscript: cannot read %s\n", path);
        return ExitUsage;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Script text ends at its first NUL byte.
    text.resize(std::strlen(text.c_str()));

    RKTestApp app;
    RKScriptStandardObjects standardObjects;
    app.SetStandardObjectSet(&standardObjects);
    standardObjects.CreateObjects();
    standardObjects.InitialiseAll();

    if (mode == Mode::Tree && !TreeEvaluationAvailable()) {
        std::fputs("rkscript: tree evaluation is not available yet\n", stderr);
        standardObjects.Release();
        app.SetStandardObjectSet(nullptr);
        return ExitNoTree;
    }

    int status = ExitRan;
    {
        RKScriptParser parser(path);
        RKString report;
        if (!parser.Parse(text.c_str(), report, -1)) {
            std::fprintf(stderr, "rkscript: %s does not parse\n", path);
            if (report.GetLength() > 0)
                std::fprintf(stderr, "%s\n", report.GetText());
            app.SetStandardObjectSet(nullptr);
            return ExitNoParse;
        }
        RKScriptStatementList* statements = parser.GetStatementList();

        if (mode == Mode::Source) {
            RKScriptWriteScriptVisitor writer;
            for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;)
                parser.GetFunctionDefinitions().GetNext(position)->Accept(writer);
            if (statements)
                statements->Accept(writer);
            std::fputs(writer.GetText(), stdout);
        } else if (mode == Mode::Tree) {
            RKScriptGlobalObject global;
            global.Initialise();
            ConsoleOutput output;
            for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
                RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetNext(position);
                RKScriptValue value(new RKScriptStandardFunctionInstance(definition, definition->GetName()));
                if (definition->GetName())
                    global.Put(definition->GetName(), value);
            }
            {
                RKScriptSession session(statements, &global, nullptr, &output);
                RunToEnd(session);
            }
            if (output.HadErrors())
                status = ExitError;
            global.ClearProperties();
        } else {
            RKScriptGlobalObject global;
            global.Initialise();
            ConsoleOutput output;

            // Top-level function declarations become functions of the global object.
            std::vector<RKScriptJITStandardFunctionInstance*> functions;
            for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
                RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetNext(position);
                auto* function = new RKScriptJITStandardFunctionInstance(definition, definition->GetName());
                RKScriptValue value(function);
                if (definition->GetName())
                    global.Put(definition->GetName(), value);
                functions.push_back(function);
            }

            RKScriptJITCompiler compiler("");
            RKScriptJITCodePtr code;
            compiler.Compile(statements, code);

            if (mode == Mode::Code) {
                ConsolePrinter printer;
                for (RKScriptJITStandardFunctionInstance* function : functions) {
                    std::printf("function %s:\n", function->GetName().GetText());
                    printer.PrintCode(*function->GetCode());
                }
                if (!functions.empty())
                    std::printf("main:\n");
                printer.PrintCode(*code.Get());
            } else {
                if (compiler.GetErrorText().GetLength() > 0) {
                    std::fprintf(stderr, "%s", compiler.GetErrorText().GetText());
                    status = ExitError;
                }
                {
                    RKScriptJITSession session(code.Get(), &global, nullptr, &output);
                    RunToEnd(session);
                }
                if (output.HadErrors())
                    status = ExitError;
            }
            global.ClearProperties();
        }
    }
    standardObjects.Release();
    app.SetStandardObjectSet(nullptr);
    return status;
}
