// Fuzz target: byte 0 is the number of operations (up to 64), the next bytes
// the operations (low three bits: field, line, all, next line, first line,
// end of file, write field, write line; bit 3 quoted; bit 4 scrambled; bit 5
// the password "k" instead of the default key); the rest is the file.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "PLXCommon/Player/PLXTextFileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t count = data[0] % 65;
    if (size < 1 + count)
        return 0;
    const uint8_t* ops = data + 1;
    static const std::string path = "/tmp/rk-textfile-fuzz-" + std::to_string(getpid()) + ".txt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1 + count, 1, size - 1 - count, f);
        std::fclose(f);
    }
    PLXTextFileManager files;
    if (!files.OpenForScript(path.c_str(), false, false))
        return 0;
    RKString out;
    for (size_t i = 0; i < count; ++i) {
        const bool quote = ops[i] & 0x08, scramble = ops[i] & 0x10;
        const char* password = ops[i] & 0x20 ? "k" : "";
        switch (ops[i] & 7) {
        case 0: files.ReadFieldByName(path.c_str(), out, quote, scramble, password); break;
        case 1: files.ReadLineByName(path.c_str(), out, quote, scramble, password); break;
        case 2: files.Read(path.c_str(), out, scramble, password); break;
        case 3: files.GotoNextLine(path.c_str()); break;
        case 4: files.GotoFirstLine(path.c_str()); break;
        case 5: (void)files.EndOfFile(path.c_str()); break;
        case 6: files.WriteField(path.c_str(), out.GetText(), quote, scramble, password); break;
        case 7: files.WriteLine(path.c_str(), out.GetText(), quote, scramble, password); break;
        }
    }
    files.Close(path.c_str());
    return 0;
}
