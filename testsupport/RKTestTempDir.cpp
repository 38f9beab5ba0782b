#include "testsupport/RKTestTempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

RKTestTempDir::RKTestTempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/rktest.XXXXXX";
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

RKTestTempDir::~RKTestTempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string RKTestTempDir::Write(const std::string& name, const std::string& bytes) const
{
    std::filesystem::path p = std::filesystem::path(m_path) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

std::string RKTestBuildDir()
{
    const char* dir = std::getenv("RK_BINARY_DIR");
    if (dir && *dir)
        return dir;
    std::error_code ec;
    std::filesystem::path at = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec)
        throw std::runtime_error("RKTestBuildDir: the test program's own path is unknown");
    for (at = at.parent_path(); !at.empty(); at = at.parent_path()) {
        if (std::filesystem::exists(at / "CMakeCache.txt", ec))
            return at.string();
        if (at == at.root_path())
            break;
    }
    throw std::runtime_error("RKTestBuildDir: no build tree above the test program (set RK_BINARY_DIR)");
}

std::string RKTestInBuild(const std::string& relative)
{
    return RKTestBuildDir() + "/" + relative;
}

std::string RKTestCommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::string RKTestSourceDir()
{
    const char* dir = std::getenv("RK_SOURCE_DIR");
    if (dir && *dir)
        return dir;
    std::ifstream cache(RKTestBuildDir() + "/CMakeCache.txt");
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string line; std::getline(cache, line);) {
        if (line.compare(0, key.size(), key) == 0)
            return line.substr(key.size());
    }
    throw std::runtime_error("RKTestSourceDir: the build tree does not name its sources (set RK_SOURCE_DIR)");
}
