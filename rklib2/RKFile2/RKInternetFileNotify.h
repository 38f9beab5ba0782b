#pragma once
// A download's notification object, supplied by the caller of SetNotify.
#include <cstdint>

class IRKFile;

class RKInternetFileNotify {
public:
    virtual void OnDownloadStarted(IRKFile* file) = 0;
    virtual void OnDownloadEnded(IRKFile* file, bool success) = 0;
    // True to go on, false to abort. The total is 0 when the transfer does
    // not know it.
    virtual bool OnDownloadProgress(IRKFile* file, uint32_t bytesSoFar, uint32_t totalBytes) = 0;
    // The file no longer holds it / now holds it.
    virtual void Release() = 0;
    virtual void AddRef() = 0;

protected:
    ~RKInternetFileNotify() = default;
};
