#pragma once
// A script database object ("Database Object"): a database session that is
// also a built-in script object. It connects when first used, runs SQL,
// hands result sets back as record set objects, controls transactions, and
// writes database errors to the output pane "Database".
#include "rklib2/RKDatabase/RKDatabaseSession.h"
#include "script/RKScriptBuiltInObject.h"

class RKScriptExecutionContext;

class RKScriptDatabaseSession : public RKDatabaseSession, public RKScriptBuiltInObject {
public:
    RKScriptDatabaseSession(const char* name, bool readOnly, RKDatabaseManager* manager);
    // Pending work is committed before the connection closes.
    ~RKScriptDatabaseSession() override;

    RKRecordSet* CreateRecordSet() override;

    // Connects unless connected; a failure's diagnostics go to the pane.
    bool ConnectIfNeeded(RKScriptExecutionContext* context, const char* user = "", const char* password = "");

    static RKScriptDatabaseSession* FromThis(const RKScriptValue& thisValue);
};
