// Fuzz target: any bytes as a file data source read into a connection
// string: every line but the section ones joined with ";", no line end kept.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "rklib2/RKDatabase/RKDatabaseSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        char name[] = "/tmp/rk-filedsn-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    RKDatabaseSession session(("FILEDSN=" + path + ";").c_str(), nullptr, true);
    RKString connect;
    if (session.GetFullConnectString(connect)) {
        for (int32_t i = 0; i < connect.GetLength(); ++i)
            if (connect.GetAt(i) == '\n')
                std::abort();
    }
    return 0;
}
