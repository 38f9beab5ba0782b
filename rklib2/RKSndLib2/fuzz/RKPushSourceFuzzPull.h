#pragma once
// What the push-source fuzz targets do with a source over their bytes: open
// it, pull up to 40 blocks (2.5 MB of sound) checking each stays inside the
// ring, seek, pull once more and close. Aborts on a block outside the ring.
#include <cstdint>
#include <cstdlib>

#include "rklib2/RKSndLib2/RKDSWaveSource.h"

inline void RKPushSourceFuzzPull(RKDSWaveSource* source, int32_t seekMs)
{
    if (!source->Open())
        return;
    const RKSysWaveFormatEx* f = source->GetFormat();
    if (!f || f->nBlockAlign == 0 || f->wBitsPerSample != 16)
        std::abort();
    uint32_t position = 0;
    for (int i = 0; i < 40; ++i) {
        const uint8_t* block = nullptr;
        uint32_t want = 70000;
        const int32_t id = source->GetData(position, block, want);
        if (id < 0)
            break;
        if (id >= RKDSWaveSource::kBlocks || want == 0 || want > RKDSWaveSource::kBlockSize || !block)
            std::abort();
        volatile uint8_t touch = block[want - 1];
        (void)touch;
        source->ReleaseData(id);
        position += want;
    }
    source->Seek(seekMs);
    const uint8_t* block = nullptr;
    uint32_t want = 1000;
    const int32_t id = source->GetData(source->GetTotalDecoded(), block, want);
    if (id >= 0)
        source->ReleaseData(id);
    source->Close();
}
