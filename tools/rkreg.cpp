// Writes text values into a registry store, for trying programs that read
// the registry (the uninstaller) against a store of one's own:
//   RK_REGISTRY_MACHINE=/path/store.db rkreg 'HKLM\SOFTWARE\Key' NAME VALUE [NAME VALUE ...]
// The key's first part is the root (HKLM or HKEY_LOCAL_MACHINE, HKCU or
// HKEY_CURRENT_USER); missing keys are made. Each value is stored as a text
// with its terminator. Exits 0 when every value was written.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/RKSysRegistry.h"

int main(int argc, char** argv)
{
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: rkreg 'HKLM\\KEY\\PATH' NAME VALUE [NAME VALUE ...]\n");
        return 2;
    }
    const std::string path = argv[1];
    const size_t slash = path.find('\\');
    const std::string root = path.substr(0, slash);
    const std::string subKey = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    RKSysHKEY base = 0;
    if (strcasecmp(root.c_str(), "HKLM") == 0 || strcasecmp(root.c_str(), "HKEY_LOCAL_MACHINE") == 0)
        base = RK_HKEY_LOCAL_MACHINE;
    else if (strcasecmp(root.c_str(), "HKCU") == 0 || strcasecmp(root.c_str(), "HKEY_CURRENT_USER") == 0)
        base = RK_HKEY_CURRENT_USER;
    else {
        std::fprintf(stderr, "rkreg: %s: not a root this tool writes (HKLM or HKCU)\n", root.c_str());
        return 2;
    }
    RKSysHKEY key = 0;
    if (int32_t rc = RKSysRegCreateKey(base, subKey.c_str(), &key); rc != RK_ERROR_SUCCESS) {
        std::fprintf(stderr, "rkreg: cannot make %s (error %d) in %s\n", path.c_str(), int(rc),
                     RKSysRegGetStorePath(base).c_str());
        return 1;
    }
    int status = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        if (RKSysRegSetValueEx(key, argv[i], RK_REG_SZ, value, uint32_t(std::strlen(value) + 1)) != RK_ERROR_SUCCESS) {
            std::fprintf(stderr, "rkreg: cannot write %s\n", argv[i]);
            status = 1;
        }
    }
    RKSysRegCloseKey(key);
    return status;
}
