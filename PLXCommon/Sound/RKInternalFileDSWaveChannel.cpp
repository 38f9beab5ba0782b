#include "PLXCommon/Sound/RKInternalFileDSWaveChannel.h"

#include "PLXCommon/Files/PLXCompiledFile.h"
#include "PLXCommon/Files/PLXCompiledFilePool.h"
#include "PLXCommon/Publication/PLXApp.h"
#include "rklib2/RKVideoLib/RKInternalReader.h"
#include "rklib2/RKVideoLib/RKInternalStream.h"

RKInternalFileDSWaveChannel::RKInternalFileDSWaveChannel(PLXCompiledFile* handle, int32_t resourceNumber,
                                                         RKDirectSound* device, int32_t part)
    : RKDSWaveChannel(device), m_handle(handle), m_resourceNumber(resourceNumber), m_part(part)
{
}

RKInternalFileDSWaveChannel::~RKInternalFileDSWaveChannel()
{
    // The graph reads through the reader: it goes first.
    if (IsOpen())
        Close();
    ReleaseRendered();
    if (m_handle) {
        PLXApp* app = PLXApp::GetCurrent();
        if (PLXCompiledFilePool* pool = app ? app->GetCompiledFile() : nullptr)
            pool->Release(m_handle, m_part);
        m_handle->Release();
        m_handle = nullptr;
    }
}

void RKInternalFileDSWaveChannel::ReleaseRendered()
{
    m_reader.reset();
    m_stream.reset();
}

bool RKInternalFileDSWaveChannel::Render()
{
    ReleaseRendered();
    if (!m_handle || m_resourceNumber < 0)
        return false;
    RKMediaType type;
    type.majorType = RKMediaTypeStream;
    type.subtype = RKMediaSubtypeMPEG1Audio;
    m_stream = std::make_unique<RKInternalStream>(m_handle, uint32_t(m_resourceNumber));
    int32_t result = 0;
    m_reader = std::make_unique<RKInternalReader>(m_stream.get(), &type, &result);
    if (result != 0) {
        ReleaseRendered();
        return false;
    }
    try {
        m_stream->Open();
    } catch (...) {
        ReleaseRendered(); // no such folder
        return false;
    }
    RKSysAudioGraph* graph = GetGraph();
    if (graph->RenderSource(m_reader.get()) == RKSysAudioGraph::kOk)
        return true;
    // Each subtype names the container tried first; the content decides after.
    static const RKGUID* const kRetries[] = {&RKMediaSubtypeMPEG1Video,  &RKMediaSubtypeWave,
                                             &RKMediaSubtypeMPEG1System, &RKMediaSubtypeMPEG1VideoCD,
                                             &RKMediaSubtypeAsf,         &RKMediaSubtypeAvi};
    for (const RKGUID* subtype : kRetries) {
        m_reader->SetMediaType(&RKMediaTypeStream, subtype);
        if (graph->RenderSource(m_reader.get()) == RKSysAudioGraph::kOk)
            return true;
    }
    ReleaseRendered();
    return false;
}
