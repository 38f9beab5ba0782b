#include "platform/RKSysPath.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDrive.h"
#include "platform/RKSysError.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string AnsiToNative(std::string_view ansi)
{
    return IsAscii(ansi) ? std::string(ansi) : RKSysAnsiToUtf8(ansi);
}

// Upper-cased ANSI form of a name, for comparisons that ignore case.
std::string FoldAnsi(std::string_view ansi)
{
    std::string out(ansi);
    for (char& c : out)
        c = static_cast<char>(RKSysCharUpper(static_cast<unsigned char>(c)));
    return out;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

struct ParsedPath {
    bool absolute = false;
    std::string base; // native folder the components hang from; empty when relative
    std::vector<std::string> components; // ANSI; a relative path may begin with ".."
};

// Splits and normalises the text. With climbLimited, a ".." that would climb
// above the start of a relative path is refused. Answers 0 or an errno value.
int Parse(RKSysPathArg arg, bool climbLimited, ParsedPath& out)
{
    if (arg.IsNull())
        return EINVAL;
    std::string_view text = arg.View();
    if (text.find('\0') != std::string_view::npos)
        return EINVAL;
    if (text.empty())
        return ENOENT;
    if (text.size() >= 4 * static_cast<size_t>(PATH_MAX))
        return ENAMETOOLONG;

    // The original system's prefix for long paths changes nothing here.
    if (text.size() >= 4 && text.substr(0, 4) == "\\\\?\\")
        text.remove_prefix(4);

    out = ParsedPath();
    bool drive = text.size() >= 2 && text[1] == ':' &&
                 ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    if (drive) {
        std::string folder;
        if (!RKSysGetDriveFolder(text[0], folder))
            return ENOENT;
        text.remove_prefix(2);
        if (!text.empty() && IsSeparator(text[0])) {
            out.absolute = true;
            out.base = folder;
        } else if (folder == "/") {
            // "C:name" is relative to the current directory of the current drive.
        } else {
            out.absolute = true;
            out.base = folder;
        }
    } else if (IsSeparator(text[0])) {
        out.absolute = true;
        out.base.assign(1, '/');
    }

    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        std::string_view part = text.substr(start, i - start);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!out.components.empty() && out.components.back() != "..")
                out.components.pop_back();
            else if (climbLimited && !out.absolute)
                return EACCES;
            else if (!out.absolute)
                out.components.emplace_back("..");
            // ".." at a root stays at the root.
            continue;
        }
        out.components.emplace_back(part);
    }
    return 0;
}

// The entry of folder whose name equals ansiName ignoring case; the smallest
// such name when several differ only in case.
bool FindNoCase(const std::string& folder, const std::string& ansiName, std::string& found)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    std::string wanted = FoldAnsi(ansiName);
    bool any = false;
    while (dirent* e = readdir(dir)) {
        std::string_view name(e->d_name);
        if (name == "." || name == "..")
            continue;
        if (name.size() != wanted.size() && IsAscii(name))
            continue;
        std::string ansi = IsAscii(name) ? std::string(name) : RKSysUtf8ToAnsi(name);
        if (ansi.size() != wanted.size() || FoldAnsi(ansi) != wanted)
            continue;
        if (!any || name < found) {
            found = name;
            any = true;
        }
    }
    closedir(dir);
    return any;
}

// The path exactly as written, each component taken as it stands.
bool JoinExact(const ParsedPath& parsed, std::string& exact)
{
    exact = parsed.base;
    for (const std::string& component : parsed.components) {
        std::string name = AnsiToNative(component);
        if (name.size() > NAME_MAX)
            return false;
        exact = Join(exact, name);
        if (exact.size() >= PATH_MAX)
            return false;
    }
    return !exact.empty();
}

// The path exactly as written, when it names an entry: one lstat answers for
// every component, as each prefix of a path that resolves resolves too.
bool ExactPath(const ParsedPath& parsed, std::string& native)
{
    std::string exact;
    struct stat st;
    if (!JoinExact(parsed, exact) || lstat(exact.c_str(), &st) != 0)
        return false;
    native = std::move(exact);
    return true;
}

int Lookup(const ParsedPath& parsed, std::string& native)
{
    if (ExactPath(parsed, native))
        return 0;
    std::string current = parsed.base;
    bool missing = false;
    for (const std::string& component : parsed.components) {
        std::string name = AnsiToNative(component);
        if (name.size() > NAME_MAX)
            return ENAMETOOLONG;
        if (component == "..") {
            current = Join(current, name);
            continue;
        }
        if (!missing) {
            std::string exact = Join(current, name);
            struct stat st;
            if (lstat(exact.c_str(), &st) != 0) {
                std::string found;
                if (errno != ENOENT)
                    missing = true;
                else if (name != component && lstat(Join(current, component).c_str(), &st) == 0)
                    name = component; // a native UTF-8 name passed through as it is
                else if (FindNoCase(current, component, found))
                    name = found;
                else
                    missing = true; // later components cannot exist either
            }
        }
        current = Join(current, name);
        if (current.size() >= PATH_MAX)
            return ENAMETOOLONG;
    }
    if (current.empty())
        current.assign(1, '.');
    native = std::move(current);
    return 0;
}

// Prefixes the current directory to a relative native path and applies the
// ".." components that result.
bool MakeAbsolute(std::string& native)
{
    if (!native.empty() && native[0] == '/')
        return true;
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) {
        RKSysSetLastErrorFromErrno();
        return false;
    }
    std::string joined = Join(buffer, native);
    std::vector<std::string_view> parts;
    std::string_view s(joined);
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == '/')
            ++i;
        size_t start = i;
        while (i < s.size() && s[i] != '/')
            ++i;
        std::string_view part = s.substr(start, i - start);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view p : parts) {
        out += '/';
        out += p;
    }
    if (out.empty())
        out.assign(1, '/');
    if (out.size() >= PATH_MAX) {
        RKSysSetLastError(ENAMETOOLONG);
        return false;
    }
    native = std::move(out);
    return true;
}

} // namespace

bool RKSysResolvePath(const char* windowsPath, std::string& nativePath)
{
    return RKSysResolvePath(RKSysPathArg(windowsPath), nativePath);
}

bool RKSysResolvePath(RKSysPathArg windowsPath, std::string& nativePath)
{
    ParsedPath parsed;
    int error = Parse(windowsPath, false, parsed);
    if (error == 0)
        error = Lookup(parsed, nativePath);
    if (error != 0) {
        RKSysSetLastError(error);
        return false;
    }
    return true;
}

bool RKSysExactPathByParts(RKSysPathArg windowsPath, std::string& nativePath)
{
    ParsedPath parsed;
    return Parse(windowsPath, false, parsed) == 0 && JoinExact(parsed, nativePath);
}

namespace {

// Parse and JoinExact in one pass, without a list of parts, for a path of
// ASCII parts and no ".." (each part is then its own native name and
// already final): 1 or 0 as they answer, -1 for a path they must take.
int ExactInOnePass(RKSysPathArg arg, std::string& exact)
{
    if (arg.IsNull())
        return 0;
    std::string_view text = arg.View();
    if (text.empty() || text.size() >= 4 * static_cast<size_t>(PATH_MAX) ||
        text.find('\0') != std::string_view::npos)
        return 0;
    if (text.size() >= 4 && text.substr(0, 4) == "\\\\?\\")
        text.remove_prefix(4);
    exact.clear();
    const bool drive = text.size() >= 2 && text[1] == ':' &&
                       ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    if (drive) {
        std::string folder;
        if (!RKSysGetDriveFolder(text[0], folder))
            return 0;
        text.remove_prefix(2);
        // "C:name" with the drive at "/" is relative to the current directory.
        if ((!text.empty() && IsSeparator(text[0])) || folder != "/")
            exact = std::move(folder);
    } else if (IsSeparator(text[0])) {
        exact.assign(1, '/');
    }
    bool tooLong = false;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSeparator(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !IsSeparator(text[i]))
            ++i;
        const std::string_view part = text.substr(start, i - start);
        if (part.empty() || part == ".")
            continue;
        if (part == ".." || !IsAscii(part))
            return -1;
        if (part.size() > NAME_MAX)
            tooLong = true;
        if (!exact.empty() && exact.back() != '/')
            exact += '/';
        exact += part;
        if (exact.size() >= PATH_MAX)
            tooLong = true;
    }
    return !tooLong && !exact.empty() ? 1 : 0;
}

// An absolute path of ASCII parts with single slashes, no "." or ".." and
// nothing too long is already what the one-pass route would build.
bool AlreadyExact(std::string_view text)
{
    if (text.size() < 2 || text.size() >= static_cast<size_t>(PATH_MAX) || text[0] != '/')
        return false;
    size_t start = 1;
    for (size_t i = 1; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '/';
        if (c == '/') {
            const size_t length = i - start;
            if (length == 0 || length > NAME_MAX ||
                (text[start] == '.' && (length == 1 || (length == 2 && text[start + 1] == '.'))))
                return false;
            start = i + 1;
        } else if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

bool RKSysExactPath(RKSysPathArg windowsPath, std::string& nativePath)
{
    if (!windowsPath.IsNull() && AlreadyExact(windowsPath.View())) {
        nativePath.assign(windowsPath.View());
        return true;
    }
    std::string exact;
    const int quick = ExactInOnePass(windowsPath, exact);
    if (quick < 0)
        return RKSysExactPathByParts(windowsPath, nativePath);
    if (quick)
        nativePath = std::move(exact);
    return quick == 1;
}

bool RKSysResolvePathUnder(RKSysPathArg rootFolder, RKSysPathArg windowsPath, std::string& nativePath)
{
    std::string root;
    if (!RKSysResolvePath(rootFolder, root) || !MakeAbsolute(root))
        return false;

    ParsedPath parsed;
    int error = Parse(windowsPath, true, parsed);
    if (error != 0) {
        RKSysSetLastError(error);
        return false;
    }
    std::string result;
    if (parsed.absolute) {
        error = Lookup(parsed, result);
        if (error == 0) {
            bool inside = root == "/" || result == root ||
                          (result.size() > root.size() && result.compare(0, root.size(), root) == 0 &&
                           result[root.size()] == '/');
            if (!inside)
                error = EACCES;
        }
    } else {
        parsed.absolute = true;
        parsed.base = root;
        error = Lookup(parsed, result);
    }
    if (error != 0) {
        RKSysSetLastError(error);
        return false;
    }
    nativePath = std::move(result);
    return true;
}

bool RKSysGetFullPathName(RKSysPathArg path, std::string& fullPath)
{
    std::string native;
    if (!RKSysResolvePath(path, native) || !MakeAbsolute(native))
        return false;
    fullPath = RKSysNativeToAnsi(native);
    return true;
}

std::string RKSysNativeToAnsi(std::string_view nativePath)
{
    return IsAscii(nativePath) ? std::string(nativePath) : RKSysUtf8ToAnsi(nativePath);
}
