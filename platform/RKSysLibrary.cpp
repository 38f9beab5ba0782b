#include "platform/RKSysLibrary.h"
#include "platform/RKSysMail.h"

#include "platform/RKSysDebug.h"
#include "platform/RKSysDirectSound.h"

#include "platform/RKSysDirectDraw.h"

#include <cctype>
#include <list>
#include <map>
#include <mutex>

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/RKSysPath.h"

namespace {
thread_local std::string t_error;

// The folder of the running program, native; empty when unknown.
std::string ProgramFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    std::string exe(buffer, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}

namespace RKSysLibraryBuiltin {

struct Module {
    std::string name; // lower case, without ".dll"
    std::map<std::string, void*> symbols;
    std::map<std::string, std::string> signatures;
    bool (*available)() = nullptr; // asked on each load; null: always there
};
std::mutex g_lock;
std::list<Module> g_modules; // stable addresses: a module's address is its handle

std::string Key(std::string_view name)
{
    std::string key(name);
    for (auto& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0)
        key.resize(key.size() - 4);
    return key;
}

Module* Find(const void* handle)
{
    for (auto& m : g_modules)
        if (&m == handle)
            return &m;
    return nullptr;
}

} // namespace RKSysLibraryBuiltin

void RKSysRegisterBuiltinLibrary(const char* module, const char* symbol, void* address)
{
    using namespace RKSysLibraryBuiltin;
    if (!module || !symbol)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    std::string key = Key(module);
    for (auto& m : g_modules) {
        if (m.name == key) {
            m.symbols[symbol] = address;
            return;
        }
    }
    g_modules.push_back(Module{key, {{symbol, address}}, {}});
}

void RKSysSetBuiltinLibraryCondition(const char* module, bool (*available)())
{
    using namespace RKSysLibraryBuiltin;
    if (!module)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    std::string key = Key(module);
    for (auto& m : g_modules)
        if (m.name == key) {
            m.available = available;
            return;
        }
    Module m{key, {}, {}};
    m.available = available;
    g_modules.push_back(std::move(m));
}

void* RKSysLoadLibrary(const char* path)
{
    // The display device is one of the built-in modules.
    RKSysRegisterDirectDraw();
    RKSysRegisterDirectSound();
    RKSysRegisterMessageBoxLibrary();
    RKSysRegisterMail();
    t_error.clear();
    if (!path || !*path) {
        t_error = "no library name";
        return nullptr;
    }
    {
        using namespace RKSysLibraryBuiltin;
        std::lock_guard<std::mutex> guard(g_lock);
        std::string key = Key(path);
        for (auto& m : g_modules)
            if (m.name == key) {
                if (m.available && !m.available()) {
                    t_error = "the service behind " + key + " is not installed";
                    return nullptr;
                }
                return &m;
            }
    }
    std::string native;
    std::string_view name(path);
    if (name.find_first_of("\\/") == std::string_view::npos && !(name.size() >= 2 && name[1] == ':')) {
        // A bare name beside the program; otherwise left to the system's
        // search, which a name without a slash gets from dlopen.
        std::string folder = ProgramFolder();
        if (folder.empty() || !RKSysResolvePathUnder(folder, name, native) || !IsFile(native))
            native = path;
    } else if (!RKSysResolvePath(path, native)) {
        native = path;
    } else if (native.find('/') == std::string::npos) {
        native.insert(0, "./"); // ".\\x.so" names the current directory's file: keep it a path
    }
    void* handle = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        t_error = e ? e : "cannot load library";
    }
    return handle;
}

void* RKSysGetProcAddress(void* library, const char* name)
{
    t_error.clear();
    if (!library || !name)
        return nullptr;
    {
        using namespace RKSysLibraryBuiltin;
        std::lock_guard<std::mutex> guard(g_lock);
        if (Module* m = Find(library)) {
            auto it = m->symbols.find(name);
            if (it == m->symbols.end()) {
                t_error = "symbol not found";
                return nullptr;
            }
            return it->second;
        }
    }
    dlerror();
    void* sym = dlsym(library, name);
    if (!sym) {
        const char* e = dlerror();
        t_error = e ? e : "symbol not found";
    }
    return sym;
}

void RKSysFreeLibrary(void* library)
{
    {
        using namespace RKSysLibraryBuiltin;
        std::lock_guard<std::mutex> guard(g_lock);
        if (Find(library))
            return;
    }
    if (library)
        dlclose(library);
}

std::string RKSysGetLibraryError()
{
    return t_error;
}

bool RKSysGetModuleFileName(std::string& path)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return false;
    path.assign(buffer, size_t(n));
    return true;
}

void RKSysRegisterBuiltinSignature(const char* module, const char* symbol, const char* signature)
{
    using namespace RKSysLibraryBuiltin;
    if (!module || !symbol || !signature)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    const std::string key = Key(module);
    for (auto& m : g_modules)
        if (m.name == key) {
            m.signatures[symbol] = signature;
            return;
        }
    Module m{key, {}, {}};
    m.signatures[symbol] = signature;
    g_modules.push_back(std::move(m));
}

std::string RKSysGetBuiltinSignature(void* library, const char* symbol)
{
    using namespace RKSysLibraryBuiltin;
    if (!library || !symbol)
        return std::string();
    std::lock_guard<std::mutex> guard(g_lock);
    Module* m = Find(library);
    if (!m)
        return std::string();
    const auto it = m->signatures.find(symbol);
    return it == m->signatures.end() ? std::string() : it->second;
}

bool RKSysIsBuiltinLibrary(const char* name)
{
    using namespace RKSysLibraryBuiltin;
    if (!name)
        return false;
    RKSysRegisterDirectDraw();
    RKSysRegisterDirectSound();
    RKSysRegisterMessageBoxLibrary();
    std::lock_guard<std::mutex> guard(g_lock);
    const std::string key = Key(name);
    for (auto& m : g_modules)
        if (m.name == key)
            return true;
    return false;
}
