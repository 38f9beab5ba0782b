#pragma once
// Script texts parsed for a scope the way a page's scripts are: the
// functions each text defines become variables of the scope, and each parser
// is kept for as long as those functions may run.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptParser.h"
#include "PLXCommon/Script/PLXScriptSession.h"
#include "script/IRKScriptOutput.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptJITStandardFunctionInstance.h"

// The parser's functions as variables of the scope, by their names.
inline void PLXTestDefineFunctions(PLXScriptParser& parser, PLXScriptGlobalObject* scope)
{
    for (auto position = parser.GetFunctionDefinitions().GetHeadPosition(); position;) {
        RKScriptFunctionDefinition* definition = parser.GetFunctionDefinitions().GetNext(position);
        scope->DefineVariable(definition->GetName(),
                              RKScriptValue(new RKScriptJITStandardFunctionInstance(definition, definition->GetName())));
    }
}

class PLXTestScopeScripts {
public:
    // The text parsed (a failed parse fails the test; its functions are then
    // left undefined) and its functions defined in the scope.
    PLXScriptParser& Parse(const char* text, PLXScriptGlobalObject* scope)
    {
        m_parsers.push_back(std::make_unique<PLXScriptParser>("Script"));
        PLXScriptParser& parser = *m_parsers.back();
        RKString report;
        m_parsed = parser.Parse(text, report);
        EXPECT_TRUE(m_parsed) << report.GetText();
        if (m_parsed)
            PLXTestDefineFunctions(parser, scope);
        return parser;
    }
    // Parsed as above, then run in the scope to its end (ten passes at the
    // most), writing to the output; a text that does not parse is not run.
    void Run(const char* text, PLXScriptGlobalObject* scope, IRKScriptOutput* output)
    {
        PLXScriptParser& parser = Parse(text, scope);
        if (!m_parsed)
            return;
        PLXScriptSession session(&parser, scope, nullptr, 0);
        session.SetOutput(output);
        for (int i = 0; i < 10 && !session.Execute(); ++i) {
        }
    }

private:
    std::vector<std::unique_ptr<PLXScriptParser>> m_parsers;
    bool m_parsed = false; // whether the last text parsed
};
