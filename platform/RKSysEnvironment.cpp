#include "platform/RKSysEnvironment.h"

#include <sched.h>
#include <strings.h>
#include <unistd.h> // environ

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {
std::mutex g_envLock;
}

namespace {

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

} // namespace

bool RKSysGetEnvironmentVariable(const char* name, std::string& value)
{
    if (!name || !*name || std::strchr(name, '='))
        return false;
    std::lock_guard<std::mutex> lock(g_envLock);
    // One pass: the first exact name wins, else the first that differs only
    // in case. The first letters are compared before the whole names.
    const size_t n = std::strlen(name);
    const char first = Upper(name[0]);
    const char* folded = nullptr;
    for (char** e = environ; e && *e; ++e) {
        const char* entry = *e;
        if (Upper(entry[0]) != first)
            continue;
        if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') {
            value = entry + n + 1;
            return true;
        }
        if (!folded && strncasecmp(entry, name, n) == 0 && entry[n] == '=')
            folded = entry;
    }
    if (folded) {
        value = folded + n + 1;
        return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> RKSysGetEnvironmentVariablesStartingWith(const char* prefix)
{
    std::vector<std::pair<std::string, std::string>> out;
    if (!prefix)
        return out;
    const size_t n = std::strlen(prefix);
    std::lock_guard<std::mutex> lock(g_envLock);
    for (char** e = environ; e && *e; ++e) {
        const char* entry = *e;
        const char* equals = std::strchr(entry, '=');
        if (!equals || size_t(equals - entry) < n || strncasecmp(entry, prefix, n) != 0)
            continue;
        out.emplace_back(std::string(entry, size_t(equals - entry)), std::string(equals + 1));
    }
    return out;
}

bool RKSysSetEnvironmentVariable(const char* name, const char* value)
{
    if (!name || !*name || std::strchr(name, '='))
        return false;
    std::lock_guard<std::mutex> lock(g_envLock);
    if (!value)
        return unsetenv(name) == 0;
    return setenv(name, value, 1) == 0;
}

int RKSysGetProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    return 1;
}
