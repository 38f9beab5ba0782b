// Fuzz target: the bytes as a state file, restored into a publication that
// has a few variables (its GUID is all zero, as the seeds').
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "PLXCommon/Publication/PLXPublication.h"
#include "PLXCommon/Publication/PLXPublicationProperties.h"
#include "PLXCommon/Publication/PLXPublicationStateFile.h"
#include "PLXFuzzApp.h"
#include "script/RKScriptValue.h"

namespace {

class StateFuzzPublication : public PLXPublication {
public:
    StateFuzzPublication() : PLXPublication(PLXObjectCode(0, 1, 0))
    {
        GetPropertySets().SetOwner(this);
        GetPropertySets().CreateDefaultSet();
        RKScriptValue v;
        v.SetNumber(1);
        DefineVariable(RKString("score"), v);
        DefineVariable(RKString("PUBLICATION_TIME"), v);
        v.SetString("x");
        DefineVariable(RKString("name"), v);
    }
    PLXObjectProperties* CreateProperties() override { return new PLXPublicationProperties; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PLXFuzzApp app;
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/state-fuzz-" + std::to_string(getpid()) + ".state";
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    StateFuzzPublication pub;
    PLXPublicationStateFile file;
    if (file.Open(path.c_str(), false)) {
        file.Read(&pub);
        file.Close();
    }
    return 0;
}
