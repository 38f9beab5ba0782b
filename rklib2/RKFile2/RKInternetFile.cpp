#include "rklib2/RKFile2/RKInternetFile.h"

#include <new>
#include <vector>

#include "platform/RKSysFileInfo.h"
#include "platform/RKSysTempFile.h"
#include "rklib2/RKFile2/RKSlaveInternetFile.h"

namespace {

// The process-wide list of downloads, in order of creation.
std::recursive_mutex& ListLock()
{
    static std::recursive_mutex lock;
    return lock;
}
std::list<RKInternetFile*>& Downloads()
{
    static std::list<RKInternetFile*> list;
    return list;
}

bool SameTextIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return *a == *b;
}

} // namespace

RKInternetFile::RKInternetFile(bool unlisted) : m_listed(!unlisted)
{
    // A download's temporary file is made (empty, private) at once; slaves
    // read their master's.
    std::string path;
    if (m_listed && RKSysGetTempFileName(RKSysGetTempPath(), "PLD", path))
        m_temporaryPath = path;
    if (m_listed) {
        std::lock_guard<std::recursive_mutex> hold(ListLock());
        Downloads().push_back(this);
    }
}

RKInternetFile::~RKInternetFile()
{
    m_readHandle.Close();
    DeleteTemporaryFile();
    if (m_listed) {
        std::lock_guard<std::recursive_mutex> hold(ListLock());
        Downloads().remove(this);
    }
    SetNotify(nullptr);
}

bool RKInternetFile::QueryInterface(RKREFIID iid, void** out)
{
    if (!out)
        return false;
    if (IsEqualGUID(iid, IID_IRKStreamingFile))
        return Answer(static_cast<IRKStreamingFile*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileRead))
        return Answer(static_cast<IRKFileRead*>(this), out);
    if (IsEqualGUID(iid, IID_IRKFileSeek))
        return Answer(static_cast<IRKFileSeek*>(this), out);
    return RKFileBase::QueryInterface(iid, out);
}

bool RKInternetFile::Open(uint32_t)
{
    return true;
}

void RKInternetFile::Close()
{
}

IRKFile* RKInternetFile::Clone()
{
    auto* slave = new (std::nothrow) RKSlaveInternetFile(this);
    return slave ? static_cast<IRKFile*>(static_cast<IRKStreamingFile*>(slave)) : nullptr;
}

uint32_t RKInternetFile::GetSize(uint32_t)
{
    return 0;
}

bool RKInternetFile::Exists()
{
    return !m_path.IsEmpty() && FindByUrl(m_path.GetText()) != nullptr;
}

bool RKInternetFile::TemporaryFileExists()
{
    RKInternetFile* source = GetSource();
    std::lock_guard<std::mutex> hold(source->m_temporaryLock);
    RKSysFileInfo info;
    return !source->m_temporaryPath.empty() && RKSysGetFileInfo(source->m_temporaryPath, info);
}

bool RKInternetFile::PrepareTemporaryFile(RKSysFile& writer)
{
    std::lock_guard<std::mutex> hold(m_temporaryLock);
    RKSysFileInfo info;
    // The file made for this download is truncated in place; a new name is
    // made only when it is gone (a failed download deletes it), never by
    // deleting and making a name again.
    if (m_temporaryPath.empty() || !RKSysGetFileInfo(m_temporaryPath, info)) {
        std::string path;
        if (!RKSysGetTempFileName(RKSysGetTempPath(), "PLD", path)) {
            m_temporaryPath.clear();
            return false;
        }
        m_temporaryPath = path;
    }
    return writer.Create(m_temporaryPath, RK_GENERIC_WRITE, RK_FILE_SHARE_READ, RK_CREATE_ALWAYS, 0);
}

void RKInternetFile::DeleteTemporaryFile()
{
    std::lock_guard<std::mutex> hold(m_temporaryLock);
    if (!m_temporaryPath.empty())
        RKSysDeleteFile(m_temporaryPath);
}

bool RKInternetFile::OpenReadHandle()
{
    RKInternetFile* source = GetSource();
    std::string path;
    {
        std::lock_guard<std::mutex> hold(source->m_temporaryLock);
        path = source->m_temporaryPath;
    }
    m_position = 0;
    return !path.empty() &&
           m_readHandle.Create(path, RK_GENERIC_READ, RK_FILE_SHARE_READ | RK_FILE_SHARE_WRITE, RK_OPEN_EXISTING, 0);
}

void RKInternetFile::CloseReadHandle()
{
    m_readHandle.Close();
}

bool RKInternetFile::OpenReader()
{
    uint32_t state = GetSource()->m_state.load();
    if (state != RK_DOWNLOAD_FINISHED && !(state == RK_DOWNLOAD_RECEIVING && TemporaryFileExists()))
        return false;
    if (m_openCount == 0 && !OpenReadHandle())
        return false;
    ++m_openCount;
    return true;
}

void RKInternetFile::CloseReader()
{
    if (m_openCount == 0)
        return;
    if (--m_openCount == 0)
        CloseReadHandle();
}

bool RKInternetFile::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead)
        *countRead = 0;
    RKInternetFile* source = GetSource();
    for (;;) {
        uint32_t state = source->m_state.load();
        if (!m_readHandle.IsOpen() || state == RK_DOWNLOAD_FAILED || source->m_abort.load())
            return false;
        if (uint64_t(m_position) + count <= source->m_available.load() || state == RK_DOWNLOAD_FINISHED) {
            uint32_t n = 0;
            bool ok = m_readHandle.Seek(m_position, RK_FILE_BEGIN) && m_readHandle.Read(buffer, count, &n);
            // Short of what was announced: a new attempt cut the file after
            // the look above, and its count (already lowered) says to wait.
            if (ok && n < count && state != RK_DOWNLOAD_FINISHED)
                continue;
            if (ok) {
                m_position += n;
                if (countRead)
                    *countRead = n;
            }
            return ok;
        }
        m_event.Wait();
    }
}

bool RKInternetFile::Seek(int32_t distance, uint32_t origin)
{
    RKInternetFile* source = GetSource();
    int64_t target = origin == RK_SEEK_CUR ? int64_t(m_position) + distance : int64_t(uint32_t(distance));
    if (target < 0 || target > int64_t(0xFFFFFFFEu))
        return false;
    for (;;) {
        uint32_t state = source->m_state.load();
        if (!m_readHandle.IsOpen() || state == RK_DOWNLOAD_FAILED || source->m_abort.load())
            return false;
        if (source->m_available.load() >= target) {
            if (!m_readHandle.Seek(target, RK_FILE_BEGIN))
                return false;
            m_position = uint32_t(target);
            return true;
        }
        if (state == RK_DOWNLOAD_FINISHED)
            return false;
        m_event.Wait();
    }
}

bool RKInternetFile::ReadAvailable(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead)
        *countRead = 0;
    RKInternetFile* source = GetSource();
    uint32_t state = source->m_state.load();
    if (!m_readHandle.IsOpen() || (state != RK_DOWNLOAD_RECEIVING && state != RK_DOWNLOAD_FINISHED))
        return false;
    uint32_t available = source->m_available.load();
    uint32_t n = m_position < available ? std::min(count, available - m_position) : 0;
    if (n == 0)
        return true;
    uint32_t got = 0;
    bool ok = m_readHandle.Seek(m_position, RK_FILE_BEGIN) && m_readHandle.Read(buffer, n, &got);
    if (ok) {
        m_position += got;
        if (countRead)
            *countRead = got;
    }
    return ok;
}

bool RKInternetFile::SeekAvailable(int32_t distance, uint32_t origin)
{
    RKInternetFile* source = GetSource();
    int64_t target = origin == RK_SEEK_CUR ? int64_t(m_position) + distance : int64_t(uint32_t(distance));
    if (target < 0 || target > int64_t(source->m_available.load()) || !m_readHandle.IsOpen() ||
        !m_readHandle.Seek(target, RK_FILE_BEGIN))
        return false;
    m_position = uint32_t(target);
    return true;
}

uint32_t RKInternetFile::GetState()
{
    return GetSource()->m_state.load();
}

uint32_t RKInternetFile::GetAvailable()
{
    return GetSource()->m_available.load();
}

void RKInternetFile::NotifyStarted()
{
    std::lock_guard<std::recursive_mutex> hold(m_notifyLock);
    if (m_notify)
        m_notify->OnDownloadStarted(static_cast<IRKFile*>(this));
}

void RKInternetFile::NotifyEnded(bool success)
{
    std::lock_guard<std::recursive_mutex> hold(m_notifyLock);
    if (m_notify)
        m_notify->OnDownloadEnded(static_cast<IRKFile*>(this), success);
}

bool RKInternetFile::NotifyProgress(uint32_t done, uint32_t total)
{
    std::lock_guard<std::recursive_mutex> hold(m_notifyLock);
    return !m_notify || m_notify->OnDownloadProgress(static_cast<IRKFile*>(this), done, total);
}

void RKInternetFile::SetNotify(RKInternetFileNotify* notify)
{
    std::lock_guard<std::recursive_mutex> hold(m_notifyLock);
    RKInternetFileNotify* old = m_notify;
    m_notify = notify;
    if (notify)
        notify->AddRef();
    if (old)
        old->Release();
}

void RKInternetFile::Cancel()
{
    m_abort = true;
    m_state = RK_DOWNLOAD_FAILED;
    Signal();
}

void RKInternetFile::Signal()
{
    m_event.Set();
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (RKSlaveInternetFile* slave : m_slaves)
        slave->m_event.Set();
}

void RKInternetFile::AddSlave(RKSlaveInternetFile* slave)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_slaves.push_back(slave);
}

void RKInternetFile::RemoveSlave(RKSlaveInternetFile* slave)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_slaves.remove(slave);
}

RKInternetFile* RKInternetFile::FindByUrl(const char* url)
{
    if (!url || !*url)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(ListLock());
    for (RKInternetFile* file : Downloads())
        if (file->HasPath() && SameTextIgnoringCase(file->GetPathText().GetText(), url))
            return file;
    return nullptr;
}

void RKInternetFile::CancelAll()
{
    // References are taken under the lock, the cancels made outside it: a
    // cancel may end the last reference of a file, which leaves the list.
    std::vector<RKInternetFile*> files;
    {
        std::lock_guard<std::recursive_mutex> hold(ListLock());
        for (RKInternetFile* file : Downloads()) {
            file->AddRef();
            files.push_back(file);
        }
    }
    for (RKInternetFile* file : files) {
        try {
            file->Cancel();
        } catch (...) {
        }
    }
    for (RKInternetFile* file : files) {
        file->WaitForEnd();
        file->Release();
    }
}
