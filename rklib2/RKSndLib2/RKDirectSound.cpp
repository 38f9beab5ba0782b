#include "rklib2/RKSndLib2/RKDirectSound.h"

#include <mutex>

#include "platform/RKSysHandleTable.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysWindow.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKSndLib2/RKDirectSoundBuffer.h"
#include "rklib2/RKSndLib2/RKSoundNotifier.h"

namespace RKDirectSoundImpl {

// Category of ReportError for the owner window (detail 1 class, 2 window).
constexpr int32_t kWindowError = 103;

std::mutex g_moduleLock;
void* g_module = nullptr;
// Devices between a started Init and their Close: the module is process-wide,
// so only the last of them may unload it.
int32_t g_moduleUsers = 0;

RKSysDirectSoundCreateProc CreateProc()
{
    std::lock_guard<std::mutex> lock(g_moduleLock);
    return g_module ? reinterpret_cast<RKSysDirectSoundCreateProc>(RKSysGetProcAddress(g_module, "DirectSoundCreate"))
                    : nullptr;
}

void Use()
{
    std::lock_guard<std::mutex> lock(g_moduleLock);
    if (!g_module)
        g_module = RKSysLoadLibrary("DSOUND");
    ++g_moduleUsers;
}

void Unuse()
{
    std::lock_guard<std::mutex> lock(g_moduleLock);
    if (g_moduleUsers > 0 && --g_moduleUsers > 0)
        return;
    if (g_module)
        RKSysFreeLibrary(g_module);
    g_module = nullptr;
}

void Report(int32_t detail)
{
    if (RKApp* app = RKApp::GetCurrent())
        app->ReportError(kWindowError, detail);
}

} // namespace RKDirectSoundImpl

RKDirectSound::~RKDirectSound()
{
    if (m_device || m_window || !m_format.IsEmpty() || m_usesModule)
        Close();
    StopNotifiers();
}

std::shared_ptr<RKSoundNotifier> RKDirectSound::GetNotifier()
{
    RKApp* app = RKApp::GetCurrent();
    std::lock_guard<std::mutex> lock(m_notifierLock);
    for (auto it = m_notifiers.begin(); it != m_notifiers.end();) {
        if (!(*it)->IsLive()) {
            // Made before a fork: its thread is not in this process, and
            // its waits and locks are left as they were.
            new std::shared_ptr<RKSoundNotifier>(std::move(*it));
            it = m_notifiers.erase(it);
        } else if ((*it)->GetApp() == app && !(*it)->IsStopping()) {
            return *it;
        } else {
            ++it;
        }
    }
    m_notifiers.push_back(RKSoundNotifier::Start(app));
    return m_notifiers.back();
}

void RKDirectSound::StopNotifiers()
{
    std::vector<std::shared_ptr<RKSoundNotifier>> notifiers;
    {
        std::lock_guard<std::mutex> lock(m_notifierLock);
        notifiers.swap(m_notifiers);
    }
    // Channels still open keep theirs until the last of them closes.
    for (auto& notifier : notifiers) {
        if (notifier->IsLive())
            notifier->StopWhenIdle();
        else
            new std::shared_ptr<RKSoundNotifier>(std::move(notifier));
    }
}

void* RKDirectSound::GetModule()
{
    std::lock_guard<std::mutex> lock(RKDirectSoundImpl::g_moduleLock);
    return RKDirectSoundImpl::g_module;
}

bool RKDirectSound::Init(const RKSysWaveFormatEx* format)
{
    using namespace RKDirectSoundImpl;
    RKWaveFormatCopy chosen;
    chosen.AssignPcm16(2, 44100);
    if (!m_usesModule) {
        Use();
        m_usesModule = true;
    }
    RKSysDirectSoundCreateProc create = CreateProc();
    RKSysDirectSound* proof = nullptr;
    if (!create || create(nullptr, &proof, nullptr) != RKSYS_DS_OK || !proof) {
        m_usesModule = false;
        Unuse();
        return false;
    }
    RKSysWndClass existing;
    if (!RKSysGetClassInfo("PLXDS", existing)) {
        RKSysWndClass wc;
        wc.proc = RKSysDefWindowProc;
        wc.className = "PLXDS";
        if (!RKSysRegisterClass(wc))
            Report(1);
    }
    m_window = RKSysCreateWindowEx(0, "PLXDS", "", 0, 0, 0, 0, 0, 0, 0);
    if (!m_window) {
        Report(2);
    } else {
        // A pointer does not fit the window's 32-bit slot: its handle does.
        m_windowData = RKSysHandleTable::Global().Add(this);
        RKSysSetWindowLong(m_window, RK_GWL_USERDATA, int32_t(m_windowData));
    }
    if (format)
        chosen.Assign(format);
    m_format.AssignBytes(reinterpret_cast<const uint8_t*>(chosen.Get()), RKSYS_WAVE_FORMAT_BYTES);
    proof->Release();
    return true;
}

void RKDirectSound::Close()
{
    if (m_primary)
        m_primary->Release();
    m_primary = nullptr;
    if (m_device)
        m_device->Release();
    m_device = nullptr;
    m_acquireCount = 0;
    if (m_window)
        RKSysDestroyWindow(m_window);
    m_window = 0;
    if (m_windowData)
        RKSysHandleTable::Global().Remove(m_windowData);
    m_windowData = 0;
    m_format.Clear();
    if (m_usesModule) {
        m_usesModule = false;
        RKDirectSoundImpl::Unuse();
    }
    StopNotifiers();
}

bool RKDirectSound::AcquireDevice()
{
    using namespace RKDirectSoundImpl;
    if (m_acquireCount == 0) {
        RKSysDirectSoundCreateProc create = CreateProc();
        if (!create || create(nullptr, &m_device, nullptr) != RKSYS_DS_OK || !m_device)
            return false;
        if (m_device->SetCooperativeLevel(m_window, RKSYS_DSSCL_PRIORITY) != RKSYS_DS_OK &&
            m_device->SetCooperativeLevel(m_window, RKSYS_DSSCL_NORMAL) != RKSYS_DS_OK) {
            m_device->Release();
            m_device = nullptr;
            return false;
        }
        RKSysDSBufferDesc desc;
        desc.dwFlags = RKSYS_DSBCAPS_PRIMARYBUFFER;
        if (m_device->CreateSoundBuffer(&desc, &m_primary, nullptr) != RKSYS_DS_OK) {
            m_device->Release();
            m_device = nullptr;
            return false;
        }
        m_primary->SetFormat(m_format.Get());
    }
    ++m_acquireCount;
    return true;
}

void RKDirectSound::ReleaseDevice()
{
    if (m_acquireCount <= 0)
        return;
    if (--m_acquireCount == 0) {
        if (m_primary)
            m_primary->Release();
        m_primary = nullptr;
        if (m_device)
            m_device->Release();
        m_device = nullptr;
    }
}

RKDirectSoundBuffer* RKDirectSound::DuplicateBuffer(RKDirectSoundBuffer* other)
{
    auto* buffer = new RKDirectSoundBuffer(this);
    if (!buffer->Duplicate(other)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

RKDirectSoundBuffer* RKDirectSound::CreateBuffer(const RKSysWaveFormatEx* format, uint32_t bytes)
{
    auto* buffer = new RKDirectSoundBuffer(this);
    if (!buffer->Create(format, bytes)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}
