#pragma once
// The 16-bit style file handle calls (_lopen, _lcreat, _lread, _hread,
// _lwrite, _llseek, _lclose) and a buffered stream over the same path rules.
//
// An HFILE is a 32-bit number from a handle table of this process, never 0,
// not handed out again while the process runs, so a stale or foreign number
// finds nothing and gets RK_HFILE_ERROR (last error EBADF). Paths are Windows
// or native paths in the ANSI code page, resolved by RKSysResolvePath (case-
// insensitive lookup, ANSI names to UTF-8). Safe from any thread; one handle
// is used by one thread at a time.
#include <cstdint>
#include <cstdio>

#include "platform/RKSysPath.h"

using RKSysHFILE = int32_t;

enum : int32_t {
    RK_HFILE_ERROR = -1,
};

enum : uint32_t {
    RK_OF_READ = 0x0000,
    RK_OF_WRITE = 0x0001,
    RK_OF_READWRITE = 0x0002,
    RK_OF_SHARE_COMPAT = 0x0000,
    RK_OF_SHARE_EXCLUSIVE = 0x0010,
    RK_OF_SHARE_DENY_WRITE = 0x0020,
    RK_OF_SHARE_DENY_READ = 0x0030,
    RK_OF_SHARE_DENY_NONE = 0x0040,
};

// _lopen: an existing file, read, write or both (the low two bits of mode),
// with the share bits above. A mode bit not listed gives EINVAL.
RKSysHFILE RKSys_lopen(RKSysPathArg path, uint32_t mode);
// _lcreat: creates the file or truncates it, open for reading and writing.
// Attribute bit 0 makes the new file read-only (it stays writable through
// this handle); other bits are accepted.
RKSysHFILE RKSys_lcreat(RKSysPathArg path, uint32_t attribute);
// _lread and _hread: the count of bytes read (short at the end of the file,
// 0 there), or RK_HFILE_ERROR as an unsigned value / -1.
uint32_t RKSys_lread(RKSysHFILE file, void* buffer, uint32_t count);
int32_t RKSys_hread(RKSysHFILE file, void* buffer, int32_t count);
// _lwrite: the count written, or RK_HFILE_ERROR as an unsigned value. A
// count of 0 writes nothing (the original truncated there; nothing here
// relies on it).
uint32_t RKSys_lwrite(RKSysHFILE file, const void* buffer, uint32_t count);
// _llseek: origin 0 (start), 1 (current) or 2 (end); the new position, or
// -1 for a bad handle or origin or a position outside 0 .. 2^31 - 1.
int32_t RKSys_llseek(RKSysHFILE file, int32_t offset, int32_t origin);
// _lclose: 0, or RK_HFILE_ERROR for a bad handle.
RKSysHFILE RKSys_lclose(RKSysHFILE file);
// The number of handles open now (for tests that check nothing stays open).
size_t RKSysOpenHFileCount();

// fopen over the same path rules; null with the last error set on failure.
// The stream is the C library's own and is closed with fclose; the number of
// streams this call opened that are still open is not tracked.
FILE* RKSysFopen(RKSysPathArg path, const char* mode);
