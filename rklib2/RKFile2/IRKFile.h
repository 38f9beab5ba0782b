#pragma once
// The interface every file object answers: open, close, clone and size.
#include <cstdint>

#include "rklib2/RKUtil2/IRKUnknown.h"

inline constexpr RKGUID IID_IRKFile = RKMakeGUID("{D731FA75-D5A5-4FFF-A37F-F78F8634694D}");

// Open flags.
inline constexpr uint32_t RK_OPEN_READ = 0x01;
inline constexpr uint32_t RK_OPEN_WRITE = 0x02;
inline constexpr uint32_t RK_OPEN_CREATE = 0x04;      // create anew, replacing a file of that name; else it must exist
inline constexpr uint32_t RK_OPEN_SHARE_WRITE = 0x08; // others may write but not read
inline constexpr uint32_t RK_OPEN_SHARE_READ = 0x10;  // others may read but not write (both: no sharing; neither: both)
inline constexpr uint32_t RK_OPEN_NO_WAIT = 0x20;     // internet files: do not wait for a download to start

// Seek origins.
inline constexpr uint32_t RK_SEEK_SET = 0;
inline constexpr uint32_t RK_SEEK_CUR = 1;
inline constexpr uint32_t RK_SEEK_END = 2;

// Tell's answer when there is no position (the 32-bit -1).
inline constexpr uint32_t RK_FILE_NO_POSITION = 0xFFFFFFFFu;

class IRKFile : public virtual IRKUnknown {
public:
    // Opens nest: only the outermost Open and Close touch the system.
    virtual bool Open(uint32_t flags) = 0;
    virtual void Close() = 0;
    // Another file object for the same data, holding one reference; null on failure.
    virtual IRKFile* Clone() = 0;
    // The size in bytes; the argument is ignored (callers pass 0).
    virtual uint32_t GetSize(uint32_t reserved = 0) = 0;

protected:
    ~IRKFile() = default;
};
