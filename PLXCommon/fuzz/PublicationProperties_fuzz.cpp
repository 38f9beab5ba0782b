// Fuzz target: the first four bytes are the container version, the rest
// the content of folder 0, read as a publication record's first property
// set; the result is copied.
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXFuzzContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    std::vector<uint8_t> bytes = PLXFuzzContainer::WrapVersionedInput(data, size);
    PLXFuzzContainer box(bytes.data(), bytes.size());
    if (!box.IsReady())
        return 0;
    PLXPublicationProperties props;
    RKCompiledFile& f = box.File();
    int opened = 0;
    try {
        uint8_t key[4] = {0, 0, 1, 0};
        f.OpenFolder(key, 4, false, false, true);
        ++opened;
        f.OpenFolder(nullptr, 0, false, false, true);
        ++opened;
        uint8_t head[6];
        f.Read(head, 6);
        props.Read(f);
    } catch (const RKFileException&) {
    }
    while (opened-- > 0)
        f.CloseFolder();
    std::unique_ptr<PLXObjectProperties> copy(props.Clone());
    return 0;
}
