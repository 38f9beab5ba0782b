#pragma once
// Runs one row of a script function table outside any script, as a global
// call with no `this`: the value it returned, undefined when it returned
// none. A name the table lacks fails the test.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PLXCommon/Script/PLXScriptMethodEntry.h"
#include "script/RKScriptExecutionContext.h"
#include "script/RKScriptStatus.h"
#include "script/RKScriptValue.h"

inline RKScriptValue PLXTestCallRow(const PLXScriptMethodEntry* table, const char* name,
                                    std::vector<RKScriptValue> args = {})
{
    RKScriptExecutionContext context(static_cast<RKScriptSession*>(nullptr), nullptr, GlobalCode);
    for (const PLXScriptMethodEntry* e = table; e->name; ++e)
        if (std::string(e->name) == name) {
            RKScriptStatus status;
            e->callback(status, &context, args.data(), int32_t(args.size()), RKScriptValue());
            return status.Is(RKScriptStatusReturn) ? RKScriptValue(context.GetReturnValue()) : RKScriptValue();
        }
    ADD_FAILURE() << name;
    return RKScriptValue();
}
