#pragma once
// A script record set object ("Database RecordSet Object"): a record set
// whose current record is copied into properties named after the columns
// (blanks as "_") after every move, with methods to move and count. It
// keeps its database object alive.
#include "rklib2/RKDatabase/RKRecordSet.h"
#include "script/RKScriptBuiltInObject.h"

class RKScriptDatabaseSession;

class RKScriptRecordSet : public RKRecordSet, public RKScriptBuiltInObject {
public:
    explicit RKScriptRecordSet(RKScriptDatabaseSession* database);
    ~RKScriptRecordSet() override;

    void ReadCurrentRecord() override;

    static RKScriptRecordSet* FromThis(const RKScriptValue& thisValue);

private:
    RKScriptDatabaseSession* m_database;
};
