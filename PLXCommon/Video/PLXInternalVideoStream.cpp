#include "PLXCommon/Video/PLXInternalVideoStream.h"

#include <algorithm>
#include <cstdlib>

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXResourceManager.h"
#include "PLXCommon/Resources/RKInternalImageReader.h"
#include "platform/RKSysGdiTypes.h"
#include "platform/RKSysMulDiv.h"
#include "rklib2/RKGfxLib2/IRKGfxSurface.h"
#include "rklib2/RKGfxLib2/RKDIBSurface.h"
#include "rklib2/RKUtil2/RKTrace.h"

namespace {

bool IsEmptyRect(const RKRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

void Unite(RKRect& into, const RKRect& r)
{
    if (IsEmptyRect(r))
        return;
    if (IsEmptyRect(into)) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

} // namespace

PLXInternalVideoStream::PLXInternalVideoStream(const PLXResourceIdentifier& resourceId) : m_resourceId(resourceId) {}

PLXInternalVideoStream::~PLXInternalVideoStream()
{
    if (m_opened)
        Close();
    m_reader.reset();
}

bool PLXInternalVideoStream::Open(const char*, IRKGfxSession*, const RKRect&, int32_t keyColor, int32_t keyTolerance)
{
    SetColorKey(keyColor, keyTolerance);
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    if (!resources)
        return false;
    m_resourceHandle = resources->OpenResource(m_resourceId, -1);
    if (m_resourceHandle == -1)
        return false;
    if (!resources->LockResource(m_resourceHandle))
        return false;
    m_reader = std::make_unique<RKInternalImageReader>();
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    resources->GetResourceData(m_resourceHandle, &data, &size);
    if (!data || !m_reader->OpenMemory(data, size, keyColor != -1)) {
        m_reader.reset();
        resources->UnlockResource(m_resourceHandle);
        return false;
    }
    if (!m_reader->GoToFrame(0)) {
        m_reader->Close();
        m_reader.reset();
        resources->UnlockResource(m_resourceHandle);
        return false;
    }
    m_frameReady = true;
    m_opened = true;
    m_reader->GetFrameInfo(m_frameCount, m_frameDurationUs);
    m_currentFrame = 0;
    if (m_owner)
        m_owner->UpdateRect();
    return true;
}

void PLXInternalVideoStream::Close()
{
    if (!m_opened)
        return;
    PLXApp* app = PLXApp::GetCurrent();
    PLXResourceManager* resources = app ? app->GetResourceManager() : nullptr;
    if (m_resourceHandle != -1 && resources)
        resources->UnlockResource(m_resourceHandle);
    m_opened = false;
    m_reader.reset();
}

void PLXInternalVideoStream::Play(uint32_t now)
{
    m_startTime = now;
    m_nextDue = now;
    m_currentFrame = -1;
    RKRect scratch;
    uint32_t next = 0;
    Update(now, scratch, next);
}

bool PLXInternalVideoStream::Update(uint32_t now, RKRect& dirty, uint32_t& next)
{
    dirty = RKRect(0, 0, -1, -1);
    if (m_startTime == -1 || !m_reader)
        return false;
    if (m_frameDurationUs <= 0) {
        while (now >= m_nextDue) {
            if (!m_reader->GoToFrame(m_currentFrame + 1))
                return false;
            m_nextDue += uint32_t(m_reader->GetFrameHeader().duration / 1000);
            ++m_currentFrame;
            RKRect changed;
            m_reader->GetDirtyRect(changed);
            Unite(dirty, changed);
        }
    } else if (now >= m_nextDue) {
        // 64-bit: the product wraps after 71 minutes in 32 bits.
        const uint64_t elapsed = uint32_t(now - uint32_t(m_startTime));
        const uint64_t f = elapsed * 1000u / uint64_t(m_frameDurationUs);
        if (f >= uint64_t(m_frameCount))
            return false;
        if (!m_reader->GoToFrame(int32_t(f)))
            return false;
        m_nextDue = uint32_t((f + 1) * uint64_t(m_frameDurationUs) / 1000u + uint64_t(m_startTime));
        m_currentFrame = int32_t(f);
        m_reader->GetDirtyRect(dirty);
    }
    if (!IsEmptyRect(dirty)) {
        const RKRect changed = dirty;
        Unite(dirty, m_lastDirty);
        m_lastDirty = changed;
    }
    next = m_nextDue;
    return true;
}

bool PLXInternalVideoStream::ShowFrame(int32_t target)
{
    if (m_startTime != -1)
        m_startTime += int64_t(m_currentFrame - target) * m_frameDurationUs / 1000;
    if (target == m_currentFrame || !m_reader)
        return false;
    if (!m_reader->GoToFrame(target))
        return false;
    m_currentFrame = target;
    return true;
}

int32_t PLXInternalVideoStream::Seek(int32_t ms)
{
    int32_t target = RKSysMulDiv(ms, 1000, m_frameDurationUs);
    if (target >= m_frameCount)
        target = m_frameCount - 1;
    ShowFrame(target);
    return m_currentFrame;
}

bool PLXInternalVideoStream::GoToFrame(int32_t frame, int32_t& durationUs, RKRect& dirty)
{
    if (const RKSysBitmapInfo* info = m_reader ? m_reader->GetBitmapInfo() : nullptr)
        dirty = RKRect(0, 0, info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight));
    if (!ShowFrame(frame))
        return false;
    durationUs = m_reader->GetFrameHeader().duration;
    return true;
}

void PLXInternalVideoStream::GetFrameInfo(int32_t& count, int32_t& unitUs)
{
    if (!m_reader) {
        count = unitUs = -1;
        return;
    }
    m_reader->GetFrameInfo(count, unitUs);
}

const RKSysBitmapInfoHeader* PLXInternalVideoStream::GetFormat()
{
    const RKSysBitmapInfo* info = m_reader ? m_reader->GetBitmapInfo() : nullptr;
    return info ? &info->bmiHeader : nullptr;
}

void PLXInternalVideoStream::GetTimes(int32_t& position, int32_t& length)
{
    if (!m_opened) {
        position = length = -1;
        return;
    }
    position = int32_t(int64_t(m_currentFrame) * m_frameDurationUs / 1000);
    length = int32_t(int64_t(m_frameCount) * m_frameDurationUs / 1000);
}

void PLXInternalVideoStream::Draw(IRKGfxDrawTarget* target, const RKRect& rect, const RKGfxTransformChain* transform,
                                  const RKGfxDrawRequest& state)
{
    RKDIBSurface* dib = m_reader ? m_reader->GetSurface() : nullptr;
    RKInterfacePtr<IRKGfxSurface> surface;
    if (!dib || !dib->QueryInterface(IID_IRKGfxSurface, surface.GetVoidAddressOf()))
        return;
    if (m_keyColor != -1 && surface->GetAlphaMode() == 1)
        surface->AlphaFromColourKey(rect, uint32_t(m_keyColor), m_keyTolerance);
    BlitFrame(surface.Get(), target, rect, transform, state);
}

bool PLXInternalVideoStream::IsTransparent()
{
    RKDIBSurface* dib = m_reader ? m_reader->GetSurface() : nullptr;
    RKInterfacePtr<IRKGfxSurface> surface;
    if (dib && dib->QueryInterface(IID_IRKGfxSurface, surface.GetVoidAddressOf()) && surface->GetAlphaMode() == 1)
        return true;
    return RKVideoStream::IsTransparent();
}

void PLXInternalVideoStream::SetAudioLeft(bool on)
{
    RKTRACE("audio setting L AUDIO %d\n", int(on));
}

void PLXInternalVideoStream::SetAudioRight(bool on)
{
    RKTRACE("audio setting R AUDIO %d\n", int(on));
}
