#pragma once
// One HTTP request to a web server, on a worker thread of its own, through
// the "WinInet" module loaded by name; the reply is collected as text. Used
// once: created, its library loaded, started, and read on the player thread
// after it reports that it finished.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "rklib2/RKUtil2/RKReferenceClass2.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXWebPost : public RKReferenceClass2 {
public:
    enum : int32_t { kCreated = 0, kRunning = 1, kFinished = 2, kFailed = 3 };

    // Told once, on the worker thread, when the post has finished.
    class PLXWebPostCallback {
    public:
        PLXWebPostCallback() = default;
        PLXWebPostCallback(const PLXWebPostCallback&) : PLXWebPostCallback() {}
        PLXWebPostCallback& operator=(const PLXWebPostCallback&) { return *this; }
        // Stops listening to the post it was given to.
        virtual ~PLXWebPostCallback();
        virtual void OnWebPostFinished(int32_t status) = 0;

    private:
        friend class PLXWebPost;
        PLXWebPost* m_post = nullptr;
    };

    PLXWebPost() = default;
    ~PLXWebPost() override;

    bool LoadInternetLibrary();
    // Returns at once; the thread holds its own reference until it ends.
    // The thread never uses the application: a post may outlive it.
    void Start(const char* url, const char* data, PLXWebPostCallback* callback, int32_t post, uint8_t secure);
    // The callback is never called after this returns.
    void RemoveCallback(PLXWebPostCallback* callback);
    bool IsFinished() const { return m_status == kFinished || m_status == kFailed; }
    int32_t GetStatus() const { return m_status; }
    // Only once finished.
    const RKString& GetResponse() const { return m_reply; }

    // The host and port a URL names: its host part without a trailing
    // backslash or slash, the port written after it or the scheme's.
    static void SplitHost(const char* url, bool secure, RKString& host, uint16_t& port, RKString& object);

private:
    void Run();

    std::atomic<int32_t> m_status{kCreated};
    RKString m_url;
    RKString m_data;
    std::mutex m_callbackLock; // the callback's reading and its clearing
    PLXWebPostCallback* m_callback = nullptr;
    int32_t m_post = 0;
    uint8_t m_secure = 0;
    RKString m_reply;
    void* m_library = nullptr;
    void* m_functions[6] = {};
};
