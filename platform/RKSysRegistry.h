#pragma once
// The registry: keys holding typed values, under the current user and the
// local machine, shaped like the original system's calls (same value types,
// result codes, access rights and enumeration rules).
//
// Each branch is an SQLite database: the user's in
// $XDG_CONFIG_HOME/rkplayer/registry.db (or ~/.config/...; RK_REGISTRY_USER
// names another file), the machine's in /var/lib/rkplayer/registry.db
// (RK_REGISTRY_MACHINE names another file; RK_REGISTRY_MACHINE_READONLY=1
// keeps it read-only). Every change is one transaction, so a crash or another
// process writing at the same moment never loses or half-writes a key. A
// branch that cannot be written answers access denied to changes; one that
// does not exist answers not found to reads. A store that is damaged or not a
// registry at all is renamed aside (registry.db.damaged-<time>) and a fresh
// one started; the debug output says so. A call waits up to 30 s for another
// process's change to finish, then answers RK_ERROR_BUSY. Beside each store
// lies "<store>.lock", taken only while a store is checked on opening.
//
// Key and value names compare without regard to case (by the ANSI code page's
// letters) and keep the case they were created with. Text values are the
// caller's bytes, kept exactly. Names and texts are 8-bit ANSI.
#include <cstdint>
#include <string>

#include "platform/RKSysAccessRights.h"

// A key handle: a predefined root or a number from the handle table (never a
// pointer), so it fits the 32-bit fields of the original system.
using RKSysHKEY = uint32_t;

constexpr RKSysHKEY RK_HKEY_CLASSES_ROOT = 0x80000000u; // the machine's SOFTWARE\Classes
constexpr RKSysHKEY RK_HKEY_CURRENT_USER = 0x80000001u;
constexpr RKSysHKEY RK_HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr RKSysHKEY RK_HKEY_USERS = 0x80000003u;          // empty and read-only here
constexpr RKSysHKEY RK_HKEY_CURRENT_CONFIG = 0x80000005u; // empty and read-only here

// Value types.
enum : uint32_t {
    RK_REG_NONE = 0,
    RK_REG_SZ = 1,
    RK_REG_EXPAND_SZ = 2,
    RK_REG_BINARY = 3,
    RK_REG_DWORD = 4,
    RK_REG_DWORD_BIG_ENDIAN = 5,
    RK_REG_MULTI_SZ = 7,
    RK_REG_QWORD = 11,
};

// Results (the original system's error numbers).
enum : int32_t {
    RK_ERROR_SUCCESS = 0,
    RK_ERROR_FILE_NOT_FOUND = 2,
    RK_ERROR_ACCESS_DENIED = 5,
    RK_ERROR_INVALID_HANDLE = 6,
    RK_ERROR_OUTOFMEMORY = 14,
    RK_ERROR_DISK_FULL = 112,
    RK_ERROR_INVALID_PARAMETER = 87,
    RK_ERROR_BAD_PATHNAME = 161,
    RK_ERROR_BUSY = 170,
    RK_ERROR_MORE_DATA = 234,
    RK_ERROR_NO_MORE_ITEMS = 259,
    RK_ERROR_BADDB = 1009,           // the store is damaged and could not be set aside
    RK_ERROR_REGISTRY_IO_FAILED = 1016,
    RK_ERROR_KEY_DELETED = 1018,     // the handle's key was deleted meanwhile
};

// Access rights asked for when opening or creating a key.
enum : uint32_t {
    RK_KEY_QUERY_VALUE = 0x0001,
    RK_KEY_SET_VALUE = 0x0002,
    RK_KEY_CREATE_SUB_KEY = 0x0004,
    RK_KEY_ENUMERATE_SUB_KEYS = 0x0008,
    RK_KEY_NOTIFY = 0x0010,
    RK_KEY_CREATE_LINK = 0x0020,
    RK_KEY_WOW64_64KEY = 0x0100, // accepted and ignored
    RK_KEY_WOW64_32KEY = 0x0200, // accepted and ignored
    RK_KEY_DELETE = 0x00010000,
    RK_KEY_READ = 0x00020019,
    RK_KEY_WRITE = 0x00020006,
    RK_KEY_EXECUTE = 0x00020019,
    RK_KEY_ALL_ACCESS = 0x000F003F,
    RK_MAXIMUM_ALLOWED = 0x02000000, // all rights the branch grants
    RK_GENERIC_ALL = 0x10000000,
};

// Options and dispositions of RKSysRegCreateKeyEx.
enum : uint32_t {
    RK_REG_OPTION_NON_VOLATILE = 0,
    RK_REG_OPTION_VOLATILE = 1, // kept like a non-volatile key
    RK_REG_CREATED_NEW_KEY = 1,
    RK_REG_OPENED_EXISTING_KEY = 2,
};

// Longest key name (one path component) and value name, in bytes.
constexpr uint32_t RK_REG_MAX_KEY_NAME = 255;
constexpr uint32_t RK_REG_MAX_VALUE_NAME = 16383;

// Sub-key paths are names separated by backslashes; null or "" is the key
// itself; one trailing backslash is allowed; an empty name inside the path
// (leading or doubled backslash) answers RK_ERROR_BAD_PATHNAME.

// RegOpenKeyEx: options must be 0. Opening the key itself of a root answers
// the root's handle. Asking for rights a read-only branch cannot grant
// answers access denied.
int32_t RKSysRegOpenKeyEx(RKSysHKEY key, const char* subKey, uint32_t options, uint32_t access, RKSysHKEY* result);
// RegCreateKeyEx: opens the key, creating it and every missing parent first
// (all in one transaction). disposition (may be null) tells which happened.
int32_t RKSysRegCreateKeyEx(RKSysHKEY key, const char* subKey, uint32_t options, uint32_t access, RKSysHKEY* result,
                            uint32_t* disposition = nullptr);
// RegOpenKey and RegCreateKey: the same with all the rights the branch grants.
int32_t RKSysRegOpenKey(RKSysHKEY key, const char* subKey, RKSysHKEY* result);
int32_t RKSysRegCreateKey(RKSysHKEY key, const char* subKey, RKSysHKEY* result);
// Closing a root does nothing; an unknown handle answers invalid handle.
int32_t RKSysRegCloseKey(RKSysHKEY key);
// Changes are on disk once their call returns; this only checks the handle.
int32_t RKSysRegFlushKey(RKSysHKEY key);

// RegQueryValueEx: a null or empty name is the key's default value. type,
// data and dataSize may each be null (data needs dataSize). With data null
// the size is answered; a buffer too small answers RK_ERROR_MORE_DATA with
// the size needed and leaves the buffer alone. No terminator is added.
int32_t RKSysRegQueryValueEx(RKSysHKEY key, const char* valueName, uint32_t* type, void* data, uint32_t* dataSize);
// RegQueryValue: the default value of the sub-key (or of the key itself for
// a null or empty subKey). A key without a default value answers "" (size 1).
int32_t RKSysRegQueryValue(RKSysHKEY key, const char* subKey, char* data, int32_t* dataSize);
// RegSetValueEx: stores dataSize bytes as given (a text keeps or lacks its
// terminator as the caller passed it). A null or empty name is the default
// value. Setting an existing value keeps its place in the enumeration.
int32_t RKSysRegSetValueEx(RKSysHKEY key, const char* valueName, uint32_t type, const void* data, uint32_t dataSize);
// RegSetValue: type must be RK_REG_SZ; creates the sub-key when needed and
// stores the text with its terminator as its default value (dataSize is
// ignored, as the original system does).
int32_t RKSysRegSetValue(RKSysHKEY key, const char* subKey, uint32_t type, const char* data, uint32_t dataSize);
// RegDeleteValue: a null or empty name is the default value.
int32_t RKSysRegDeleteValue(RKSysHKEY key, const char* valueName);

// RegEnumKeyEx: sub-keys in the order of their upper-case names. nameLength
// is the buffer's size in bytes on entry (terminator included) and the name's
// length on return (terminator excluded). A short buffer answers
// RK_ERROR_MORE_DATA and leaves nameLength alone; past the end answers
// RK_ERROR_NO_MORE_ITEMS.
int32_t RKSysRegEnumKeyEx(RKSysHKEY key, uint32_t index, char* name, uint32_t* nameLength);
// RegEnumValue: values in the order they were first set (the default value,
// when set, has the name ""). name and nameLength as above; type, data and
// dataSize as in RKSysRegQueryValueEx (a short data buffer answers the size
// needed).
int32_t RKSysRegEnumValue(RKSysHKEY key, uint32_t index, char* name, uint32_t* nameLength, uint32_t* type,
                          void* data, uint32_t* dataSize);
// RegQueryInfoKey: counts and longest lengths (names without terminator);
// any pointer may be null.
int32_t RKSysRegQueryInfoKey(RKSysHKEY key, uint32_t* subKeys, uint32_t* maxSubKeyLength, uint32_t* values,
                             uint32_t* maxValueNameLength, uint32_t* maxValueLength);

// RegDeleteKey: deletes the sub-key with its values; a key that has sub-keys
// answers access denied. A null or empty subKey deletes the key itself (not
// a root). Handles still open on a deleted key answer RK_ERROR_KEY_DELETED.
int32_t RKSysRegDeleteKey(RKSysHKEY key, const char* subKey);
// RegDeleteTree: deletes the sub-key and everything below it in one
// transaction; with a null or empty subKey, everything below the key (its
// values and sub-keys) while the key itself stays.
int32_t RKSysRegDeleteTree(RKSysHKEY key, const char* subKey);

// The file behind a root (empty for the roots without a store), and the file
// a damaged store was last renamed to (empty when none was).
std::string RKSysRegGetStorePath(RKSysHKEY root);
std::string RKSysRegGetSetAsidePath(RKSysHKEY root);
// Closes both stores and every open handle; the next call opens the stores
// again from the environment. For tests, and for a child after fork (which
// otherwise reopens its stores by itself on first use).
void RKSysRegCloseStores();
