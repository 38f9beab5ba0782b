#include "testsupport/RKTestTempDir.h"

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

std::string RKTestSourceDir()
{
    const char* dir = std::getenv("RK_SOURCE_DIR");
    return dir && *dir ? dir : RK_SOURCE_DIR_AT_BUILD;
}
