#include "platform/RKSysHFile.h"

#include <cerrno>
#include <limits>
#include <memory>
#include <new>

#include <sys/stat.h>

#include "platform/RKSysAccessRights.h"
#include "platform/RKSysError.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysFileInfo.h"
#include "platform/RKSysHandleTable.h"

namespace RKSysHFileLocal {

RKSysHandleTable& Handles()
{
    static RKSysHandleTable* table = new RKSysHandleTable; // handles may close from static destructors
    return *table;
}

RKSysFile* Lookup(RKSysHFILE handle)
{
    if (handle <= 0) {
        RKSysSetLastError(EBADF);
        return nullptr;
    }
    auto* file = static_cast<RKSysFile*>(Handles().Get(static_cast<uint32_t>(handle)));
    if (!file)
        RKSysSetLastError(EBADF);
    return file;
}

RKSysHFILE Register(std::unique_ptr<RKSysFile> file)
{
    uint32_t handle = Handles().Add(file.get());
    // Handles are positive 32-bit values; the table starts at 1 and the
    // upper half is never reached in one run.
    if (handle == 0 || handle > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        if (handle)
            Handles().Remove(handle);
        RKSysSetLastError(EMFILE);
        return RK_HFILE_ERROR;
    }
    file.release();
    return static_cast<RKSysHFILE>(handle);
}

} // namespace RKSysHFileLocal

using namespace RKSysHFileLocal;

RKSysHFILE RKSys_lopen(RKSysPathArg path, uint32_t mode)
{
    uint32_t accessBits = mode & 0x3;
    uint32_t shareBits = mode & 0x70;
    if ((mode & ~0x73u) || accessBits == 3 || shareBits > RK_OF_SHARE_DENY_NONE) {
        RKSysSetLastError(EINVAL);
        return RK_HFILE_ERROR;
    }
    uint32_t access = accessBits == RK_OF_READ ? RK_GENERIC_READ
                      : accessBits == RK_OF_WRITE ? RK_GENERIC_WRITE
                                                  : (RK_GENERIC_READ | RK_GENERIC_WRITE);
    uint32_t share;
    switch (shareBits) {
    case RK_OF_SHARE_EXCLUSIVE: share = 0; break;
    case RK_OF_SHARE_DENY_WRITE: share = RK_FILE_SHARE_READ; break;
    case RK_OF_SHARE_DENY_READ: share = RK_FILE_SHARE_WRITE; break;
    default: share = RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE; break; // compatibility, deny none
    }
    auto file = std::unique_ptr<RKSysFile>(new (std::nothrow) RKSysFile);
    if (!file) {
        RKSysSetLastError(ENOMEM);
        return RK_HFILE_ERROR;
    }
    if (!file->Create(path, access, share, RK_OPEN_EXISTING))
        return RK_HFILE_ERROR;
    return Register(std::move(file));
}

RKSysHFILE RKSys_lcreat(RKSysPathArg path, uint32_t attribute)
{
    auto file = std::unique_ptr<RKSysFile>(new (std::nothrow) RKSysFile);
    if (!file) {
        RKSysSetLastError(ENOMEM);
        return RK_HFILE_ERROR;
    }
    uint32_t attributes = (attribute & 1) ? uint32_t(RK_FILE_ATTRIBUTE_READONLY) : 0u;
    if (!file->Create(path, RK_GENERIC_READ | RK_GENERIC_WRITE, RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE,
                      RK_CREATE_ALWAYS, attributes))
        return RK_HFILE_ERROR;
    return Register(std::move(file));
}

uint32_t RKSys_lread(RKSysHFILE handle, void* buffer, uint32_t count)
{
    RKSysFile* file = Lookup(handle);
    if (!file)
        return static_cast<uint32_t>(RK_HFILE_ERROR);
    if (count && !buffer) {
        RKSysSetLastError(EFAULT);
        return static_cast<uint32_t>(RK_HFILE_ERROR);
    }
    uint32_t total = 0;
    // RKSysFile::Read stops at the end or reports an error after a short read.
    while (total < count) {
        uint32_t got = 0;
        if (!file->Read(static_cast<uint8_t*>(buffer) + total, count - total, &got))
            return total ? total : static_cast<uint32_t>(RK_HFILE_ERROR);
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

int32_t RKSys_hread(RKSysHFILE handle, void* buffer, int32_t count)
{
    if (count < 0) {
        RKSysSetLastError(EINVAL);
        return RK_HFILE_ERROR;
    }
    uint32_t got = RKSys_lread(handle, buffer, static_cast<uint32_t>(count));
    return got == static_cast<uint32_t>(RK_HFILE_ERROR) ? RK_HFILE_ERROR : static_cast<int32_t>(got);
}

uint32_t RKSys_lwrite(RKSysHFILE handle, const void* buffer, uint32_t count)
{
    RKSysFile* file = Lookup(handle);
    if (!file)
        return static_cast<uint32_t>(RK_HFILE_ERROR);
    if (count == 0)
        return 0;
    if (!buffer) {
        RKSysSetLastError(EFAULT);
        return static_cast<uint32_t>(RK_HFILE_ERROR);
    }
    uint32_t written = 0;
    if (!file->Write(buffer, count, &written))
        return static_cast<uint32_t>(RK_HFILE_ERROR);
    if (written < count) {
        // A short write (a full disk) is a failure to every caller of this call.
        RKSysSetLastError(ENOSPC);
        return static_cast<uint32_t>(RK_HFILE_ERROR);
    }
    return written;
}

int32_t RKSys_llseek(RKSysHFILE handle, int32_t offset, int32_t origin)
{
    RKSysFile* file = Lookup(handle);
    if (!file)
        return RK_HFILE_ERROR;
    if (origin < 0 || origin > 2) {
        RKSysSetLastError(EINVAL);
        return RK_HFILE_ERROR;
    }
    int64_t start = 0;
    if (origin == 1)
        start = file->Tell();
    else if (origin == 2)
        start = file->GetSize();
    if (start < 0)
        return RK_HFILE_ERROR;
    int64_t target = start + offset;
    if (target < 0 || target > std::numeric_limits<int32_t>::max()) {
        RKSysSetLastError(EINVAL);
        return RK_HFILE_ERROR;
    }
    int64_t position = 0;
    if (!file->Seek(target, RK_FILE_BEGIN, &position))
        return RK_HFILE_ERROR;
    return static_cast<int32_t>(position);
}

RKSysHFILE RKSys_lclose(RKSysHFILE handle)
{
    RKSysFile* file = Lookup(handle);
    if (!file)
        return RK_HFILE_ERROR;
    Handles().Remove(static_cast<uint32_t>(handle));
    bool closed = file->Close();
    delete file;
    return closed ? 0 : RK_HFILE_ERROR;
}

size_t RKSysOpenHFileCount()
{
    return Handles().GetCount();
}

FILE* RKSysFopen(RKSysPathArg path, const char* mode)
{
    if (!mode) {
        RKSysSetLastError(EINVAL);
        return nullptr;
    }
    std::string native;
    if (!RKSysResolvePath(path, native))
        return nullptr;
    FILE* stream = std::fopen(native.c_str(), mode);
    if (!stream) {
        RKSysSetLastErrorFromErrno();
        return nullptr;
    }
    // A folder opens for reading here but is no file to the callers.
    struct stat info;
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        RKSysSetLastError(EISDIR);
        return nullptr;
    }
    return stream;
}
