#pragma once
// Windows-style paths from publications and scripts mapped onto this disk.
//
// Every path handed to the files area is text in the ANSI code page, written
// the Windows way ("C:\\Pub\\Data\\a.txt", "..\\Sounds\\x.wav") or the native
// way ("/home/u/x"); both separators are accepted. Native results are UTF-8.
// Failures answer false and set the last error (RKSysError): EINVAL for no
// path or a NUL byte inside a counted path, ENOENT for an empty path or a
// drive letter that names nothing, ENAMETOOLONG for a name over NAME_MAX or a
// result over PATH_MAX bytes, EACCES for a path that leaves a fixed root.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// A path argument: a NUL-terminated text (null is accepted and refused as no
// path) or a counted text, whose embedded NUL bytes are refused.
class RKSysPathArg {
public:
    RKSysPathArg(const char* text) : m_data(text), m_size(text ? std::strlen(text) : 0), m_null(!text) {}
    RKSysPathArg(std::string_view text) : m_data(text.data()), m_size(text.size()), m_null(false) {}
    RKSysPathArg(const std::string& text) : m_data(text.data()), m_size(text.size()), m_null(false) {}

    bool IsNull() const { return m_null; }
    std::string_view View() const { return m_null ? std::string_view() : std::string_view(m_data, m_size); }

private:
    const char* m_data;
    size_t m_size;
    bool m_null;
};

// Turns a Windows-style path into a native one: "\\" and "/" separate, a drive
// letter names its folder (RKSysGetDriveFolder; "C:" is "/"), "." and ".."
// are applied to the text (".." at a root stays there), and each component
// that exists is found ignoring case, the real on-disk name being used.
// Components that do not exist are kept as given, so that files can be
// created. A relative path stays relative to the current directory.
bool RKSysResolvePath(const char* windowsPath, std::string& nativePath);
bool RKSysResolvePath(RKSysPathArg windowsPath, std::string& nativePath);

// What RKSysResolvePath answers when the path as written names an entry, made
// without looking at the disk: a caller about to open or stat the path tries
// this first and resolves only when that fails, saving the lookup's lstat.
bool RKSysExactPath(RKSysPathArg windowsPath, std::string& nativePath);
// The same by the general route of parts (the tests compare the two).
bool RKSysExactPathByParts(RKSysPathArg windowsPath, std::string& nativePath);

// The same inside a folder the caller fixes: a relative path is taken from
// rootFolder, an absolute one must lie inside it, and a ".." that would climb
// above rootFolder is refused (EACCES). The result is absolute.
bool RKSysResolvePathUnder(RKSysPathArg rootFolder, RKSysPathArg windowsPath, std::string& nativePath);

// Absolute, resolved form of a path, as ANSI text with "/" separators
// (GetFullPathName).
bool RKSysGetFullPathName(RKSysPathArg path, std::string& fullPath);

// A native (UTF-8) path as ANSI text for callers that keep paths in RKString.
// Characters the code page lacks become '?', which path resolution matches
// against the same on-disk names again.
std::string RKSysNativeToAnsi(std::string_view nativePath);
