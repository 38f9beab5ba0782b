#include "PLXCommon/Publication/RKConnectString.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "rklib2/RKUtil2/RKSplitPath.h"

namespace RKConnectStringImpl {

std::mutex& FolderLock()
{
    static std::mutex m;
    return m;
}

RKString& Folder()
{
    static RKString folder("/etc/ODBCDataSources");
    return folder;
}

// The value after the key up to the next ";" or the end; "" without the key.
RKString ValueOf(const RKString& s, const char* key)
{
    int32_t at = s.Find(key);
    if (at < 0)
        return RKString();
    int32_t from = at + int32_t(std::strlen(key));
    int32_t end = s.FindChar(';', from);
    if (end < 0)
        end = s.GetLength();
    return s.Mid(from, end - from > 0 ? end - from : 0).Left(end - from);
}

void RemovePair(RKString& s, const char* key)
{
    int32_t at = s.Find(key);
    if (at < 0)
        return;
    int32_t next = s.FindChar(';', at + 4);
    if (next < 0) {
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
    std::lock_guard<std::mutex> lock(RKConnectStringImpl::FolderLock());
    return RKConnectStringImpl::Folder();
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
        connect += RKString("UID=") + user + ";";
    if (password.GetLength() > 0)
        connect += RKString("PWD=") + password + ";";
}

RKString RKGetUserFromConnectString(const RKString& connect) { return RKConnectStringImpl::ValueOf(connect, "UID="); }

RKString RKGetPasswordFromConnectString(const RKString& connect)
{
    return RKConnectStringImpl::ValueOf(connect, "PWD=");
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
    RKString oldFolder;
    struct stat st;
    if (::stat(folder.GetText(), &st) == 0 && S_ISDIR(st.st_mode)) {
        oldFolder = folder;
        if (oldFolder.GetAt(oldFolder.GetLength() - 1) == '\\')
            oldFolder = oldFolder.Left(oldFolder.GetLength() - 1);
    } else {
        oldFolder = RKConnectStringImpl::DirectoryOf(folder.GetText());
    }
    RKString newFolder = RKConnectStringImpl::DirectoryOf(filePath.GetText());
    if (oldFolder.GetLength() == 0)
        return;
    connect.Replace(oldFolder.GetText(), newFolder.GetText(), 500);
}

bool RKIsTimestampText(const char* text) { return RKConnectStringImpl::Pattern(text, 19, "dddd-dd-dd dd:dd:dd."); }

bool RKIsTimeText(const char* text) { return RKConnectStringImpl::Pattern(text, 8, "dd:dd:dd."); }

bool RKIsDateText(const char* text)
{
    return text && std::strlen(text) == 10 && RKConnectStringImpl::Pattern(text, 10, "dddd-dd-dd");
}
