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

    // Whether the body is exactly "return a - b;" (reversed: "return b - a;")
    // for the first two parameters a and b, which no other parameter, no
    // variable and no "arguments" share: called with two arguments, its
    // result is their difference and nothing else happens.
    bool ReturnsParameterDifference(bool& reversed) const;

private:
    RKScriptJITCodePtr m_code;
};
