#include "platform/RKSysFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RKSysError.h"

namespace RKSysFileImpl {
std::atomic<RKSysFile::WriteGate> g_writeGate{nullptr};
}

namespace {

constexpr uint32_t kAccessMask = RK_GENERIC_READ | RK_GENERIC_WRITE;
constexpr uint32_t kShareMask = RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE;

// Every open handle of this process with its access and share mode, so that
// the share modes hold between handles as the original system enforces them.
struct ShareEntry {
    uint64_t id;
    dev_t device;
    ino_t inode;
    uint32_t access;
    uint32_t share;
};

std::mutex g_shareLock;
std::vector<ShareEntry> g_shares;
uint64_t g_nextShareId = 1;

bool Compatible(const ShareEntry& open, uint32_t access, uint32_t share)
{
    if ((access & RK_GENERIC_READ) && !(open.share & RK_FILE_SHARE_READ))
        return false;
    if ((access & RK_GENERIC_WRITE) && !(open.share & RK_FILE_SHARE_WRITE))
        return false;
    if ((open.access & RK_GENERIC_READ) && !(share & RK_FILE_SHARE_READ))
        return false;
    if ((open.access & RK_GENERIC_WRITE) && !(share & RK_FILE_SHARE_WRITE))
        return false;
    return true;
}

// Registers the open; 0 when another handle's sharing forbids it.
uint64_t RegisterShare(const struct stat& st, uint32_t access, uint32_t share)
{
    std::lock_guard<std::mutex> lock(g_shareLock);
    for (const ShareEntry& e : g_shares)
        if (e.device == st.st_dev && e.inode == st.st_ino && !Compatible(e, access, share))
            return 0;
    uint64_t id = g_nextShareId++;
    g_shares.push_back({id, st.st_dev, st.st_ino, access, share});
    return id;
}

void UnregisterShare(uint64_t id)
{
    if (!id)
        return;
    std::lock_guard<std::mutex> lock(g_shareLock);
    for (size_t i = 0; i < g_shares.size(); ++i) {
        if (g_shares[i].id == id) {
            g_shares[i] = g_shares.back();
            g_shares.pop_back();
            return;
        }
    }
}

// The advisory lock between processes; false when another process holds a
// lock that this open's sharing conflicts with.
bool LockForSharing(int fd, uint32_t access, uint32_t share)
{
    int op = 0;
    if ((share & kShareMask) == 0)
        op = LOCK_EX;
    else if (!(share & RK_FILE_SHARE_WRITE))
        op = (access & RK_GENERIC_WRITE) ? LOCK_EX : LOCK_SH;
    if (!op)
        return true;
    while (flock(fd, op | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno != EWOULDBLOCK; // file systems without locks: no lock
    }
    return true;
}

struct KeptDescriptor {
    std::string path;
    int fd = -1;
    RKSysFile::Identity identity;
};

// Descriptors of files read by OpenToReadKept and closed since, the oldest
// first: few, so that a publication of many such files holds few open.
constexpr size_t kKeptDescriptors = 8;
std::mutex g_keptLock;
std::vector<KeptDescriptor> g_keptDescriptors;

bool TakeKept(const std::string& native, KeptDescriptor& out)
{
    std::lock_guard<std::mutex> lock(g_keptLock);
    for (auto it = g_keptDescriptors.begin(); it != g_keptDescriptors.end(); ++it)
        if (it->path == native) {
            out = std::move(*it);
            g_keptDescriptors.erase(it);
            return true;
        }
    return false;
}

void Keep(KeptDescriptor&& kept)
{
    int oldest = -1;
    {
        std::lock_guard<std::mutex> lock(g_keptLock);
        if (g_keptDescriptors.size() >= kKeptDescriptors) {
            oldest = g_keptDescriptors.front().fd;
            g_keptDescriptors.erase(g_keptDescriptors.begin());
        }
        g_keptDescriptors.push_back(std::move(kept));
    }
    if (oldest >= 0)
        ::close(oldest);
}

int OpenFlags(uint32_t access)
{
    if ((access & RK_GENERIC_READ) && (access & RK_GENERIC_WRITE))
        return O_RDWR;
    if (access & RK_GENERIC_WRITE)
        return O_WRONLY;
    return O_RDONLY;
}

} // namespace

RKSysFile::~RKSysFile()
{
    Close();
}

RKSysFile::RKSysFile(RKSysFile&& other) noexcept
    : m_fd(other.m_fd), m_access(other.m_access), m_shareId(other.m_shareId),
      m_nativePath(std::move(other.m_nativePath)), m_sizeWhenOpened(other.m_sizeWhenOpened), m_kept(other.m_kept),
      m_rewind(other.m_rewind), m_identity(other.m_identity)
{
    other.m_fd = -1;
    other.m_access = 0;
    other.m_shareId = 0;
    other.m_kept = false;
    other.m_rewind = false;
}

RKSysFile& RKSysFile::operator=(RKSysFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_access = other.m_access;
        m_shareId = other.m_shareId;
        m_nativePath = std::move(other.m_nativePath);
        m_sizeWhenOpened = other.m_sizeWhenOpened;
        m_kept = other.m_kept;
        m_rewind = other.m_rewind;
        m_identity = other.m_identity;
        other.m_fd = -1;
        other.m_access = 0;
        other.m_shareId = 0;
        other.m_kept = false;
        other.m_rewind = false;
    }
    return *this;
}

bool RKSysFile::Create(RKSysPathArg path, uint32_t access, uint32_t shareMode, uint32_t disposition,
                       uint32_t attributes)
{
    Close();
    access &= kAccessMask;
    if (disposition < RK_CREATE_NEW || disposition > RK_TRUNCATE_EXISTING)
        return RKSysFail(EINVAL);
    if (disposition == RK_TRUNCATE_EXISTING && !(access & RK_GENERIC_WRITE))
        return RKSysFail(EINVAL);
    bool truncate = disposition == RK_CREATE_ALWAYS || disposition == RK_TRUNCATE_EXISTING;
    // Truncation waits for the sharing check, so the descriptor must allow it.
    int flags = (truncate && !(access & RK_GENERIC_WRITE) ? O_RDWR : OpenFlags(access)) | O_CLOEXEC | O_NOCTTY;
    mode_t mode = (attributes & RK_FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    int fd = -1;
    bool existed = true;
    std::string native;
    // An existing file named as written opens without the lookup; the
    // lookup would have answered the same path.
    if (disposition == RK_OPEN_EXISTING && RKSysExactPath(path, native))
        fd = open(native.c_str(), flags);
    if (fd < 0 && !RKSysResolvePath(path, native))
        return false;

    if (fd < 0) switch (disposition) {
    case RK_CREATE_NEW:
        fd = open(native.c_str(), flags | O_CREAT | O_EXCL, mode);
        existed = false;
        break;
    case RK_OPEN_EXISTING:
    case RK_TRUNCATE_EXISTING:
        fd = open(native.c_str(), flags);
        break;
    default: // RK_CREATE_ALWAYS, RK_OPEN_ALWAYS: know whether the file was there
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            fd = open(native.c_str(), flags);
            if (fd >= 0 || errno != ENOENT)
                break;
            fd = open(native.c_str(), flags | O_CREAT | O_EXCL, mode);
            if (fd >= 0)
                existed = false;
            else if (errno != EEXIST)
                break;
        }
        break;
    }
    if (fd < 0)
        return RKSysFail(errno);

    struct stat st;
    if (fstat(fd, &st) != 0) {
        int e = errno;
        ::close(fd);
        return RKSysFail(e);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return RKSysFail(EISDIR);
    }
    uint64_t id = RegisterShare(st, access, shareMode);
    if (!id || !LockForSharing(fd, access, shareMode)) {
        UnregisterShare(id);
        ::close(fd);
        if (!existed)
            unlink(native.c_str());
        return RKSysFail(EBUSY);
    }
    if (truncate && existed && st.st_size != 0 && ftruncate(fd, 0) != 0) {
        int e = errno;
        UnregisterShare(id);
        ::close(fd);
        return RKSysFail(e);
    }
    m_fd = fd;
    m_access = access;
    m_shareId = id;
    m_nativePath = std::move(native);
    m_sizeWhenOpened = truncate ? 0 : int64_t(st.st_size);
    m_identity = IdentityOf(&st);
    bool reportsExisting = disposition == RK_CREATE_ALWAYS || disposition == RK_OPEN_ALWAYS;
    RKSysSetLastError(reportsExisting && existed ? EEXIST : 0);
    return true;
}

bool RKSysFile::Attach(int descriptor, uint32_t access, uint32_t shareMode, std::string nativePath)
{
    Close();
    struct stat st;
    if (descriptor < 0 || fstat(descriptor, &st) != 0)
        return RKSysFail(EBADF);
    access &= kAccessMask;
    uint64_t id = RegisterShare(st, access, shareMode);
    if (!id || !LockForSharing(descriptor, access, shareMode)) {
        UnregisterShare(id);
        return RKSysFail(EBUSY);
    }
    m_fd = descriptor;
    m_access = access;
    m_shareId = id;
    m_nativePath = std::move(nativePath);
    m_sizeWhenOpened = int64_t(st.st_size);
    return true;
}

RKSysFile::Identity RKSysFile::IdentityOf(const void* stat)
{
    const auto& st = *static_cast<const struct stat*>(stat);
    Identity id;
    id.device = uint64_t(st.st_dev);
    id.inode = uint64_t(st.st_ino);
    id.size = int64_t(st.st_size);
    id.modified = int64_t(st.st_mtim.tv_sec);
    id.modifiedNs = int64_t(st.st_mtim.tv_nsec);
    id.changed = int64_t(st.st_ctim.tv_sec);
    id.changedNs = int64_t(st.st_ctim.tv_nsec);
    id.mode = uint32_t(st.st_mode);
    id.owner = uint32_t(st.st_uid);
    id.group = uint32_t(st.st_gid);
    return id;
}

bool RKSysFile::OpenToReadKept(RKSysPathArg path)
{
    Close();
    constexpr uint32_t share = RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE;
    std::string native;
    KeptDescriptor kept;
    const bool exact = RKSysExactPath(path, native);
    if (exact && TakeKept(native, kept)) {
        struct stat st;
        // The path must still name the file the descriptor holds, unchanged
        // in anything a fresh open would look at.
        if (stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IdentityOf(&st) == kept.identity) {
            if (uint64_t id = RegisterShare(st, RK_GENERIC_READ, share)) {
                m_fd = kept.fd;
                m_access = RK_GENERIC_READ;
                m_shareId = id;
                m_nativePath = std::move(native);
                m_sizeWhenOpened = int64_t(st.st_size);
                m_identity = kept.identity;
                m_kept = true;
                m_rewind = true;
                RKSysSetLastError(0);
                return true;
            }
        }
        ::close(kept.fd);
    }
    if (!Create(path, RK_GENERIC_READ, share, RK_OPEN_EXISTING))
        return false;
    // Kept under the name it is asked by: a name found only by the lookup
    // (another letter case) would never be asked for as it was opened.
    m_kept = exact && m_nativePath == native;
    return true;
}

bool RKSysFile::Rewind()
{
    if (!m_rewind)
        return true;
    m_rewind = false;
    return lseek(m_fd, 0, SEEK_SET) == 0 || RKSysFail(errno);
}

bool RKSysFile::Close()
{
    m_rewind = false;
    if (m_fd < 0)
        return true;
    UnregisterShare(m_shareId);
    if (m_kept) {
        m_kept = false;
        Keep(KeptDescriptor{std::move(m_nativePath), m_fd, m_identity});
        m_fd = -1;
        m_access = 0;
        m_shareId = 0;
        m_nativePath.clear();
        m_sizeWhenOpened = -1;
        return true;
    }
    m_sizeWhenOpened = -1;
    int rc = ::close(m_fd);
    int e = errno;
    m_fd = -1;
    m_access = 0;
    m_shareId = 0;
    m_nativePath.clear();
    if (rc != 0 && e != EINTR)
        return RKSysFail(e);
    return true;
}

namespace {
// The read loop of Read and ReadAt: at < 0 reads from the file position.
bool RKSysReadLoop(int fd, uint32_t access, int64_t at, void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead)
        *countRead = 0;
    if (fd < 0 || !(access & RK_GENERIC_READ))
        return RKSysFail(EBADF);
    if (count && !buffer)
        return RKSysFail(EFAULT);
    uint32_t done = 0;
    while (done < count) {
        char* to = static_cast<char*>(buffer) + done;
        ssize_t n = at < 0 ? ::read(fd, to, count - done) : ::pread(fd, to, count - done, off_t(at + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (done == 0)
                return RKSysFail(errno);
            break;
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    if (countRead)
        *countRead = done;
    return true;
}
} // namespace

bool RKSysFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (!Rewind()) {
        if (countRead)
            *countRead = 0;
        return false;
    }
    return RKSysReadLoop(m_fd, m_access, -1, buffer, count, countRead);
}

bool RKSysFile::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* countRead)
{
    if (offset > uint64_t(INT64_MAX) - count) {
        if (countRead)
            *countRead = 0;
        return RKSysFail(EINVAL);
    }
    return RKSysReadLoop(m_fd, m_access, int64_t(offset), buffer, count, countRead);
}

void RKSysFile::SetWriteGate(WriteGate gate)
{
    RKSysFileImpl::g_writeGate.store(gate, std::memory_order_relaxed);
}

bool RKSysFile::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten)
        *countWritten = 0;
    if (m_fd < 0 || !(m_access & RK_GENERIC_WRITE))
        return RKSysFail(EBADF);
    if (count && !buffer)
        return RKSysFail(EFAULT);
    if (!Rewind())
        return false;
    uint32_t done = 0;
    while (done < count) {
        uint32_t step = count - done;
        if (WriteGate gate = RKSysFileImpl::g_writeGate.load(std::memory_order_relaxed))
            if (uint32_t allowed = gate(step); allowed && allowed < step)
                step = allowed;
        ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, step);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (done == 0)
                return RKSysFail(errno);
            RKSysSetLastErrorFromErrno();
            break;
        }
        if (n == 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    if (countWritten)
        *countWritten = done;
    return true;
}

bool RKSysFile::Seek(int64_t distance, uint32_t origin, int64_t* newPosition)
{
    if (m_fd < 0)
        return RKSysFail(EBADF);
    int whence = origin == RK_FILE_BEGIN ? SEEK_SET : origin == RK_FILE_END ? SEEK_END : SEEK_CUR;
    if (origin > RK_FILE_END)
        return RKSysFail(EINVAL);
    if (whence == SEEK_SET)
        m_rewind = false;
    else if (!Rewind())
        return false;
    off_t pos = lseek(m_fd, static_cast<off_t>(distance), whence);
    if (pos < 0)
        return RKSysFail(errno);
    if (newPosition)
        *newPosition = pos;
    return true;
}

int64_t RKSysFile::Tell() const
{
    if (m_fd < 0)
        return -1;
    if (m_rewind)
        return 0;
    off_t pos = lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        RKSysSetLastErrorFromErrno();
    return pos;
}

int64_t RKSysFile::GetSize() const
{
    struct stat st;
    if (m_fd < 0) {
        RKSysSetLastError(EBADF);
        return -1;
    }
    if (fstat(m_fd, &st) != 0) {
        RKSysSetLastErrorFromErrno();
        return -1;
    }
    return st.st_size;
}

bool RKSysFile::Flush()
{
    if (m_fd < 0)
        return RKSysFail(EBADF);
    if (fsync(m_fd) != 0 && errno != EINVAL) // EINVAL: nothing to sync (pipes, special files)
        return RKSysFail(errno);
    return true;
}

bool RKSysFile::SetEndOfFile()
{
    if (m_fd < 0 || !(m_access & RK_GENERIC_WRITE))
        return RKSysFail(EBADF);
    if (!Rewind())
        return false;
    off_t pos = lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0 || ftruncate(m_fd, pos) != 0)
        return RKSysFail(errno);
    return true;
}

bool RKSysFile::GetLastWriteTime(uint64_t& fileTime) const
{
    struct stat st;
    if (m_fd < 0)
        return RKSysFail(EBADF);
    if (fstat(m_fd, &st) != 0)
        return RKSysFail(errno);
    fileTime = RKSysUnixTimeToFileTime(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
    return true;
}

bool RKSysFile::SetLastWriteTime(uint64_t fileTime)
{
    if (m_fd < 0)
        return RKSysFail(EBADF);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(RKSysFileTimeToUnixTime(fileTime));
    times[1].tv_nsec = static_cast<long>((fileTime % 10000000u) * 100);
    if (futimens(m_fd, times) != 0)
        return RKSysFail(errno);
    return true;
}
