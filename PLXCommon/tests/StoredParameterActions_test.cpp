// The object actions that carry a few stored parameters for their target:
// the slideshow action's record and defaults, and, for every such kind, a
// comparison of the object-action part alone beside the full one.
#include <gtest/gtest.h>

#include <memory>

#include "PLXCommon/Actions/PLXBookmarkAction.h"
#include "PLXCommon/Actions/PLXBrowserAction.h"
#include "PLXCommon/Actions/PLXFrameStreamObjectAction.h"
#include "PLXCommon/Actions/PLXQTVRObjectAction.h"
#include "PLXCommon/Actions/PLXVideoObjectAction.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"

TEST(StoredParameterActions, TheSlideshowActionReadsItsSlideAndEventsFlag)
{
    PLXFrameStreamObjectAction fresh;
    EXPECT_EQ(fresh.GetSlide(), 0);
    EXPECT_TRUE(fresh.GetEventFlag());
    PLXWrittenFolder folder(0x05000110, "  framestreamaction 3/26/0 target 1/20/1 action 209 slide 1 events 0\n"
                                        "  framestreamaction 3/26/1 target 1/20/1 action 360 end parameter\n");
    PLXFrameStreamObjectAction show, play;
    show.Read(folder.File());
    play.Read(folder.File());
    EXPECT_EQ(show.GetActionCode(), PLXFrameStreamObjectAction::kShow);
    EXPECT_EQ(show.GetTarget(), PLXObjectCode(1, 20, 1));
    EXPECT_EQ(show.GetSlide(), 1);
    EXPECT_FALSE(show.GetEventFlag());
    EXPECT_EQ(play.GetActionCode(), PLXFrameStreamObjectAction::kPlay);
    EXPECT_EQ(play.GetSlide(), 0);
    EXPECT_TRUE(play.GetEventFlag());
    std::unique_ptr<PLXActionListEntry> copy(show.Clone());
    auto* same = dynamic_cast<PLXFrameStreamObjectAction*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetSlide(), 1);
    EXPECT_FALSE(same->GetEventFlag());
}

namespace StoredParameterActionsTest {

// Two actions of the kind with one object-action part and one stored
// field apart: equal by the object-action part, unequal in full; a copy is
// equal in full.
template <class Action, class Change>
void ComparesBothWays(const char* name, Change change)
{
    SCOPED_TRACE(name);
    Action a, b;
    a.SetTarget(PLXObjectCode(1, 5, 3));
    b.SetTarget(PLXObjectCode(1, 5, 3));
    change(b);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.IsEqual(&b));
    std::unique_ptr<PLXActionListEntry> copy(b.Clone());
    EXPECT_TRUE(b.IsEqual(copy.get()));
    b.SetTarget(PLXObjectCode(1, 5, 4));
    EXPECT_FALSE(a.Equals(&b));
}

} // namespace StoredParameterActionsTest

TEST(StoredParameterActions, EqualsComparesTheObjectActionPartAndIsEqualEverything)
{
    using StoredParameterActionsTest::ComparesBothWays;
    ComparesBothWays<PLXVideoObjectAction>("video", [](PLXVideoObjectAction& x) { x.SetSecondValue(7); });
    ComparesBothWays<PLXQTVRObjectAction>("panorama", [](PLXQTVRObjectAction& x) { x.SetValue(90.0f); });
    ComparesBothWays<PLXFrameStreamObjectAction>("slideshow", [](PLXFrameStreamObjectAction& x) { x.SetSlide(2); });
    ComparesBothWays<PLXBookmarkAction>("bookmark",
                                        [](PLXBookmarkAction& x) { x.SetStoredObject(PLXObjectCode(0, 4, 2)); });
    ComparesBothWays<PLXBrowserAction>("browser", [](PLXBrowserAction& x) { x.SetFlag(1); });
}
