#pragma once
// The function object that also holds its body compiled to instructions, run
// by instruction contexts.
#include "script/RKScriptJITCode.h"
#include "script/RKScriptStandardFunctionInstance.h"

class RKScriptJITStandardFunctionInstance : public RKScriptStandardFunctionInstance {
public:
    // Compiles the body at once; compile errors are not reported here.
    RKScriptJITStandardFunctionInstance(RKScriptFunctionDefinition* definition, const char* name = nullptr);
    ~RKScriptJITStandardFunctionInstance() override;

    RKScriptJITCode* GetCode() const { return m_code.Get(); }

private:
    RKScriptJITCodePtr m_code;
};
