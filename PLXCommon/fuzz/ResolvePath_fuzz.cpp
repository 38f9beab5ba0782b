// Fuzz target: byte 0 picks the identifier's part (-1, -2 or 0) and whether
// the text is a file name; the rest is the name. The name is resolved,
// percent-decoded, turned into a local form, a link parameter and a command
// line, and used as the name of a named extraction, which must stay inside
// the private folder.
#include <cstdlib>
#include <string>

#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Files/PLXTempFileName.h"
#include "PLXCommon/Player/PLXPlayerLinks.h"
#include "platform/RKSysShell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
    name = name.c_str(); // texts end at a zero byte
    static PLXFileManager files;
    files.SetPublicationFolder("/pubs/");
    const int32_t parts[3] = {-1, -2, 0};
    PLXResourceIdentifier id;
    id.SetFileName(name.c_str(), parts[data[0] % 3]);
    RKString out;
    files.ResolvePath(id, out);
    RKString decoded = PLXFileManager::PercentDecode(name.c_str());
    if (decoded.GetLength() > int32_t(name.size()))
        std::abort();
    PLXFileManager::LocalForm(name.c_str());
    bool mail = false;
    PLXPlayerLinks::MakeLinkParameter(RKString(name.c_str()), RKString("/pubs/"), mail);
    RKSysSplitCommandLine(name.c_str());
    std::string target;
    if (PLXFileManager::NamedTarget("/private/folder", name.c_str(), target)) {
        if (target.compare(0, 16, "/private/folder/") != 0 || target.find_first_of("/\\", 16) != std::string::npos ||
            target.size() == 16 || target[16] == '.')
            std::abort();
    }
    RKString safe = PLXTempFileName::MakeSafeName(name.c_str());
    for (int32_t i = 0; i < safe.GetLength(); ++i)
        if (safe.GetAt(i) == '/' || safe.GetAt(i) == '\\')
            std::abort();
    if (safe.GetLength() > 0 && safe.GetAt(0) == '.')
        std::abort();
    return 0;
}
