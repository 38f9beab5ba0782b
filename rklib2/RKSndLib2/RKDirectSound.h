#pragma once
// The DirectSound device wrapper: loads "DSOUND" at run time, owns a hidden
// owner window of class "PLXDS", and holds the device and its primary
// buffer while at least one channel has acquired it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/RKSysDirectSound.h"
#include "rklib2/RKSndLib2/RKWaveFormatCopy.h"
#include "rklib2/RKUtil2/RKReferenceClass.h"

class RKDirectSoundBuffer;
class RKSoundNotifier;

class RKDirectSound : public RKReferenceClass {
public:
    RKDirectSound() = default;
    ~RKDirectSound() override;

    // Proves DirectSound works and keeps the primary format (the default
    // PCM 2 × 44,100 Hz × 16 bits when none is given).
    virtual bool Init(const RKSysWaveFormatEx* format);
    virtual void Close();

    bool AcquireDevice();
    void ReleaseDevice();
    // A new buffer (one reference) or null.
    RKDirectSoundBuffer* CreateBuffer(const RKSysWaveFormatEx* format, uint32_t bytes);
    // A buffer playing other's samples, without a copy (null on failure).
    RKDirectSoundBuffer* DuplicateBuffer(RKDirectSoundBuffer* other);
    RKSysDirectSound* GetDirectSound() const { return m_device; }
    // The thread that answers the stop notices of this device's channels
    // in the calling thread's application, started on first use.
    std::shared_ptr<RKSoundNotifier> GetNotifier();

    const RKSysWaveFormatEx* GetFormat() const { return m_format.Get(); }
    int32_t GetAcquireCount() const { return m_acquireCount; }
    RKSysHWND GetWindow() const { return m_window; }
    // The process's loaded "DSOUND", null when not loaded. It stays loaded
    // while any device is between Init and Close.
    static void* GetModule();

private:
    RKSysDirectSound* m_device = nullptr;
    RKSysDirectSoundBuffer* m_primary = nullptr;
    RKWaveFormatCopy m_format;
    RKSysHWND m_window = 0;
    uint32_t m_windowData = 0;
    int32_t m_acquireCount = 0;
    // Counted among the module's users (from Init to Close).
    bool m_usesModule = false;
    std::mutex m_notifierLock;
    std::vector<std::shared_ptr<RKSoundNotifier>> m_notifiers;

    void StopNotifiers();
};
