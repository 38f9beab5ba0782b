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

// Source tree root, from the test environment, else as the build tree
// records it.
std::string RKTestSourceDir();
// Build tree root, from the test environment, else the nearest folder above
// the test program that holds CMakeCache.txt.
std::string RKTestBuildDir();
// A file of the build tree. The build hands test programs their files'
// places relative to the build tree, so that no checkout's own folder is
// compiled in (the compiler cache then serves every checkout).
std::string RKTestInBuild(const std::string& relative);
// What a shell command (a standard tool, an oracle) prints on standard
// output; "" when it cannot run.
std::string RKTestCommandOutput(const std::string& command);
