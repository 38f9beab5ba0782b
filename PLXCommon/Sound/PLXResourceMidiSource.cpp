#include "PLXCommon/Sound/PLXResourceMidiSource.h"

#include <algorithm>
#include <cstring>

#include "PLXCommon/Publication/PLXApp.h"
#include "PLXCommon/Resources/PLXResourceManager.h"

namespace {

PLXResourceManager* MidiResourceManager()
{
    PLXApp* app = PLXApp::GetCurrent();
    return app ? app->GetResourceManager() : nullptr;
}

} // namespace

PLXResourceMidiSource::~PLXResourceMidiSource()
{
    if (m_locked)
        Close();
}

bool PLXResourceMidiSource::FindMidiData(const uint8_t* bytes, uint32_t size, uint32_t& offset, uint32_t& length)
{
    if (!bytes || size < 20)
        return false;
    if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "RMID", 4) == 0) {
        const uint32_t stated = uint32_t(bytes[16]) | uint32_t(bytes[17]) << 8 | uint32_t(bytes[18]) << 16 |
                                uint32_t(bytes[19]) << 24;
        // The stated length is never trusted past the resource's end.
        offset = 20;
        length = std::min(stated, size - 20);
    } else {
        offset = 0;
        length = size;
    }
    return true;
}

bool PLXResourceMidiSource::Open()
{
    PLXResourceManager* manager = MidiResourceManager();
    if (!manager || !manager->LockResource(m_resource)) {
        m_locked = false;
        return false;
    }
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    manager->GetResourceData(m_resource, &bytes, &size);
    uint32_t offset = 0, length = 0;
    if (!FindMidiData(bytes, size, offset, length)) {
        manager->UnlockResource(m_resource);
        return false;
    }
    m_data = bytes + offset;
    m_size = length;
    m_locked = true;
    return true;
}

void PLXResourceMidiSource::Close()
{
    // Only a lock of this source's own is given back: another holder's stays.
    if (m_locked)
        if (PLXResourceManager* manager = MidiResourceManager())
            manager->UnlockResource(m_resource);
    m_locked = false;
    m_data = nullptr;
    m_size = 0;
}

const uint8_t* PLXResourceMidiSource::GetData(int32_t* size)
{
    if (size)
        *size = int32_t(m_size);
    return m_data;
}
