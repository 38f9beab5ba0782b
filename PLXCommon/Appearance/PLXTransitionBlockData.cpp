#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"

#include <cstring>

void PLXReadStoredRect(RKFolderFile& file, RKRect& out)
{
    auto value = [&] { return PLXFieldReader::Or<int32_t>([&] { return PLXFieldReader::I32(file); }, 0); };
    out.left = value();
    out.top = value();
    out.right = value();
    out.bottom = value();
}

void PLXTransitionBlockData::ReadBase(RKFolderFile& file)
{
    PLXReadStoredRect(file, rect);
    startTime = PLXFieldReader::I32(file);
    endTime = PLXFieldReader::I32(file);
}

void PLXTransitionBlockData::ApplyBase(IRKTransitionBlock* block) const
{
    block->SetArea(rect);
    block->SetStart(startTime);
    block->SetEnd(endTime);
}

int32_t PLXTransitionBlockData::I32Or(RKFolderFile& file, int32_t value)
{
    return F::Or<int32_t>([&] { return F::I32(file); }, value);
}

int16_t PLXTransitionBlockData::I16Or(RKFolderFile& file, int16_t value)
{
    return F::Or<int16_t>([&] { return int16_t(F::U16(file)); }, value);
}

uint8_t PLXTransitionBlockData::U8Or(RKFolderFile& file, uint8_t value)
{
    return F::Or<uint8_t>([&] { return F::U8(file); }, value);
}

float PLXTransitionBlockData::F32(RKFolderFile& file)
{
    uint32_t bits = F::U32(file);
    float v;
    static_assert(sizeof v == 4);
    std::memcpy(&v, &bits, 4);
    return v;
}

float PLXTransitionBlockData::F32Or(RKFolderFile& file, float value)
{
    return F::Or<float>([&] { return F32(file); }, value);
}
