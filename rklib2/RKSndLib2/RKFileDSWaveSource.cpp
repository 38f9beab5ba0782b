#include "rklib2/RKSndLib2/RKFileDSWaveSource.h"

RKFileDSWaveSource::RKFileDSWaveSource(const char* path) : m_path(path ? path : "") {}

RKWaveSource* RKFileDSWaveSource::Clone()
{
    return new RKFileDSWaveSource(m_path.GetText());
}

bool RKFileDSWaveSource::OpenStream(RKSysAudioStream& stream)
{
    // Paths longer than the original's 260 characters could not be named.
    if (m_path.GetLength() >= 260)
        return false;
    return stream.OpenFile(m_path.GetText());
}
