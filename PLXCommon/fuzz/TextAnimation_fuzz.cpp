// Fuzz target: the first four bytes are the container version, the rest the
// content of folder 0, read as the two animated-text records of a text
// (show, then hide); no vector-animation classes are registered, so only
// the display data is made.
#include "PLXCommon/Appearance/PLXTextAnimationReader.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    RKInterfacePtr<IRKVAVectorAnimationInstance> show, hide;
    try {
        PLXTextAnimationReader::ReadTextAnimation(box.File(), show);
        PLXTextAnimationReader::ReadTextAnimation(box.File(), hide);
    } catch (const RKFileException&) {
    }
    // The levels alone, as their own records.
    try {
        RKVAEntryInfo step;
        PLXTextAnimationReader::ReadAnimationStep(box.File(), step);
    } catch (const RKFileException&) {
    }
    return 0;
}
