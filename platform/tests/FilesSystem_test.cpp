#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/RKSysDrive.h"
#include "platform/RKSysError.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysSpecialFolder.h"
#include "platform/tests/FilesTestSupport.h"
#include "testsupport/RKTestTempDir.h"

namespace {

std::string Folder(RKSysSpecialFolder which, bool create = false)
{
    std::string path;
    EXPECT_TRUE(RKSysGetSpecialFolder(which, path, create));
    return path;
}

// Clears every setting that the special folders read, then points HOME at a
// folder of the test.
class SpecialFolderTest : public ::testing::Test {
protected:
    RKTestTempDir home;
    ScopedEnv h{"HOME", home.Path().c_str()};
    ScopedEnv e1{"XDG_CONFIG_HOME", nullptr};
    ScopedEnv e2{"XDG_DATA_HOME", nullptr};
    ScopedEnv e3{"XDG_DOCUMENTS_DIR", nullptr};
    ScopedEnv e4{"XDG_DESKTOP_DIR", nullptr};
    ScopedEnv e5{"RK_FOLDER_DOCUMENTS", nullptr};
    ScopedEnv e6{"RK_FOLDER_APPDATA", nullptr};
    ScopedEnv e7{"RK_FOLDER_COMMON_APPDATA", nullptr};
    ScopedEnv e8{"RK_FOLDER_DESKTOP", nullptr};
    ScopedEnv e9{"RK_FOLDER_PROGRAM_FILES", nullptr};
    ScopedEnv e10{"RK_FOLDER_FONTS", nullptr};
    ScopedEnv e11{"RK_FOLDER_WINDOWS", nullptr};
    ScopedEnv tmp{"TMPDIR", home.Path().c_str()};
};

} // namespace

TEST_F(SpecialFolderTest, DefaultsFollowTheHomeFolder)
{
    const std::string& h = home.Path();
    EXPECT_EQ(Folder(RKSysSpecialFolder::Documents), h); // no ~/Documents yet
    EXPECT_EQ(Folder(RKSysSpecialFolder::Desktop), h);
    home.Write("Documents/.keep", "");
    home.Write("Desktop/.keep", "");
    EXPECT_EQ(Folder(RKSysSpecialFolder::Documents), h + "/Documents");
    EXPECT_EQ(Folder(RKSysSpecialFolder::Desktop), h + "/Desktop");
    EXPECT_EQ(Folder(RKSysSpecialFolder::AppData), h + "/.local/share");
    EXPECT_EQ(Folder(RKSysSpecialFolder::ProgramFiles), "/opt");
    EXPECT_EQ(Folder(RKSysSpecialFolder::Fonts), "/usr/share/fonts");
    EXPECT_EQ(Folder(RKSysSpecialFolder::Temp), h);
    std::string common = Folder(RKSysSpecialFolder::CommonAppData);
    EXPECT_TRUE(common == "/var/lib" || common == h + "/.local/share") << common;
    // The shared programs' folder lies beside the machine's store.
    EXPECT_EQ(Folder(RKSysSpecialFolder::Windows), common + "/rkplayer");
    ScopedEnv commonSet("RK_FOLDER_COMMON_APPDATA", (h + "/common/").c_str());
    EXPECT_EQ(Folder(RKSysSpecialFolder::Windows), h + "/common/rkplayer");
}

TEST_F(SpecialFolderTest, XdgSettingsAndUserDirsAreRead)
{
    const std::string& h = home.Path();
    home.Write("cfg/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                     "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
                                     "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    ScopedEnv config("XDG_CONFIG_HOME", (h + "/cfg").c_str());
    ScopedEnv data("XDG_DATA_HOME", (h + "/data/").c_str());
    EXPECT_EQ(Folder(RKSysSpecialFolder::Desktop), h + "/Schreibtisch");
    EXPECT_EQ(Folder(RKSysSpecialFolder::Documents), "/srv/docs");
    EXPECT_EQ(Folder(RKSysSpecialFolder::AppData), h + "/data");
    {
        ScopedEnv direct("XDG_DOCUMENTS_DIR", (h + "/direct").c_str());
        EXPECT_EQ(Folder(RKSysSpecialFolder::Documents), h + "/direct");
    }
    // Relative settings are not XDG folders.
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(Folder(RKSysSpecialFolder::AppData), h + "/.local/share");
}

TEST_F(SpecialFolderTest, OverridesPointEachFolderElsewhereAndCanCreateIt)
{
    RKTestTempDir other;
    struct Case {
        RKSysSpecialFolder which;
        const char* variable;
        const char* name;
    };
    const Case cases[] = {
        {RKSysSpecialFolder::Documents, "RK_FOLDER_DOCUMENTS", "docs"},
        {RKSysSpecialFolder::AppData, "RK_FOLDER_APPDATA", "appdata"},
        {RKSysSpecialFolder::CommonAppData, "RK_FOLDER_COMMON_APPDATA", "common"},
        {RKSysSpecialFolder::Desktop, "RK_FOLDER_DESKTOP", "desk"},
        {RKSysSpecialFolder::ProgramFiles, "RK_FOLDER_PROGRAM_FILES", "programs"},
        {RKSysSpecialFolder::Fonts, "RK_FOLDER_FONTS", "fonts"},
        {RKSysSpecialFolder::Windows, "RK_FOLDER_WINDOWS", "windows"},
    };
    for (const Case& c : cases) {
        const std::string target = other.Path() + "/" + c.name + "/inner";
        ScopedEnv set(c.variable, (target + "/").c_str());
        EXPECT_EQ(Folder(c.which), target) << c.variable;
        EXPECT_FALSE(PathExists(target)) << c.variable;
        EXPECT_EQ(Folder(c.which, true), target) << c.variable;
        EXPECT_TRUE(RKSysIsFolder(target)) << c.variable;
    }
}

TEST(Drive, RootAndRemovableMediaFromTheMountTable)
{
    RKTestTempDir dir;
    dir.Write("mounts", "/dev/sda1 / ext4 rw,relatime 0 0\n"
                        "proc /proc proc rw 0 0\n"
                        "/dev/sr0 /media/user/CD\\040ROM iso9660 ro,nosuid 0 0\n"
                        "/dev/sda2 /boot/efi vfat rw 0 0\n"
                        "/dev/sdb1 /run/media/user/STICK vfat rw 0 0\n"
                        "garbage\n");
    ScopedEnv mounts("RK_MOUNTS_FILE", (dir / "mounts").c_str());

    auto drives = RKSysGetDrives();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].folder, "/");
    EXPECT_EQ(drives[0].type, RK_DRIVE_FIXED);
    EXPECT_EQ(drives[1].letter, 'D');
    EXPECT_EQ(drives[1].folder, "/media/user/CD ROM");
    EXPECT_EQ(drives[1].type, RK_DRIVE_CDROM);
    EXPECT_EQ(drives[2].letter, 'E');
    EXPECT_EQ(drives[2].folder, "/run/media/user/STICK");
    EXPECT_EQ(drives[2].type, RK_DRIVE_REMOVABLE);
    EXPECT_EQ(RKSysGetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4));

    EXPECT_EQ(RKSysGetDriveType("C:\\"), RK_DRIVE_FIXED);
    EXPECT_EQ(RKSysGetDriveType("d:"), RK_DRIVE_CDROM);
    EXPECT_EQ(RKSysGetDriveType("E:/"), RK_DRIVE_REMOVABLE);
    EXPECT_EQ(RKSysGetDriveType("/media/user/CD ROM/"), RK_DRIVE_CDROM);
    EXPECT_EQ(RKSysGetDriveType("Z:\\"), RK_DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(RKSysGetDriveType("C:\\Windows"), RK_DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(RKSysGetDriveType(static_cast<const char*>(nullptr)), RK_DRIVE_FIXED);

    std::string native;
    ASSERT_TRUE(RKSysResolvePath("D:\\Setup\\Player.exe", native));
    EXPECT_EQ(native, "/media/user/CD ROM/Setup/Player.exe");

    // A mapped letter is taken; the media move on to the next free ones.
    ASSERT_TRUE(RKSysSetDriveFolder('D', dir.Path().c_str()));
    drives = RKSysGetDrives();
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[1].folder, dir.Path());
    EXPECT_EQ(drives[1].type, RK_DRIVE_FIXED);
    EXPECT_EQ(drives[2].letter, 'E');
    EXPECT_EQ(drives[2].type, RK_DRIVE_CDROM);
    EXPECT_EQ(drives[3].letter, 'F');
    ASSERT_TRUE(RKSysResolvePath("d:\\MOUNTS", native));
    EXPECT_EQ(native, dir / "mounts");
    ASSERT_TRUE(RKSysSetDriveFolder('d', nullptr));
    EXPECT_FALSE(RKSysSetDriveFolder('1', "/"));
}

TEST(Drive, WithoutMediaOnlyTheRootIsADrive)
{
    ScopedEnv mounts("RK_MOUNTS_FILE", "/nonexistent/mounts");
    auto drives = RKSysGetDrives();
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(RKSysGetLogicalDrives(), 1u << 2);
    EXPECT_EQ(RKSysGetDriveType("D:\\"), RK_DRIVE_NO_ROOT_DIR);
    std::string folder;
    EXPECT_FALSE(RKSysGetDriveFolder('D', folder));
    EXPECT_TRUE(RKSysGetDriveFolder('c', folder));
    EXPECT_EQ(folder, "/");
}

TEST(Drive, LettersFromTheEnvironmentAsItsLookupFindsThem)
{
    RKTestTempDir dir;
    dir.Write("q/x", "");
    dir.Write("r/x", "");
    dir.Write("s/x", "");
    ScopedEnv mounts("RK_MOUNTS_FILE", "/nonexistent/mounts");
    // A name that differs in case maps its letter; an exact name, even an
    // empty one, wins over it.
    ScopedEnv q("rk_drive_q", (dir / "q").c_str());
    ScopedEnv r1("rk_drive_r", (dir / "r").c_str());
    ScopedEnv r2("RK_DRIVE_R", "");
    ScopedEnv s1("Rk_Drive_s", (dir / "r").c_str());
    ScopedEnv s2("RK_DRIVE_S", (dir / "s").c_str());
    ScopedEnv longer("RK_DRIVE_TT", (dir / "q").c_str());
    auto drives = RKSysGetDrives();
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[1].letter, 'Q');
    EXPECT_EQ(drives[1].folder, dir / "q");
    EXPECT_EQ(drives[2].letter, 'S');
    EXPECT_EQ(drives[2].folder, dir / "s");
    EXPECT_EQ(RKSysGetLogicalDrives(), (1u << 2) | (1u << 16) | (1u << 18));
    std::string folder;
    EXPECT_TRUE(RKSysGetDriveFolder('q', folder));
    EXPECT_EQ(folder, dir / "q");
    EXPECT_FALSE(RKSysGetDriveFolder('R', folder));
    EXPECT_FALSE(RKSysGetDriveFolder('T', folder));
}
