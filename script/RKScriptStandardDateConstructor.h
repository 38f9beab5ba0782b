#pragma once
// The Date constructor: new Date(), new Date(time or text), new Date(year,
// month, ...) in local time; called as a function it gives the current time
// as text. Its methods: parse (a date text) and UTC (the components in UTC).
#include "script/RKScriptStandardConstructor.h"

class RKScriptStandardDateConstructor : public RKScriptStandardConstructor {
public:
    RKScriptStandardDateConstructor();

    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;
    void Initialise() override;

    // The time value the arguments describe: none, the current time; one, a
    // text to parse or a time value; more, the components (year 0-99 meaning
    // 1900-1999), in local time when local is set. Not clipped.
    static double Compose(RKScriptValue* arguments, int32_t count, bool local);
};
