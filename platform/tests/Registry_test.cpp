#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/RKSysDebug.h"
#include "platform/RKSysRegistry.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// "prefix<a>sep<b>" (built by appending: GCC 12 warns wrongly on literal + to_string).
std::string Name(const char* prefix, long a, const char* sep = nullptr, long b = 0)
{
    std::string s(prefix);
    s += std::to_string(a);
    if (sep) {
        s += sep;
        s += std::to_string(b);
    }
    return s;
}

// The names of a key's values in enumeration order.
std::vector<std::string> ValueNames(RKSysHKEY key)
{
    std::vector<std::string> seen;
    char name[64];
    for (uint32_t i = 0;; ++i) {
        uint32_t length = sizeof name;
        if (RKSysRegEnumValue(key, i, name, &length, nullptr, nullptr, nullptr) != RK_ERROR_SUCCESS)
            break;
        seen.push_back(name);
    }
    return seen;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> SetAsideFiles(const std::string& dir)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

// Both branches in a scratch folder; the stores open anew in every test.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_user = m_dir / "config/rkplayer/registry.db";
        m_machine = m_dir / "machine/registry.db";
        setenv("RK_REGISTRY_USER", m_user.c_str(), 1);
        setenv("RK_REGISTRY_MACHINE", m_machine.c_str(), 1);
        unsetenv("RK_REGISTRY_MACHINE_READONLY");
        RKSysRegCloseStores();
    }
    void TearDown() override
    {
        RKSysRegCloseStores();
        unsetenv("RK_REGISTRY_MACHINE_READONLY");
    }

    // Sets a value below a root, creating its key.
    static void Put(RKSysHKEY root, const char* path, const char* name, uint32_t type, const std::string& bytes)
    {
        RKSysHKEY key = 0;
        ASSERT_EQ(RKSysRegCreateKeyEx(root, path, 0, RK_KEY_ALL_ACCESS, &key), RK_ERROR_SUCCESS) << path;
        ASSERT_EQ(RKSysRegSetValueEx(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size())),
                  RK_ERROR_SUCCESS);
        EXPECT_EQ(RKSysRegCloseKey(key), RK_ERROR_SUCCESS);
    }
    // Reads a value below a root; the result code, the type and the bytes.
    static int32_t Get(RKSysHKEY root, const char* path, const char* name, uint32_t* type, std::string* bytes)
    {
        RKSysHKEY key = 0;
        int32_t r = RKSysRegOpenKeyEx(root, path, 0, RK_KEY_READ, &key);
        if (r != RK_ERROR_SUCCESS)
            return r;
        uint32_t size = 0;
        r = RKSysRegQueryValueEx(key, name, type, nullptr, &size);
        if (r == RK_ERROR_SUCCESS && bytes) {
            bytes->assign(size, '\0');
            r = RKSysRegQueryValueEx(key, name, type, bytes->data(), &size);
            bytes->resize(size);
        }
        RKSysRegCloseKey(key);
        return r;
    }
    static uint32_t Dword(RKSysHKEY root, const char* path, const char* name)
    {
        std::string bytes;
        uint32_t type = 0;
        if (Get(root, path, name, &type, &bytes) != RK_ERROR_SUCCESS || type != RK_REG_DWORD || bytes.size() != 4)
            return 0xFFFFFFFFu;
        uint32_t v;
        std::memcpy(&v, bytes.data(), 4);
        return v;
    }

    RKTestTempDir m_dir;
    std::string m_user, m_machine;
};

TEST_F(Registry, EveryTypeRoundTripsThroughTheStoreOnDisk)
{
    struct Case {
        const char* name;
        uint32_t type;
        std::string bytes;
    };
    const uint32_t number = 0x12345678u;
    const Case cases[] = {
        {"Text", RK_REG_SZ, std::string("C:\\Program Files\\Quelo\0", 24)},
        {"Unterminated", RK_REG_SZ, "00:04:1a"},
        {"Ansi", RK_REG_SZ, std::string("caf\xE9 \x80 \xFF\0", 9)},
        {"Expand", RK_REG_EXPAND_SZ, std::string("%TEMP%\\x.cur\0", 13)},
        {"Binary", RK_REG_BINARY, std::string("\0\x01\xFE\xFF\0", 5)},
        {"Empty", RK_REG_BINARY, std::string()},
        {"Number", RK_REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
        {"Multi", RK_REG_MULTI_SZ, std::string("one\0two\0\0", 9)},
        {"", RK_REG_SZ, std::string("default\0", 8)},
    };
    for (RKSysHKEY root : {RK_HKEY_CURRENT_USER, RK_HKEY_LOCAL_MACHINE})
        for (const Case& c : cases)
            Put(root, "Software\\Brenvale\\Types", c.name, c.type, c.bytes);
    RKSysRegCloseStores(); // read back from the files
    for (RKSysHKEY root : {RK_HKEY_CURRENT_USER, RK_HKEY_LOCAL_MACHINE}) {
        for (const Case& c : cases) {
            uint32_t type = 0;
            std::string bytes;
            ASSERT_EQ(Get(root, "Software\\Brenvale\\Types", c.name, &type, &bytes), RK_ERROR_SUCCESS) << c.name;
            EXPECT_EQ(type, c.type) << c.name;
            EXPECT_EQ(bytes, c.bytes) << c.name;
        }
    }
    EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Types", "Number"), number);
    EXPECT_TRUE(std::filesystem::exists(m_user));
    EXPECT_TRUE(std::filesystem::exists(m_machine));
    // The user's store is private.
    struct stat st;
    ASSERT_EQ(::stat(m_user.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(Registry, OverwritingAValueChangesItsTypeAndData)
{
    Put(RK_HKEY_CURRENT_USER, "Software\\T", "V", RK_REG_SZ, std::string("long text\0", 10));
    Put(RK_HKEY_CURRENT_USER, "Software\\T", "V", RK_REG_DWORD, std::string("\x07\0\0\0", 4));
    EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, "Software\\T", "V"), 7u);
}

// The database file's change counter: every commit that writes moves it on.
uint32_t ChangeCounter(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 28)
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 24;
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

TEST_F(Registry, StoringTheSameValueAgainLeavesTheFileAsItIs)
{
    Put(RK_HKEY_CURRENT_USER, "Software\\T", "First", RK_REG_SZ, std::string("one\0", 4));
    Put(RK_HKEY_CURRENT_USER, "Software\\T", "Same", RK_REG_SZ, std::string("forty two\0", 10));
    const uint32_t counter = ChangeCounter(m_user);
    ASSERT_NE(counter, 0u);
    for (int i = 0; i < 3; ++i)
        Put(RK_HKEY_CURRENT_USER, "Software\\T", "SAME", RK_REG_SZ, std::string("forty two\0", 10));
    EXPECT_EQ(ChangeCounter(m_user), counter);
    // A changed value and a new one are written, in place and after the others.
    Put(RK_HKEY_CURRENT_USER, "Software\\T", "first", RK_REG_DWORD, std::string("\x07\0\0\0", 4));
    Put(RK_HKEY_CURRENT_USER, "Software\\T", "Later", RK_REG_SZ, std::string("x\0", 2));
    EXPECT_NE(ChangeCounter(m_user), counter);
    EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, "Software\\T", "FIRST"), 7u);
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, "Software\\T", 0, RK_KEY_READ, &key), RK_ERROR_SUCCESS);
    const std::vector<std::string> names = ValueNames(key);
    RKSysRegCloseKey(key);
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Same", "Later"}));
}

TEST_F(Registry, DefaultValueThroughBothCallShapes)
{
    // RegSetValue creates the key and stores the text with its terminator.
    ASSERT_EQ(RKSysRegSetValue(RK_HKEY_CURRENT_USER, "Software\\P\\Sub", RK_REG_SZ, "hello", 99), RK_ERROR_SUCCESS);
    char text[16] = {};
    int32_t size = sizeof text;
    ASSERT_EQ(RKSysRegQueryValue(RK_HKEY_CURRENT_USER, "Software\\P\\Sub", text, &size), RK_ERROR_SUCCESS);
    EXPECT_EQ(size, 6);
    EXPECT_STREQ(text, "hello");
    uint32_t type = 0;
    std::string bytes;
    ASSERT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\P\\Sub", nullptr, &type, &bytes), RK_ERROR_SUCCESS);
    EXPECT_EQ(type, RK_REG_SZ);
    EXPECT_EQ(bytes, std::string("hello\0", 6));

    // A key without a default value: RegQueryValue answers the empty text,
    // RegQueryValueEx answers not found.
    size = sizeof text;
    text[0] = 'x';
    ASSERT_EQ(RKSysRegQueryValue(RK_HKEY_CURRENT_USER, "Software\\P", text, &size), RK_ERROR_SUCCESS);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\P", "", nullptr, nullptr), RK_ERROR_FILE_NOT_FOUND);
    size = sizeof text;
    EXPECT_EQ(RKSysRegQueryValue(RK_HKEY_CURRENT_USER, "Software\\Missing", text, &size), RK_ERROR_FILE_NOT_FOUND);

    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, "Software\\P\\Sub", &key), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegDeleteValue(key, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegDeleteValue(key, ""), RK_ERROR_FILE_NOT_FOUND);
    RKSysRegCloseKey(key);
    EXPECT_EQ(RKSysRegSetValue(RK_HKEY_CURRENT_USER, "Software\\P", RK_REG_DWORD, "x", 2),
              RK_ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirOwnCase)
{
    Put(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\\xC9lan", "UninstRefCount", RK_REG_DWORD,
        std::string("\x02\0\0\0", 4));
    EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, "SOFTWARE\\brenvale\\QUELO publication DATA\\\xE9LAN", "uninstrefcount"), 2u);
    // Setting the name in another case replaces the value and keeps its name.
    Put(RK_HKEY_CURRENT_USER, "software\\BRENVALE\\quelo publication data\\\xE9lan", "UNINSTREFCOUNT", RK_REG_DWORD,
        std::string("\x03\0\0\0", 4));
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\QUELO PUBLICATION DATA\\\xC9LAN", 0,
                                RK_KEY_READ, &key),
              RK_ERROR_SUCCESS);
    char name[64];
    uint32_t nameLength = sizeof name;
    uint32_t value = 0, size = 4, type = 0;
    ASSERT_EQ(RKSysRegEnumValue(key, 0, name, &nameLength, &type, &value, &size), RK_ERROR_SUCCESS);
    EXPECT_STREQ(name, "UninstRefCount");
    EXPECT_EQ(value, 3u);
    nameLength = sizeof name;
    EXPECT_EQ(RKSysRegEnumValue(key, 1, name, &nameLength, nullptr, nullptr, nullptr), RK_ERROR_NO_MORE_ITEMS);
    RKSysRegCloseKey(key);

    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, "SOFTWARE", 0, RK_KEY_READ, &key), RK_ERROR_SUCCESS);
    nameLength = sizeof name;
    ASSERT_EQ(RKSysRegEnumKeyEx(key, 0, name, &nameLength), RK_ERROR_SUCCESS);
    EXPECT_STREQ(name, "Brenvale");
    EXPECT_EQ(nameLength, 8u);
    RKSysRegCloseKey(key);
    // Creating it again in another case opens the same key.
    uint32_t disposition = 0;
    ASSERT_EQ(RKSysRegCreateKeyEx(RK_HKEY_CURRENT_USER, "software\\brenvale", 0, RK_KEY_ALL_ACCESS, &key,
                                  &disposition),
              RK_ERROR_SUCCESS);
    EXPECT_EQ(disposition, RK_REG_OPENED_EXISTING_KEY);
    uint32_t subKeys = 0;
    ASSERT_EQ(RKSysRegQueryInfoKey(key, &subKeys, nullptr, nullptr, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    RKSysRegCloseKey(key);
}

TEST_F(Registry, EnumerationIsStableAndAnswersShortBuffers)
{
    RKSysHKEY key = 0;
    uint32_t disposition = 0;
    ASSERT_EQ(RKSysRegCreateKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\My Product",
                                  0, RK_KEY_ALL_ACCESS, &key, &disposition),
              RK_ERROR_SUCCESS);
    EXPECT_EQ(disposition, RK_REG_CREATED_NEW_KEY);
    EXPECT_LT(key, 0x80000000u);
    EXPECT_NE(key, 0u);
    // Values come back in the order they were first set.
    const char* names[] = {"File1", "DisplayName", "File2", "File10", "file3"};
    for (const char* n : names)
        ASSERT_EQ(RKSysRegSetValueEx(key, n, RK_REG_SZ, n, static_cast<uint32_t>(std::strlen(n) + 1)), RK_ERROR_SUCCESS);
    ASSERT_EQ(RKSysRegSetValueEx(key, "FILE1", RK_REG_SZ, "C:\\P\\a.txt", 11), RK_ERROR_SUCCESS);
    std::vector<std::string> seen;
    char name[128];
    char data[260];
    for (uint32_t i = 0;; ++i) {
        uint32_t nameLength = sizeof name, size = sizeof data, type = 0;
        int32_t r = RKSysRegEnumValue(key, i, name, &nameLength, &type, data, &size);
        if (r == RK_ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, RK_ERROR_SUCCESS);
        EXPECT_EQ(nameLength, std::strlen(name));
        seen.push_back(name);
        if (seen.size() == 1) {
            EXPECT_EQ(std::string(data, size), std::string("C:\\P\\a.txt", 11));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"File1", "DisplayName", "File2", "File10", "file3"}));

    // A name buffer one byte short, and a data buffer too small.
    uint32_t nameLength = 5, size = sizeof data;
    EXPECT_EQ(RKSysRegEnumValue(key, 0, name, &nameLength, nullptr, data, &size), RK_ERROR_MORE_DATA);
    EXPECT_EQ(nameLength, 5u);
    nameLength = sizeof name;
    size = 4;
    EXPECT_EQ(RKSysRegEnumValue(key, 0, name, &nameLength, nullptr, data, &size), RK_ERROR_MORE_DATA);
    EXPECT_EQ(size, 11u);
    nameLength = sizeof name;
    size = 0;
    EXPECT_EQ(RKSysRegEnumValue(key, 0, name, &nameLength, nullptr, nullptr, &size), RK_ERROR_SUCCESS);
    EXPECT_EQ(size, 11u);

    // Deleting a value moves the later ones up.
    ASSERT_EQ(RKSysRegDeleteValue(key, "displayname"), RK_ERROR_SUCCESS);
    nameLength = sizeof name;
    ASSERT_EQ(RKSysRegEnumValue(key, 1, name, &nameLength, nullptr, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_STREQ(name, "File2");

    uint32_t subKeys = 9, maxSub = 9, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RKSysRegQueryInfoKey(key, &subKeys, &maxSub, &values, &maxName, &maxData), RK_ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(maxSub, 0u);
    EXPECT_EQ(values, 4u);
    EXPECT_EQ(maxName, 6u);
    EXPECT_EQ(maxData, 11u);

    // Sub-keys come back by their upper-case names.
    for (const char* sub : {"beta", "Alpha", "_under", "GAMMA", "alpha2"}) {
        RKSysHKEY child = 0;
        ASSERT_EQ(RKSysRegCreateKey(key, sub, &child), RK_ERROR_SUCCESS);
        RKSysRegCloseKey(child);
    }
    seen.clear();
    for (uint32_t i = 0;; ++i) {
        nameLength = sizeof name;
        int32_t r = RKSysRegEnumKeyEx(key, i, name, &nameLength);
        if (r == RK_ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(r, RK_ERROR_SUCCESS);
        seen.push_back(name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "alpha2", "beta", "GAMMA", "_under"}));
    nameLength = 6; // "alpha2" needs 7 with its terminator
    EXPECT_EQ(RKSysRegEnumKeyEx(key, 1, name, &nameLength), RK_ERROR_MORE_DATA);
    ASSERT_EQ(RKSysRegQueryInfoKey(key, &subKeys, &maxSub, nullptr, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 5u);
    EXPECT_EQ(maxSub, 6u);
    RKSysRegCloseKey(key);
}

TEST_F(Registry, EnumerationSeesAnotherProcessesChangesBetweenCalls)
{
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", &key), RK_ERROR_SUCCESS);
    for (const char* n : {"a", "b", "c"})
        ASSERT_EQ(RKSysRegSetValueEx(key, n, RK_REG_SZ, "x", 2), RK_ERROR_SUCCESS);
    auto names = [&] { return ValueNames(key); };
    uint32_t values = 0, maxName = 0;
    ASSERT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(RKSysRegQueryInfoKey(key, nullptr, nullptr, &values, &maxName, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(values, 3u);
    // Another connection deletes one value and adds a longer one.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        RKSysHKEY other = 0;
        int bad = RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, RK_KEY_ALL_ACCESS, &other) != 0;
        bad += RKSysRegDeleteValue(other, "b") != 0;
        bad += RKSysRegSetValueEx(other, "longer", RK_REG_SZ, "x", 2) != 0;
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "longer"}));
    ASSERT_EQ(RKSysRegQueryInfoKey(key, nullptr, nullptr, &values, &maxName, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 6u);
    RKSysRegCloseKey(key);
}

// A path found once is remembered; a key deleted here or by another
// process, and one made again under the same path, are still followed.
TEST_F(Registry, PathsFoundBeforeFollowDeletionsHereAndElsewhere)
{
    const char* path = "Software\\P\\K";
    Put(RK_HKEY_CURRENT_USER, path, "v", RK_REG_DWORD, std::string("\x01\0\0\0", 4));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, path, "v"), 1u);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int bad = RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, path) != 0;
        RKSysHKEY again = 0;
        bad += RKSysRegCreateKey(RK_HKEY_CURRENT_USER, path, &again) != 0;
        bad += RKSysRegSetValueEx(again, "v", RK_REG_DWORD, "\x02\0\0\0", 4) != 0;
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, path, "v"), 2u);
    ASSERT_EQ(RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, path), RK_ERROR_SUCCESS);
    EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, path, "v", nullptr, nullptr), RK_ERROR_FILE_NOT_FOUND);
    Put(RK_HKEY_CURRENT_USER, path, "v", RK_REG_DWORD, std::string("\x03\0\0\0", 4));
    EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, path, "v"), 3u);
}

TEST_F(Registry, QueryAnswersTheSizeNeeded)
{
    std::string text(1022, 'a');
    Put(RK_HKEY_CURRENT_USER, "Software\\Q", "Fits", RK_REG_SZ, text + '\0');
    Put(RK_HKEY_CURRENT_USER, "Software\\Q", "Long", RK_REG_SZ, text + "b" + '\0');
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, "Software\\Q", 0, RK_KEY_QUERY_VALUE, &key), RK_ERROR_SUCCESS);
    char buffer[1023];
    uint32_t size = sizeof buffer, type = 0;
    ASSERT_EQ(RKSysRegQueryValueEx(key, "Fits", &type, buffer, &size), RK_ERROR_SUCCESS);
    EXPECT_EQ(size, 1023u);
    EXPECT_EQ(std::string(buffer), text);
    std::memset(buffer, 'z', sizeof buffer);
    size = sizeof buffer;
    EXPECT_EQ(RKSysRegQueryValueEx(key, "Long", &type, buffer, &size), RK_ERROR_MORE_DATA);
    EXPECT_EQ(size, 1024u);
    EXPECT_EQ(buffer[0], 'z'); // a short buffer is left alone
    size = 0;
    EXPECT_EQ(RKSysRegQueryValueEx(key, "Long", &type, nullptr, &size), RK_ERROR_SUCCESS);
    EXPECT_EQ(size, 1024u);
    EXPECT_EQ(type, RK_REG_SZ);
    type = 0;
    EXPECT_EQ(RKSysRegQueryValueEx(key, "long", &type, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(type, RK_REG_SZ);
    EXPECT_EQ(RKSysRegQueryValueEx(key, "Missing", &type, buffer, &size), RK_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RKSysRegQueryValueEx(key, "Fits", &type, buffer, nullptr), RK_ERROR_INVALID_PARAMETER);
    // RegQueryValue's short buffer answers the size too.
    ASSERT_EQ(RKSysRegSetValue(key, nullptr, RK_REG_SZ, "12345", 0), RK_ERROR_ACCESS_DENIED); // opened for queries
    RKSysRegCloseKey(key);
    ASSERT_EQ(RKSysRegSetValue(RK_HKEY_CURRENT_USER, "Software\\Q", RK_REG_SZ, "12345", 0), RK_ERROR_SUCCESS);
    int32_t shortSize = 3;
    EXPECT_EQ(RKSysRegQueryValue(RK_HKEY_CURRENT_USER, "Software\\Q", buffer, &shortSize), RK_ERROR_MORE_DATA);
    EXPECT_EQ(shortSize, 6);
}

TEST_F(Registry, DeleteKeyRefusesSubKeysAndDeleteTreeTakesAll)
{
    Put(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\guid\\Bookmarks", "0", RK_REG_SZ,
        "00:04:1a");
    Put(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\guid", "Score", RK_REG_SZ, "1");
    RKSysHKEY stale = 0;
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\guid\\Bookmarks",
                              &stale),
              RK_ERROR_SUCCESS);

    // A key with sub-keys stays, whole.
    EXPECT_EQ(RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\guid"),
              RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\guid", "Score", nullptr, nullptr),
              RK_ERROR_SUCCESS);
    // The delete-all of the registry action: the bookmarks, then the key.
    EXPECT_EQ(RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\GUID\\bookmarks"),
              RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\guid"),
              RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\guid"),
              RK_ERROR_FILE_NOT_FOUND);
    // A handle on a deleted key says so, even after a key of that name returns.
    Put(RK_HKEY_CURRENT_USER, "Software\\Brenvale\\Quelo Publication Data\\guid\\Bookmarks", "0", RK_REG_SZ, "x");
    uint32_t size = 0;
    EXPECT_EQ(RKSysRegQueryValueEx(stale, "0", nullptr, nullptr, &size), RK_ERROR_KEY_DELETED);
    EXPECT_EQ(RKSysRegSetValueEx(stale, "1", RK_REG_SZ, "y", 1), RK_ERROR_KEY_DELETED);
    EXPECT_EQ(RKSysRegCloseKey(stale), RK_ERROR_SUCCESS);

    // A tree goes at once; emptying a key keeps it.
    Put(RK_HKEY_CURRENT_USER, "Software\\Tree\\A\\B\\C", "v", RK_REG_SZ, "1");
    Put(RK_HKEY_CURRENT_USER, "Software\\Tree\\A", "v", RK_REG_SZ, "1");
    Put(RK_HKEY_CURRENT_USER, "Software\\Tree\\Other", "v", RK_REG_SZ, "1");
    RKSysHKEY tree = 0;
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, "Software\\Tree", &tree), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegDeleteTree(tree, "a"), RK_ERROR_SUCCESS);
    EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\Tree\\A\\B\\C", "v", nullptr, nullptr), RK_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\Tree\\Other", "v", nullptr, nullptr), RK_ERROR_SUCCESS);
    ASSERT_EQ(RKSysRegSetValueEx(tree, "top", RK_REG_SZ, "1", 1), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegDeleteTree(tree, nullptr), RK_ERROR_SUCCESS);
    uint32_t subKeys = 9, values = 9;
    ASSERT_EQ(RKSysRegQueryInfoKey(tree, &subKeys, nullptr, &values, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    // RegDeleteKey of "" deletes the handle's own key; never a root.
    EXPECT_EQ(RKSysRegDeleteKey(tree, ""), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegQueryInfoKey(tree, &subKeys, nullptr, nullptr, nullptr, nullptr), RK_ERROR_KEY_DELETED);
    RKSysRegCloseKey(tree);
    EXPECT_EQ(RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, ""), RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(RKSysRegDeleteKey(RK_HKEY_CURRENT_USER, "Software\\Missing"), RK_ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, UninstallerSequenceOnTheMachineBranch)
{
    const char* uninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall";
    Put(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\My Product", "DisplayName",
        RK_REG_SZ, std::string("My Product\0", 11));
    Put(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenvale", "UninstRefCount", RK_REG_DWORD, std::string("\x01\0\0\0", 4));
    // Deleting a sub-key through a parent opened for reading.
    RKSysHKEY parent = 0;
    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, uninstall, 0, RK_KEY_READ, &parent), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegDeleteKey(parent, "My Product"), RK_ERROR_SUCCESS);
    RKSysRegCloseKey(parent);
    // Count down to 0, delete the value, then the key once it is empty.
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenvale", 0, RK_KEY_ALL_ACCESS, &key),
              RK_ERROR_SUCCESS);
    uint32_t count = 0, size = 4;
    ASSERT_EQ(RKSysRegQueryValueEx(key, "UninstRefCount", nullptr, &count, &size), RK_ERROR_SUCCESS);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(RKSysRegDeleteValue(key, "UninstRefCount"), RK_ERROR_SUCCESS);
    uint32_t subKeys = 9, values = 9;
    ASSERT_EQ(RKSysRegQueryInfoKey(key, &subKeys, nullptr, &values, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(subKeys + values, 0u);
    RKSysRegCloseKey(key);
    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE", 0, RK_KEY_ALL_ACCESS, &key), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegDeleteKey(key, "Brenvale"), RK_ERROR_SUCCESS);
    RKSysRegCloseKey(key);
    EXPECT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenvale", 0, RK_KEY_READ, &key),
              RK_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
}

TEST_F(Registry, HandlesRightsAndPaths)
{
    RKSysHKEY key = 0;
    EXPECT_EQ(RKSysRegCloseKey(12345), RK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(RKSysRegQueryValueEx(12345, "x", nullptr, nullptr, nullptr), RK_ERROR_INVALID_HANDLE);
    EXPECT_EQ(RKSysRegCloseKey(RK_HKEY_CURRENT_USER), RK_ERROR_SUCCESS);
    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, nullptr, 0, RK_KEY_READ, &key), RK_ERROR_SUCCESS);
    EXPECT_EQ(key, RK_HKEY_CURRENT_USER);

    // Rights asked for are the rights held.
    ASSERT_EQ(RKSysRegCreateKeyEx(RK_HKEY_CURRENT_USER, "Software\\R\\", 0, RK_KEY_READ, &key), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegSetValueEx(key, "v", RK_REG_SZ, "1", 1), RK_ERROR_ACCESS_DENIED);
    RKSysHKEY child = 0;
    EXPECT_EQ(RKSysRegCreateKeyEx(key, "Child", 0, RK_KEY_ALL_ACCESS, &child), RK_ERROR_ACCESS_DENIED);
    RKSysHKEY again = 0;
    ASSERT_EQ(RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, "Software\\R", 0, RK_KEY_WRITE, &again), RK_ERROR_SUCCESS);
    EXPECT_NE(again, key);
    EXPECT_EQ(RKSysRegSetValueEx(again, "v", RK_REG_SZ, "1", 1), RK_ERROR_SUCCESS);
    uint32_t size = 0;
    EXPECT_EQ(RKSysRegQueryValueEx(again, "v", nullptr, nullptr, &size), RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(RKSysRegQueryValueEx(key, "v", nullptr, nullptr, &size), RK_ERROR_SUCCESS);
    char name[8];
    uint32_t nameLength = sizeof name;
    EXPECT_EQ(RKSysRegEnumKeyEx(again, 0, name, &nameLength), RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(RKSysRegCloseKey(key), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegCloseKey(key), RK_ERROR_INVALID_HANDLE); // handles are not handed out again at once
    EXPECT_EQ(RKSysRegCloseKey(again), RK_ERROR_SUCCESS);

    // Malformed paths.
    EXPECT_EQ(RKSysRegCreateKey(RK_HKEY_CURRENT_USER, "\\Software", &key), RK_ERROR_BAD_PATHNAME);
    EXPECT_EQ(RKSysRegCreateKey(RK_HKEY_CURRENT_USER, "Software\\\\R", &key), RK_ERROR_BAD_PATHNAME);
    EXPECT_EQ(RKSysRegCreateKey(RK_HKEY_CURRENT_USER, ("Software\\" + std::string(256, 'k')).c_str(), &key),
              RK_ERROR_INVALID_PARAMETER);
    ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_CURRENT_USER, ("Software\\" + std::string(255, 'k')).c_str(), &key),
              RK_ERROR_SUCCESS);
    RKSysRegCloseKey(key);
    EXPECT_EQ(RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, "Software\\R", 0, RK_KEY_READ, nullptr),
              RK_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RKSysRegOpenKeyEx(RK_HKEY_CURRENT_USER, "Software\\R", 7, RK_KEY_READ, &key),
              RK_ERROR_INVALID_PARAMETER);
    // A closed store drops every handle.
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, "Software\\R", &key), RK_ERROR_SUCCESS);
    RKSysRegCloseStores();
    EXPECT_EQ(RKSysRegQueryValueEx(key, "v", nullptr, nullptr, &size), RK_ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ClassesRootIsTheMachinesSoftwareClasses)
{
    char text[64];
    int32_t size = sizeof text;
    EXPECT_EQ(RKSysRegQueryValue(RK_HKEY_CLASSES_ROOT, ".htm", text, &size), RK_ERROR_FILE_NOT_FOUND);
    char name[16];
    uint32_t nameLength = sizeof name;
    EXPECT_EQ(RKSysRegEnumKeyEx(RK_HKEY_CLASSES_ROOT, 0, name, &nameLength), RK_ERROR_NO_MORE_ITEMS);
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_CLASSES_ROOT, ".htm", &key), RK_ERROR_SUCCESS);
    ASSERT_EQ(RKSysRegSetValue(key, nullptr, RK_REG_SZ, "htmlfile", 0), RK_ERROR_SUCCESS);
    RKSysRegCloseKey(key);
    size = sizeof text;
    ASSERT_EQ(RKSysRegQueryValue(RK_HKEY_LOCAL_MACHINE, "software\\classes\\.HTM", text, &size), RK_ERROR_SUCCESS);
    EXPECT_STREQ(text, "htmlfile");
    nameLength = sizeof name;
    ASSERT_EQ(RKSysRegEnumKeyEx(RK_HKEY_CLASSES_ROOT, 0, name, &nameLength), RK_ERROR_SUCCESS);
    EXPECT_STREQ(name, ".htm");
    EXPECT_EQ(RKSysRegDeleteKey(RK_HKEY_CLASSES_ROOT, nullptr), RK_ERROR_ACCESS_DENIED);

    // The roots without a store: empty, and closed to changes.
    for (RKSysHKEY root : {RK_HKEY_USERS, RK_HKEY_CURRENT_CONFIG}) {
        EXPECT_EQ(RKSysRegOpenKeyEx(root, "Software", 0, RK_KEY_READ, &key), RK_ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RKSysRegCreateKey(root, "Software", &key), RK_ERROR_ACCESS_DENIED);
        EXPECT_EQ(RKSysRegSetValueEx(root, "v", RK_REG_SZ, "1", 1), RK_ERROR_ACCESS_DENIED);
        nameLength = sizeof name;
        EXPECT_EQ(RKSysRegEnumKeyEx(root, 0, name, &nameLength), RK_ERROR_NO_MORE_ITEMS);
    }
}

TEST_F(Registry, ReadOnlyMachineBranchReadsButRefusesChanges)
{
    Put(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC\\ODBC.INI\\ODBC File DSN", "DefaultDSNDir", RK_REG_SZ,
        std::string("C:\\DSN\0", 7));
    RKSysRegCloseStores();
    std::string before = ReadFile(m_machine);
    setenv("RK_REGISTRY_MACHINE_READONLY", "1", 1);

    std::string bytes;
    EXPECT_EQ(Get(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC\\ODBC.INI\\ODBC File DSN", "DefaultDSNDir", nullptr, &bytes),
              RK_ERROR_SUCCESS);
    EXPECT_EQ(bytes, std::string("C:\\DSN\0", 7));
    RKSysHKEY key = 0;
    EXPECT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC", 0, RK_KEY_ALL_ACCESS, &key),
              RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", 0, RK_KEY_ALL_ACCESS, &key),
              RK_ERROR_FILE_NOT_FOUND);
    // RegCreateKey of an existing key opens it for reading.
    ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC", &key), RK_ERROR_SUCCESS);
    EXPECT_EQ(RKSysRegSetValueEx(key, "v", RK_REG_SZ, "1", 1), RK_ERROR_ACCESS_DENIED);
    RKSysRegCloseKey(key);
    EXPECT_EQ(RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\New", &key), RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(RKSysRegSetValueEx(RK_HKEY_LOCAL_MACHINE, "v", RK_REG_SZ, "1", 1), RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(RKSysRegDeleteKey(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\ODBC\\ODBC.INI\\ODBC File DSN"),
              RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(RKSysRegDeleteTree(RK_HKEY_LOCAL_MACHINE, "SOFTWARE"), RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFile(m_machine), before);
    // The user's branch is untouched by the setting.
    Put(RK_HKEY_CURRENT_USER, "Software\\U", "v", RK_REG_SZ, "1");
}

TEST_F(Registry, MissingMachineStoreThatCannotBeCreated)
{
    // A store below a plain file can never be created, even by root.
    std::string blocker = m_dir.Write("blocker", "x");
    setenv("RK_REGISTRY_MACHINE", (blocker + "/registry.db").c_str(), 1);
    RKSysRegCloseStores();
    RKSysHKEY key = 0;
    EXPECT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE", 0, RK_KEY_READ, &key), RK_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RKSysRegQueryValueEx(RK_HKEY_LOCAL_MACHINE, "v", nullptr, nullptr, nullptr), RK_ERROR_FILE_NOT_FOUND);
    char name[16];
    uint32_t nameLength = sizeof name;
    EXPECT_EQ(RKSysRegEnumKeyEx(RK_HKEY_LOCAL_MACHINE, 0, name, &nameLength), RK_ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, "SOFTWARE", &key), RK_ERROR_ACCESS_DENIED);
    EXPECT_EQ(RKSysRegSetValueEx(RK_HKEY_LOCAL_MACHINE, "v", RK_REG_SZ, "1", 1), RK_ERROR_ACCESS_DENIED);

    // Read-only and absent: nothing is created.
    setenv("RK_REGISTRY_MACHINE", m_machine.c_str(), 1);
    setenv("RK_REGISTRY_MACHINE_READONLY", "1", 1);
    RKSysRegCloseStores();
    EXPECT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE", 0, RK_KEY_READ, &key), RK_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, "SOFTWARE", &key), RK_ERROR_ACCESS_DENIED);
    EXPECT_FALSE(std::filesystem::exists(m_machine));
}

TEST_F(Registry, ThreadsOfOneProcessShareTheStore)
{
    constexpr int kThreads = 4, kValues = 25;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            RKSysHKEY key = 0;
            if (RKSysRegCreateKey(RK_HKEY_CURRENT_USER, "Software\\Threads", &key) != RK_ERROR_SUCCESS) {
                ++failures[t];
                return;
            }
            for (int i = 0; i < kValues; ++i) {
                std::string name = Name("t", t, "-", i);
                if (RKSysRegSetValueEx(key, name.c_str(), RK_REG_DWORD, &i, 4) != RK_ERROR_SUCCESS)
                    ++failures[t];
            }
            RKSysRegCloseKey(key);
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, "Software\\Threads", &key), RK_ERROR_SUCCESS);
    uint32_t values = 0;
    ASSERT_EQ(RKSysRegQueryInfoKey(key, nullptr, nullptr, &values, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(values, static_cast<uint32_t>(kThreads * kValues));
    RKSysRegCloseKey(key);
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kWriters = 3, kKeys = 50;
    RKSysRegCloseStores(); // no connection is carried into the children
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) != 0) // the pipe closes: start together
                _exit(100);
            int failures = 0;
            for (int i = 0; i < kKeys; ++i) {
                std::string path = Name("Software\\Race\\W", w, "\\K", i);
                RKSysHKEY key = 0;
                if (RKSysRegCreateKeyEx(RK_HKEY_CURRENT_USER, path.c_str(), 0, RK_KEY_ALL_ACCESS, &key) != 0) {
                    ++failures;
                    continue;
                }
                uint32_t v = static_cast<uint32_t>(w * 1000 + i);
                failures += RKSysRegSetValueEx(key, "v", RK_REG_DWORD, &v, 4) != 0;
                RKSysRegCloseKey(key);
                // Both also write into one shared key.
                std::string name = Name("w", w, "-", i);
                RKSysHKEY shared = 0;
                failures += RKSysRegCreateKey(RK_HKEY_CURRENT_USER, "Software\\Race", &shared) != 0;
                failures += RKSysRegSetValueEx(shared, name.c_str(), RK_REG_DWORD, &v, 4) != 0;
                RKSysRegCloseKey(shared);
            }
            _exit(failures > 99 ? 99 : failures);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed writes in a child";
    }
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kKeys; ++i) {
            std::string path = Name("Software\\Race\\W", w, "\\K", i);
            std::string name = Name("w", w, "-", i);
            EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, path.c_str(), "v"), static_cast<uint32_t>(w * 1000 + i)) << path;
            EXPECT_EQ(Dword(RK_HKEY_CURRENT_USER, "Software\\Race", name.c_str()), static_cast<uint32_t>(w * 1000 + i));
        }
    }
    RKSysHKEY race = 0;
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, "Software\\Race", &race), RK_ERROR_SUCCESS);
    uint32_t subKeys = 0, values = 0;
    ASSERT_EQ(RKSysRegQueryInfoKey(race, &subKeys, nullptr, &values, nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_EQ(subKeys, static_cast<uint32_t>(kWriters));
    EXPECT_EQ(values, static_cast<uint32_t>(kWriters * kKeys));
    RKSysRegCloseKey(race);
}

TEST_F(Registry, WriterKilledMidRunLeavesEveryCommittedKey)
{
    // The parent has the store open when it forks: the child reopens it.
    Put(RK_HKEY_CURRENT_USER, "Software\\Kill", "before", RK_REG_SZ, "1");
    for (int round = 0; round < 5; ++round) {
        const char fill = static_cast<char>('a' + round);
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(report[0]);
            // Large values replacing large values: most of the time goes in
            // transactions, so the kill most likely lands inside one.
            std::string text(64 * 1024, fill);
            for (uint32_t i = 0;; ++i) {
                std::string stamp = std::to_string(i) + ":";
                text.replace(0, stamp.size(), stamp);
                std::string path = Name("Software\\Kill\\r", round, "-", i);
                if (RKSysRegSetValue(RK_HKEY_CURRENT_USER, path.c_str(), RK_REG_SZ, text.c_str(), 0) != 0 ||
                    RKSysRegSetValueEx(RK_HKEY_CURRENT_USER, "latest", RK_REG_SZ, text.c_str(),
                                       static_cast<uint32_t>(text.size() + 1)) != 0)
                    _exit(1);
                if (write(report[1], &i, 4) != 4) // reported only once committed
                    _exit(2);
            }
        }
        close(report[1]);
        uint32_t last = 0, got = 0;
        while (got < 10 + 5 * static_cast<uint32_t>(round) && read(report[0], &last, 4) == 4)
            ++got;
        // Kill at a different point of the writer's cycle each round.
        usleep(static_cast<useconds_t>(300 + 450 * round));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        while (read(report[0], &last, 4) == 4)
            ++got;
        close(report[0]);
        ASSERT_EQ(last + 1, got);

        RKSysRegCloseStores();
        std::vector<char> buffer(64 * 1024 + 1);
        for (uint32_t i = 0; i <= last; ++i) {
            std::string path = Name("Software\\Kill\\r", round, "-", i);
            int32_t size = static_cast<int32_t>(buffer.size());
            ASSERT_EQ(RKSysRegQueryValue(RK_HKEY_CURRENT_USER, path.c_str(), buffer.data(), &size), RK_ERROR_SUCCESS)
                << path;
            ASSERT_EQ(size, 64 * 1024 + 1);
            std::string stamp = std::to_string(i) + ":";
            EXPECT_EQ(std::string(buffer.data(), stamp.size()), stamp);
            EXPECT_EQ(buffer[64 * 1024 - 1], fill);
        }
        // The last value written is whole: the last one reported or the one after.
        std::string latest;
        ASSERT_EQ(Get(RK_HKEY_CURRENT_USER, nullptr, "latest", nullptr, &latest), RK_ERROR_SUCCESS);
        ASSERT_EQ(latest.size(), 64u * 1024u + 1u);
        uint32_t latestStamp = static_cast<uint32_t>(std::stoul(latest));
        EXPECT_TRUE(latestStamp == last || latestStamp == last + 1) << latestStamp;
        EXPECT_EQ(latest[64 * 1024 - 1], fill);
    }
    EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\Kill", "before", nullptr, nullptr), RK_ERROR_SUCCESS);
    EXPECT_TRUE(SetAsideFiles(std::filesystem::path(m_user).parent_path()).empty());
    EXPECT_EQ(RKSysRegGetSetAsidePath(RK_HKEY_CURRENT_USER), "");
    // The store still passes SQLite's own full check.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_user.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Damage done to a store that held a value; each must be set aside whole.
TEST_F(Registry, DamagedStoreIsKeptAsideAndAFreshOneStarted)
{
    struct Damage {
        const char* what;
        void (*apply)(const std::string& path);
    };
    const Damage damages[] = {
        {"not a database", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "this is no database"; }},
        {"pages overwritten",
         [](const std::string& p) {
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(4096);
             std::string junk(static_cast<size_t>(std::filesystem::file_size(p)) - 4096, '\x5A');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
        {"truncated", [](const std::string& p) { std::filesystem::resize_file(p, 4096 + 512); }},
        {"another program's database",
         [](const std::string& p) {
             std::filesystem::remove(p);
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine')", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::error_code ec;
        for (const std::string& f : SetAsideFiles(std::filesystem::path(m_user).parent_path()))
            std::filesystem::remove(f, ec);
        std::filesystem::remove(m_user, ec);
        for (int i = 0; i < 40; ++i)
            Put(RK_HKEY_CURRENT_USER, Name("Software\\Old\\K", i).c_str(), "v", RK_REG_SZ,
                std::string(200, 'o'));
        RKSysRegCloseStores();
        d.apply(m_user);
        std::string damaged = ReadFile(m_user);

        // The call that finds the damage works on a fresh store.
        EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\Old\\K0", "v", nullptr, nullptr), RK_ERROR_FILE_NOT_FOUND);
        Put(RK_HKEY_CURRENT_USER, "Software\\New", "v", RK_REG_SZ, "1");
        std::string aside = RKSysRegGetSetAsidePath(RK_HKEY_CURRENT_USER);
        ASSERT_NE(aside, "");
        EXPECT_EQ(aside.rfind(m_user + ".damaged-", 0), 0u) << aside;
        EXPECT_EQ(ReadFile(aside), damaged);
        EXPECT_EQ(SetAsideFiles(std::filesystem::path(m_user).parent_path()).size(), 1u);
        RKSysRegCloseStores();
        EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\New", "v", nullptr, nullptr), RK_ERROR_SUCCESS);
        EXPECT_EQ(RKSysRegGetSetAsidePath(RK_HKEY_CURRENT_USER), "");
        RKSysRegCloseStores();
    }
}

TEST_F(Registry, DamagedStoreWithAJournalMovesBoth)
{
    std::string garbage(2048, '\x11');
    m_dir.Write("config/rkplayer/registry.db", garbage);
    m_dir.Write("config/rkplayer/registry.db-journal", "journal bytes");
    bool tracing = RKSysIsTracing();
    RKSysSetTracing(true);
    ::testing::internal::CaptureStderr();
    Put(RK_HKEY_CURRENT_USER, "Software\\New", "v", RK_REG_SZ, "1");
    std::string trace = ::testing::internal::GetCapturedStderr();
    RKSysSetTracing(tracing);
    std::string aside = RKSysRegGetSetAsidePath(RK_HKEY_CURRENT_USER);
    ASSERT_NE(aside, "");
    EXPECT_NE(trace.find("kept as '" + aside + "'"), std::string::npos) << trace;
    EXPECT_EQ(ReadFile(aside), garbage);
    EXPECT_EQ(ReadFile(aside + "-journal"), "journal bytes");
    EXPECT_FALSE(std::filesystem::exists(m_user + "-journal"));
}

TEST_F(Registry, DamagedReadOnlyStoreAnswersBadDatabaseAndIsLeftAlone)
{
    m_dir.Write("machine/registry.db", "this is no database");
    setenv("RK_REGISTRY_MACHINE_READONLY", "1", 1);
    RKSysHKEY key = 0;
    EXPECT_EQ(RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE", 0, RK_KEY_READ, &key), RK_ERROR_BADDB);
    EXPECT_EQ(RKSysRegQueryValueEx(RK_HKEY_LOCAL_MACHINE, "v", nullptr, nullptr, nullptr), RK_ERROR_BADDB);
    EXPECT_EQ(ReadFile(m_machine), "this is no database");
    EXPECT_TRUE(SetAsideFiles(std::filesystem::path(m_machine).parent_path()).empty());
    // The user's branch does not suffer.
    Put(RK_HKEY_CURRENT_USER, "Software\\U", "v", RK_REG_SZ, "1");
}

TEST_F(Registry, StoreClobberedWhileOpenGoesAsideAndOldHandlesGoStale)
{
    Put(RK_HKEY_CURRENT_USER, "Software\\Open", "v", RK_REG_SZ, "1");
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, "Software\\Open", &key), RK_ERROR_SUCCESS);
    {
        // Another program overwrites the file in place.
        std::fstream f(m_user, std::ios::binary | std::ios::in | std::ios::out);
        std::string junk(8192, '\x33');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    uint32_t size = 0;
    EXPECT_EQ(RKSysRegQueryValueEx(key, "v", nullptr, nullptr, &size), RK_ERROR_BADDB);
    // The next call sets it aside; the handle into the old store is stale.
    EXPECT_EQ(RKSysRegQueryValueEx(key, "v", nullptr, nullptr, &size), RK_ERROR_KEY_DELETED);
    EXPECT_NE(RKSysRegGetSetAsidePath(RK_HKEY_CURRENT_USER), "");
    Put(RK_HKEY_CURRENT_USER, "Software\\Open", "v", RK_REG_SZ, "2");
    EXPECT_EQ(RKSysRegQueryValueEx(key, "v", nullptr, nullptr, &size), RK_ERROR_KEY_DELETED);
    EXPECT_EQ(RKSysRegCloseKey(key), RK_ERROR_SUCCESS);
}

TEST_F(Registry, StoreMovedAwayByAnotherProgramIsNotWrittenBehindItsBack)
{
    Put(RK_HKEY_CURRENT_USER, "Software\\Moved", "v", RK_REG_SZ, "old");
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegOpenKey(RK_HKEY_CURRENT_USER, "Software\\Moved", &key), RK_ERROR_SUCCESS);
    std::filesystem::rename(m_user, m_user + ".moved");
    std::string moved = ReadFile(m_user + ".moved");
    // Writes go to a new store at the path; the moved file stays as it was.
    EXPECT_EQ(RKSysRegSetValueEx(key, "w", RK_REG_SZ, "1", 1), RK_ERROR_KEY_DELETED);
    Put(RK_HKEY_CURRENT_USER, "Software\\Moved", "v", RK_REG_SZ, "new");
    std::string bytes;
    EXPECT_EQ(Get(RK_HKEY_CURRENT_USER, "Software\\Moved", "v", nullptr, &bytes), RK_ERROR_SUCCESS);
    EXPECT_EQ(bytes, "new");
    EXPECT_EQ(ReadFile(m_user + ".moved"), moved);
    RKSysRegCloseKey(key);
}

TEST(RegistryPaths, UserStoreFollowsXdgConfigHome)
{
    RKTestTempDir dir;
    unsetenv("RK_REGISTRY_USER");
    setenv("RK_REGISTRY_MACHINE", (dir / "machine.db").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    RKSysRegCloseStores();
    EXPECT_EQ(RKSysRegGetStorePath(RK_HKEY_CURRENT_USER), dir.Path() + "/rkplayer/registry.db");
    EXPECT_EQ(RKSysRegGetStorePath(RK_HKEY_LOCAL_MACHINE), dir / "machine.db");
    EXPECT_EQ(RKSysRegGetStorePath(RK_HKEY_CLASSES_ROOT), dir / "machine.db");
    EXPECT_EQ(RKSysRegGetStorePath(RK_HKEY_USERS), "");
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_CURRENT_USER, "Software\\X", &key), RK_ERROR_SUCCESS);
    RKSysRegCloseKey(key);
    struct stat st;
    ASSERT_EQ(::stat((dir.Path() + "/rkplayer").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    RKSysRegCloseStores();
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("RK_REGISTRY_MACHINE");
}

}
