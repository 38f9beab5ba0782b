#include "PLXCommon/Appearance/PLXTransitionBlockData.h"

#include "PLXCommon/Files/PLXFieldReader.h"
#include "rklib2/RKGfxLib2/IRKTransitionBlock.h"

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
