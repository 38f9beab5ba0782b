// Fuzz target: the bytes are a sound stored in a folder of the publication
// file, opened by the internal media-graph channel through the pooled handle,
// played, stopped and closed; and the same bytes as a file beside it, through
// the file channel. What cannot be played does not open.
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Sound/RKInternalFileDSWaveChannel.h"
#include "PLXFuzzApp.h"
#include "platform/RKSysAudioMixer.h"
#include "rklib2/RKSndLib2/RKFileDSWaveChannel.h"

namespace {

void SoundChannelFuzzPlay(RKDSWaveChannel* channel)
{
    if (channel->Open()) {
        channel->Play(0, 0, -1, 100, 100);
        channel->GetDuration();
        channel->GetPosition();
        channel->Seek(50);
        channel->Pause();
        channel->Resume();
        channel->Stop();
        channel->Close();
    }
    channel->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool mixer = [] {
        RKSysAudioMixer::Configure(RKSysAudioBackend::Headless);
        return RKSysAudioMixer::Get().Start();
    }();
    (void)mixer;
    static const std::string path = "/tmp/rk-sound-fuzz-" + std::to_string(getpid()) + ".plx";
    if (!PLXFuzzWriteResource(path, 7, data, size))
        return 0;
    PLXFuzzApp app;
    PLXResourceIdentifier pub;
    pub.SetFileName(path.c_str(), -1);
    PLXCompiledFilePool pool(pub, &app.files);
    app.pool = &pool;
    if (PLXCompiledFile* handle = pool.Open(0, true))
        SoundChannelFuzzPlay(new RKInternalFileDSWaveChannel(handle, 7, nullptr, 0));
    // A folder that is not there opens nothing.
    if (PLXCompiledFile* handle = pool.Open(0, true))
        SoundChannelFuzzPlay(new RKInternalFileDSWaveChannel(handle, 8, nullptr, 0));
    app.pool = nullptr;

    static const std::string file = "/tmp/rk-sound-fuzz-" + std::to_string(getpid()) + ".snd";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    SoundChannelFuzzPlay(new RKFileDSWaveChannel(file.c_str(), nullptr));
    return 0;
}
