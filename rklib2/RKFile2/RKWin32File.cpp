#include "rklib2/RKFile2/RKWin32File.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstring>
#include <new>
#include <string_view>
#include <typeinfo>

#include "platform/RKSysError.h"
#include "platform/RKSysFileInfo.h"

namespace {
constexpr uint64_t kLargest = 0xFFFFFFFEu; // 0xFFFFFFFF is the no-position answer
constexpr uint32_t kWindowSize = 64 * 1024;
constexpr uint32_t kFirstFill = 4 * 1024;
// Reads at least this large that run past the window bypass it.
constexpr uint32_t kDirectRead = 32 * 1024;

// A file read often while it stays open (a part of a publication that many
// handles read in turn) is mapped, and its reads are copies from the mapping
// with no system call. A file cut short meanwhile makes the copy fault: the
// bus-error handler below takes the thread back out of the copy, and the
// read goes to the file as it would without the mapping.
constexpr uint32_t kMapAfterReads = 8;

thread_local sigjmp_buf* t_mappedCopy = nullptr;
struct sigaction g_busErrorBefore;

void OnMappedBusError(int sig, siginfo_t* info, void* context)
{
    if (sigjmp_buf* jump = t_mappedCopy) {
        t_mappedCopy = nullptr;
        siglongjmp(*jump, 1);
    }
    // Not a mapped copy: whoever handled the signal before does.
    const struct sigaction& before = g_busErrorBefore;
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction) {
            before.sa_sigaction(sig, info, context);
            return;
        }
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(sig);
        return;
    }
    // The default: returning faults again, and this time the process ends.
    signal(sig, SIG_DFL);
}

// Installed before a mapping is used, and again when another handler has
// taken the signal since.
bool ClaimBusErrors()
{
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    struct sigaction now;
    if (sigaction(SIGBUS, nullptr, &now) != 0)
        return false;
    if ((now.sa_flags & SA_SIGINFO) && now.sa_sigaction == OnMappedBusError)
        return true;
    struct sigaction mine;
    std::memset(&mine, 0, sizeof mine);
    mine.sa_sigaction = OnMappedBusError;
    // Not deferred: the jump out of the handler leaves the signal unblocked.
    mine.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&mine.sa_mask);
    g_busErrorBefore = now;
    return sigaction(SIGBUS, &mine, nullptr) == 0;
}

// False when the mapped bytes are no longer there.
bool CopyMapped(uint8_t* to, const uint8_t* from, size_t count)
{
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        t_mappedCopy = nullptr;
        return false;
    }
    t_mappedCopy = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(to, from, count);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_mappedCopy = nullptr;
    return true;
}

// The read window of the file closed last on this thread, kept for the next
// one opened: a window made and dropped at every open and close makes the
// heap gather all its small free blocks each time.
struct RKWin32SpareWindow {
    uint8_t* bytes = nullptr;
    bool gone = false; // the thread is ending: nothing more is kept
    ~RKWin32SpareWindow()
    {
        delete[] bytes;
        bytes = nullptr;
        gone = true;
    }
};
thread_local RKWin32SpareWindow t_spareWindow;

uint8_t* TakeWindow()
{
    if (uint8_t* kept = t_spareWindow.bytes) {
        t_spareWindow.bytes = nullptr;
        return kept;
    }
    return new (std::nothrow) uint8_t[kWindowSize];
}

void KeepWindow(std::unique_ptr<uint8_t[]>& window)
{
    if (window && !t_spareWindow.gone && !t_spareWindow.bytes)
        t_spareWindow.bytes = window.release();
    window.reset();
}
} // namespace

uint32_t RKFileShareModeFromFlags(uint32_t flags)
{
    bool shareWrite = flags & RK_OPEN_SHARE_WRITE;
    bool shareRead = flags & RK_OPEN_SHARE_READ;
    if (shareWrite && shareRead)
        return 0;
    if (shareWrite)
        return RK_FILE_SHARE_WRITE;
    if (shareRead)
        return RK_FILE_SHARE_READ;
    return RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE;
}

uint32_t RKFileAccessFromFlags(uint32_t flags)
{
    uint32_t access = 0;
    if (flags & RK_OPEN_READ)
        access |= RK_GENERIC_READ;
    if (flags & RK_OPEN_WRITE)
        access |= RK_GENERIC_WRITE;
    return access;
}

bool RKFileWriteWithHandler(RKSysFile& handle, RKFileWriteHandler* handler, const void* buffer, uint32_t count,
                            uint32_t* countWritten)
{
    uint32_t written = 0;
    if (countWritten)
        *countWritten = 0;
    if (!handle.IsOpen())
        return false;
    int64_t at = handle.Tell();
    if (at < 0 || uint64_t(at) + count > kLargest + 1)
        return false; // would pass what 32-bit positions can name
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (written < count) {
        uint32_t n = 0;
        if (handle.Write(bytes + written, count - written, &n)) {
            written += n;
            if (countWritten)
                *countWritten = written;
            if (written < count && (!handler || !handler->OnWriteProblem(RK_WRITE_PROBLEM_SHORT, 0)))
                return false;
        } else {
            if (!handler || !handler->OnWriteProblem(RK_WRITE_PROBLEM_FAILED, RKSysGetLastError()))
                return false;
        }
    }
    return true;
}

RKWin32File::RKWin32File(const char* path)
{
    SetPath(path);
}

RKWin32File::~RKWin32File()
{
    if (m_openCount != 0)
        Close();
    m_handle.Close();
}

bool RKWin32File::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKFileSeek))
        return Answer(static_cast<IRKFileSeek*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileRead))
        return Answer(static_cast<IRKFileRead*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileStreamWrite))
        return Answer(static_cast<IRKFileStreamWrite*>(this), out);
    return RKFileBase::QueryInterface(iid, out);
}

bool RKWin32File::Open(uint32_t flags)
{
    if (m_path.IsEmpty())
        return false;
    if (m_openCount != 0) {
        ++m_openCount;
        // Each reader that opens it again (a new handle of a publication's
        // part) sees a file cut short since: the mapping goes, the file
        // answers. The end comes from a seek, cheaper than a stat: a mapped
        // file is read only, which never uses the handle's own position.
        int64_t now = -1;
        if (m_map && (!m_handle.Seek(0, RK_FILE_END, &now) || now < 0 || uint64_t(now) < m_mapLength)) {
            Unmap();
            m_systemReads = 0;
        }
        return true;
    }
    const std::string_view path(m_path.GetText(), size_t(m_path.GetLength()));
    uint32_t size = m_size;
    uint32_t disposition = (flags & RK_OPEN_CREATE) ? RK_CREATE_ALWAYS : RK_OPEN_EXISTING;
    const uint32_t access = RKFileAccessFromFlags(flags), share = RKFileShareModeFromFlags(flags);
    const bool kept = m_keepDescriptor && access == RK_GENERIC_READ &&
                      share == (RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE) && disposition == RK_OPEN_EXISTING;
    if (kept ? !m_handle.OpenToReadKept(path) : !m_handle.Create(path, access, share, disposition, 0))
        return false;
    if (!(flags & RK_OPEN_CREATE)) {
        // The size of what was opened: the path is not looked up again.
        const int64_t opened = m_handle.GetSizeWhenOpened();
        if (opened < 0 || uint64_t(opened) > kLargest) {
            const int error = opened < 0 ? RKSysGetLastError() : EFBIG;
            m_handle.Close();
            RKSysSetLastError(error);
            return false;
        }
        size = uint32_t(opened);
    }
    m_size = size;
    m_openFlags = flags;
    m_openCount = 1;
    m_windowStart = 0;
    m_windowLength = 0;
    m_position = 0;
    m_fill = kFirstFill;
    m_systemReads = 0;
    if (!(flags & RK_OPEN_WRITE))
        m_window.reset(TakeWindow());
    return true;
}

void RKWin32File::Unmap()
{
    if (m_map)
        munmap(const_cast<uint8_t*>(m_map), size_t(m_mapLength));
    m_map = nullptr;
    m_mapLength = 0;
}

bool RKWin32File::ReadMapped(uint64_t at, uint8_t* buffer, uint32_t count)
{
    if (!m_map) {
        if (m_systemReads < kMapAfterReads || m_size == 0 || !ClaimBusErrors())
            return false;
        void* map = mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_handle.GetDescriptor(), 0);
        if (map == MAP_FAILED) {
            m_systemReads = 0; // not mappable now: not asked again at every read
            return false;
        }
        m_map = static_cast<const uint8_t*>(map);
        m_mapLength = m_size;
        // The window would go on answering from the bytes it was filled with.
        m_windowLength = 0;
    }
    if (at > m_mapLength || count > m_mapLength - at)
        return false; // past the size the file had: the file answers
    if (CopyMapped(buffer, m_map + at, count))
        return true;
    // Cut short behind the mapping: the file answers from now on.
    Unmap();
    m_systemReads = 0;
    return false;
}

void RKWin32File::Close()
{
    if (m_openCount == 0)
        return;
    if (--m_openCount == 0) {
        Unmap();
        m_handle.Close();
        KeepWindow(m_window);
        m_windowLength = 0;
    }
}

IRKFile* RKWin32File::Clone()
{
    auto* copy = new (std::nothrow) RKWin32File(m_path.GetText());
    return copy ? static_cast<IRKFile*>(copy) : nullptr;
}

bool RKWin32File::Seek(int32_t distance, uint32_t origin)
{
    if (!m_handle.IsOpen())
        return false;
    int64_t target;
    if (origin == RK_SEEK_SET) {
        target = int64_t(uint32_t(distance));
    } else {
        int64_t from = origin == RK_SEEK_END ? m_handle.GetSize()
                       : Buffered()          ? int64_t(m_position)
                                             : m_handle.Tell();
        if (from < 0)
            return false;
        target = from + distance;
    }
    if (target < 0 || uint64_t(target) > kLargest)
        return false;
    if (Buffered()) {
        m_position = uint64_t(target);
        return true;
    }
    return m_handle.Seek(target, RK_FILE_BEGIN);
}

uint32_t RKWin32File::Tell()
{
    if (m_openCount == 0 || !m_handle.IsOpen())
        return RK_FILE_NO_POSITION;
    int64_t at = Buffered() ? int64_t(m_position) : m_handle.Tell();
    return (at < 0 || uint64_t(at) > kLargest) ? RK_FILE_NO_POSITION : uint32_t(at);
}

bool RKWin32File::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    uint32_t n = 0;
    bool ok;
    if (Buffered()) {
        ok = m_handle.IsOpen() && (count == 0 || buffer) && ReadThroughWindow(static_cast<uint8_t*>(buffer), count, n);
        m_position += n;
    } else {
        ok = m_handle.IsOpen() && m_handle.Read(buffer, count, &n);
    }
    if (countRead)
        *countRead = ok ? n : 0;
    return ok;
}

// As the handle's read: true with the bytes got before an error, false when
// the error comes first.
bool RKWin32File::ReadThroughWindow(uint8_t* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    if (count != 0 && ReadMapped(m_position, buffer, count)) {
        done = count;
        return true;
    }
    while (done < count) {
        const uint64_t at = m_position + done;
        const bool inWindow = at >= m_windowStart && at < m_windowStart + m_windowLength;
        if (inWindow && count - done >= kDirectRead && at + (count - done) > m_windowStart + m_windowLength) {
            // A large read that runs past the window goes to the file whole: the
            // few bytes the window holds cost more to copy over than to read again.
            uint32_t got = 0;
            ++m_systemReads;
            if (!m_handle.ReadAt(at, buffer + done, count - done, &got))
                return done > 0;
            done += got;
            return true;
        }
        if (inWindow) {
            const uint32_t offset = uint32_t(at - m_windowStart);
            const uint32_t n = std::min(count - done, m_windowLength - offset);
            std::memcpy(buffer + done, m_window.get() + offset, n);
            done += n;
            continue;
        }
        uint32_t got = 0;
        // Reading on from the window, or a little past it, grows the fill;
        // a jump elsewhere starts small again.
        const bool onward = m_windowLength != 0 && at >= m_windowStart &&
                            at - m_windowStart <= uint64_t(m_windowLength) + kWindowSize;
        m_fill = onward ? std::min(kWindowSize, std::max(m_fill, kFirstFill) * 2) : kFirstFill;
        if (count - done >= m_fill) {
            // Large reads go straight to the caller's memory.
            ++m_systemReads;
            if (!m_handle.ReadAt(at, buffer + done, count - done, &got))
                return done > 0;
            done += got;
            return true;
        }
        m_windowLength = 0;
        ++m_systemReads;
        // No more than the file held when opened, so that a small file's
        // window takes one read, not a second one to find the end; a file
        // grown since is read on by the next fill.
        uint32_t fill = m_fill;
        if (at < m_size)
            fill = uint32_t(std::min<uint64_t>(fill, m_size - at));
        if (!m_handle.ReadAt(at, m_window.get(), fill, &got))
            return done > 0;
        m_windowStart = at;
        m_windowLength = got;
        if (got == 0)
            return true; // the end of the file
    }
    return true;
}

bool RKWin32File::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (!Buffered())
        return RKFileWriteWithHandler(m_handle, m_writeHandler, buffer, count, countWritten);
    // Opened for reading only: the handle refuses the write; it starts where
    // reading stands all the same.
    m_windowLength = 0;
    m_handle.Seek(int64_t(m_position), RK_FILE_BEGIN);
    bool ok = RKFileWriteWithHandler(m_handle, m_writeHandler, buffer, count, countWritten);
    if (int64_t at = m_handle.Tell(); at >= 0)
        m_position = uint64_t(at);
    return ok;
}

bool RKWin32File::IsSameFile(IRKFile* other)
{
    // Two plain disk files of one path: their existence and modification
    // times are one stat of that path, asked once instead of three times.
    auto* plain = dynamic_cast<RKWin32File*>(other);
    if (!plain || typeid(*plain) != typeid(RKWin32File) || typeid(*this) != typeid(RKWin32File))
        return RKFileBase::IsSameFile(other);
    RKSysFileInfo info;
    if (!(plain->m_path == m_path) || m_path.IsEmpty() ||
        !RKSysGetFileInfo(std::string_view(m_path.GetText(), size_t(m_path.GetLength())), info))
        return false;
    // The other file's size when it has none yet is the one the stat just
    // gave: opening it to learn the same would cost four more system calls.
    uint32_t theirs = plain->m_size;
    if (plain->m_openCount == 0 && theirs == 0)
        theirs = (info.attributes & RK_FILE_ATTRIBUTE_DIRECTORY) || info.size > kLargest ? 0 : uint32_t(info.size);
    return GetSize(0) == theirs;
}

IRKUnknown* RKWin32File::Create(void* argument)
{
    auto* file = new (std::nothrow) RKWin32File();
    if (!file)
        return nullptr;
    if (argument)
        file->SetPath(static_cast<const RKString*>(argument)->GetText());
    return static_cast<IRKUnknown*>(file);
}
