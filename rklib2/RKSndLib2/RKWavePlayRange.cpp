#include "rklib2/RKSndLib2/RKWavePlayRange.h"

#include "rklib2/RKSndLib2/RKSoundMath.h"
#include "rklib2/RKSndLib2/RKWaveSource.h"

bool RKWavePrepareRange(RKWaveSource* source, int32_t fromMs, int32_t toMs, RKWaveFormatCopy& outputFormat,
                        std::unique_ptr<RKWaveConverter>& converter, RKWavePlayRange& range)
{
    const RKSysWaveFormatEx* sourceFormat = source->GetFormat();
    if (!sourceFormat || sourceFormat->nBlockAlign == 0 || sourceFormat->nAvgBytesPerSec == 0)
        return false;
    range = RKWavePlayRange{};
    range.sourceLength = source->GetLength();
    range.outputLength = range.sourceLength;
    outputFormat.Assign(sourceFormat);
    if (!RKWaveConverter::IsPlayable(sourceFormat)) {
        RKWaveConverter::AssignPlayable(sourceFormat, outputFormat);
        converter = std::make_unique<RKWaveConverter>(sourceFormat, outputFormat.Get());
        if (converter->Open() == 0) {
            converter.reset();
            return false;
        }
        range.outputLength = converter->GetOutputSize(range.sourceLength);
    }
    const RKSysWaveFormatEx* out = outputFormat.Get();
    range.outputEnd = range.outputLength;
    range.sourceEnd = range.sourceLength;
    if (fromMs != 0) {
        range.outputStart = RKSoundMsToBytes(fromMs, out->nAvgBytesPerSec, out->nBlockAlign, range.outputLength);
        range.sourceStart = RKSoundMsToBytes(fromMs, sourceFormat->nAvgBytesPerSec, sourceFormat->nBlockAlign,
                                             range.sourceLength);
    }
    if (toMs != -1) {
        range.outputEnd = RKSoundMsToBytes(toMs, out->nAvgBytesPerSec, out->nBlockAlign, range.outputLength);
        range.sourceEnd = RKSoundMsToBytes(toMs, sourceFormat->nAvgBytesPerSec, sourceFormat->nBlockAlign,
                                           range.sourceLength);
    }
    return true;
}
