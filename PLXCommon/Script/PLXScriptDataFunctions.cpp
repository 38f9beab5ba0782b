#include "PLXCommon/Script/PLXScriptDataFunctions.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <vector>

#include "PLXCommon/Actions/PLXFileHandlingAction.h"
#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Player/PLXReportFiles.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Publication/PLXPublication.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysFileFind.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysVersion.h"
#include "platform/RKSysTrash.h"
#include "rklib2/RKUtil2/RKDirectoryBuilder.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "PLXCommon/Script/PLXScriptMethodReply.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysProfile.h"
#include "platform/RKSysRegistry.h"
#include "rklib2/RKUtil2/RKString.h"

namespace PLXScriptDataFunctionsDetail {

using PLXScriptMethodReply::Answer;

constexpr uint32_t kRegistryBuffer = 1024;
constexpr uint32_t kProfileBuffer = 2048;
constexpr uint32_t kYesNoCancel = 0x0003; // the message box's Yes, No and Cancel

std::string Text(const RKScriptValue& value)
{
    return PLXScriptMethodReply::TextOf(value);
}

using PLXScriptMethodReply::TextValue;

std::string Translated(int32_t number)
{
    PLXApp* app = PLXApp::GetCurrent();
    if (!app)
        return {};
    const RKString text = app->GetTranslatedText(number);
    return std::string(text.GetText(), size_t(text.GetLength()));
}

bool HostAllows()
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    const int32_t mode = player ? player->GetHostMode() : 1;
    return mode == 0 || mode == 1;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(RKSysCharUpper(uint8_t(c)));
    return text;
}

// The writable roots, and a sub-key under "software\".
bool WritableKey(const std::string& path, uint32_t& root, std::string& subKey)
{
    if (!PLXScriptDataFunctions::SplitKeyPath(path, root, subKey))
        return false;
    if (root != RK_HKEY_CURRENT_USER && root != RK_HKEY_LOCAL_MACHINE)
        return false;
    return subKey.size() >= 9 && Upper(subKey.substr(0, 9)) == "SOFTWARE\\";
}

#define PLX_DATA_FUNCTION(name)                                                                                      \
    RKScriptStatus& name(RKScriptStatus& status, RKScriptExecutionContext* context, RKScriptValue* args,           \
                         int32_t count, const RKScriptValue&)

PLX_DATA_FUNCTION(ReadRegistryKey)
{
    uint32_t root = 0;
    std::string subKey;
    RKSysHKEY key = 0;
    if (count < 2 || !PLXScriptDataFunctions::SplitKeyPath(Text(args[0]), root, subKey) ||
        RKSysRegOpenKeyEx(root, subKey.c_str(), 0, RK_KEY_QUERY_VALUE, &key) != RK_ERROR_SUCCESS)
        return Answer(status, context, TextValue(""));
    const std::string name = Text(args[1]);
    char buffer[kRegistryBuffer] = {};
    uint32_t type = 0, size = sizeof buffer;
    const int32_t result = RKSysRegQueryValueEx(key, name.c_str(), &type, buffer, &size);
    RKSysRegCloseKey(key);
    if (result != RK_ERROR_SUCCESS)
        return Answer(status, context, TextValue(""));
    if (type == RK_REG_DWORD && size == 4) {
        uint32_t number;
        std::memcpy(&number, buffer, 4);
        return Answer(status, context, RKScriptValue(double(number)));
    }
    // The buffer was zeroed: a full one still has its last byte as an end
    // only when the value left room for it.
    buffer[sizeof buffer - 1] = 0;
    return Answer(status, context, TextValue(buffer));
}

PLX_DATA_FUNCTION(WriteRegistryValue)
{
    uint32_t root = 0;
    std::string subKey;
    RKSysHKEY key = 0;
    if (count < 3 || !HostAllows() || !WritableKey(Text(args[0]), root, subKey) ||
        RKSysRegCreateKeyEx(root, subKey.c_str(), RK_REG_OPTION_NON_VOLATILE, RK_KEY_WRITE, &key) != RK_ERROR_SUCCESS)
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    const std::string name = Text(args[1]);
    int32_t result;
    const RKScriptValueKind kind = args[2].GetKind();
    if (kind == RKScriptKindBoolean || kind == RKScriptKindNumber) {
        const uint32_t number = uint32_t(args[2].ToInteger());
        result = RKSysRegSetValueEx(key, name.c_str(), RK_REG_DWORD, &number, 4);
    } else {
        const std::string text = Text(args[2]);
        result = RKSysRegSetValueEx(key, name.c_str(), RK_REG_SZ, text.c_str(), uint32_t(text.size() + 1));
    }
    RKSysRegCloseKey(key);
    return Answer(status, context, RKScriptValue::MakeBoolean(result == RK_ERROR_SUCCESS));
}

PLX_DATA_FUNCTION(DeleteRegistryValue)
{
    uint32_t root = 0;
    std::string subKey;
    RKSysHKEY key = 0;
    if (count < 2 || !HostAllows() || !WritableKey(Text(args[0]), root, subKey) ||
        RKSysRegOpenKeyEx(root, subKey.c_str(), 0, RK_KEY_WRITE, &key) != RK_ERROR_SUCCESS)
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    const std::string name = Text(args[1]);
    const int32_t result = RKSysRegDeleteValue(key, name.c_str());
    RKSysRegCloseKey(key);
    return Answer(status, context, RKScriptValue::MakeBoolean(result == RK_ERROR_SUCCESS));
}

PLX_DATA_FUNCTION(GetINIFileData)
{
    if (count < 3)
        return Answer(status, context, PLXScriptMethodReply::Null());
    const std::string file = Text(args[0]), section = Text(args[1]), key = Text(args[2]);
    char buffer[kProfileBuffer];
    RKSysGetPrivateProfileString(section.c_str(), key.c_str(), "", buffer, sizeof buffer, file.c_str());
    return Answer(status, context, TextValue(buffer));
}

PLX_DATA_FUNCTION(GetINISectionData)
{
    if (count < 2)
        return Answer(status, context, PLXScriptMethodReply::Null());
    const std::string file = Text(args[0]), section = Text(args[1]);
    char buffer[kProfileBuffer];
    const uint32_t length = RKSysGetPrivateProfileSection(section.c_str(), buffer, sizeof buffer, file.c_str());
    std::string joined;
    for (uint32_t at = 0; at < length;) {
        const size_t n = std::strlen(buffer + at);
        joined.append(buffer + at, n);
        joined += '\n';
        at += uint32_t(n) + 1;
    }
    return Answer(status, context, TextValue(joined));
}

PLX_DATA_FUNCTION(FileExists)
{
    if (count < 1 || !HostAllows())
        return Answer(status, context, RKScriptValue(0));
    const std::string path = Text(args[0]);
    return Answer(status, context, RKScriptValue(PLXScriptDataFunctions::FileState(path.c_str())));
}


// Writes go only where the file-writing check allows; it answers the
// checked native path.
bool MayWrite(const std::string& path, std::string& native)
{
    // The question goes over the publication's window, where the reader sees it.
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return PLXFileAccess::MayWrite(path.c_str(), player ? player->GetReaderWindow() : 0, &native);
}

PLX_DATA_FUNCTION(SetINIFileData)
{
    if (count < 4 || !HostAllows())
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    const std::string file = RKSysProfileFilePath(Text(args[0]).c_str());
    const std::string section = Text(args[1]), key = Text(args[2]), value = Text(args[3]);
    std::string native;
    const bool written = !file.empty() && MayWrite(file, native) &&
                         RKSysWritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), native.c_str());
    return Answer(status, context, RKScriptValue::MakeBoolean(written));
}

PLX_DATA_FUNCTION(DeleteFile)
{
    if (count < 1 || !HostAllows())
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    const bool confirm = count > 1 && args[1].ToBoolean();
    const bool toTrash = count > 2 && args[2].ToBoolean();
    std::vector<std::string> files;
    if (!PLXScriptDataFunctions::ListFilesToDelete(Text(args[0]), files) || files.empty())
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    // Every file passes the writing check before anything is deleted.
    std::vector<std::string> natives;
    for (const std::string& f : files) {
        std::string native;
        if (MayWrite(f, native))
            natives.push_back(native);
    }
    if (natives.empty())
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    if (toTrash) {
        if (confirm) {
            const std::string question = "Move " + std::to_string(natives.size()) + " file(s) to the trash?";
            if (RKSysMessageBox(question.c_str(), Translated(161).c_str(), RK_MB_YESNO | RK_MB_ICONQUESTION) != RK_IDYES)
                return Answer(status, context, RKScriptValue::MakeBoolean(false));
        }
        return Answer(status, context, RKScriptValue::MakeBoolean(RKSysMoveToTrash(natives)));
    }
    bool last = false;
    for (size_t i = 0; i < natives.size(); ++i) {
        if (confirm) {
            RKSplitPath split;
            split.Split(natives[i].c_str());
            const std::string format = Translated(3321);
            const std::string name = std::string(split.fileName) + split.extension;
            const std::string message =
                PLXFileHandlingAction::FormatWithPath(format.empty() ? "%s" : format.c_str(), name);
            const bool more = natives.size() - i > 2;
            const int answer = RKSysMessageBox(message.c_str(), Translated(161).c_str(),
                                               (more ? kYesNoCancel : RK_MB_YESNO) | RK_MB_ICONQUESTION);
            if (answer == RK_IDCANCEL)
                break;
            if (answer != RK_IDYES)
                continue;
        }
        last = unlink(natives[i].c_str()) == 0;
    }
    return Answer(status, context, RKScriptValue::MakeBoolean(last));
}

PLX_DATA_FUNCTION(CopyFile)
{
    if (count < 2 || !HostAllows())
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    const bool confirm = count > 2 && args[2].ToBoolean();
    std::string source = Text(args[0]), destination = Text(args[1]);
    if (!PLXScriptDataFunctions::CopyDestination(source, destination))
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    std::string native;
    if (!MayWrite(destination, native))
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    if (confirm && RKSysFileExists(native.c_str())) {
        const std::string format = Translated(3326);
        const std::string message =
            PLXFileHandlingAction::FormatWithPath(format.empty() ? "%s" : format.c_str(), destination);
        if (RKSysMessageBox(message.c_str(), Translated(161).c_str(), RK_MB_YESNO | RK_MB_ICONWARNING) != RK_IDYES)
            return Answer(status, context, RKScriptValue::MakeBoolean(false));
    }
    RKDirectoryBuilder::CreateFolders(native.c_str());
    return Answer(status, context, RKScriptValue::MakeBoolean(PLXScriptDataFunctions::CopyOver(source, native)));
}

PLX_DATA_FUNCTION(GetFileVersion)
{
    if (count < 1 || !HostAllows())
        return Answer(status, context, TextValue(""));
    const std::string path = Text(args[0]);
    RKSysRegisterVersionLibrary();
    void* library = RKSysLoadLibrary("Version");
    auto* query = library ? reinterpret_cast<RKSysVerQueryValueProc>(RKSysGetProcAddress(library, "VerQueryValueA"))
                          : nullptr;
    auto* read = library ? reinterpret_cast<RKSysGetFileVersionInfoProc>(RKSysGetProcAddress(library, "GetFileVersionInfoA"))
                         : nullptr;
    auto* size = library ? reinterpret_cast<RKSysGetFileVersionInfoSizeProc>(
                               RKSysGetProcAddress(library, "GetFileVersionInfoSizeA"))
                         : nullptr;
    std::string version;
    uint32_t handle = 0;
    const uint32_t length = query && read && size ? size(path.c_str(), &handle) : 0;
    std::vector<uint8_t> block(length);
    void* value = nullptr;
    uint32_t valueLength = 0;
    if (length && read(path.c_str(), handle, length, block.data()) &&
        query(block.data(), "\\VarFileInfo\\Translation", &value, &valueLength) && valueLength >= 4) {
        const auto* pair = static_cast<const uint8_t*>(value);
        char name[64];
        std::snprintf(name, sizeof name, "\\StringFileInfo\\%04x%04x\\FileVersion", unsigned(pair[0] | pair[1] << 8),
                      unsigned(pair[2] | pair[3] << 8));
        if (query(block.data(), name, &value, &valueLength) && value)
            version = static_cast<const char*>(value);
    }
    if (library)
        RKSysFreeLibrary(library);
    return Answer(status, context, TextValue(version));
}

int32_t ReportNumber(const RKScriptValue* args, int32_t count, int32_t at, int32_t lowest)
{
    const int32_t number = count > at ? args[at].ToInteger() : 0;
    return number < lowest ? lowest : number > 4 ? 4 : number;
}

PLXReportFiles* Reports(bool create)
{
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return player ? player->GetReportFiles(create) : nullptr;
}

PLX_DATA_FUNCTION(ReportSetFilename)
{
    const std::string name = count > 0 ? Text(args[0]) : std::string();
    const bool append = count > 1 ? args[1].ToBoolean() : true;
    const int32_t number = ReportNumber(args, count, 2, 0);
    PLXReportFiles* reports = name.empty() ? nullptr : Reports(true);
    if (!reports)
        return Answer(status, context, RKScriptValue::MakeBoolean(false));
    // The report files make the writing check themselves.
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    return Answer(status, context,
                  RKScriptValue::MakeBoolean(
                      reports->SetFile(number, name.c_str(), append, nullptr, player ? player->GetReaderWindow() : 0)));
}

PLX_DATA_FUNCTION(ReportGetFilename)
{
    RKString name;
    if (PLXReportFiles* reports = Reports(false))
        reports->GetFilename(ReportNumber(args, count, 0, 0), name);
    return Answer(status, context, TextValue(std::string(name.GetText(), size_t(name.GetLength()))));
}

PLX_DATA_FUNCTION(ReportWriteString)
{
    const std::string text = count > 0 ? Text(args[0]) : std::string();
    PLXReportFiles* reports = Reports(false);
    if (reports && !text.empty())
        reports->WriteString(ReportNumber(args, count, 1, 0), text.c_str());
    return Answer(status, context, RKScriptValue());
}

PLX_DATA_FUNCTION(ReportClose)
{
    if (PLXReportFiles* reports = Reports(false))
        reports->Close(ReportNumber(args, count, 0, -1));
    return Answer(status, context, RKScriptValue());
}

#undef PLX_DATA_FUNCTION

} // namespace PLXScriptDataFunctionsDetail

bool PLXScriptDataFunctions::SplitKeyPath(const std::string& path, uint32_t& root, std::string& subKey)
{
    const size_t slash = path.find('\\');
    if (slash == std::string::npos || slash == 0)
        return false;
    static const struct {
        const char* name;
        uint32_t root;
    } kRoots[] = {
        {"HKEY_CLASSES_ROOT", RK_HKEY_CLASSES_ROOT},   {"HKEY_CURRENT_CONFIG", RK_HKEY_CURRENT_CONFIG},
        {"HKEY_CURRENT_USER", RK_HKEY_CURRENT_USER},   {"HKEY_LOCAL_MACHINE", RK_HKEY_LOCAL_MACHINE},
        {"HKEY_USERS", RK_HKEY_USERS},
    };
    const std::string name = PLXScriptDataFunctionsDetail::Upper(path.substr(0, slash));
    for (const auto& r : kRoots)
        if (name == r.name) {
            root = r.root;
            subKey = path.substr(slash + 1);
            return true;
        }
    return false;
}

int32_t PLXScriptDataFunctions::FileState(const char* path)
{
    const uint32_t attributes = RKSysGetFileAttributes(path);
    if (attributes == RK_INVALID_FILE_ATTRIBUTES)
        return 0;
    if (attributes & (RK_FILE_ATTRIBUTE_DIRECTORY | RK_FILE_ATTRIBUTE_SYSTEM | RK_FILE_ATTRIBUTE_TEMPORARY))
        return 0;
    return (attributes & RK_FILE_ATTRIBUTE_READONLY) ? 2 : 1;
}

namespace PLXScriptDataFunctionsDetail {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(RKSysCharLower(uint8_t(c)));
    return text;
}

// The canonical folder of the running publication's file, and the file.
bool PublicationFolder(std::string& folder, std::string& file)
{
    PLXApp* app = PLXApp::GetCurrent();
    PLXPublication* pub = app ? app->GetPublication() : nullptr;
    if (!pub)
        return false;
    const RKString path = pub->GetPath();
    if (!PLXFileAccess::Canonicalize(path.GetText(), file))
        return false;
    const size_t slash = file.find_last_of('/');
    folder = slash == std::string::npos || slash == 0 ? std::string("/") : file.substr(0, slash);
    return true;
}

} // namespace PLXScriptDataFunctionsDetail

bool PLXScriptDataFunctions::ListFilesToDelete(std::string argument, std::vector<std::string>& files)
{
    using namespace PLXScriptDataFunctionsDetail;
    files.clear();
    const bool inPublication = !argument.empty() && argument[0] == '|';
    if (inPublication)
        std::erase(argument, '|');
    if (argument.find_first_of("*?") == std::string::npos) {
        if (argument.empty())
            return false;
        files.push_back(argument);
        return true;
    }
    std::string folder, own;
    if (!inPublication || !PublicationFolder(folder, own))
        return false;
    RKSplitPath split;
    if (!split.Split(argument.c_str()))
        return false;
    // A relative pattern lies in the publication's folder; any other must
    // lie inside it, by whole components after every link and "..".
    const std::string given = split.GetFolder().GetText();
    std::string patternFolder = folder;
    if (!given.empty())
        patternFolder = split.drive[0] || given[0] == '/' || given[0] == '\\' ? given : folder + "/" + given;
    std::string canonical;
    if (!PLXFileAccess::Canonicalize((patternFolder + "/x").c_str(), canonical))
        return false;
    canonical.resize(canonical.size() - 2);
    if (!PLXFileAccess::IsBelow(canonical, folder))
        return false;
    const std::string pattern = canonical + "/" + split.fileName + split.extension;
    constexpr uint32_t kSkipped = RK_FILE_ATTRIBUTE_DIRECTORY | RK_FILE_ATTRIBUTE_HIDDEN | RK_FILE_ATTRIBUTE_READONLY |
                                  RK_FILE_ATTRIBUTE_SYSTEM | RK_FILE_ATTRIBUTE_TEMPORARY |
                                  RK_FILE_ATTRIBUTE_REPARSE_POINT | 0x00001000u; // offline
    RKSysFileFind find;
    RKSysFindData data;
    for (bool more = find.First(pattern.c_str(), data); more; more = find.Next(data)) {
        const std::string name = Lower(data.name);
        if ((data.attributes & kSkipped) || name == "richtx32.ocx" || name == "plxole.dll" || name == "plxsrch.dll")
            continue;
        const std::string path = canonical + "/" + data.name;
        if (path == own)
            continue;
        files.push_back(path);
    }
    return true;
}

bool PLXScriptDataFunctions::CopyDestination(std::string& source, std::string& destination)
{
    for (std::string* p : {&source, &destination})
        for (size_t at; (at = p->find("\\\\")) != std::string::npos;)
            p->erase(at, 1);
    RKSplitPath from, to;
    if (!from.Split(source.c_str()) || !to.Split(destination.c_str()))
        return false;
    if (!from.fileName[0] && !from.extension[0])
        return false;
    const std::string name = std::string(from.fileName) + from.extension;
    if (!to.fileName[0] && !to.extension[0]) {
        RKString d(destination.c_str());
        d.AppendPath(name.c_str());
        destination = d.GetText();
    } else if (!to.drive[0] && !to.directory[0]) {
        RKString d(from.GetFolder());
        d.AppendPath(destination.c_str());
        destination = d.GetText();
    }
    return true;
}

bool PLXScriptDataFunctions::CopyOver(const std::string& source, const std::string& nativeDestination)
{
    return RKSysCopyFile(source.c_str(), nativeDestination.c_str(), false);
}

const PLXScriptMethodEntry PLXScriptDataFunctions::MethodTable[] = {
    {"GetINIFileData", PLXScriptDataFunctionsDetail::GetINIFileData, 0, 726},
    {"GetINISectionData", PLXScriptDataFunctionsDetail::GetINISectionData, 0, 1136},
    {"ReadRegistryKey", PLXScriptDataFunctionsDetail::ReadRegistryKey, 0, 725},
    {"WriteRegistryValue", PLXScriptDataFunctionsDetail::WriteRegistryValue, 0, 1244},
    {"DeleteRegistryValue", PLXScriptDataFunctionsDetail::DeleteRegistryValue, 0, 1245},
    {"SetINIFileData", PLXScriptDataFunctionsDetail::SetINIFileData, 0, 1352},
    {"DeleteFile", PLXScriptDataFunctionsDetail::DeleteFile, 0, 1140},
    {"FileExists", PLXScriptDataFunctionsDetail::FileExists, 1, 1254},
    {"CopyFile", PLXScriptDataFunctionsDetail::CopyFile, 1, 1248},
    {"GetFileVersion", PLXScriptDataFunctionsDetail::GetFileVersion, 1, 0},
    {"ReportSetFilename", PLXScriptDataFunctionsDetail::ReportSetFilename, 0, 1317},
    {"ReportGetFilename", PLXScriptDataFunctionsDetail::ReportGetFilename, 0, 1319},
    {"ReportWriteString", PLXScriptDataFunctionsDetail::ReportWriteString, 0, 1320},
    {"ReportClose", PLXScriptDataFunctionsDetail::ReportClose, 0, 1321},
    {nullptr, nullptr, 0, 0},
};
