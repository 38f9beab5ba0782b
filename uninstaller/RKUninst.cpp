#include "uninstaller/RKUninst.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/RKSysDebug.h"
#include "platform/RKSysDrive.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysFolder.h"
#include "platform/RKSysLongPath.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysRegistry.h"
#include "platform/RKSysSpecialFolder.h"
#include "rklib2/RKUtil2/RKException.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "uninstaller/RKFinishedDialog.h"
#include "uninstaller/RKUninstResources.h"
#include "uninstaller/RKUninstallCollector.h"
#include "uninstaller/RKUninstallProgressDialog.h"

namespace RKUninstImpl {

// Value data larger than this is not read: no path is that long.
constexpr uint32_t kMaxValueData = 1u << 20;

std::string SelfPath()
{
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

// The folder of a path, without its trailing separator, lower case (ASCII).
RKString FolderKey(const char* path)
{
    RKSplitPath split;
    split.Split(path);
    RKString folder = split.GetFolder();
    if (!folder.RemoveSuffix("\\", true))
        folder.RemoveSuffix("/", true);
    folder.MakeLower();
    return folder;
}

void ShowFormatted(RKUninst* app, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    RKString caption;
    caption.LoadString(app ? app->GetResourceInstance() : nullptr, RK_UNINST_TEXT_CAPTION);
    RKSysMessageBox(text, caption, RK_MB_OK | RK_MB_ICONWARNING);
}

} // namespace RKUninstImpl

RKUninst::RKUninst(RKSysInstance instance) : m_instance(instance), m_modulePath(RKUninstImpl::SelfPath())
{
    RegisterThread();
}

RKUninst::~RKUninst()
{
    m_failures.RemoveAll();
    m_files.RemoveAll();
    m_folders.RemoveAll();
}

void RKUninstMessageBoxId(RKUninst* app, uint32_t textId, ...)
{
    RKString format;
    format.LoadString(app ? app->GetResourceInstance() : nullptr, textId);
    va_list args;
    va_start(args, textId);
    RKUninstImpl::ShowFormatted(app, format, args);
    va_end(args);
}

void RKUninstMessageBox(RKUninst* app, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RKUninstImpl::ShowFormatted(app, format, args);
    va_end(args);
}

void RKUninst::Uninstall(const char* keyName)
{
    RKString caption(static_cast<uint32_t>(RK_UNINST_TEXT_CAPTION));
    RKString keyPath(kUninstallKey);
    keyPath.AppendPath(keyName);
    RKSysHKEY key = 0;
    if (RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, keyPath, 0, RK_KEY_READ, &key) != RK_ERROR_SUCCESS) {
        RKString text(static_cast<uint32_t>(RK_UNINST_TEXT_REGISTRY_ERROR));
        RKSysMessageBox(text, caption, RK_MB_OK | RK_MB_ICONWARNING);
        return;
    }
    char name[260] = {};
    uint32_t size = sizeof name - 1;
    if (RKSysRegQueryValueEx(key, "DisplayName", nullptr, name, &size) == RK_ERROR_SUCCESS)
        m_displayName = RKString(name, static_cast<int32_t>(strnlen(name, size)));

    RKString question;
    question.FormatResource(RK_UNINST_TEXT_CONFIRM, static_cast<const char*>(m_displayName));
    if (RKSysMessageBox(question, caption, RK_MB_YESNO | RK_MB_ICONQUESTION) != RK_IDYES) {
        RKSysRegCloseKey(key);
        return;
    }
    CollectValues(key);
    DeleteFiles();
    RemoveFolders();
    RKSysRegCloseKey(key);

    RKString message;
    message.FormatResource(m_failures.GetCount() > 0 ? RK_UNINST_TEXT_PROBLEMS : RK_UNINST_TEXT_SUCCESS,
                           static_cast<const char*>(m_displayName));
    {
        RKFinishedDialog finished(0, &m_failures, m_displayName);
        finished.SetMessage(message);
        finished.DoModal();
    }
    RKSysHKEY parent = 0;
    if (RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, kUninstallKey, 0, RK_KEY_READ | RK_KEY_DELETE, &parent) ==
        RK_ERROR_SUCCESS) {
        RKSysRegDeleteKey(parent, keyName);
        RKSysRegCloseKey(parent);
    }
    if (UpdateSharedRefCount())
        DeleteSelf();
}

void RKUninst::CollectValues(uint32_t key)
{
    using namespace RKUninstImpl;
    RKString tooLong(static_cast<uint32_t>(RK_UNINST_TEXT_DELETE_FAILED));
    RKUninstallCollector collector(m_files, m_folders, m_failures, tooLong);
    // Buffers for the usual path; a value that does not fit is read again
    // with buffers of the sizes the key reports.
    std::vector<char> name(261, '\0');
    std::vector<char> data(1024, '\0');
    for (uint32_t index = 0;; ++index) {
        uint32_t nameLength = static_cast<uint32_t>(name.size());
        uint32_t got = static_cast<uint32_t>(data.size() - 1);
        int32_t result = RKSysRegEnumValue(key, index, name.data(), &nameLength, nullptr, data.data(), &got);
        if (result == RK_ERROR_MORE_DATA) {
            uint32_t maxName = 0, maxData = 0;
            if (RKSysRegQueryInfoKey(key, nullptr, nullptr, nullptr, &maxName, &maxData) != RK_ERROR_SUCCESS)
                break;
            if (name.size() < size_t{maxName} + 1)
                name.assign(size_t{maxName} + 1, '\0');
            nameLength = static_cast<uint32_t>(name.size());
            uint32_t dataSize = 0;
            result = RKSysRegEnumValue(key, index, name.data(), &nameLength, nullptr, nullptr, &dataSize);
            if (result != RK_ERROR_SUCCESS)
                break;
            if (!RKUninstallCollector::IsFileValue(name.data()))
                continue;
            if (dataSize > kMaxValueData) {
                m_failures.AddHead(RKUninstallFailure(RKString(name.data()), tooLong));
                continue;
            }
            if (data.size() < size_t{dataSize} + 1)
                data.assign(size_t{dataSize} + 1, '\0');
            nameLength = static_cast<uint32_t>(name.size());
            got = dataSize;
            if (RKSysRegEnumValue(key, index, name.data(), &nameLength, nullptr, data.data(), &got) != RK_ERROR_SUCCESS)
                continue; // changed meanwhile: skipped rather than guessed
        } else if (result != RK_ERROR_SUCCESS) {
            break; // the end of the values (or the key went away)
        } else if (!RKUninstallCollector::IsFileValue(name.data())) {
            continue;
        }
        data[got] = '\0';
        collector.AddValue(name.data(), data.data(), got);
    }
}

void RKUninst::DeleteFiles()
{
    RKUninstallProgressDialog progress(0);
    RKString caption(static_cast<uint32_t>(RK_UNINST_TEXT_CAPTION));
    const int32_t count = m_files.GetCount();
    const int32_t step = count ? 100 / count : 0;
    int32_t percent = 0;
    while (!m_files.IsEmpty()) {
        RKString path = m_files.RemoveHead();
        char longPath[260] = {};
        std::string corrected;
        if (RKSysGetLongPathName(static_cast<const char*>(path), corrected) && corrected.size() < sizeof longPath)
            std::memcpy(longPath, corrected.c_str(), corrected.size() + 1);
        else
            std::strncpy(longPath, path, sizeof longPath - 1);
        progress.SetPercent(percent);
        progress.SetFileText(longPath);

        RKString errorText;
        uint32_t attributes = RKSysGetFileAttributes(static_cast<const char*>(path));
        if (attributes == RK_INVALID_FILE_ATTRIBUTES) {
            errorText.LoadString(m_instance, RK_UNINST_TEXT_NOT_FOUND);
        } else {
            bool keep = false;
            if (attributes & RK_FILE_ATTRIBUTE_READONLY) {
                RKString question;
                question.FormatResource(RK_UNINST_TEXT_READ_ONLY, longPath);
                int answer = RKSysMessageBox(question, caption,
                                             RK_MB_YESNO | RK_MB_ICONQUESTION | RKSysMessageBoxWindow::MB_DEFBUTTON2);
                if (answer == RK_IDYES)
                    RKSysSetFileAttributes(static_cast<const char*>(path), attributes & ~RK_FILE_ATTRIBUTE_READONLY);
                else
                    keep = true; // unlink would ignore the mode: the user's No must hold
            }
            if (keep || !RKSysDeleteFile(static_cast<const char*>(path)))
                errorText.LoadString(m_instance, RK_UNINST_TEXT_DELETE_FAILED);
        }
        if (!errorText.IsEmpty())
            m_failures.AddHead(RKUninstallFailure(path, errorText));
        percent += step;
    }
    progress.SetPercent(100);
}

bool RKUninst::IsDriveOrRoot(const char* folder)
{
    if (!folder || !*folder)
        return true;
    std::string text(folder);
    while (text.size() > 1 && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
    if (text == "\\" || text == "/" || (text.size() == 2 && text[1] == ':'))
        return true;
    if (text.size() >= 2 && (text[0] == '\\' || text[0] == '/') && text[0] == text[1] &&
        text.find_first_of("\\/", 2) == std::string::npos)
        return true; // a network host
    std::string native;
    if (!RKSysResolvePath(text.c_str(), native))
        return true; // unknown form: leave it alone
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (native == "/")
        return true;
    for (const RKSysDriveInfo& drive : RKSysGetDrives()) {
        std::string root = drive.folder;
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        if (root == native)
            return true;
    }
    return false;
}

void RKUninst::RemoveFolders()
{
    while (!m_folders.IsEmpty()) {
        RKString folder = m_folders.RemoveHead();
        for (;;) {
            if (IsDriveOrRoot(folder) || !RKSysRemoveFolder(static_cast<const char*>(folder)))
                break;
            const char* text = folder;
            const char* last = std::strrchr(text, '\\');
            if (!last)
                break;
            folder = folder.Left(static_cast<int32_t>(last - text));
            if (!std::strchr(static_cast<const char*>(folder), '\\'))
                break;
        }
    }
}

bool RKUninst::UpdateSharedRefCount()
{
    using namespace RKUninstImpl;
    bool result = true;
    RKString own = FolderKey(m_modulePath.c_str());
    std::string windows;
    if (!RKSysGetSpecialFolder(RKSysSpecialFolder::Windows, windows))
        return true;
    RKString shared(windows.c_str());
    if (!shared.RemoveSuffix("\\", true))
        shared.RemoveSuffix("/", true);
    shared.MakeLower();
    if (own.GetLength() != shared.GetLength() ||
        std::memcmp(static_cast<const char*>(own), static_cast<const char*>(shared), own.GetLength()) != 0)
        return true;

    RKSysHKEY key = 0;
    int32_t opened = RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, kSharedKey, 0, RK_KEY_ALL_ACCESS, &key);
    if (opened == RK_ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != RK_ERROR_SUCCESS)
        return false; // there but not ours to change: other products may still count on the copy
    uint32_t count = 0;
    uint32_t size = sizeof count;
    uint8_t bytes[4] = {};
    if (RKSysRegQueryValueEx(key, kSharedCount, nullptr, bytes, &size) == RK_ERROR_SUCCESS && size == 4) {
        count = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
        if (count > 0)
            --count; // a stored 0 counts as the last user
    }
    if (count != 0) {
        uint8_t out[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                          static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
        if (RKSysRegSetValueEx(key, kSharedCount, RK_REG_DWORD, out, sizeof out) == RK_ERROR_SUCCESS)
            result = false;
        else
            result = false; // not written: keep the copy rather than strand other products
    } else {
        RKSysRegDeleteValue(key, kSharedCount);
    }
    uint32_t subKeys = 0, values = 0;
    bool empty = RKSysRegQueryInfoKey(key, &subKeys, nullptr, &values, nullptr, nullptr) == RK_ERROR_SUCCESS &&
                 subKeys == 0 && values == 0;
    RKSysRegCloseKey(key);
    if (empty) {
        RKSysHKEY software = 0;
        if (RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE", 0, RK_KEY_ALL_ACCESS, &software) == RK_ERROR_SUCCESS) {
            RKSysRegDeleteKey(software, "Brenvale");
            RKSysRegCloseKey(software);
        }
    }
    return result;
}

void RKUninst::DeleteSelf()
{
    if (m_modulePath.empty() || unlink(m_modulePath.c_str()) != 0)
        return;
    size_t slash = m_modulePath.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        rmdir(m_modulePath.substr(0, slash).c_str()); // only when empty
}

int RKUninstMain(RKSysInstance instance, const char* commandLine)
{
    RKUninst app(instance);
    char keyName[256] = {};
    const char* line = commandLine ? commandLine : "";
    if (*line == '"')
        ++line;
    size_t length = std::strlen(line);
    if (length && line[length - 1] == '"')
        --length;
    if (length == 0 || length > 255) {
        RKString caption(instance, RK_UNINST_TEXT_CAPTION);
        RKString text(instance, RK_UNINST_TEXT_NO_PRODUCT);
        RKSysMessageBox(text, caption, RK_MB_OK | RK_MB_ICONWARNING);
        return -1;
    }
    std::memcpy(keyName, line, length);
    try {
        app.Uninstall(keyName);
    } catch (RKNewFailException& e) {
        e.Report();
    } catch (RKException* e) {
        e->Report();
        delete e;
    } catch (RKException& e) {
        e.Report();
    } catch (std::exception& e) {
        RKUninstMessageBox(&app, "%s", e.what());
    } catch (...) {
        RKUninstMessageBoxId(&app, RK_UNINST_TEXT_UNKNOWN_EXCEPTION);
    }
    return 0;
}
