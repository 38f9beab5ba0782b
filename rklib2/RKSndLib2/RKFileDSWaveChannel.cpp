#include "rklib2/RKSndLib2/RKFileDSWaveChannel.h"

RKFileDSWaveChannel::RKFileDSWaveChannel(const char* path, RKDirectSound* device)
    : RKDSWaveChannel(device), m_path(path ? path : "")
{
}

bool RKFileDSWaveChannel::Render()
{
    // Paths longer than the original's 260 characters could not be named.
    if (m_path.GetLength() >= 260)
        return false;
    return GetGraph()->RenderFile(m_path.GetText()) == RKSysAudioGraph::kOk;
}
