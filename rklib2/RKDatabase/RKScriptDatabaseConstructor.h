#pragma once
// The script "Database" constructor: new Database(text[, readOnly]), or the
// same called as a function, makes a database object over the player's
// database manager; null while no publication is open or without text.
#include "script/RKScriptStandardConstructor.h"

class RKDatabaseManager;

class RKScriptDatabaseConstructor : public RKScriptStandardConstructor {
public:
    explicit RKScriptDatabaseConstructor(RKDatabaseManager* manager) : m_manager(manager) {}

    RKScriptStatus& Construct(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                              int32_t count, const RKScriptValue& thisValue) override;
    RKScriptStatus& Call(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* arguments,
                         int32_t count, const RKScriptValue& thisValue) override;

private:
    RKDatabaseManager* m_manager;
};
