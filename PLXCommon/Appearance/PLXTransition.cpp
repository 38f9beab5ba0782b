#include "PLXCommon/Appearance/PLXTransition.h"

#include <memory>

#include "PLXCommon/Appearance/PLXTransitionBlockData.h"
#include "PLXCommon/Files/PLXFieldReader.h"
#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObjectCodeWalk.h"
#include "rklib2/RKUtil2/RKCachedCast.h"

PLXTransition::PLXTransition(const PLXTransition& other)
{
    Assign(other);
}

PLXTransition::~PLXTransition()
{
    DeleteBlocks();
}

void PLXTransition::DeleteBlocks()
{
    for (PLXTransitionBlockData* b : m_blocks)
        delete b;
    m_blocks.clear();
}

void PLXTransition::Assign(const PLXTransition& other)
{
    if (&other == this)
        return;
    DeleteBlocks();
    durationMs = other.durationMs;
    blocking = other.blocking;
    timingCurve = other.timingCurve;
    m_blocks.reserve(other.m_blocks.size());
    for (const PLXTransitionBlockData* b : other.m_blocks)
        m_blocks.push_back(b->Clone());
}

void PLXTransition::Read(RKFolderFile& file)
{
    DeleteBlocks();
    PLXFolderScope scope(file);
    try {
        scope.OpenObjectChunk(PLXObjectCode(3, 66, 0));
    } catch (const RKFileFolderNotFoundException&) {
        return;
    }
    durationMs = PLXFieldReader::Or<int32_t>([&] { return PLXFieldReader::I32(file); }, 1000);
    blocking = PLXFieldReader::Or<uint8_t>([&] { return PLXFieldReader::U8(file); }, 1);
    timingCurve = PLXFieldReader::Or<int32_t>([&] { return PLXFieldReader::I32(file); }, 1);
    PLXObjectCode code;
    m_blocks.reserve(4);
    try {
        for (int32_t more = PLXObjectCodeWalk::FindFirstObjectCode(file, code, 4); more;
             more = PLXObjectCodeWalk::FindNextObjectCode(file, code, 4)) {
            if (code.IsNull())
                continue;
            std::unique_ptr<PLXCodedObject> object(PLXClassRegistry::Instance().Create(code));
            auto* block = RKCachedCast<PLXTransitionBlockData>(object.get());
            if (!block)
                continue;
            try {
                block->Read(file);
            } catch (const RKFileFolderNotFoundException&) {
                throw;
            } catch (const RKFileNonFatalException&) {
                file.AddUse();
                continue;
            }
            object.release();
            m_blocks.push_back(block);
        }
    } catch (const RKFileFolderNotFoundException&) {
        // A block without its own record ends the list; what was read stays.
    }
}

uint32_t PLXTransition::QueryFlags(int32_t kind, bool stepped) const
{
    uint32_t flags = 0;
    for (PLXTransitionBlockData* b : m_blocks)
        flags |= b->GetFlags(kind, stepped);
    return flags;
}

void PLXTransition::CreateBlocks(IRKTransitionSession* session, int32_t kind) const
{
    for (PLXTransitionBlockData* b : m_blocks)
        b->CreateBlock(session, kind);
}
