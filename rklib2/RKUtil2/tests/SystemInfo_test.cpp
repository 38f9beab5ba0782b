#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/RKSysEnvironment.h"
#include "platform/RKSysRegistry.h"
#include "rklib2/RKUtil2/RKSystemInfo.h"
#include "testsupport/RKTestTempDir.h"

namespace {

// Private registry stores and environment for one test; everything is put
// back afterwards.
struct SystemFixture : ::testing::Test {
    RKTestTempDir scratch;
    std::map<std::string, std::optional<std::string>> saved;

    SystemFixture()
    {
        for (const char* name : {"RK_REGISTRY_USER", "RK_REGISTRY_MACHINE", "RK_REGISTRY_MACHINE_READONLY", "TEMP",
                                 "TMP", "TMPDIR", "RK_FOLDER_PROGRAM_FILES", "RK_FOLDER_COMMON_APPDATA",
                                 "RK_FOLDER_FONTS", "RK_FOLDER_DESKTOP", "RK_FOLDER_DOCUMENTS", "RK_MOUNTS_FILE"}) {
            std::string value;
            saved[name] = RKSysGetEnvironmentVariable(name, value) ? std::optional<std::string>(value) : std::nullopt;
            RKSysSetEnvironmentVariable(name, nullptr);
        }
        Set("RK_REGISTRY_USER", scratch / "user.db");
        Set("RK_REGISTRY_MACHINE", scratch / "machine.db");
        Set("RK_MOUNTS_FILE", scratch.Write("mounts", ""));
        RKSysRegCloseStores();
    }
    ~SystemFixture() override
    {
        for (const auto& [name, value] : saved)
            RKSysSetEnvironmentVariable(name.c_str(), value ? value->c_str() : nullptr);
        RKSysRegCloseStores();
    }
    static void Set(const char* name, const std::string& value) { RKSysSetEnvironmentVariable(name, value.c_str()); }

    static void Put(RKSysHKEY root, const char* key, const char* name, const std::string& text)
    {
        RKSysHKEY h = 0;
        ASSERT_EQ(RKSysRegCreateKeyEx(root, key, 0, RK_KEY_ALL_ACCESS, &h), RK_ERROR_SUCCESS);
        ASSERT_EQ(RKSysRegSetValueEx(h, name, RK_REG_SZ, text.c_str(), static_cast<uint32_t>(text.size() + 1)),
                  RK_ERROR_SUCCESS);
        RKSysRegCloseKey(h);
    }
    static void PutMachine(const char* subKey, const char* name, const std::string& text)
    {
        std::string key = "Software\\Microsoft\\Windows\\CurrentVersion";
        if (*subKey)
            key += std::string("\\") + subKey;
        Put(RK_HKEY_LOCAL_MACHINE, key.c_str(), name, text);
    }
    static void PutShell(const char* name, const std::string& text)
    {
        Put(RK_HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", name, text);
    }
};

#define EXPECT_TEXT(value, expected) EXPECT_STREQ((value).GetText(), std::string(expected).c_str())

TEST_F(SystemFixture, ProgramFilesFromTheRegistryElseThisDesktop)
{
    Set("RK_FOLDER_PROGRAM_FILES", "/srv/programs");
    EXPECT_TEXT(RKSystemInfo::GetProgramFilesFolder(), "/srv/programs\\");
    EXPECT_TEXT(RKSystemInfo::GetNativeProgramFilesFolder(), "/srv/programs\\");
    EXPECT_TEXT(RKSystemInfo::GetCommonFilesFolder(), "/srv/programs\\Common Files\\");
    PutMachine("", "ProgramFilesDir", "D:\\Apps");
    EXPECT_TEXT(RKSystemInfo::GetProgramFilesFolder(), "D:\\Apps\\");
    EXPECT_TEXT(RKSystemInfo::GetNativeProgramFilesFolder(), "D:\\Apps\\");
    EXPECT_TEXT(RKSystemInfo::GetCommonFilesFolder(), "D:\\Apps\\Common Files\\");
    PutMachine("", "ProgramW6432Dir", "E:\\Native\\");
    PutMachine("", "CommonFilesDir", "F:\\Common");
    EXPECT_TEXT(RKSystemInfo::GetNativeProgramFilesFolder(), "E:\\Native\\");
    EXPECT_TEXT(RKSystemInfo::GetCommonFilesFolder(), "F:\\Common\\");
}

TEST_F(SystemFixture, MachineSettingsWithKeyPaths)
{
    PutMachine("Explorer\\Shell Folders", "Common AppData", "C:\\ProgramData");
    EXPECT_TEXT(RKSystemInfo::GetCommonAppDataFolder(), "C:\\ProgramData\\");
    EXPECT_TEXT(RKSystemInfo::GetMachineSetting("Explorer/Shell Folders/Common AppData", "x"), "C:\\ProgramData\\");
    EXPECT_TEXT(RKSystemInfo::GetMachineSetting("Missing\\Value", ""), "\\") << "empty answers become a backslash";
    EXPECT_TEXT(RKSystemInfo::GetMachineSetting("Missing", "dflt"), "dflt\\");

    PutMachine("", "TooLong", std::string(300, 'a'));
    EXPECT_TEXT(RKSystemInfo::GetMachineSetting("TooLong", "short"), "short\\") << "a value over 260 bytes is absent";
    RKSysHKEY h;
    ASSERT_EQ(RKSysRegCreateKeyEx(RK_HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0,
                                  RK_KEY_ALL_ACCESS, &h),
              RK_ERROR_SUCCESS);
    uint32_t number = 7;
    RKSysRegSetValueEx(h, "Number", RK_REG_DWORD, &number, 4);
    RKSysRegCloseKey(h);
    EXPECT_TEXT(RKSystemInfo::GetMachineSetting("Number", "text"), "text\\") << "not text: absent";
}

TEST_F(SystemFixture, CommonAppDataFallsBackToProgramFiles)
{
    Set("RK_FOLDER_PROGRAM_FILES", "/srv/programs");
    Set("RK_FOLDER_COMMON_APPDATA", "/srv/common");
    EXPECT_TEXT(RKSystemInfo::GetCommonAppDataFolder(), "/srv/common\\");
    PutMachine("Explorer\\Shell Folders", "Common AppData", "");
    EXPECT_TEXT(RKSystemInfo::GetCommonAppDataFolder(), "/srv/programs\\") << "one character or less";
}

TEST_F(SystemFixture, UserShellFolders)
{
    Set("RK_FOLDER_DESKTOP", "/home/u/Desk");
    Set("RK_FOLDER_DOCUMENTS", "/home/u/Docs");
    Set("RK_FOLDER_FONTS", "/usr/local/fonts");
    EXPECT_TEXT(RKSystemInfo::GetDesktopFolder(), "/home/u/Desk\\");
    EXPECT_TEXT(RKSystemInfo::GetPersonalFolder(), "/home/u/Docs\\");
    EXPECT_TEXT(RKSystemInfo::GetFontsFolder(), "/usr/local/fonts") << "no final backslash";
    EXPECT_TEXT(RKSystemInfo::GetStartMenuFolder(), "\\");
    EXPECT_TEXT(RKSystemInfo::GetProgramsFolder(), "\\");
    EXPECT_TEXT(RKSystemInfo::GetStartupFolder(), "\\");

    PutShell("Desktop", "C:\\Users\\u\\Desktop");
    PutShell("Personal", "C:\\Users\\u\\Documents\\");
    PutShell("Fonts", "C:\\Windows\\Fonts");
    PutShell("Start Menu", "C:\\Menu");
    PutShell("Programs", "C:\\Menu\\Programs");
    PutShell("Startup", "C:\\Menu\\Startup");
    EXPECT_TEXT(RKSystemInfo::GetDesktopFolder(), "C:\\Users\\u\\Desktop\\");
    EXPECT_TEXT(RKSystemInfo::GetPersonalFolder(), "C:\\Users\\u\\Documents\\");
    EXPECT_TEXT(RKSystemInfo::GetFontsFolder(), "C:\\Windows\\Fonts\\");
    EXPECT_TEXT(RKSystemInfo::GetStartMenuFolder(), "C:\\Menu\\");
    EXPECT_TEXT(RKSystemInfo::GetProgramsFolder(), "C:\\Menu\\Programs\\");
    EXPECT_TEXT(RKSystemInfo::GetStartupFolder(), "C:\\Menu\\Startup\\");
}

TEST_F(SystemFixture, TemporaryFolder)
{
    Set("TMP", "C:\\Tmp");
    EXPECT_TEXT(RKSystemInfo::GetTempFolder(), "C:\\Tmp\\");
    Set("TEMP", "C:\\Temp\\");
    EXPECT_TEXT(RKSystemInfo::GetTempFolder(), "C:\\Temp\\") << "TEMP first";
    RKSysSetEnvironmentVariable("TEMP", nullptr);
    RKSysSetEnvironmentVariable("TMP", nullptr);
    Set("TMPDIR", scratch.Path());
    EXPECT_TEXT(RKSystemInfo::GetTempFolder(), scratch.Path() + "\\") << "neither set: this system's folder";
}

TEST_F(SystemFixture, CDDrive)
{
    EXPECT_TEXT(RKSystemInfo::GetCDDrive(), "") << "no CD-ROM drive";
    std::filesystem::create_directories(scratch / "cdrom");
    Set("RK_MOUNTS_FILE", scratch.Write("mounts2", "/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " + (scratch / "cdrom") +
                                                       " iso9660 ro 0 0\n"));
    EXPECT_TEXT(RKSystemInfo::GetCDDrive(), "D:");
}

} // namespace
