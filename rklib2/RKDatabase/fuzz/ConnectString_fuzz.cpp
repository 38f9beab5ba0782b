// Fuzz target: connection-string functions over any text, with a user and a
// password cut from the input. A credential put in reads back as given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rklib2/RKDatabase/RKConnectString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // NUL bytes end C strings: the parts are split at them.
    std::string all(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t at = 0;
    for (int i = 0; i < 3 && at <= all.size(); ++i) {
        size_t end = all.find('\0', at);
        parts[i] = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? all.size() + 1 : end + 1;
    }
    const RKString connect(parts[0].c_str());
    const RKString user(parts[1].c_str()), password(parts[2].c_str());

    RKGetDataSourceFromConnectString(connect, true);
    RKGetDataSourceFromConnectString(connect, false);
    RKIsMySQLConnectString(connect);
    RKString folder;
    RKGetDataFolderFromConnectString(connect, folder);
    RKString moved = connect;
    RKRelocateConnectString(moved, RKString(parts[1].c_str()));
    RKIsTimestampText(parts[0].c_str());
    RKIsTimeText(parts[0].c_str());
    RKIsDateText(parts[0].c_str());

    for (bool keep : {false, true}) {
        RKString c = connect;
        RKSetConnectCredentials(c, user, password, keep);
        // With no earlier pair of either key, the new ones are found first.
        const bool plain = connect.Find("UID=") < 0 && connect.Find("PWD=") < 0 && !connect.IsEmpty();
        if (plain && !user.IsEmpty() && !(RKGetUserFromConnectString(c) == user))
            std::abort();
        if (plain && !password.IsEmpty() && user.Find("PWD=") < 0 && !(RKGetPasswordFromConnectString(c) == password))
            std::abort();
    }
    return 0;
}
