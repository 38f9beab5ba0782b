#pragma once
// An Ogg Vorbis resource of the publication fed to the sound layer's
// decoder: a file beside the publication is read from the disk, a resource
// inside it from its entry in the compiled file of its part, whose pooled
// handle is held while the source is open.
#include <memory>

#include "PLXCommon/Resources/PLXResourceIdentifier.h"
#include "rklib2/RKSndLib2/RKOggVorbisSource.h"

class PLXPublicationFileHandle;

class PLXOggWaveSource : public RKOggVorbisSource {
public:
    explicit PLXOggWaveSource(const PLXResourceIdentifier& identifier);
    ~PLXOggWaveSource() override;

    // A resource in the publication: takes its part's file and opens the
    // entry (a missing entry's file exception reaches the caller), then the
    // decoder reads it.
    bool Open() override;
    // The decoder's close, then the part's file goes back to the pool.
    void Close() override;

    bool HoldsPartFile() const { return m_handle != nullptr; }

private:
    PLXResourceIdentifier m_identifier;
    std::unique_ptr<PLXPublicationFileHandle> m_handle;
};
