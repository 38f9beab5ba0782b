#include "platform/RKSysODBC.h"

#include <dlfcn.h>
#include <odbcinst.h>

#include <cstdlib>
#include <cstring>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysLibrary.h"

namespace {

// The driver manager opens and closes odbcinst itself, one close more than
// it opened: pinned, it stays for the process, and so does what it keeps.
void* PinnedODBCInst()
{
    static void* library = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    return library;
}

// odbcinst's entry points, loaded once; null when the library is absent.
struct RKSysODBCInst {
    using GetProfile = int (*)(LPCSTR, LPCSTR, LPCSTR, LPSTR, int, LPCSTR);
    using SetMode = BOOL (*)(UWORD);
    GetProfile getProfile = nullptr;
    SetMode setMode = nullptr;

    RKSysODBCInst()
    {
        void* library = PinnedODBCInst();
        if (!library)
            return;
        getProfile = reinterpret_cast<GetProfile>(RKSysGetProcAddress(library, "SQLGetPrivateProfileString"));
        setMode = reinterpret_cast<SetMode>(RKSysGetProcAddress(library, "SQLSetConfigMode"));
        if (!getProfile || !setMode)
            getProfile = nullptr;
    }
};

RKSysODBCInst& Inst()
{
    static RKSysODBCInst inst;
    return inst;
}

// A NUL-separated list (sections or keys) as strings; the buffer grows until
// the answer fits, since odbcinst cuts silently.
std::vector<std::string> ReadList(const char* section, const char* file)
{
    std::vector<std::string> out;
    RKSysODBCInst& inst = Inst();
    if (!inst.getProfile)
        return out;
    std::vector<char> buffer(4096);
    for (;;) {
        int n = inst.getProfile(section, nullptr, "", buffer.data(), int(buffer.size()), file);
        if (n < 0)
            return out;
        if (size_t(n) + 2 < buffer.size() || buffer.size() >= (1u << 22))
            break;
        buffer.assign(buffer.size() * 4, 0);
    }
    for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1)
        out.emplace_back(p);
    return out;
}

std::string ReadValue(const char* section, const char* key, const char* file)
{
    RKSysODBCInst& inst = Inst();
    if (!inst.getProfile)
        return std::string();
    std::vector<char> buffer(1024);
    for (;;) {
        int n = inst.getProfile(section, key, "", buffer.data(), int(buffer.size()), file);
        if (n < 0)
            return std::string();
        if (size_t(n) + 1 < buffer.size() || buffer.size() >= (1u << 20))
            break;
        buffer.assign(buffer.size() * 4, 0);
    }
    return std::string(buffer.data());
}

bool SetScope(RKSysODBCScope scope)
{
    RKSysODBCInst& inst = Inst();
    if (!inst.setMode)
        return false;
    inst.setMode(scope == RKSysODBCScope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN);
    return true;
}

void RestoreScope()
{
    if (Inst().setMode)
        Inst().setMode(ODBC_BOTH_DSN);
}

bool SameName(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

}

std::string RKSysODBCLibraryName()
{
    std::string name;
    if (RKSysGetEnvironmentVariable("RK_ODBC_LIBRARY", name) && !name.empty())
        return name;
    return "libodbc.so.2";
}

void* RKSysLoadODBC()
{
    PinnedODBCInst();
    return RKSysLoadLibrary(RKSysODBCLibraryName().c_str());
}

bool RKSysODBCGetDataSource(RKSysODBCScope scope, const char* name,
                            std::vector<std::pair<std::string, std::string>>& keys)
{
    keys.clear();
    if (!name || !*name || !SetScope(scope))
        return false;
    bool found = false;
    for (const std::string& section : ReadList(nullptr, "odbc.ini")) {
        if (!SameName(section, name) || section == "ODBC")
            continue;
        found = true;
        for (const std::string& key : ReadList(section.c_str(), "odbc.ini"))
            keys.emplace_back(key, ReadValue(section.c_str(), key.c_str(), "odbc.ini"));
        break;
    }
    RestoreScope();
    return found;
}

std::vector<std::string> RKSysODBCListDataSources()
{
    std::vector<std::string> names;
    for (RKSysODBCScope scope : {RKSysODBCScope::User, RKSysODBCScope::System}) {
        if (!SetScope(scope))
            break;
        for (const std::string& section : ReadList(nullptr, "odbc.ini")) {
            if (section == "ODBC" || section == "ODBC Data Sources")
                continue;
            bool seen = false;
            for (const std::string& n : names)
                seen = seen || SameName(n, section.c_str());
            if (!seen)
                names.push_back(section);
        }
    }
    RestoreScope();
    return names;
}

std::string RKSysODBCFileDSNFolder()
{
    std::string folder;
    if (Inst().getProfile)
        folder = ReadValue("ODBC", "FileDSNPath", "odbcinst.ini");
    if (folder.empty())
        folder = "/etc/ODBCDataSources";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}
