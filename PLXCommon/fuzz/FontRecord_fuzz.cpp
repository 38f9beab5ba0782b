// Fuzz target: the bytes are an embedded font record (two 16-bit values,
// then font bytes) stored as an internal resource; the font is installed for
// the engine and the system, so FreeType reads whatever the record holds.
#include <string>
#include <unistd.h>

#include "PLXCommon/Player/PLXEmbeddedFontManager.h"
#include "PLXFuzzApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/rk-font-fuzz-" + std::to_string(getpid()) + ".plx";
    if (!PLXFuzzWriteResource(path, 7, data, size))
        return 0;
    PLXFuzzApp app;
    PLXResourceIdentifier pub;
    pub.SetFileName(path.c_str(), -1);
    PLXCompiledFilePool pool(pub, &app.files);
    app.pool = &pool;
    {
        PLXEmbeddedFontManager fonts;
        PLXResourceIdentifier id;
        id.SetResource(7, 0);
        fonts.InstallFont(id, false);
        fonts.InstallFont(id, true);
        fonts.InstallFont(id, true);
    }
    app.pool = nullptr;
    return 0;
}
