#include "rklib2/RKFile2/RKIEInternetFile.h"

#include <curl/curl.h>

#include <mutex>
#include <new>

#include "platform/RKSysFileInfo.h"
#include "platform/RKSysInternet.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

bool CurlReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

} // namespace

RKIEInternetFile::RKIEInternetFile(void* caller) : RKInternetFile(false), m_caller(caller)
{
    if (!CurlReady())
        m_state = RK_DOWNLOAD_FAILED;
}

RKIEInternetFile::RKIEInternetFile(const char* url, void* caller, RKInternetFileNotify* notify)
    : RKIEInternetFile(caller)
{
    RKFileBase::SetPath(url);
    SetNotify(notify);
    if (CurlReady())
        StartDownload();
    else
        m_state = RK_DOWNLOAD_FAILED;
}

RKIEInternetFile::~RKIEInternetFile()
{
    StopThread();
    m_writeHandle.Close();
}

void RKIEInternetFile::StopThread()
{
    if (!m_thread.IsStarted())
        return;
    m_abort = true;
    m_cancelled.Set();
    {
        std::lock_guard<std::mutex> hold(m_multiLock);
        if (m_multi)
            curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    }
    m_thread.Join();
}

uint32_t RKIEInternetFile::SetPath(const char* url)
{
    uint32_t length = RKFileBase::SetPath(url);
    if (CurlReady())
        StartDownload();
    else
        m_state = RK_DOWNLOAD_FAILED;
    return length;
}

void RKIEInternetFile::StartDownload()
{
    StopThread();
    m_abort = false;
    m_cancelled.Reset();
    m_available = 0;
    m_state = RK_DOWNLOAD_STARTED;
    m_position = 0;
    m_temporaryGone = false;
    if (m_path.IsEmpty() || !PrepareTemporaryFile(m_writeHandle)) {
        m_writeHandle.Close();
        m_state = RK_DOWNLOAD_FAILED;
        Signal();
        return;
    }
    RKApp* app = RKApp::GetCurrent();
    m_running = true;
    // Once the transfer runs it may end by deleting this file: nothing of
    // it is touched after a successful start.
    if (!m_thread.Start([this, app] { Run(app); }, RKSysThread::PriorityAboveNormal)) {
        m_running = false;
        m_writeHandle.Close();
        DeleteTemporaryFile();
        m_state = RK_DOWNLOAD_FAILED;
        Signal();
    }
}

void RKIEInternetFile::Run(RKApp* app)
{
    if (app)
        app->RegisterThread();
    bool ok = false;
    try {
        NotifyStarted();
        m_available = 0;
        for (int attempt = 0; attempt < kAttempts && !m_abort.load(); ++attempt) {
            if (attempt > 0) {
                // Each attempt starts the resource again from its first byte.
                // Readers are told first, so none reads what is cut away.
                m_available = 0;
                m_writeHandle.Seek(0, RK_FILE_BEGIN);
                m_writeHandle.SetEndOfFile();
            }
            ok = Transfer();
            if (ok || m_abort.load())
                break;
            m_cancelled.Wait(kRetryPauseMs);
        }
        m_writeHandle.Close();
        if (!ok || m_abort.load()) {
            ok = false;
            if (!m_temporaryGone.exchange(true))
                DeleteTemporaryFile();
            m_state = RK_DOWNLOAD_FAILED;
            NotifyEnded(false);
        } else {
            m_state = RK_DOWNLOAD_FINISHED;
            NotifyEnded(true);
        }
    } catch (...) {
        m_writeHandle.Close();
        if (!ok)
            m_state = RK_DOWNLOAD_FAILED;
    }
    Signal();
    if (app)
        app->UnregisterThread();
    const bool deleteNow = m_deleteWhenDone;
    m_running = false;
    if (deleteNow)
        RKInternetFile::DeleteThis(); // nothing of this file is touched after this
}

void RKIEInternetFile::DeleteThis()
{
    if (m_running.load() && RKSysGetCurrentThreadId() == m_thread.GetId()) {
        // Nobody holds the file any more: the transfer stops, and Run ends
        // by deleting it.
        m_abort = true;
        m_deleteWhenDone = true;
        return;
    }
    RKInternetFile::DeleteThis();
}

size_t RKIEInternetFile::OnData(char* data, size_t size, size_t count, void* self)
{
    auto* file = static_cast<RKIEInternetFile*>(self);
    const size_t n = size * count;
    if (file->m_abort.load())
        return 0;
    if (uint64_t(file->m_available.load()) + n > 0xFFFFFFFEu)
        return 0; // beyond what 32-bit sizes name
    uint32_t written = 0;
    if (!file->m_writeHandle.Write(data, uint32_t(n), &written) || written != n)
        return 0;
    file->m_available += uint32_t(n);
    if (!file->m_abort.load())
        file->m_state = RK_DOWNLOAD_RECEIVING;
    file->Signal();
    return n;
}

int RKIEInternetFile::OnProgress(void* self, int64_t total, int64_t now, int64_t, int64_t)
{
    auto* file = static_cast<RKIEInternetFile*>(self);
    if (file->m_abort.load())
        return 1;
    if (!file->NotifyProgress(uint32_t(now), uint32_t(total))) {
        file->m_abort = true; // an aborted transfer is not tried again
        return 1;
    }
    return 0;
}

bool RKIEInternetFile::Transfer()
{
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        return false;
    }
    curl_easy_setopt(easy, CURLOPT_URL, m_path.GetText());
    // A publication's URLs name web and FTP resources (and local files);
    // redirects only ever lead to web resources. A transfer that stalls is
    // tried again.
    RKSysCurlSetUp(easy, "http,https,ftp,ftps,file");
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &RKIEInternetFile::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &RKIEInternetFile::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_multi_add_handle(multi, easy);

    {
        std::lock_guard<std::mutex> hold(m_multiLock);
        m_multi = multi;
    }
    m_inTransfer = true;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    bool done = false;
    while (!done && !m_abort.load()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (!done && running == 0)
            break;
        if (!done)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    m_inTransfer = false;
    {
        std::lock_guard<std::mutex> hold(m_multiLock);
        m_multi = nullptr;
    }
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    if (done && result != CURLE_OK)
        RKTRACE("RKIEInternetFile: %s: %s\n", m_path.GetText(), curl_easy_strerror(result));
    return done && result == CURLE_OK && !m_abort.load();
}

bool RKIEInternetFile::Open(uint32_t flags)
{
    if (m_state.load() == RK_DOWNLOAD_FAILED)
        return false;
    if (!(flags & RK_OPEN_NO_WAIT)) {
        while (m_state.load() == RK_DOWNLOAD_STARTED)
            m_event.Wait(1000);
    }
    return OpenReader();
}

void RKIEInternetFile::Close()
{
    CloseReader();
}

void RKIEInternetFile::Cancel()
{
    m_abort = true;
    m_state = RK_DOWNLOAD_FAILED;
    m_cancelled.Set();
    Signal();
    if (m_inTransfer.load()) {
        // The transfer stops at once; its thread ends by itself and is
        // joined later. The temporary file goes now.
        {
            std::lock_guard<std::mutex> hold(m_multiLock);
            if (m_multi)
                curl_multi_wakeup(static_cast<CURLM*>(m_multi));
        }
        if (!m_temporaryGone.exchange(true))
            DeleteTemporaryFile();
    }
}

IRKUnknown* RKIEInternetFile::Create(void*)
{
    auto* file = new (std::nothrow) RKIEInternetFile(nullptr);
    return file ? static_cast<IRKUnknown*>(static_cast<RKInternetFile*>(file)) : nullptr;
}
