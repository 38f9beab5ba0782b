#include "rklib2/RKDatabase/RKConnectString.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "platform/RKSysODBC.h"
#include "platform/RKSysPath.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include <string>

namespace RKConnectStringImpl {

std::mutex& FolderLock()
{
    static std::mutex m;
    return m;
}

// Set by RKSetDefaultFileDSNFolder; empty: the driver manager's own.
RKString& Folder()
{
    static RKString folder;
    return folder;
}

// Where a pair's value ends: at the next ";" or the end, after a braced
// value's closing "}" ("}}" inside stands for one "}").
int32_t ValueEnd(const RKString& s, int32_t from)
{
    if (from < s.GetLength() && s.GetAt(from) == '{') {
        int32_t i = from + 1;
        while (i < s.GetLength()) {
            if (s.GetAt(i) == '}') {
                if (i + 1 < s.GetLength() && s.GetAt(i + 1) == '}') {
                    i += 2;
                    continue;
                }
                int32_t semi = s.FindChar(';', i + 1);
                return semi < 0 ? s.GetLength() : semi;
            }
            ++i;
        }
        return s.GetLength();
    }
    int32_t end = s.FindChar(';', from);
    return end < 0 ? s.GetLength() : end;
}

// A value as the driver reads it: braces taken off and "}}" made "}".
RKString Unbrace(const RKString& v)
{
    const int32_t n = v.GetLength();
    if (n < 2 || v.GetAt(0) != '{' || v.GetAt(n - 1) != '}')
        return v;
    std::string out;
    for (int32_t i = 1; i < n - 1; ++i) {
        out += v.GetAt(i);
        if (v.GetAt(i) == '}' && i + 1 < n - 1 && v.GetAt(i + 1) == '}')
            ++i;
    }
    return RKString(out.c_str(), int32_t(out.size()));
}

// A credential as a pair value: braced when it holds ";", "{" or "}" or
// begins or ends with a blank, so no text of a reader's can add pairs.
RKString Quote(const RKString& v)
{
    const int32_t n = v.GetLength();
    bool plain = n == 0 || (v.GetAt(0) != ' ' && v.GetAt(n - 1) != ' ');
    for (int32_t i = 0; plain && i < n; ++i)
        plain = v.GetAt(i) != ';' && v.GetAt(i) != '{' && v.GetAt(i) != '}';
    if (plain)
        return v;
    std::string out = "{";
    for (int32_t i = 0; i < n; ++i) {
        out += v.GetAt(i);
        if (v.GetAt(i) == '}')
            out += '}';
    }
    out += '}';
    return RKString(out.c_str(), int32_t(out.size()));
}

// The value after the key up to the next ";" or the end; "" without the key.
RKString ValueOf(const RKString& s, const char* key)
{
    int32_t at = s.Find(key);
    if (at < 0)
        return RKString();
    int32_t from = at + int32_t(std::strlen(key));
    int32_t end = ValueEnd(s, from);
    return s.Mid(from, end - from > 0 ? end - from : 0).Left(end - from);
}

void RemovePair(RKString& s, const char* key)
{
    int32_t at = s.Find(key);
    if (at < 0)
        return;
    const int32_t from = at + int32_t(std::strlen(key));
    int32_t next = from < s.GetLength() && s.GetAt(from) == '{' ? ValueEnd(s, from) : s.FindChar(';', at + 4);
    if (next < 0 || next >= s.GetLength()) {
        s = s.Left(at);
        return;
    }
    RKString before = at > 0 ? s.Left(at - 1) : RKString();
    s = before + s.Mid(next);
}

bool Pattern(const char* text, size_t minimum, const char* shape)
{
    // shape: 'd' a digit, any other character itself; characters past the
    // shape's end must be digits.
    if (!text)
        return false;
    size_t n = std::strlen(text);
    if (n < minimum)
        return false;
    size_t k = std::strlen(shape);
    for (size_t i = 0; i < n; ++i) {
        char want = i < k ? shape[i] : 'd';
        if (want == 'd') {
            if (text[i] < '0' || text[i] > '9')
                return false;
        } else if (text[i] != want) {
            return false;
        }
    }
    return true;
}

RKString DirectoryOf(const char* path)
{
    RKSplitPath parts;
    parts.Split(path);
    RKString d = RKString(parts.drive) + parts.directory;
    if (d.GetLength() > 0 && (d.GetAt(d.GetLength() - 1) == '\\' || d.GetAt(d.GetLength() - 1) == '/'))
        d = d.Left(d.GetLength() - 1);
    return d;
}

} // namespace RKConnectStringImpl

RKString RKGetDefaultFileDSNFolder()
{
    {
        std::lock_guard<std::mutex> lock(RKConnectStringImpl::FolderLock());
        if (!RKConnectStringImpl::Folder().IsEmpty())
            return RKConnectStringImpl::Folder();
    }
    return RKString(RKSysNativeToAnsi(RKSysODBCFileDSNFolder()).c_str());
}

void RKSetDefaultFileDSNFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(RKConnectStringImpl::FolderLock());
    RKConnectStringImpl::Folder() = folder ? folder : "";
}

RKString RKGetDataSourceFromConnectString(const RKString& connect, bool makeRelative)
{
    bool fileDsn = true;
    int32_t at = connect.Find("FILEDSN");
    if (at < 0) {
        fileDsn = false;
        at = connect.Find("DSN");
    }
    if (at < 0)
        return RKString();
    int32_t semi = connect.FindChar(';', at);
    RKString part = semi < 0 ? connect.Mid(at) : connect.Mid(at, semi - at + 1);
    if (fileDsn && makeRelative) {
        RKString folder = RKGetDefaultFileDSNFolder();
        if (folder.GetLength() == 0) {
            folder = "\\";
        } else {
            char last = folder.GetAt(folder.GetLength() - 1);
            if (last != '\\' && last != '/')
                folder += folder.FindChar('\\') >= 0 ? '\\' : '/';
        }
        int32_t f = part.Find(folder.GetText());
        if (f >= 0)
            part = part.Left(f) + part.Mid(f + folder.GetLength());
    }
    if (fileDsn && part.Find(":\\") < 0) {
        int32_t colon = part.FindChar(':');
        if (colon >= 0)
            part = part.Left(colon + 1) + "\\" + part.Mid(colon + 1);
    }
    return part;
}

void RKSetConnectCredentials(RKString& connect, const RKString& user, const RKString& password, bool keepExisting)
{
    if (connect.GetLength() == 0)
        return;
    const bool mysql = RKIsMySQLConnectString(connect);
    const char* userKey = mysql ? "User=" : "UID=";
    const char* passwordKey = mysql ? "Password=" : "PWD=";
    if (connect.Find(userKey) >= 0 && (user.GetLength() > 0 || !keepExisting))
        RKConnectStringImpl::RemovePair(connect, userKey);
    if (connect.Find(passwordKey) >= 0 && (password.GetLength() > 0 || !keepExisting))
        RKConnectStringImpl::RemovePair(connect, passwordKey);
    if (user.GetLength() > 0)
        connect += RKString("UID=") + RKConnectStringImpl::Quote(user) + ";";
    if (password.GetLength() > 0)
        connect += RKString("PWD=") + RKConnectStringImpl::Quote(password) + ";";
}

RKString RKGetUserFromConnectString(const RKString& connect)
{
    return RKConnectStringImpl::Unbrace(RKConnectStringImpl::ValueOf(connect, "UID="));
}

RKString RKGetPasswordFromConnectString(const RKString& connect)
{
    return RKConnectStringImpl::Unbrace(RKConnectStringImpl::ValueOf(connect, "PWD="));
}

bool RKIsMySQLConnectString(const RKString& connect)
{
    if (connect.Find("DRIVER=") < 0)
        return false;
    RKString v = RKConnectStringImpl::ValueOf(connect, "DRIVER=");
    if (v.GetLength() > 0 && v.GetAt(0) == '{')
        v = v.GetLength() >= 2 ? v.Mid(1, v.GetLength() - 2).Left(v.GetLength() - 2) : RKString();
    v.MakeUpper();
    return std::strcmp(v.GetText(), "MYSQL") == 0;
}

void RKGetDataFolderFromConnectString(const RKString& connect, RKString& folder)
{
    folder.Empty();
    int32_t at = connect.Find(":\\");
    while (at >= 0) {
        if (at >= 1) {
            int32_t end = connect.FindChar(';', at + 3);
            if (end < 0)
                end = connect.GetLength();
            RKString path = connect.Mid(at - 1, end - (at - 1)).Left(end - (at - 1));
            int32_t start = connect.ReverseFindChar(';', at) + 1;
            RKString key = at - 2 > start ? connect.Mid(start, at - 2 - start).Left(at - 2 - start) : RKString();
            key.MakeUpper();
            if (std::strcmp(key.GetText(), "DRIVER") != 0 && std::strcmp(key.GetText(), "PARADOXNETPATH") != 0) {
                folder = path;
                if (std::strcmp(key.GetText(), "DEFAULTDIR") != 0)
                    break;
            }
        }
        at = connect.Find(":\\", at + 3);
    }
    if (folder.GetLength() > 0 && folder.GetAt(folder.GetLength() - 1) == '\\')
        folder = folder.Left(folder.GetLength() - 1);
}

void RKRelocateConnectString(RKString& connect, const RKString& filePath)
{
    RKString folder;
    RKGetDataFolderFromConnectString(connect, folder);
    if (folder.GetLength() == 0)
        return;
    // The stored folder names the author's disk: it is tested through the
    // files area's path rules, and what replaces it is native, since drivers
    // open the path themselves.
    RKString oldFolder;
    std::string native;
    struct stat st;
    if (RKSysResolvePath(folder.GetText(), native) && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        oldFolder = folder;
    else
        oldFolder = RKConnectStringImpl::DirectoryOf(folder.GetText());
    if (oldFolder.GetLength() == 0)
        return;
    std::string newNative;
    RKString newFolder = RKConnectStringImpl::DirectoryOf(filePath.GetText());
    const bool madeNative = RKSysResolvePath(newFolder.GetText(), newNative);
    if (madeNative) {
        while (newNative.size() > 1 && newNative.back() == '/')
            newNative.pop_back();
        newFolder = RKSysNativeToAnsi(newNative).c_str();
    }
    std::string text(connect.GetText(), size_t(connect.GetLength()));
    const std::string from(oldFolder.GetText(), size_t(oldFolder.GetLength()));
    const std::string to(newFolder.GetText(), size_t(newFolder.GetLength()));
    size_t at = 0;
    for (int32_t n = 0; n <= 500; ++n) {
        at = text.find(from, at);
        if (at == std::string::npos)
            break;
        text.replace(at, from.size(), to);
        at += to.size();
        // The rest of the value is a path below the new folder.
        for (size_t i = at; madeNative && i < text.size() && text[i] != ';'; ++i)
            if (text[i] == '\\')
                text[i] = '/';
    }
    connect = RKString(text.c_str(), int32_t(text.size()));
}

bool RKIsTimestampText(const char* text) { return RKConnectStringImpl::Pattern(text, 19, "dddd-dd-dd dd:dd:dd."); }

bool RKIsTimeText(const char* text) { return RKConnectStringImpl::Pattern(text, 8, "dd:dd:dd."); }

bool RKIsDateText(const char* text)
{
    return text && std::strlen(text) == 10 && RKConnectStringImpl::Pattern(text, 10, "dddd-dd-dd");
}
