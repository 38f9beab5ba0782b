#pragma once
// The global function table: the functions every page's and the
// publication's scripts find on their global scope ("GotoPage",
// "CreateClock", "IsPreview" ...). The table keeps every function's row in
// its fixed order; a row whose function is not there yet stays out of the
// prototypes, so a script sees no function rather than a wrong one.
#include <cstddef>
#include <cstdint>

#include "PLXCommon/Objects/PLXObjectCode.h"
#include "PLXCommon/Script/PLXScriptMethodEntry.h"

class PLXObjectAction;
class PLXPage;
class PLXPageInstance;
class RKScriptValue;

class PLXGlobalFunctions {
public:
    static constexpr size_t kRowCount = 71;
    // Every row in table order; a null callback marks a row not filled.
    static const PLXScriptMethodEntry Rows[kRowCount];
    // The filled rows, in order, ended by the null row: the table the
    // prototypes join.
    static const PLXScriptMethodEntry* GetMethodTable();

    // The calling page (this as a page) and its first instance shown in a
    // run view; null when this is no page or it is not shown. A dead object
    // as this raises 1030.
    static PLXPage* CallingPage(const RKScriptValue& thisValue);
    static PLXPageInstance* CallingInstance(const RKScriptValue& thisValue);
    // Fills the view and page codes of a request from the calling page's
    // run-view instance (null codes without one).
    static void SetCallerCodes(PLXObjectAction& action, const RKScriptValue& thisValue);
    // A page argument: a page instance's page, else a page name of the
    // calling script's publication; null when none is found.
    static PLXPage* PageArgument(const RKScriptValue& argument, const RKScriptValue& thisValue);
};
