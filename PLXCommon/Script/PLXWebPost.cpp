#include "PLXCommon/Script/PLXWebPost.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "platform/RKSysClock.h"
#include "platform/RKSysInternet.h"
#include "platform/RKSysLibrary.h"
#include "rklib2/RKUtil2/RKUrlParts.h"

namespace PLXWebPostImpl {

const char* const kFunctionNames[6] = {"InternetOpenA",    "InternetConnectA",    "HttpOpenRequestA",
                                       "HttpSendRequestA", "InternetCloseHandle", "InternetReadFile"};

// The posts' threads still running. Never destroyed: a thread may outlive
// the wait at the program's end.
struct Running {
    std::mutex lock;
    std::condition_variable changed;
    int32_t count = 0;
};

Running& Threads()
{
    static Running* running = new Running;
    return *running;
}

// At the program's end, requests still on their way get a few seconds to
// end before the libraries they use are torn down.
struct EndWait {
    ~EndWait()
    {
        Running& running = Threads();
        std::unique_lock<std::mutex> guard(running.lock);
        running.changed.wait_for(guard, std::chrono::seconds(5), [&] { return running.count == 0; });
    }
};
const EndWait g_endWait;

// Posts run on threads kept for them: a post hands its run to a kept thread
// that waits for work, and a thread is started only when none waits, so
// every post still runs at once beside the others. A new thread pays for
// its stack and its allocation arena on each post; a kept one does not.
struct Workers {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    size_t waiting = 0;
    pid_t pid = 0;
};
constexpr size_t kKeptThreads = 4;

Workers& TheWorkers()
{
    static Workers* workers = new Workers; // never destroyed, as the threads are not
    return *workers;
}

void Work()
{
    Workers& w = TheWorkers();
    std::unique_lock<std::mutex> guard(w.lock);
    for (;;) {
        ++w.waiting;
        w.wake.wait(guard, [&] { return !w.jobs.empty(); });
        --w.waiting;
        std::function<void()> job = std::move(w.jobs.front());
        w.jobs.pop_front();
        guard.unlock();
        job();
        guard.lock();
        if (w.waiting >= kKeptThreads)
            return;
    }
}

void RunOnAThread(std::function<void()> job)
{
    Workers& w = TheWorkers();
    std::lock_guard<std::mutex> guard(w.lock);
    if (w.pid != ::getpid()) { // after a fork the kept threads are not in this process
        w.pid = ::getpid();
        w.waiting = 0;
        w.jobs.clear();
    }
    w.jobs.push_back(std::move(job));
    if (w.waiting >= w.jobs.size())
        w.wake.notify_one();
    else
        std::thread(Work).detach();
}

} // namespace PLXWebPostImpl

PLXWebPost::PLXWebPostCallback::~PLXWebPostCallback()
{
    if (m_post)
        m_post->RemoveCallback(this);
}

PLXWebPost::~PLXWebPost()
{
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        if (m_callback)
            m_callback->m_post = nullptr;
        m_callback = nullptr;
    }
    if (m_library)
        RKSysFreeLibrary(m_library);
}

bool PLXWebPost::LoadInternetLibrary()
{
    RKSysRegisterInternetLibrary();
    if (!m_library)
        m_library = RKSysLoadLibrary("WinInet");
    if (!m_library)
        return false;
    for (int i = 0; i < 6; ++i) {
        m_functions[i] = RKSysGetProcAddress(m_library, PLXWebPostImpl::kFunctionNames[i]);
        if (!m_functions[i])
            return false;
    }
    return true;
}

void PLXWebPost::Start(const char* url, const char* data, PLXWebPostCallback* callback, int32_t post, uint8_t secure)
{
    m_url = url ? url : "";
    m_data = data ? data : "";
    {
        std::lock_guard<std::mutex> guard(m_callbackLock);
        m_callback = callback;
        if (callback)
            callback->m_post = this;
    }
    m_post = post;
    m_secure = secure;
    AddRef(); // the thread's
    // A headless run's clock waits for the request, which takes real time.
    RKSysHoldVirtualClock();
    PLXWebPostImpl::Running& running = PLXWebPostImpl::Threads();
    {
        std::lock_guard<std::mutex> guard(running.lock);
        ++running.count;
    }
    PLXWebPostImpl::RunOnAThread([this, &running] {
        try {
            Run();
        } catch (...) {
        }
        RKSysReleaseVirtualClock();
        Release();
        std::lock_guard<std::mutex> guard(running.lock);
        --running.count;
        running.changed.notify_all();
    });
}

void PLXWebPost::RemoveCallback(PLXWebPostCallback* callback)
{
    std::lock_guard<std::mutex> guard(m_callbackLock);
    if (m_callback && m_callback == callback) {
        m_callback->m_post = nullptr;
        m_callback = nullptr;
    }
}

void PLXWebPost::SplitHost(const char* url, bool secure, RKString& host, uint16_t& port, RKString& object)
{
    RKUrlParts parts;
    parts.Split(url);
    std::string name = parts.host;
    if (!name.empty() && name.back() == '\\')
        name.pop_back();
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    port = secure ? 443 : 80;
    // A port the address names is the one used (the scheme's otherwise).
    const bool bracketed = !name.empty() && name.front() == '[';
    const size_t colon = name.rfind(':');
    const bool named = colon != std::string::npos &&
                       (bracketed ? name.rfind(']') != std::string::npos && colon > name.rfind(']')
                                  : name.find(':') == colon);
    if (named) {
        const std::string digits = name.substr(colon + 1);
        if (!digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string::npos) {
            const unsigned long value = std::stoul(digits);
            if (value > 0 && value <= 65535) {
                port = uint16_t(value);
                name.erase(colon);
            }
        }
    }
    host = name.c_str();
    std::string path = std::string(parts.drive) + parts.directory + parts.fileName + parts.extension;
    object = path.c_str();
}

void PLXWebPost::Run()
{
    const auto open = reinterpret_cast<RKSysInternetOpenProc>(m_functions[0]);
    const auto connect = reinterpret_cast<RKSysInternetConnectProc>(m_functions[1]);
    const auto request = reinterpret_cast<RKSysHttpOpenRequestProc>(m_functions[2]);
    const auto send = reinterpret_cast<RKSysHttpSendRequestProc>(m_functions[3]);
    const auto close = reinterpret_cast<RKSysInternetCloseHandleProc>(m_functions[4]);
    const auto read = reinterpret_cast<RKSysInternetReadFileProc>(m_functions[5]);
    RKString host, object;
    uint16_t port = 80;
    SplitHost(m_url.GetText(), m_secure != 0, host, port, object);
    if (!m_post) {
        object += "?";
        object += m_data.GetText();
    }
    m_status = kRunning;
    const uint32_t flags = m_secure ? RK_INTERNET_FLAG_SECURE | RK_INTERNET_FLAG_PRAGMA_NOCACHE
                                    : RK_INTERNET_FLAG_PRAGMA_NOCACHE;
    bool sent = false;
    if (RKSysHINTERNET session = open("Quelo Publication", 0, nullptr, nullptr, 0)) {
        if (RKSysHINTERNET connection =
                connect(session, host.GetText(), port, nullptr, nullptr, RK_INTERNET_SERVICE_HTTP, 0, 0)) {
            const char* accept[] = {"Accept: */*", nullptr};
            if (RKSysHINTERNET req =
                    request(connection, m_post ? "POST" : "GET", object.GetText(), nullptr, nullptr, accept, flags, 0)) {
                static const char kHeaders[] = "Content-Type: application/x-www-form-urlencoded";
                send(req, kHeaders, uint32_t(std::strlen(kHeaders)), m_post ? m_data.GetText() : nullptr,
                     m_post ? uint32_t(m_data.GetLength()) : 0);
                sent = true;
                char buffer[4096 + 1];
                uint32_t got = 0;
                std::string reply;
                while (read(req, buffer, 4096, &got)) {
                    if (got == 0)
                        break;
                    buffer[got] = '\0';
                    // A chunk counts up to its first zero byte.
                    reply.append(buffer, std::strlen(buffer));
                }
                m_reply = reply.c_str();
                close(req);
            }
            close(connection);
        }
        close(session);
    }
    m_status = sent ? kFinished : kFailed;
    std::lock_guard<std::mutex> guard(m_callbackLock);
    if (m_callback)
        m_callback->OnWebPostFinished(m_status);
}
