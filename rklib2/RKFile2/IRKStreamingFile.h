#pragma once
// The non-blocking face of a file that is still downloading.
#include "rklib2/RKFile2/IRKFile.h"

class RKInternetFileNotify;

inline constexpr RKGUID IID_IRKStreamingFile = RKMakeGUID("{6376BBD5-2AF2-45B1-887A-3F66CE2C316D}");

// Download states.
inline constexpr uint32_t RK_DOWNLOAD_STARTED = 0;  // or not yet started; no data yet
inline constexpr uint32_t RK_DOWNLOAD_RECEIVING = 1;
inline constexpr uint32_t RK_DOWNLOAD_FINISHED = 2;
inline constexpr uint32_t RK_DOWNLOAD_FAILED = 3;   // failed or cancelled

class IRKStreamingFile : public virtual IRKFile {
public:
    // Reads only what has arrived; never waits.
    virtual bool ReadAvailable(void* buffer, uint32_t count, uint32_t* countRead) = 0;
    virtual bool SeekAvailable(int32_t distance, uint32_t origin) = 0;
    virtual uint32_t GetState() = 0;
    // Bytes that have arrived.
    virtual uint32_t GetAvailable() = 0;
    virtual void SetNotify(RKInternetFileNotify* notify) = 0;

protected:
    ~IRKStreamingFile() = default;
};
