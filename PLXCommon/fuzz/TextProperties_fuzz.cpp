// Fuzz target: the bytes are a whole container whose folder 1 holds a text
// object's properties record (the seeds are writer-made, one per version
// gate and a cut record); the record is read, copied and applied to a rich
// text document, as a list and as a text.
#include <cstdint>
#include <memory>
#include <vector>

#include "PLXCommon/Objects/Text/PLXText.h"
#include "PLXCommon/RichText/RKRichText.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/tests/TestMemoryFile.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RKInterfacePtr<TestMemoryFile> bytes;
    bytes.Attach(new TestMemoryFile(std::vector<uint8_t>(data, data + size)));
    RKInterfacePtr<RKCompiledFile> container;
    container.Attach(new RKCompiledFile(bytes.Get(), 0, RKFileSignature("plxc")));
    if (!container->Open(false, false))
        return 0;
    PLXText::PLXTextProperties properties;
    try {
        uint8_t folder[4] = {1, 0, 0, 0};
        container->OpenFolder(folder, 4, false, false, true);
        uint8_t record[8] = {};
        container->OpenFolder(record, 8, false, false, true);
        properties.Read(*container.Get());
    } catch (const RKFileException&) {
    }
    container->Close();
    std::unique_ptr<PLXObjectProperties> copy(properties.Clone());
    for (bool list : {false, true}) {
        RKRichText text;
        properties.ApplyToRichText(text, list);
    }
    return 0;
}
