#include <gtest/gtest.h>

#include "PLXCommon/Appearance/PLXObjectGraphicsSessionFactory.h"
#include "PLXCommon/tests/PLXTestSupport.h"

namespace {

// Puts the standard creator back however a test ends.
struct CreatorScope {
    explicit CreatorScope(PLXObjectGraphicsSessionFactory::Creator c)
        : previous(PLXObjectGraphicsSessionFactory::SetCreator(std::move(c)))
    {
    }
    ~CreatorScope() { PLXObjectGraphicsSessionFactory::SetCreator(std::move(previous)); }
    PLXObjectGraphicsSessionFactory::Creator previous;
};

TEST(GraphicsSessionFactory, InstalledCreatorReceivesTheArgumentsThroughTheApplication)
{
    PLXTestApp app;
    auto* owner = reinterpret_cast<PLXObjectGraphicsOwner*>(0x10);
    auto* page = reinterpret_cast<IPLXPageGraphicsSession*>(0x20);
    PLXObjectGraphicsOwner* seenOwner = nullptr;
    IPLXPageGraphicsSession* seenPage = nullptr;
    IPLXObjectGraphicsSession* seenParent = reinterpret_cast<IPLXObjectGraphicsSession*>(1);
    int calls = 0;
    CreatorScope scope([&](PLXObjectGraphicsOwner* o, IPLXPageGraphicsSession* p, IPLXObjectGraphicsSession* parent,
                           RKInterfacePtr<IPLXObjectGraphicsSession>&) {
        ++calls;
        seenOwner = o;
        seenPage = p;
        seenParent = parent;
        return true;  // claims success but makes nothing
    });
    RKInterfacePtr<IPLXObjectGraphicsSession> out;
    // A creator that makes nothing fails the call whatever it answers.
    EXPECT_FALSE(app.CreateObjectGraphicsSession(owner, page, nullptr, out));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenOwner, owner);
    EXPECT_EQ(seenPage, page);
    EXPECT_EQ(seenParent, nullptr);
    EXPECT_TRUE(out.IsNull());
}

TEST(GraphicsSessionFactory, SetCreatorAnswersTheOneItReplaces)
{
    int which = 0;
    auto first = [&](PLXObjectGraphicsOwner*, IPLXPageGraphicsSession*, IPLXObjectGraphicsSession*,
                     RKInterfacePtr<IPLXObjectGraphicsSession>&) {
        which = 1;
        return false;
    };
    CreatorScope scope(first);
    auto replaced = PLXObjectGraphicsSessionFactory::SetCreator(nullptr);
    ASSERT_TRUE(static_cast<bool>(replaced));
    RKInterfacePtr<IPLXObjectGraphicsSession> out;
    replaced(nullptr, nullptr, nullptr, out);
    EXPECT_EQ(which, 1);
    PLXObjectGraphicsSessionFactory::SetCreator(replaced);
}

}  // namespace
