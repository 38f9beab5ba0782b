#include "platform/RKSysLongPath.h"

#include <sys/stat.h>

#include <vector>

#include "platform/RKSysError.h"

namespace RKSysLongPathImpl {

std::vector<std::string> Names(std::string_view text)
{
    std::vector<std::string> names;
    std::string current;
    for (char c : text) {
        if (c == '\\' || c == '/') {
            if (!current.empty())
                names.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        names.push_back(current);
    return names;
}

} // namespace RKSysLongPathImpl

bool RKSysGetLongPathName(RKSysPathArg path, std::string& longPath)
{
    using namespace RKSysLongPathImpl;
    std::string native;
    if (path.IsNull() || !RKSysResolvePath(path, native))
        return false;
    struct stat info;
    if (stat(native.c_str(), &info) != 0) {
        RKSysSetLastError(ENOENT);
        return false;
    }
    std::string given(path.View());
    std::vector<std::string> asGiven = Names(given);
    for (const std::string& name : asGiven)
        if (name == "." || name == "..") {
            longPath = given; // relative steps: nothing to match name for name
            return true;
        }
    std::vector<std::string> onDisk = Names(RKSysNativeToAnsi(native));
    // The names after the drive are the disk's last names, one for one.
    const bool drive = given.size() >= 2 && given[1] == ':';
    size_t count = asGiven.size();
    if (drive && !asGiven.empty() && asGiven[0].size() == 2)
        --count; // the bare drive is no name
    std::string result = given;
    if (count > onDisk.size()) {
        longPath = given;
        return true;
    }
    // Replace each name in place, keeping the separators as given.
    size_t at = drive ? 2 : 0;
    size_t index = onDisk.size() - count;
    for (size_t n = 0; n < count; ++n) {
        while (at < result.size() && (result[at] == '\\' || result[at] == '/'))
            ++at;
        size_t end = result.find_first_of("\\/", at);
        if (end == std::string::npos)
            end = result.size();
        result.replace(at, end - at, onDisk[index + n]);
        at += onDisk[index + n].size();
    }
    longPath = result;
    return true;
}
