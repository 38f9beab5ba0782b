#pragma once
// The database area's own dialogs, in place of the driver manager's: the
// login (user and password) when a connection needs them, and the list of
// data sources to pick one from. Both are modal; false when cancelled.
#include <string>

#include "platform/RKSysWindow.h"

// The user comes in as the field's first text; the typed texts go out.
bool RKSysODBCAskLogin(RKSysHWND owner, const std::string& dataSource, std::string& user, std::string& password);
// The data sources of the driver manager (user ones first); false when
// there are none to pick from or the reader cancels.
bool RKSysODBCPickDataSource(RKSysHWND owner, std::string& name);
