#include "PLXCommon/Script/PLXScriptDataFunctions.h"

#include <cstring>

#include "PLXCommon/Player/PLXPlayer.h"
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

std::string Text(const RKScriptValue& value)
{
    RKString text;
    value.ToString(text);
    return std::string(text.GetText(), size_t(text.GetLength()));
}

RKScriptValue TextValue(const std::string& text)
{
    return RKScriptValue(text.c_str(), int32_t(text.size()));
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

const PLXScriptMethodEntry PLXScriptDataFunctions::MethodTable[] = {
    {"GetINIFileData", PLXScriptDataFunctionsDetail::GetINIFileData, 0, 726},
    {"GetINISectionData", PLXScriptDataFunctionsDetail::GetINISectionData, 0, 1136},
    {"ReadRegistryKey", PLXScriptDataFunctionsDetail::ReadRegistryKey, 0, 725},
    {"WriteRegistryValue", PLXScriptDataFunctionsDetail::WriteRegistryValue, 0, 1244},
    {"DeleteRegistryValue", PLXScriptDataFunctionsDetail::DeleteRegistryValue, 0, 1245},
    {"FileExists", PLXScriptDataFunctionsDetail::FileExists, 1, 1254},
    {nullptr, nullptr, 0, 0},
};
