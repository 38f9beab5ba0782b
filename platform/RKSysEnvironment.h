#pragma once
// Environment variables and the processors this process may use.
#include <string>
#include <utility>
#include <vector>

// A name not found exactly is looked up ignoring case, as the original
// system's environment did.
bool RKSysGetEnvironmentVariable(const char* name, std::string& value);
// Every variable whose name begins with prefix, ignoring case, as name and
// value in the environment's order.
std::vector<std::pair<std::string, std::string>> RKSysGetEnvironmentVariablesStartingWith(const char* prefix);
// A null value removes the variable.
bool RKSysSetEnvironmentVariable(const char* name, const char* value);

// Number of processors in this process's affinity mask (at least 1).
int RKSysGetProcessorCount();
