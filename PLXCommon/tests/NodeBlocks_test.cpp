#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "PLXCommon/Objects/PLXNodeBlocks.h"
#include "PLXCommon/Objects/PLXRecursiveObjectContainer.h"

namespace NodeBlocksTest {

class Node : public PLXRecursiveObjectContainer {
public:
    explicit Node(int32_t unique) : PLXRecursiveObjectContainer(PLXObjectCode(1, 77, unique)) {}
    ~Node() override { DeleteChildren(); }
    PLXObjectProperties* CreateProperties() override { return nullptr; }
};

// A larger kind: another size class.
class WideNode : public Node {
public:
    explicit WideNode(int32_t unique) : Node(unique) { std::memset(m_payload, 0xA5, sizeof m_payload); }
    uint8_t m_payload[300];
};

} // namespace NodeBlocksTest

using namespace NodeBlocksTest;

TEST(NodeBlocks, BlocksAreKeptBySizeAndHandedOutAgain)
{
    PLXNodeBlocks::Trim();
    struct Case {
        size_t size;
        bool kept;
    } cases[] = {{1, true}, {32, true}, {33, true}, {200, true}, {PLXNodeBlocks::kLargestKept, true},
                 {PLXNodeBlocks::kLargestKept + 1, false}, {100000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        void* a = PLXNodeBlocks::Take(c.size);
        std::memset(a, 0x5A, c.size);
        PLXNodeBlocks::Give(a, c.size);
        EXPECT_EQ(PLXNodeBlocks::KeptBlocks(c.size), c.kept ? 1u : 0u);
        // Any size of the class takes the kept block.
        const size_t other = c.size > 1 ? c.size - 1 : c.size;
        void* b = PLXNodeBlocks::Take(other);
        if (c.kept && (other - 1) / PLXNodeBlocks::kGrain == (c.size - 1) / PLXNodeBlocks::kGrain)
            EXPECT_EQ(b, a);
        std::memset(b, 0x3C, other);
        PLXNodeBlocks::Give(b, other);
        PLXNodeBlocks::Trim();
        EXPECT_EQ(PLXNodeBlocks::KeptBytes(), 0u);
    }
}

TEST(NodeBlocks, WhatAThreadKeepsIsBounded)
{
    PLXNodeBlocks::Trim();
    const size_t size = 4000;
    std::vector<void*> blocks;
    const size_t count = PLXNodeBlocks::kKeptBytes / size + 100;
    for (size_t i = 0; i < count; ++i)
        blocks.push_back(PLXNodeBlocks::Take(size));
    for (void* b : blocks)
        PLXNodeBlocks::Give(b, size);
    EXPECT_LE(PLXNodeBlocks::KeptBytes(), PLXNodeBlocks::kKeptBytes);
    EXPECT_GT(PLXNodeBlocks::KeptBytes(), PLXNodeBlocks::kKeptBytes - 2 * PLXNodeBlocks::kLargestKept);
    PLXNodeBlocks::Trim();
    EXPECT_EQ(PLXNodeBlocks::KeptBytes(), 0u);
}

TEST(NodeBlocks, TreesFreedAndMadeAgainAcrossThreadsKeepTheirContents)
{
    // Seeded trees of two node sizes, built on one thread and freed on
    // another, then again: each node's code and name as made.
    std::mt19937 rng(11);
    for (int round = 0; round < 4; ++round) {
        auto* root = new Node(0);
        std::vector<std::pair<int32_t, std::string>> made;
        for (int32_t i = 1; i <= 500; ++i) {
            Node* n = rng() % 3 ? new Node(i) : new WideNode(i);
            const std::string name = "n" + std::to_string(rng() % 100000);
            n->SetName(name.c_str());
            root->AddChild(n, root->GetChildAt(root->GetNumberChildren() - 1));
            made.emplace_back(i, name);
        }
        ASSERT_EQ(root->GetNumberChildren(), 500);
        for (int32_t i = 0; i < 500; ++i) {
            PLXRecursiveObjectContainer* c = root->GetChildAt(i);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(int32_t(c->GetUniqueNumber()), made[size_t(i)].first);
            EXPECT_EQ(std::string(c->GetName().GetText()), made[size_t(i)].second);
            if (auto* w = dynamic_cast<WideNode*>(c))
                EXPECT_EQ(w->m_payload[299], 0xA5);
        }
        if (round % 2)
            std::thread([root] { delete root; }).join();
        else
            delete root;
    }
}
