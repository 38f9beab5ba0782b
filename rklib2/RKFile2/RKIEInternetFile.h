#pragma once
// The internet file with a download thread of its own: setting its path
// (the URL) starts the download, through libcurl, with up to five attempts
// 250 ms apart. Cancel stops a transfer at once; the thread is joined when
// the file goes or downloads again.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/RKSysEvent.h"
#include "platform/RKSysFile.h"
#include "platform/RKSysThread.h"
#include "rklib2/RKFile2/RKInternetFile.h"

class RKApp;

inline constexpr RKGUID CLSID_RKIEInternetFile = RKMakeGUID("{36C0B178-E84E-4D73-9C4D-A7A7171DC0C9}");

class RKIEInternetFile : public RKInternetFile {
public:
    static constexpr int kAttempts = 5;
    static constexpr uint32_t kRetryPauseMs = 250;

    // The caller is what the original transfer took as its caller; it is
    // kept only to be handed back (no reference).
    explicit RKIEInternetFile(void* caller = nullptr);
    RKIEInternetFile(const char* url, void* caller, RKInternetFileNotify* notify);
    // Cancels a download that is still running and joins its thread.
    ~RKIEInternetFile() override;

    // Starts the download of the URL (a download running is cancelled first).
    uint32_t SetPath(const char* url) override;
    // Waits (in slices of 1,000 ms) for data unless RK_OPEN_NO_WAIT is given.
    bool Open(uint32_t flags) override;
    void Close() override;
    void Cancel() override;
    void WaitForEnd() override { StopThread(); }

    void StartDownload();
    bool IsTransferring() const { return m_inTransfer.load(); }
    void* GetCaller() const { return m_caller; }

    static IRKUnknown* Create(void* argument);

protected:
    // The last reference may go on the download thread itself (a notify
    // object that lets the file go when it is told the end): the file is
    // then deleted when the thread has finished with it.
    void DeleteThis() override;

private:
    void Run(RKApp* app);
    // One attempt: true when the whole resource arrived.
    bool Transfer();
    void StopThread();
    static size_t OnData(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, int64_t total, int64_t now, int64_t, int64_t);

    void* m_caller;
    RKSysThread m_thread;
    RKSysFile m_writeHandle;
    std::atomic<bool> m_inTransfer{false};
    std::mutex m_multiLock;
    void* m_multi = nullptr; // the transfer under way, for Cancel to wake it
    RKSysEvent m_cancelled{true};
    std::atomic<bool> m_temporaryGone{false};
    std::atomic<bool> m_running{false};  // Run has not returned yet
    bool m_deleteWhenDone = false;       // set and read on the download thread only
};
