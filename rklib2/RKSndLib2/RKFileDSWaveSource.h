#pragma once
// The push source over a sound file named by its path.
#include "rklib2/RKSndLib2/RKDSWaveSource.h"
#include "rklib2/RKUtil2/RKString.h"

class RKFileDSWaveSource : public RKDSWaveSource {
public:
    explicit RKFileDSWaveSource(const char* path);

    RKWaveSource* Clone() override;
    const RKString& GetPath() const { return m_path; }

protected:
    bool OpenStream(RKSysAudioStream& stream) override;

private:
    RKString m_path;
};
