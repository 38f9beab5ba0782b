#include "PLXCommon/Script/PLXScriptParser.h"

#include "PLXCommon/Script/PLXScriptPrepareExpressionSource.h"
#include "script/RKScriptFunctionDefinition.h"
#include "script/RKScriptJITCompiler.h"

PLXScriptParser::PLXScriptParser(const char* sourceName) : RKScriptParser(sourceName)
{
}

bool PLXScriptParser::Parse(const char* text, RKString& report, int32_t length)
{
    if (!RKScriptParser::Parse(text, report, length))
        return false;
    {
        RKScriptJITCompiler compiler("");
        RKScriptJITCodePtr code;
        compiler.Compile(GetStatementList(), code);
        m_code = code.Release();
        report += compiler.GetErrorText();
    }
    // Functions are compiled again when they are made at run time; this
    // pass only collects their messages.
    for (auto position = GetFunctionDefinitions().GetHeadPosition(); position;) {
        RKScriptFunctionDefinition* definition = GetFunctionDefinitions().GetNext(position);
        RKScriptJITCompiler compiler("");
        RKScriptJITCodePtr scratch;
        compiler.CompileFunction(definition, scratch);
        report += compiler.GetErrorText();
    }
    return true;
}

bool PLXScriptParser::ParseExpression(const char* text, RKString& report)
{
    RKString prepared;
    PLXScriptPrepareExpressionSource(text, prepared);
    return Parse(prepared.GetText(), report, -1);
}
