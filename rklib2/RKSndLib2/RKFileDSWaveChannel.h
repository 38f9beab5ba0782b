#pragma once
// A media-graph channel over a sound file named by its path.
#include "rklib2/RKSndLib2/RKDSWaveChannel.h"
#include "rklib2/RKUtil2/RKString.h"

class RKFileDSWaveChannel : public RKDSWaveChannel {
public:
    RKFileDSWaveChannel(const char* path, RKDirectSound* device);

    const RKString& GetPath() const { return m_path; }

protected:
    bool Render() override;

private:
    RKString m_path;
};
