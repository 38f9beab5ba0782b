#pragma once
// A private scratch folder for one test, removed with everything in it.
#include <string>

class RKTestTempDir {
public:
    RKTestTempDir();
    ~RKTestTempDir();
    RKTestTempDir(const RKTestTempDir&) = delete;
    RKTestTempDir& operator=(const RKTestTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }
    // Writes a file inside the folder (creating parent folders) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

// Source tree root, from the test environment (falls back to the build-time path).
std::string RKTestSourceDir();
