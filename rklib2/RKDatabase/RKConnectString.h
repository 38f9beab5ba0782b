#pragma once
// Reading and rewriting database connection strings (key=value pairs
// separated by ";"): the data-source part, credentials, the MySQL driver,
// and the data folder moved to where the publication's database lies.
#include "rklib2/RKUtil2/RKString.h"

// The folder file data sources live in by default; data-source names made
// relative drop it: the driver manager's own (odbcinst's "FileDSNPath")
// unless set.
RKString RKGetDefaultFileDSNFolder();
void RKSetDefaultFileDSNFolder(const char* folder);

RKString RKGetDataSourceFromConnectString(const RKString& connect, bool makeRelative);
void RKSetConnectCredentials(RKString& connect, const RKString& user, const RKString& password, bool keepExisting);
RKString RKGetUserFromConnectString(const RKString& connect);
RKString RKGetPasswordFromConnectString(const RKString& connect);
bool RKIsMySQLConnectString(const RKString& connect);
void RKGetDataFolderFromConnectString(const RKString& connect, RKString& folder);
void RKRelocateConnectString(RKString& connect, const RKString& filePath);
bool RKIsTimestampText(const char* text);
bool RKIsTimeText(const char* text);
bool RKIsDateText(const char* text);
