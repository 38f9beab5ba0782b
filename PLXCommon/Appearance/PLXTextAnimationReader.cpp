#include "PLXCommon/Appearance/PLXTextAnimationReader.h"

#include <cstring>

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxUtil/RKGfxDisplayData.h"
#include "vanim/RKVAClassIds.h"

namespace PLXTextAnimationReaderLocal {
using F = PLXFieldReader;
uint8_t U8Or(RKFolderFile& f, uint8_t v) { return F::Or<uint8_t>([&] { return F::U8(f); }, v); }
int32_t I32Or(RKFolderFile& f, int32_t v) { return F::Or<int32_t>([&] { return F::I32(f); }, v); }
// A float stored in a 32-bit field (durations), taken bit for bit.
float F32Or(RKFolderFile& f, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    bits = uint32_t(I32Or(f, int32_t(bits)));
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}
void ReadName(RKFolderFile& f, RKString& name)
{
    try {
        f.ReadString(name);
    } catch (const RKFileNonFatalException&) {
        name = RKString();
    }
}
// The tagged record, opened as the readers name it.
void OpenTag(PLXFolderScope& scope, const char* tag)
{
    scope.Open(tag, uint32_t(std::strlen(tag)), false, false, true);
}
}

void PLXTextAnimationReader::ReadTextAnimation(RKFolderFile& file,
                                               RKInterfacePtr<IRKVAVectorAnimationInstance>& instance)
{
    using namespace PLXTextAnimationReaderLocal;
    PLXFolderScope scope(file);
    OpenTag(scope, "VAGI");
    if (U8Or(file, 0) == 0)
        return;
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKVAVectorAnimationGlobalDescription> global;
    if (app)
        app->CreateInstance(CLSID_RKVAVectorAnimationGlobalDescription, IID_IRKVAVectorAnimationGlobalDescription,
                            global);
    RKString name;
    ReadName(file, name);
    if (global)
        global->SetName(name);
    const int32_t count = I32Or(file, 0);
    // Each level is a record of its own: a count beyond them ends with the
    // file's error at the first missing one.
    for (int32_t i = 0; i < count; ++i)
        ReadAnimationDescription(file, global.Get(), i);
    const float duration = F32Or(file, 0.0f);
    if (app && global) {
        RKVAVectorAnimationInstanceArgument argument;
        argument.description = global.Get();
        argument.value = duration;
        RKInterfacePtr<IRKVAVectorAnimationInstance> made;
        if (app->CreateInstance(CLSID_RKVAVectorAnimationInstance, IID_IRKVAVectorAnimationInstance, made,
                                &argument) &&
            made)
            instance = made;
    }
    const uint8_t flag = U8Or(file, 0);
    if (global)
        global->SetFlag(flag != 0);
}

void PLXTextAnimationReader::ReadAnimationDescription(RKFolderFile& file, IRKVAVectorAnimationGlobalDescription* global,
                                                      int32_t index)
{
    using namespace PLXTextAnimationReaderLocal;
    PLXFolderScope scope(file);
    OpenTag(scope, "VAD");
    if (U8Or(file, 0) == 0)
        return;
    RKApp* app = RKApp::GetCurrent();
    RKInterfacePtr<IRKVAVectorAnimationDescription> description;
    if (app)
        app->CreateInstance(CLSID_RKVAVectorAnimationDescription, IID_IRKVAVectorAnimationDescription, description);
    RKString name;
    ReadName(file, name);
    if (description)
        description->SetName(name);
    const int32_t steps = I32Or(file, 0);
    for (int32_t i = 0; i < steps; ++i) {
        RKVAEntryInfo step;
        ReadAnimationStep(file, step);
        if (description)
            description->AddStep(step);
    }
    const int32_t order = I32Or(file, 0);
    const uint8_t flag = U8Or(file, 0);
    if (!description)
        return;
    description->SetOrder(order);
    description->SetLoop(flag != 0);
    if (global)
        global->SetDescription(description, index);
}

void PLXTextAnimationReader::ReadAnimationStep(RKFolderFile& file, RKVAEntryInfo& step)
{
    using namespace PLXTextAnimationReaderLocal;
    PLXFolderScope scope(file);
    OpenTag(scope, "CE");
    ReadDisplayData(file, step.startData);
    ReadDisplayData(file, step.endData);
    step.duration = F32Or(file, 0.0f);
    step.flags = uint32_t(I32Or(file, 512));
}

void PLXTextAnimationReader::ReadDisplayData(RKFolderFile& file, RKInterfacePtr<IRKGfxDisplayData>& data)
{
    using namespace PLXTextAnimationReaderLocal;
    PLXFolderScope scope(file);
    OpenTag(scope, "DD");
    if (U8Or(file, 0) == 0)
        return;
    RKInterfacePtr<IRKGfxDisplayData> made;
    made.Attach(new RKGfxDisplayData);
    data = made;
    const int32_t count = I32Or(file, 0);
    // A property takes nine bytes: the list ends at the first one the record
    // does not hold, however large the stored count.
    for (int32_t i = 0; i < count; ++i) {
        RKGfxDisplayDataEntry e;
        try {
            e.code = F::U32(file);
        } catch (const RKFileNonFatalException&) {
            break;
        }
        uint32_t bits = 0;
        bool whole = true;
        try {
            bits = F::U32(file);
        } catch (const RKFileNonFatalException&) {
            whole = false;
        }
        std::memcpy(&e.value, &bits, 4);
        e.easing = whole ? U8Or(file, 0) : 0;
        data->GetEntries().push_back(e);
        if (!whole)
            break;
    }
}
