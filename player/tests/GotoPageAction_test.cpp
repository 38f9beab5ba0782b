#include <gtest/gtest.h>

#include <memory>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"

namespace {

TEST(PlayerGotoPageAction, NewActionsAndClones)
{
    PLXPlayerGotoPageAction fresh;
    EXPECT_EQ(fresh.GetObjectCode(), PLXObjectCode(3, 3, 0));
    EXPECT_TRUE(fresh.GetSecondCode().IsNull());
    EXPECT_TRUE(fresh.GetDestination().IsNull());
    EXPECT_EQ(fresh.GetExpression().GetLength(), 0);
    int32_t kind = 0;
    EXPECT_EQ(fresh.GetDuration(nullptr, kind), 0);
    EXPECT_EQ(kind, 4);

    PLXPlayerGotoPageAction original(PLXObjectCode(3, 3, 77));
    original.SetDestination(PLXObjectCode(0, 4, 17));
    original.SetSecondCode(PLXObjectCode(0, 0, 5));
    original.SetExpression("PAGE_NAME");
    original.SetActionCode(PLXPlayerGotoPageAction::kExpressionCode);
    std::unique_ptr<PLXActionListEntry> copy(original.Clone());
    auto* clone = dynamic_cast<PLXPlayerGotoPageAction*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &original);
    EXPECT_EQ(clone->GetObjectCode(), PLXObjectCode(3, 3, 77));
    EXPECT_EQ(clone->GetDestination(), PLXObjectCode(0, 4, 17));
    EXPECT_EQ(clone->GetSecondCode(), PLXObjectCode(0, 0, 5));
    EXPECT_STREQ(clone->GetExpression().GetText(), "PAGE_NAME");
    // The expression takes no part in equality; the codes do.
    clone->SetExpression("OTHER");
    EXPECT_TRUE(original.Equals(clone));
    clone->SetSecondCode(PLXObjectCode(0, 0, 6));
    EXPECT_FALSE(original.Equals(clone));
}

} // namespace
