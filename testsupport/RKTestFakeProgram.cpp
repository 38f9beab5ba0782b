#include "testsupport/RKTestFakeProgram.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

std::string RKTestWriteArgvRecorder(const RKTestTempDir& dir, const std::string& name, const std::string& log,
                                    bool append, const std::string& more)
{
    const std::string record = append ? "printf '%s\\n' \"$#\" \"$@\" >> '" + log + "'\n"
                                      : "printf '%s\\n' \"$#\" \"$@\" > '" + log + ".part'\nmv '" + log + ".part' '" +
                                            log + "'\n";
    const std::string path = dir.Write(name, "#!/bin/sh\n" + record + more);
    chmod(path.c_str(), 0700);
    return path;
}

RKTestFakeProgram::RKTestFakeProgram(const std::string& name, bool installed, const std::string& more)
{
    m_log = dir / (name + ".log");
    if (installed)
        RKTestWriteArgvRecorder(dir, "bin/" + name, m_log, true, more);
    const char* old = std::getenv("PATH");
    m_savedPath = old ? old : "";
    const std::string folder = dir.Path() + "/bin";
    setenv("PATH", installed ? (folder + ":" + m_savedPath).c_str() : folder.c_str(), 1);
}

RKTestFakeProgram::~RKTestFakeProgram()
{
    setenv("PATH", m_savedPath.c_str(), 1);
}

std::string RKTestFakeProgram::Log() const
{
    std::ifstream in(m_log, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> RKTestFakeProgram::Lines() const
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : Log()) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}
