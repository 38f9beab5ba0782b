#include "PLXCommon/Appearance/PLXSlideTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKSlideTransitionBlock.h"

namespace PLXSlideTransitionBlockDataLocal {
using F = PLXFieldReader;
// Guarded fields keep the given value when the record ends before them.
inline int32_t I32Or(RKFolderFile& f, int32_t v) { return F::Or<int32_t>([&] { return F::I32(f); }, v); }
inline int16_t I16Or(RKFolderFile& f, int16_t v) { return F::Or<int16_t>([&] { return int16_t(F::U16(f)); }, v); }
inline uint8_t U8Or(RKFolderFile& f, uint8_t v) { return F::Or<uint8_t>([&] { return F::U8(f); }, v); }
inline float F32(RKFolderFile& f)
{
    uint32_t bits = F::U32(f);
    float v;
    static_assert(sizeof v == 4);
    std::memcpy(&v, &bits, 4);
    return v;
}
inline float F32Or(RKFolderFile& f, float v) { return F::Or<float>([&] { return F32(f); }, v); }
}

void PLXSlideTransitionBlockData::Read(RKFolderFile& file)
{
    using namespace PLXSlideTransitionBlockDataLocal;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    slideOption = F::U8(file);
    ReadBase(file);
}

void PLXSlideTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKTransitionBlock> base;
    if (!app->CreateInstance(CLSID_RKSlideTransitionBlock, IID_IRKTransitionBlock, base) || !base)
        return;
    RKInterfacePtr<IRKSlideTransitionBlock> block;
    if (!base.QueryInto(IID_IRKSlideTransitionBlock, block))
        return;
    ApplyBase(base.Get());
    const int32_t direction = slideOption;
    block->SetDirection(&direction);
    session->AddBlock(base.Get());
}

uint32_t PLXSlideTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x00u;
}
