#include "platform/RKSysRegistry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysRegistryStore.h"

namespace {
using KeyRef = RKSysRegistryStore::KeyRef;

constexpr uint32_t kMaxDepth = 512;
constexpr uint32_t kHandleLimit = 0x7FFFFFFFu; // table handles stay below the roots
constexpr uint32_t kIgnoredRights = RK_KEY_WOW64_32KEY | RK_KEY_WOW64_64KEY | 0x00100000u /* SYNCHRONIZE */;

enum Branch { kUser, kMachine, kNone, kBranches };

struct Handle {
    Branch branch;
    int64_t key;
    uint32_t rights;
    uint64_t generation;
};

struct Registry {
    std::mutex lock;
    std::unique_ptr<RKSysRegistryStore> stores[kBranches];
    std::unordered_map<uint32_t, Handle> handles;
    uint32_t nextHandle = 1;
};

// Never destroyed: handles may be closed from static destructors.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

std::string Env(const char* name)
{
    std::string value;
    return RKSysGetEnvironmentVariable(name, value) ? value : std::string();
}

std::string UserStorePath()
{
    std::string path = Env("RK_REGISTRY_USER");
    if (!path.empty())
        return path;
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        std::string home = Env("HOME");
        if (home.empty()) {
            struct passwd entry;
            struct passwd* found = nullptr;
            char buffer[4096];
            if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
                home = found->pw_dir;
        }
        if (home.empty())
            return std::string();
        config = home + "/.config";
    }
    return config + "/rkplayer/registry.db";
}

RKSysRegistryStore& Store(Registry& r, Branch branch)
{
    std::unique_ptr<RKSysRegistryStore>& store = r.stores[branch];
    if (!store) {
        switch (branch) {
        case kUser:
            store = std::make_unique<RKSysRegistryStore>(UserStorePath(), false, true);
            break;
        case kMachine: {
            std::string path = Env("RK_REGISTRY_MACHINE");
            std::string readOnly = Env("RK_REGISTRY_MACHINE_READONLY");
            store = std::make_unique<RKSysRegistryStore>(path.empty() ? "/var/lib/rkplayer/registry.db" : path,
                                                         !readOnly.empty() && readOnly != "0", false);
            break;
        }
        default:
            store = std::make_unique<RKSysRegistryStore>(std::string(), true, false);
            break;
        }
    }
    return *store;
}

bool IsRoot(RKSysHKEY key)
{
    return key == RK_HKEY_CLASSES_ROOT || key == RK_HKEY_CURRENT_USER || key == RK_HKEY_LOCAL_MACHINE ||
           key == RK_HKEY_USERS || key == RK_HKEY_CURRENT_CONFIG;
}

uint32_t AllowedRights(RKSysRegistryStore& store)
{
    return store.IsWritable() ? RK_KEY_ALL_ACCESS : RK_KEY_READ;
}

// The rights granted for a request, or access denied.
int32_t Grant(uint32_t access, RKSysRegistryStore& store, uint32_t& granted)
{
    uint32_t allowed = AllowedRights(store);
    uint32_t wanted = access & ~(kIgnoredRights | RK_MAXIMUM_ALLOWED | RK_GENERIC_READ | RK_GENERIC_WRITE |
                                 RK_GENERIC_ALL);
    if (access & RK_GENERIC_READ)
        wanted |= RK_KEY_READ;
    if (access & RK_GENERIC_WRITE)
        wanted |= RK_KEY_WRITE;
    if (access & RK_GENERIC_ALL)
        wanted |= RK_KEY_ALL_ACCESS;
    if (wanted & ~allowed)
        return RK_ERROR_ACCESS_DENIED;
    granted = (access & RK_MAXIMUM_ALLOWED) ? allowed : wanted;
    return RK_ERROR_SUCCESS;
}

// What a handle stands for: a store, a key in it, and the rights.
struct Target {
    RKSysRegistryStore* store = nullptr;
    Branch branch = kNone;
    KeyRef ref;
    uint32_t rights = 0;
    bool root = false;
};

int32_t Resolve(Registry& r, RKSysHKEY key, Target& target)
{
    target = Target();
    if (IsRoot(key)) {
        target.root = true;
        switch (key) {
        case RK_HKEY_CURRENT_USER:
            target.branch = kUser;
            break;
        case RK_HKEY_LOCAL_MACHINE:
            target.branch = kMachine;
            break;
        case RK_HKEY_CLASSES_ROOT:
            target.branch = kMachine;
            target.ref.names = {"SOFTWARE", "Classes"};
            break;
        default:
            target.branch = kNone;
            break;
        }
        target.store = &Store(r, target.branch);
        if (int32_t result = target.store->Open())
            return result;
        target.rights = AllowedRights(*target.store);
        return RK_ERROR_SUCCESS;
    }
    auto found = r.handles.find(key);
    if (found == r.handles.end())
        return RK_ERROR_INVALID_HANDLE;
    const Handle& h = found->second;
    target.branch = h.branch;
    target.store = &Store(r, h.branch);
    if (int32_t result = target.store->Open())
        return result;
    if (target.store->GetGeneration() != h.generation)
        return RK_ERROR_KEY_DELETED;
    target.ref.base = h.key;
    target.rights = h.rights;
    return RK_ERROR_SUCCESS;
}

// One call's hold on the registry: the lock for the call's length, and what
// the handle stands for. status is the handle's resolution, or access denied
// when the handle lacks one of the rights asked for.
struct KeyCall {
    explicit KeyCall(RKSysHKEY key, uint32_t rights = 0) : status(Resolve(r, key, target))
    {
        if (status == RK_ERROR_SUCCESS && (target.rights & rights) != rights)
            status = RK_ERROR_ACCESS_DENIED;
    }

    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard{r.lock};
    Target target;
    int32_t status;
};

int32_t AppendPath(const char* subKey, std::vector<std::string>& names)
{
    if (!subKey || !*subKey)
        return RK_ERROR_SUCCESS;
    std::string_view path(subKey);
    if (path.back() == '\\')
        path.remove_suffix(1);
    uint32_t depth = 0;
    for (;;) {
        size_t slash = path.find('\\');
        std::string_view name = path.substr(0, slash);
        if (name.empty())
            return RK_ERROR_BAD_PATHNAME;
        if (name.size() > RK_REG_MAX_KEY_NAME || ++depth > kMaxDepth)
            return RK_ERROR_INVALID_PARAMETER;
        names.emplace_back(name);
        if (slash == std::string_view::npos)
            return RK_ERROR_SUCCESS;
        path.remove_prefix(slash + 1);
    }
}

// Runs body(target) under the registry's lock once the handle resolves and
// holds the rights; otherwise answers why it does not.
template <class Body>
int32_t OnKey(RKSysHKEY key, uint32_t rights, Body&& body)
{
    KeyCall call(key, rights);
    return call.status ? call.status : body(call.target);
}

// The same for the path of a sub-key below the handle's key (ref; the key
// itself when the path is empty).
template <class Body>
int32_t OnSubKey(RKSysHKEY key, const char* subKey, Body&& body)
{
    return OnKey(key, 0, [&](Target& target) -> int32_t {
        KeyRef ref = target.ref;
        if (int32_t status = AppendPath(subKey, ref.names))
            return status;
        return body(target, ref);
    });
}

int32_t CheckValueName(const char* name, std::string_view& view)
{
    view = name ? std::string_view(name) : std::string_view();
    return view.size() > RK_REG_MAX_VALUE_NAME ? RK_ERROR_INVALID_PARAMETER : RK_ERROR_SUCCESS;
}

uint32_t NewHandle(Registry& r, const Target& target, int64_t key, uint32_t rights)
{
    while (r.handles.count(r.nextHandle))
        r.nextHandle = r.nextHandle >= kHandleLimit ? 1 : r.nextHandle + 1;
    uint32_t handle = r.nextHandle;
    r.nextHandle = r.nextHandle >= kHandleLimit ? 1 : r.nextHandle + 1;
    r.handles[handle] = Handle{target.branch, key, rights, target.store->GetGeneration()};
    return handle;
}

// The answer of a query: the size when data is null, more data when the
// buffer is short (with the size needed).
int32_t CopyData(const std::string& bytes, void* data, uint32_t* dataSize)
{
    if (!dataSize)
        return data ? RK_ERROR_INVALID_PARAMETER : RK_ERROR_SUCCESS;
    if (bytes.size() > 0xFFFFFFFFu)
        return RK_ERROR_MORE_DATA;
    uint32_t needed = static_cast<uint32_t>(bytes.size());
    if (data && *dataSize < needed) {
        *dataSize = needed;
        return RK_ERROR_MORE_DATA;
    }
    if (data && needed)
        std::memcpy(data, bytes.data(), needed);
    *dataSize = needed;
    return RK_ERROR_SUCCESS;
}

int32_t CopyName(const std::string& text, char* name, uint32_t* nameLength)
{
    if (!name || !nameLength)
        return RK_ERROR_INVALID_PARAMETER;
    if (*nameLength <= text.size())
        return RK_ERROR_MORE_DATA;
    std::memcpy(name, text.data(), text.size());
    name[text.size()] = '\0';
    *nameLength = static_cast<uint32_t>(text.size());
    return RK_ERROR_SUCCESS;
}

int32_t OpenOrCreate(RKSysHKEY key, const char* subKey, uint32_t options, uint32_t access, RKSysHKEY* result,
                     uint32_t* disposition, bool create)
{
    if (!result)
        return RK_ERROR_INVALID_PARAMETER;
    *result = 0;
    // Volatile keys are kept like the others; opening a link opens the key.
    uint32_t known = create ? RK_REG_OPTION_VOLATILE : 0x8u /* REG_OPTION_OPEN_LINK */;
    if (options & ~known)
        return RK_ERROR_INVALID_PARAMETER;
    return OnSubKey(key, subKey, [&](Target& target, KeyRef& ref) -> int32_t {
        uint32_t granted = 0;
        // The key itself of a root is that root (even the classes root before
        // its key exists).
        if (target.root && ref.names.size() == target.ref.names.size()) {
            if (int32_t status = Grant(access, *target.store, granted))
                return status;
            if (disposition)
                *disposition = RK_REG_OPENED_EXISTING_KEY;
            *result = key;
            return RK_ERROR_SUCCESS;
        }
        int64_t id = 0;
        bool created = false;
        int32_t status = target.store->FindKey(ref, id);
        if (status == RK_ERROR_FILE_NOT_FOUND && create) {
            if (!(target.rights & RK_KEY_CREATE_SUB_KEY))
                return RK_ERROR_ACCESS_DENIED;
            if ((status = Grant(access, *target.store, granted)))
                return status;
            status = target.store->CreateKey(ref, id, created);
        } else if (status == RK_ERROR_SUCCESS) {
            status = Grant(access, *target.store, granted);
        }
        if (status)
            return status;
        if (disposition)
            *disposition = created ? RK_REG_CREATED_NEW_KEY : RK_REG_OPENED_EXISTING_KEY;
        *result = NewHandle(TheRegistry(), target, id, granted);
        return RK_ERROR_SUCCESS;
    });}
}

int32_t RKSysRegOpenKeyEx(RKSysHKEY key, const char* subKey, uint32_t options, uint32_t access, RKSysHKEY* result)
{
    return OpenOrCreate(key, subKey, options, access, result, nullptr, false);
}

int32_t RKSysRegCreateKeyEx(RKSysHKEY key, const char* subKey, uint32_t options, uint32_t access, RKSysHKEY* result,
                            uint32_t* disposition)
{
    return OpenOrCreate(key, subKey, options, access, result, disposition, true);
}

int32_t RKSysRegOpenKey(RKSysHKEY key, const char* subKey, RKSysHKEY* result)
{
    return OpenOrCreate(key, subKey, 0, RK_MAXIMUM_ALLOWED, result, nullptr, false);
}

int32_t RKSysRegCreateKey(RKSysHKEY key, const char* subKey, RKSysHKEY* result)
{
    return OpenOrCreate(key, subKey, 0, RK_MAXIMUM_ALLOWED, result, nullptr, true);
}

int32_t RKSysRegCloseKey(RKSysHKEY key)
{
    if (IsRoot(key))
        return RK_ERROR_SUCCESS;
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.handles.erase(key) ? RK_ERROR_SUCCESS : RK_ERROR_INVALID_HANDLE;
}

int32_t RKSysRegFlushKey(RKSysHKEY key)
{
    return KeyCall(key).status;
}

int32_t RKSysRegQueryValueEx(RKSysHKEY key, const char* valueName, uint32_t* type, void* data, uint32_t* dataSize)
{
    if (data && !dataSize)
        return RK_ERROR_INVALID_PARAMETER;
    std::string_view name;
    if (int32_t status = CheckValueName(valueName, name))
        return status;
    return OnKey(key, RK_KEY_QUERY_VALUE, [&](Target& target) -> int32_t {
        uint32_t storedType = RK_REG_NONE;
        std::string bytes;
        if (int32_t status = target.store->GetValue(target.ref, name, storedType, bytes))
            return status;
        if (type)
            *type = storedType;
        return CopyData(bytes, data, dataSize);
    });}

int32_t RKSysRegQueryValue(RKSysHKEY key, const char* subKey, char* data, int32_t* dataSize)
{
    if ((data && !dataSize) || (dataSize && *dataSize < 0))
        return RK_ERROR_INVALID_PARAMETER;
    return OnSubKey(key, subKey, [&](Target& target, KeyRef& ref) -> int32_t {
        // Reading a sub-key opens it anew; only the key itself needs the right.
        if (ref.names.size() == target.ref.names.size() && !(target.rights & RK_KEY_QUERY_VALUE))
            return RK_ERROR_ACCESS_DENIED;
        int64_t id = 0;
        if (int32_t status = target.store->FindKey(ref, id))
            return status;
        uint32_t type = RK_REG_NONE;
        std::string bytes;
        int32_t status = target.store->GetValue(ref, std::string_view(), type, bytes);
        if (status == RK_ERROR_FILE_NOT_FOUND) {
            bytes.assign(1, '\0'); // no default value reads as the empty text
            status = RK_ERROR_SUCCESS;
        }
        if (status)
            return status;
        uint32_t size = dataSize ? static_cast<uint32_t>(*dataSize) : 0;
        status = CopyData(bytes, data, dataSize ? &size : nullptr);
        if (dataSize)
            *dataSize = static_cast<int32_t>(size);
        return status;
    });}

int32_t RKSysRegSetValueEx(RKSysHKEY key, const char* valueName, uint32_t type, const void* data, uint32_t dataSize)
{
    if (!data && dataSize)
        return RK_ERROR_INVALID_PARAMETER;
    std::string_view name;
    if (int32_t status = CheckValueName(valueName, name))
        return status;
    return OnKey(key, RK_KEY_SET_VALUE, [&](Target& target) -> int32_t {
        std::string_view bytes(static_cast<const char*>(data), data ? dataSize : 0);
        return target.store->SetValue(target.ref, name, type, bytes);
    });}

int32_t RKSysRegSetValue(RKSysHKEY key, const char* subKey, uint32_t type, const char* data, uint32_t)
{
    if (type != RK_REG_SZ || !data)
        return RK_ERROR_INVALID_PARAMETER;
    return OnSubKey(key, subKey, [&](Target& target, KeyRef& ref) -> int32_t {
        bool self = ref.names.size() == target.ref.names.size();
        if (self && !(target.rights & RK_KEY_SET_VALUE))
            return RK_ERROR_ACCESS_DENIED;
        if (!self) {
            int64_t id = 0;
            int32_t status = target.store->FindKey(ref, id);
            if (status == RK_ERROR_FILE_NOT_FOUND && !(target.rights & RK_KEY_CREATE_SUB_KEY))
                return RK_ERROR_ACCESS_DENIED;
            if (status && status != RK_ERROR_FILE_NOT_FOUND)
                return status;
        }
        std::string_view text(data, std::strlen(data) + 1);
        return target.store->SetValue(ref, std::string_view(), RK_REG_SZ, text);
    });}

int32_t RKSysRegDeleteValue(RKSysHKEY key, const char* valueName)
{
    std::string_view name;
    if (int32_t status = CheckValueName(valueName, name))
        return status;
    return OnKey(key, RK_KEY_SET_VALUE, [&](Target& target) -> int32_t {
        return target.store->DeleteValue(target.ref, name);
    });}

int32_t RKSysRegEnumKeyEx(RKSysHKEY key, uint32_t index, char* name, uint32_t* nameLength)
{
    if (!name || !nameLength)
        return RK_ERROR_INVALID_PARAMETER;
    return OnKey(key, RK_KEY_ENUMERATE_SUB_KEYS, [&](Target& target) -> int32_t {
        std::string found;
        int32_t status = target.store->EnumKey(target.ref, index, found);
        if (status == RK_ERROR_FILE_NOT_FOUND && target.root)
            status = RK_ERROR_NO_MORE_ITEMS; // the classes root before its key exists
        if (status)
            return status;
        return CopyName(found, name, nameLength);
    });}

int32_t RKSysRegEnumValue(RKSysHKEY key, uint32_t index, char* name, uint32_t* nameLength, uint32_t* type,
                          void* data, uint32_t* dataSize)
{
    if (!name || !nameLength || (data && !dataSize))
        return RK_ERROR_INVALID_PARAMETER;
    return OnKey(key, RK_KEY_QUERY_VALUE, [&](Target& target) -> int32_t {
        std::string foundName, bytes;
        uint32_t storedType = RK_REG_NONE;
        int32_t status = target.store->EnumValue(target.ref, index, foundName, storedType, bytes);
        if (status == RK_ERROR_FILE_NOT_FOUND && target.root)
            status = RK_ERROR_NO_MORE_ITEMS;
        if (status)
            return status;
        if (int32_t copied = CopyName(foundName, name, nameLength))
            return copied;
        if (type)
            *type = storedType;
        return CopyData(bytes, data, dataSize);
    });}

int32_t RKSysRegQueryInfoKey(RKSysHKEY key, uint32_t* subKeys, uint32_t* maxSubKeyLength, uint32_t* values,
                             uint32_t* maxValueNameLength, uint32_t* maxValueLength)
{
    return OnKey(key, RK_KEY_QUERY_VALUE, [&](Target& target) -> int32_t {
        RKSysRegistryStore::KeyInfo info;
        int32_t status = target.store->QueryInfo(target.ref, info);
        if (status == RK_ERROR_FILE_NOT_FOUND && target.root)
            status = RK_ERROR_SUCCESS, info = RKSysRegistryStore::KeyInfo();
        if (status)
            return status;
        if (subKeys)
            *subKeys = info.subKeys;
        if (maxSubKeyLength)
            *maxSubKeyLength = info.maxSubKeyLength;
        if (values)
            *values = info.values;
        if (maxValueNameLength)
            *maxValueNameLength = info.maxValueNameLength;
        if (maxValueLength)
            *maxValueLength = info.maxValueLength;
        return RK_ERROR_SUCCESS;
    });}

namespace {
int32_t Delete(RKSysHKEY key, const char* subKey, bool tree)
{
    return OnSubKey(key, subKey, [&](Target& target, KeyRef& ref) -> int32_t {
        // Deleting a sub-key needs no rights on the parent's handle (the key
        // deleted is opened anew); emptying or deleting the handle's own key does.
        bool self = ref.names.size() == target.ref.names.size();
        if (tree && self)
            return (target.rights & RK_KEY_SET_VALUE) ? target.store->DeleteContents(ref) : RK_ERROR_ACCESS_DENIED;
        if (self && (target.root || !(target.rights & RK_KEY_DELETE)))
            return RK_ERROR_ACCESS_DENIED;
        return target.store->DeleteKey(ref, tree);
    });}
}

int32_t RKSysRegDeleteKey(RKSysHKEY key, const char* subKey)
{
    return Delete(key, subKey, false);
}

int32_t RKSysRegDeleteTree(RKSysHKEY key, const char* subKey)
{
    return Delete(key, subKey, true);
}

std::string RKSysRegGetStorePath(RKSysHKEY root)
{
    KeyCall call(root);
    const Target& target = call.target;
    return target.store && target.root ? target.store->GetPath() : std::string();
}

std::string RKSysRegGetSetAsidePath(RKSysHKEY root)
{
    KeyCall call(root);
    const Target& target = call.target;
    return target.store && target.root ? target.store->GetSetAsidePath() : std::string();
}

void RKSysRegCloseStores()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.handles.clear();
    for (auto& store : r.stores)
        store.reset();
}
