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
// Every %NAME% of source replaced by the variable's value (a name that is
// not set stays as written, "%%" is no escape). Writes at most size bytes
// (terminator included) and answers the size the whole result needs, with
// its terminator; 0 for a null source.
uint32_t RKSysExpandEnvironmentStrings(const char* source, char* out, uint32_t size);
// A null value removes the variable.
bool RKSysSetEnvironmentVariable(const char* name, const char* value);

// Number of processors in this process's affinity mask (at least 1).
int RKSysGetProcessorCount();
