#pragma once
// One authored transition: duration, blocking flag, timing curve and its
// effects in stored order (owned).
#include <cstdint>
#include <vector>

class IRKTransitionSession;
class PLXTransitionBlockData;
class RKFolderFile;

class PLXTransition {
public:
    PLXTransition() = default;
    PLXTransition(const PLXTransition& other);
    PLXTransition& operator=(const PLXTransition& other)
    {
        Assign(other);
        return *this;
    }
    ~PLXTransition();

    // Copies the settings and holds a clone of each of the other's blocks.
    void Assign(const PLXTransition& other);
    // From the child record (3, 66, 0); without it the defaults stay.
    void Read(RKFolderFile& file);
    // The OR of the blocks' requirement bits, 0 without blocks.
    uint32_t QueryFlags(int32_t kind, bool stepped) const;
    // Each block adds its graphics block to the session, in order.
    void CreateBlocks(IRKTransitionSession* session, int32_t kind) const;

    const std::vector<PLXTransitionBlockData*>& GetBlocks() const { return m_blocks; }
    // Takes ownership.
    void AddBlock(PLXTransitionBlockData* block) { m_blocks.push_back(block); }

    int32_t durationMs = 1000;
    uint8_t blocking = 1;
    int32_t timingCurve = 1;

private:
    void DeleteBlocks();

    std::vector<PLXTransitionBlockData*> m_blocks;
};
