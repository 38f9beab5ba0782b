#pragma once
// A file named by URL whose bytes arrive in the background into a temporary
// file ("PLD..."). Readers read what has arrived: Read and Seek wait for
// bytes that are still to come, ReadAvailable and SeekAvailable never wait.
// Every download file is in a process-wide list, so that a second reader
// of the same URL can share the download (FindByUrl, Clone) and the player
// can cancel them all when it quits.
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "platform/RKSysEvent.h"
#include "platform/RKSysFile.h"
#include "rklib2/RKFile2/IRKFileRead.h"
#include "rklib2/RKFile2/IRKStreamingFile.h"
#include "rklib2/RKFile2/RKFileBase.h"
#include "rklib2/RKFile2/RKInternetFileNotify.h"

class RKSlaveInternetFile;

class RKInternetFile : public RKFileBase, public virtual IRKStreamingFile, public virtual IRKFileRead {
public:
    // Unlisted files (slaves) stay out of the download list.
    explicit RKInternetFile(bool unlisted);
    ~RKInternetFile() override;

    bool QueryInterface(RKREFIID iid, void** out) override;

    bool Open(uint32_t flags) override;
    void Close() override;
    IRKFile* Clone() override;
    uint32_t GetSize(uint32_t reserved = 0) override;
    uint32_t GetModificationTime() override { return 0; }
    bool Exists() override;
    bool IsSameFile(IRKFile*) override { return false; }
    bool Seek(int32_t distance, uint32_t origin) override;
    uint32_t Tell() override { return 0; }
    bool Read(void* buffer, uint32_t count, uint32_t* countRead) override;
    bool ReadAvailable(void* buffer, uint32_t count, uint32_t* countRead) override;
    bool SeekAvailable(int32_t distance, uint32_t origin) override;
    uint32_t GetState() override;
    uint32_t GetAvailable() override;
    void SetNotify(RKInternetFileNotify* notify) override;

    // Stops the download: readers wake and fail.
    virtual void Cancel();
    // Returns once no thread of this file's download runs any more.
    virtual void WaitForEnd() {}
    // Wakes this file's readers and those of its slaves.
    void Signal();

    // The first download of the URL (the whole URL, ignoring letter case), or
    // null. No reference is added.
    static RKInternetFile* FindByUrl(const char* url);
    // Cancels every download and waits for their threads to end; the player
    // calls it before it quits, so that no download thread outlives the
    // application object it registered.
    static void CancelAll();

    // The download whose state, bytes and temporary file this file reads.
    virtual RKInternetFile* GetSource() { return this; }
    const std::string& GetTemporaryPath() const { return m_temporaryPath; }
    uint32_t GetPosition() const { return m_position; }

protected:
    friend class RKSlaveInternetFile;

    // Opens this reader's handle on the source's temporary file at position 0.
    bool OpenReadHandle();
    void CloseReadHandle();
    // One reader more, once the source's download has finished or has data
    // with its temporary file there; false otherwise.
    bool OpenReader();
    // One reader less: the last closes the handle.
    void CloseReader();
    // Makes or truncates the temporary file for a new download.
    bool PrepareTemporaryFile(RKSysFile& writer);
    void DeleteTemporaryFile();
    bool TemporaryFileExists();
    void AddSlave(RKSlaveInternetFile* slave);
    void RemoveSlave(RKSlaveInternetFile* slave);

    // Told on the download thread; SetNotify changes it under the lock.
    void NotifyStarted();
    void NotifyEnded(bool success);
    bool NotifyProgress(uint32_t done, uint32_t total);

    RKInternetFileNotify* m_notify = nullptr;
    std::recursive_mutex m_notifyLock;
    std::string m_temporaryPath;
    std::mutex m_temporaryLock; // the temporary file's name and its deletion
    std::recursive_mutex m_lock; // the slave list
    std::atomic<uint32_t> m_available{0};
    std::atomic<uint32_t> m_state{RK_DOWNLOAD_STARTED};
    uint32_t m_position = 0;
    RKSysFile m_readHandle;
    std::atomic<bool> m_abort{false};
    std::list<RKSlaveInternetFile*> m_slaves;
    RKSysEvent m_event{false};

private:
    bool m_listed;
};
