#pragma once
// The database area: the ODBC 3 API of the driver manager (unixODBC), whose
// types and constants come from its headers at their native widths, loaded
// at run time by entry-point name; and the driver manager's configuration
// (user and system odbc.ini, the file data-source folder), read through
// odbcinst, also loaded at run time.
#include <sql.h>
#include <sqlext.h>

#include <string>
#include <utility>
#include <vector>

// The driver manager library the database layer asks for as "ODBC32.DLL":
// RK_ODBC_LIBRARY when set (a test driver manager), else "libodbc.so.2".
std::string RKSysODBCLibraryName();
// Null when the driver manager cannot be loaded.
void* RKSysLoadODBC();

// Which odbc.ini a configuration lookup reads.
enum class RKSysODBCScope { User, System };

// The keys of one data-source section, in file order ("Driver" included);
// false when the section does not exist in that scope.
bool RKSysODBCGetDataSource(RKSysODBCScope scope, const char* name,
                            std::vector<std::pair<std::string, std::string>>& keys);
// The names of the data sources of both scopes, user ones first, without
// repeats (the list a reader picks from).
std::vector<std::string> RKSysODBCListDataSources();
// The folder of file data sources: odbcinst's "FileDSNPath" of [ODBC],
// else the driver manager's default. Native, without a trailing slash.
std::string RKSysODBCFileDSNFolder();
