// Fuzz target: the first four bytes are the container version, the rest
// the content of folder 5 (entries and data block), read as the
// translation table.
#include "PLXCommon/Publication/PLXTranslationManager.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t version = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapAsFolder(5, version, data + 4, size - 4);
    RKInterfacePtr<TestMemoryFile> file;
    file.Attach(new TestMemoryFile(bytes));
    RKInterfacePtr<RKCompiledFile> c;
    c.Attach(new RKCompiledFile(file.Get(), 0, RKFileSignature("plxc")));
    if (!c->Open(false, false))
        return 0;
    PLXTranslationManager table;
    try {
        table.Fill(*c.Get());
    } catch (const RKFileException&) {
    }
    table.GetText(555);
    c->Close();
    return 0;
}
