#pragma once
// Progress reports of stream writes and of container copies.
#include <cstdint>

// Told after writes how far a stream has come. May throw
// RKUserExitException to stop a compressed write.
class RKFileProgressHandler {
public:
    virtual void OnStreamProgress(uint32_t done, uint32_t expectedTotal) = 0;

protected:
    ~RKFileProgressHandler() = default;
};

// Told the percentage copied by RKCompiledFile::Commit (a whole number) and
// RKCompiledFile::CopyFolder; false stops a folder copy.
class RKFileCopyProgress {
public:
    virtual bool OnCopyProgress(double percent) = 0;

protected:
    ~RKFileCopyProgress() = default;
};
