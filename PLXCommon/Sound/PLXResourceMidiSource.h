#pragma once
// The MIDI player's source over a resource of the publication: the locked
// bytes as a Standard MIDI File, without the RIFF "RMID" wrapper when the
// resource has one.
#include <cstdint>

#include "rklib2/RKSndLib2/RKMidiSource.h"

class PLXResourceMidiSource : public RKMidiSource {
public:
    // A resource handle of the application's resource manager.
    explicit PLXResourceMidiSource(int32_t resource) : m_resource(resource) {}
    ~PLXResourceMidiSource() override;

    bool Open() override;
    void Close() override;
    const uint8_t* GetData(int32_t* size) override;

    bool IsLocked() const { return m_locked; }

    // Where the file lies in a resource's bytes: the whole, or after an
    // RMID head of 20 bytes at most up to the resource's end. False for
    // fewer than 20 bytes.
    static bool FindMidiData(const uint8_t* bytes, uint32_t size, uint32_t& offset, uint32_t& length);

private:
    const uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    int32_t m_resource;
    bool m_locked = false;
};
