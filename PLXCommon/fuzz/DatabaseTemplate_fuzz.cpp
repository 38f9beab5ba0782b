// Fuzz target: any text as a database action's template, built into a
// query, an insert and an update against variables whose values carry a
// mark. No value's text reaches a statement: each stands as a bound "?".
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PLXCommon/Database/PLXDatabaseManager.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "rklib2/RKDatabase/RKDatabaseValue.h"
#include "script/RKScriptValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos || text.find("MARK") != std::string::npos)
        return 0;
    PLXScriptGlobalObject scope;
    // A marker naming one of the scope's own functions reads a function
    // object, which only a script run's object table ends: inputs holding
    // such a name say nothing about statements and are left out.
    // Names are found ignoring case.
    std::string lower = text;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const RKScriptMethodTable& methods = scope.GetMethodTable();
    for (int32_t bucket = 0; bucket < RKScriptMethodTable::BucketCount; ++bucket)
        for (const RKScriptMethodTable::Entry* e = methods.GetBucketHead(bucket); e; e = e->next)
            if (lower.find(e->name.ToLowerCopy().GetText()) != std::string::npos)
                return 0;
    for (const char* name : {"a", "b", "Item", "Qty", "x y"})
        scope.DefineVariable(name, RKScriptValue("MARK' OR '1'='1"));
    const RKString tmpl(text.c_str(), int32_t(text.size()));
    RKDatabaseValueArray values;
    const RKString built[] = {
        PLXDatabaseManager::BuildQueryText(tmpl, &scope, values),
        PLXDatabaseManager::BuildInsertText(tmpl, &scope, values),
        PLXDatabaseManager::BuildUpdateText(tmpl, &scope, values),
    };
    for (const RKString& s : built)
        if (s.Find("MARK") >= 0)
            std::abort();
    RKString quoted = PLXDatabaseManager::QuoteIdentifier(tmpl, '"');
    PLXDatabaseManager::ConvertIdentifierQuotes(quoted, '"');
    // What the markers read (a global function named like a variable) goes
    // with the scope, as at the end of a page.
    scope.ClearProperties();
    return 0;
}
