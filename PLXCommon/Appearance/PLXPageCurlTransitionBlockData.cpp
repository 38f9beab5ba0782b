#include "PLXCommon/Appearance/PLXPageCurlTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"
#include "rklib2/RKGfxLib2/IRKTransitionSession.h"
#include "rklib2/RKGfxLib2/IRKPageCurlTransitionBlock.h"

namespace PLXPageCurlTransitionBlockDataLocal {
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

void PLXPageCurlTransitionBlockData::Read(RKFolderFile& file)
{
    using namespace PLXPageCurlTransitionBlockDataLocal;
    PLXFolderScope scope(file);
    scope.OpenObjectChunk(GetObjectCode());
    curlRadius = F32(file);
    curlAngle = F32(file);
    ReadBase(file);
}

void PLXPageCurlTransitionBlockData::CreateBlock(IRKTransitionSession* session, int32_t kind)
{
    (void)kind;
    RKApp* app = RKApp::GetCurrent();
    if (!app || !session)
        return;
    RKInterfacePtr<IRKPageCurlTransitionBlock> block;
    if (!app->CreateInstance(CLSID_RKPageCurlTransitionBlock, IID_IRKPageCurlTransitionBlock, block) || !block)
        return;
    block->SetStartRect(rect);
    IRKTransitionBlock* base = block.Get();
    ApplyBase(base);
    block->SetRadius(curlRadius, true);
    const float radians = curlAngle * 0.017453292f;
    block->SetAngle(radians);
    session->AddBlock(base);
}

uint32_t PLXPageCurlTransitionBlockData::GetFlags(int32_t kind, bool stepped)
{
    (void)kind;
    (void)stepped;
    return 0x0Bu;
}
