#include "platform/RKSysEnvironment.h"

#include <sched.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace {
std::mutex g_envLock;
}

bool RKSysGetEnvironmentVariable(const char* name, std::string& value)
{
    if (!name || !*name || std::strchr(name, '='))
        return false;
    std::lock_guard<std::mutex> lock(g_envLock);
    if (const char* v = std::getenv(name)) {
        value = v;
        return true;
    }
    size_t n = std::strlen(name);
    for (char** e = environ; e && *e; ++e) {
        if (strncasecmp(*e, name, n) == 0 && (*e)[n] == '=') {
            value = *e + n + 1;
            return true;
        }
    }
    return false;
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
