#include "platform/RKSysDrive.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/RKSysEnvironment.h"

namespace {

std::mutex g_mapLock;
std::map<char, std::string> g_mapped; // letters mapped by RKSysSetDriveFolder

char UpperLetter(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z')
        return c;
    return 0;
}

// The mount table escapes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool UnderMediaFolder(const std::string& folder)
{
    auto under = [&](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        return folder.size() > n && folder.compare(0, n, prefix) == 0 && folder[n] == '/';
    };
    return under("/media") || under("/run/media");
}

struct Media {
    std::string folder;
    uint32_t type;
};

std::vector<Media> ParseMounts(const std::string& table)
{
    std::ifstream in(table);
    std::vector<Media> media;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, folder, type;
        if (!(fields >> device >> folder >> type))
            continue;
        folder = Unescape(folder);
        uint32_t kind = RK_DRIVE_UNKNOWN;
        if (type == "iso9660" || type == "udf")
            kind = RK_DRIVE_CDROM;
        else if ((type == "vfat" || type == "exfat" || type == "ntfs" || type == "ntfs3" || type == "msdos") &&
                 UnderMediaFolder(folder))
            kind = RK_DRIVE_REMOVABLE;
        if (kind == RK_DRIVE_UNKNOWN || folder.empty() || folder[0] != '/')
            continue;
        bool seen = std::any_of(media.begin(), media.end(), [&](const Media& m) { return m.folder == folder; });
        if (!seen)
            media.push_back({folder, kind});
    }
    return media;
}

// The process's mount table is read again only when it changed: the kernel
// reports a change on an open descriptor of it as an exceptional condition.
std::vector<Media> ReadRemovableMedia()
{
    std::string table;
    if (RKSysGetEnvironmentVariable("RK_MOUNTS_FILE", table) && !table.empty())
        return ParseMounts(table);
    static std::mutex lock;
    static int watch = -1;
    static pid_t owner = 0;
    static bool known = false;
    static std::vector<Media> media;
    std::lock_guard<std::mutex> guard(lock);
    if (owner != getpid()) { // a forked child shares the parent's descriptor and its change reports
        if (watch >= 0)
            close(watch);
        watch = -1;
        owner = getpid();
    }
    if (watch < 0) {
        watch = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
        known = false;
    }
    if (watch >= 0 && known) {
        pollfd p{watch, POLLPRI, 0};
        if (poll(&p, 1, 0) == 0)
            return media;
    }
    media = ParseMounts("/proc/self/mounts");
    known = watch >= 0;
    return media;
}

// Letters mapped by the caller or the environment: RK_DRIVE_<letter> as
// RKSysGetEnvironmentVariable finds it (the exact name first, else one that
// differs in case), from one pass over the environment.
std::map<char, std::string> ExplicitMappings()
{
    std::map<char, std::string> out;
    const std::string* exact[26] = {};
    const std::string* folded[26] = {};
    const auto found = RKSysGetEnvironmentVariablesStartingWith("RK_DRIVE_");
    for (const auto& [name, value] : found) {
        if (name.size() != 10)
            continue;
        const char letter = UpperLetter(name[9]);
        if (!letter)
            continue;
        const int i = letter - 'A';
        if (name.compare(0, 9, "RK_DRIVE_") == 0 && name[9] == letter) {
            if (!exact[i])
                exact[i] = &value;
        } else if (!folded[i]) {
            folded[i] = &value;
        }
    }
    for (int i = 0; i < 26; ++i) {
        const std::string* value = exact[i] ? exact[i] : folded[i];
        if (value && !value->empty())
            out[char('A' + i)] = *value;
    }
    std::lock_guard<std::mutex> lock(g_mapLock);
    for (const auto& [letter, folder] : g_mapped)
        out[letter] = folder;
    return out;
}

std::vector<RKSysDriveInfo> BuildDrives()
{
    std::map<char, std::string> mapped = ExplicitMappings();
    if (!mapped.count('C'))
        mapped['C'].assign(1, '/');
    std::vector<Media> media = ReadRemovableMedia();

    std::vector<RKSysDriveInfo> drives;
    for (const auto& [letter, folder] : mapped) {
        uint32_t type = RK_DRIVE_FIXED;
        for (const Media& m : media)
            if (m.folder == folder)
                type = m.type;
        drives.push_back({letter, folder, type});
    }
    char next = 'D';
    for (const Media& m : media) {
        bool taken = std::any_of(drives.begin(), drives.end(), [&](const RKSysDriveInfo& d) { return d.folder == m.folder; });
        if (taken)
            continue;
        while (next <= 'Z' && mapped.count(next))
            ++next;
        if (next > 'Z')
            break;
        drives.push_back({next, m.folder, m.type});
        ++next;
    }
    std::sort(drives.begin(), drives.end(),
              [](const RKSysDriveInfo& a, const RKSysDriveInfo& b) { return a.letter < b.letter; });
    return drives;
}

} // namespace

std::vector<RKSysDriveInfo> RKSysGetDrives()
{
    return BuildDrives();
}

uint32_t RKSysGetLogicalDrives()
{
    uint32_t mask = 0;
    for (const RKSysDriveInfo& d : BuildDrives())
        mask |= 1u << (d.letter - 'A');
    return mask;
}

uint32_t RKSysGetDriveType(RKSysPathArg root)
{
    if (root.IsNull() || root.View().empty())
        return RK_DRIVE_FIXED;
    std::string_view text = root.View();
    std::vector<RKSysDriveInfo> drives = BuildDrives();
    char letter = text.size() >= 2 && text[1] == ':' ? UpperLetter(text[0]) : 0;
    if (letter && (text.size() == 2 || (text.size() == 3 && (text[2] == '\\' || text[2] == '/')))) {
        for (const RKSysDriveInfo& d : drives)
            if (d.letter == letter)
                return d.type;
        return RK_DRIVE_NO_ROOT_DIR;
    }
    std::string folder(text);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    for (const RKSysDriveInfo& d : drives)
        if (d.folder == folder)
            return d.type;
    return RK_DRIVE_NO_ROOT_DIR;
}

bool RKSysGetDriveFolder(char letter, std::string& nativeFolder)
{
    char upper = UpperLetter(letter);
    if (!upper)
        return false;
    {
        std::lock_guard<std::mutex> lock(g_mapLock);
        auto it = g_mapped.find(upper);
        if (it != g_mapped.end()) {
            nativeFolder = it->second;
            return true;
        }
    }
    char name[] = "RK_DRIVE_X";
    name[9] = upper;
    std::string value;
    if (RKSysGetEnvironmentVariable(name, value) && !value.empty()) {
        nativeFolder = value;
        return true;
    }
    if (upper == 'C') {
        nativeFolder.assign(1, '/');
        return true;
    }
    // Removable media: the mount table is read again, media come and go.
    for (const RKSysDriveInfo& d : BuildDrives()) {
        if (d.letter == upper) {
            nativeFolder = d.folder;
            return true;
        }
    }
    return false;
}

bool RKSysSetDriveFolder(char letter, const char* nativeFolder)
{
    char upper = UpperLetter(letter);
    if (!upper)
        return false;
    std::lock_guard<std::mutex> lock(g_mapLock);
    if (!nativeFolder || !*nativeFolder)
        g_mapped.erase(upper);
    else
        g_mapped[upper] = nativeFolder;
    return true;
}
