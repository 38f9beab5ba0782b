#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "PLXCommon/Objects/PLXActionReceiver.h"
#include "PLXTestSupport.h"

namespace {
class TestReceiver : public PLXActionReceiver {
public:
    TestReceiver(const PLXObjectCode& own, const PLXObjectCode& view, const PLXObjectCode& page)
        : PLXActionReceiver(own), m_view(view), m_page(page)
    {
    }
    ~TestReceiver() override { Unregister(); }
    PLXObjectCode GetViewCode() const override { return m_view; }
    PLXObjectCode GetPageCode() const override { return m_page; }

private:
    PLXObjectCode m_view, m_page;
};
const PLXObjectCode kView(0, 3, 1);
} // namespace

TEST(ReceiverTable, GrowsAtTheHundredAndTwentyNinth)
{
    PLXTestApp app;
    PLXActionReceiverTable& table = *app.GetActionReceiverTable();
    std::vector<std::unique_ptr<TestReceiver>> rs;
    for (int i = 0; i < 129; ++i) {
        rs.push_back(std::make_unique<TestReceiver>(PLXObjectCode(1, 2, i), kView, PLXObjectCode(0, 4, 1)));
        rs.back()->Register();
        EXPECT_EQ(table.GetSize(), i < 128 ? 257 : 521) << i;
    }
    EXPECT_EQ(table.GetCount(), 129);
    for (int i = 0; i < 129; ++i)
        EXPECT_EQ(table.Find(PLXObjectCode(1, 2, i), kView, PLXObjectCode(0, 4, 1)), rs[size_t(i)].get());
    EXPECT_EQ(PLXActionReceiverTable::NextPrime(1042), 1049);
}

TEST(ReceiverTable, SameCodeOnTwoPagesRegisterTwiceAndHoles)
{
    PLXTestApp app;
    PLXActionReceiverTable& table = *app.GetActionReceiverTable();
    TestReceiver onA(PLXObjectCode(1, 2, 3), kView, PLXObjectCode(0, 4, 1));
    TestReceiver onB(PLXObjectCode(1, 2, 3), kView, PLXObjectCode(0, 4, 2));
    onA.Register();
    onA.Register();
    onB.Register();
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.Find(PLXObjectCode(1, 2, 3), kView, PLXObjectCode(0, 4, 1)), &onA);
    EXPECT_EQ(table.Find(PLXObjectCode(1, 2, 3), kView, PLXObjectCode(0, 4, 2)), &onB);
    EXPECT_EQ(table.Find(PLXObjectCode(1, 2, 3), kView, PLXObjectCode(0, 4, 3)), nullptr);

    // Two receivers with equal codes: removal takes out the one given.
    TestReceiver twin(PLXObjectCode(1, 2, 3), kView, PLXObjectCode(0, 4, 1));
    twin.Register();
    onA.Unregister();
    EXPECT_EQ(table.Find(PLXObjectCode(1, 2, 3), kView, PLXObjectCode(0, 4, 1)), &twin);
    onA.Unregister(); // not registered: nothing
    EXPECT_EQ(table.GetCount(), 2);

    // A receiver stored past another of the same home slot is found after that one leaves.
    uint8_t key[24];
    PLXActionReceiverTable::MakeKey(PLXObjectCode(1, 2, 100), kView, PLXObjectCode(0, 4, 1), key);
    uint32_t home = PLXActionReceiverTable::HomeSlot(PLXActionReceiverTable::Hash(key), 257);
    std::unique_ptr<TestReceiver> sharer;
    for (int u = 101; u < 100000 && !sharer; ++u) {
        PLXActionReceiverTable::MakeKey(PLXObjectCode(1, 2, u), kView, PLXObjectCode(0, 4, 1), key);
        if (PLXActionReceiverTable::HomeSlot(PLXActionReceiverTable::Hash(key), 257) == home)
            sharer = std::make_unique<TestReceiver>(PLXObjectCode(1, 2, u), kView, PLXObjectCode(0, 4, 1));
    }
    ASSERT_TRUE(sharer);
    TestReceiver first(PLXObjectCode(1, 2, 100), kView, PLXObjectCode(0, 4, 1));
    first.Register();
    sharer->Register();
    first.Unregister();
    EXPECT_EQ(table.Find(sharer->GetObjectCode(), kView, PLXObjectCode(0, 4, 1)), sharer.get());
}

TEST(ReceiverTable, HashTakesBytesAsSigned)
{
    uint8_t key[24] = {};
    key[23] = 0xFF;
    EXPECT_EQ(PLXActionReceiverTable::Hash(key), 0xFFFFFFFFu);
    key[22] = 0x80;
    EXPECT_EQ(PLXActionReceiverTable::Hash(key), uint32_t(2 * -128 - 1));
}

// Random adds and removes against a multimap model of (codes -> receivers).
TEST(ReceiverTable, MatchesAMultimapModel)
{
    PLXTestApp app;
    PLXActionReceiverTable& table = *app.GetActionReceiverTable();
    std::mt19937 rng(20261217);
    std::vector<std::unique_ptr<TestReceiver>> all;
    std::unordered_multimap<uint64_t, TestReceiver*> model;
    auto keyOf = [](uint32_t unique, uint32_t page) { return uint64_t(unique) << 32 | page; };
    for (int step = 0; step < 6000; ++step) {
        uint32_t unique = rng() % 300, page = rng() % 3 + 1;
        if (rng() % 3 != 0 || all.empty()) {
            all.push_back(std::make_unique<TestReceiver>(PLXObjectCode(1, 2, int32_t(unique)), kView,
                                                         PLXObjectCode(0, 4, int32_t(page))));
            all.back()->Register();
            model.emplace(keyOf(unique, page), all.back().get());
        } else {
            size_t victim = rng() % all.size();
            TestReceiver* r = all[victim].get();
            uint64_t k = keyOf(r->GetObjectCode().uniqueNumber, r->GetPageCode().uniqueNumber);
            auto range = model.equal_range(k);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == r) {
                    model.erase(it);
                    break;
                }
            all.erase(all.begin() + std::ptrdiff_t(victim));
        }
        ASSERT_EQ(table.GetCount(), int32_t(model.size()));
        uint32_t qu = rng() % 300, qp = rng() % 3 + 1;
        PLXActionReceiver* found = table.Find(PLXObjectCode(1, 2, int32_t(qu)), kView, PLXObjectCode(0, 4, int32_t(qp)));
        auto range = model.equal_range(keyOf(qu, qp));
        if (range.first == range.second) {
            ASSERT_EQ(found, nullptr);
        } else {
            bool listed = false;
            for (auto it = range.first; it != range.second; ++it)
                listed = listed || it->second == found;
            ASSERT_TRUE(listed) << step;
        }
    }
}
