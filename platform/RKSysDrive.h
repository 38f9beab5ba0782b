#pragma once
// Drives: letters naming folders of this disk.
//
// "C:" is the root "/" (unless mapped otherwise). A letter can be mapped to a
// folder by RKSysSetDriveFolder or by RK_DRIVE_<letter> in the environment
// (RK_DRIVE_D=/media/cdrom). Mounted removable media (iso9660 and udf: CD-ROM;
// vfat, exfat and ntfs under /media or /run/media: removable) get the free
// letters from "D:" on, in the order of the mount table (/proc/self/mounts,
// or the file RK_MOUNTS_FILE names). Nothing else is a drive.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RKSysPath.h"

// Drive types with the original system's values (GetDriveType).
enum : uint32_t {
    RK_DRIVE_UNKNOWN = 0,
    RK_DRIVE_NO_ROOT_DIR = 1,
    RK_DRIVE_REMOVABLE = 2,
    RK_DRIVE_FIXED = 3,
    RK_DRIVE_REMOTE = 4,
    RK_DRIVE_CDROM = 5,
    RK_DRIVE_RAMDISK = 6,
};

struct RKSysDriveInfo {
    char letter = 0; // 'A'..'Z'
    std::string folder; // native (UTF-8)
    uint32_t type = RK_DRIVE_UNKNOWN;
};

// Sorted by letter.
std::vector<RKSysDriveInfo> RKSysGetDrives();
// GetLogicalDrives: bit 0 for "A:", bit 2 for "C:".
uint32_t RKSysGetLogicalDrives();
// GetDriveType of "X:", "X:\" or "X:/", or of a drive's native folder; the
// current drive's for null or empty; RK_DRIVE_NO_ROOT_DIR for anything else.
uint32_t RKSysGetDriveType(RKSysPathArg root);

// The native folder a letter names (either case); false when none.
bool RKSysGetDriveFolder(char letter, std::string& nativeFolder);
// Maps a letter to a native folder for this process; null or empty removes
// the mapping. False for a character that is not a letter.
bool RKSysSetDriveFolder(char letter, const char* nativeFolder);
