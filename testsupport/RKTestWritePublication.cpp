#include "testsupport/RKTestWritePublication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "testsupport/RKTestTempDir.h"

namespace {

// One shell word: single quotes, with embedded quotes closed and escaped.
std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const RKTestTempDir& ProgramDir()
{
    static RKTestTempDir dir;
    return dir;
}

} // namespace

std::string RKTestWritePublication(const RKTestTempDir& dir, const std::string& description, const std::string& name,
                                   const std::vector<std::string>& args)
{
    static std::atomic<int> serial{0};
    const std::string stem = "description" + std::to_string(serial++);
    const std::string descriptionPath = dir.Write(stem + ".plxd", description);
    const std::string errors = dir / (stem + ".errors");
    const std::string out = dir / name;
    std::string command = "PYTHONPATH=";
    command.append(ShellQuoted(RKTestSourceDir() + "/tools")).append(" PYTHONDONTWRITEBYTECODE=1 ");
    command.append(ShellQuoted(RK_PYTHON3_AT_BUILD)).append(" -m plxwrite ").append(ShellQuoted(descriptionPath));
    command.append(" -o ").append(ShellQuoted(out));
    for (const std::string& arg : args)
        command.append(" ").append(ShellQuoted(arg));
    command.append(" 2>").append(ShellQuoted(errors));
    const int status = std::system(command.c_str());
    if (status != 0) {
        ADD_FAILURE() << "plxwrite failed (status " << (WIFEXITED(status) ? WEXITSTATUS(status) : status)
                      << "): " << ReadAll(errors);
        return std::string();
    }
    return out;
}

std::string RKTestWritePublication(const std::string& description)
{
    static std::atomic<int> serial{0};
    return RKTestWritePublication(ProgramDir(), description, "pub" + std::to_string(serial++) + ".plx");
}
