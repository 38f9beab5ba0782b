// The animation actions: their records (the nested timing record and each
// kind's own fields), comparisons, durations, and the animations the
// standard creator makes of them.
#include <gtest/gtest.h>

#include <string>

#include "PLXCommon/Actions/PLXAnimationBounceAction.h"
#include "PLXCommon/Actions/PLXAnimationFadeAction.h"
#include "PLXCommon/Actions/PLXAnimationMoveAction.h"
#include "PLXCommon/Actions/PLXAnimationPerspectiveAction.h"
#include "PLXCommon/Actions/PLXAnimationResetAction.h"
#include "PLXCommon/Actions/PLXAnimationRotateAction.h"
#include "PLXCommon/Actions/PLXAnimationScaleAction.h"
#include "PLXCommon/Actions/PLXAnimationShearAction.h"
#include "PLXCommon/tests/PLXTestActions.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"

TEST(AnimationActions, RecordsTheirTimingAndOwnFields)
{
    {
        // Nothing of the timing stored: speed mode, easing 0, 65536 ms.
        PLXWrittenFolder folder(0x05000110, "  animation 3/56/0 angle 30 end angle\n    common target 1/3/4 action 26 end parameter\n");
        PLXAnimationRotateAction a;
        EXPECT_EQ(a.GetAngle(), 90);
        EXPECT_EQ(a.GetTarget(), PLXObjectCode(0, 0, 17));
        a.Read(folder.File());
        EXPECT_EQ(a.GetTarget(), PLXObjectCode(1, 3, 4));
        EXPECT_EQ(a.GetActionCode(), 26);
        EXPECT_EQ(a.GetAngle(), 30);
        EXPECT_EQ(a.GetFlag(), 0);
        EXPECT_EQ(a.GetTimingFlag(), 0);
        EXPECT_EQ(a.GetEasingId(), 0);
        EXPECT_EQ(a.GetPassDuration(), 65536);
        EXPECT_EQ(a.GetSpeed(), 1);
        EXPECT_EQ(a.GetRepeatKind(), 0);
        EXPECT_EQ(a.GetEndMode(), 0);
        EXPECT_EQ(a.GetNotify(), 1);
        EXPECT_EQ(a.GetStartReversed(), 0);
    }
    {
        PLXWrittenFolder folder(0x05000110, "  animation 3/57/0 x 100 y -50\n    common target 1/3/4 action 31 easing 2 "
                                            "duration 500 repeatmode 1 count 3 endmode 1\n");
        PLXAnimationMoveAction a;
        a.Read(folder.File());
        EXPECT_EQ(a.GetDistanceX(), 100);
        EXPECT_EQ(a.GetDistanceY(), -50);
        int32_t kind = 0;
        EXPECT_EQ(a.GetDuration(nullptr, kind), 3000);
        EXPECT_EQ(kind, 1);
        PLXActionListEntry* copy = a.Clone();
        EXPECT_TRUE(a.Equals(copy));
        static_cast<PLXAnimationAction*>(copy)->SetEndMode(0);
        EXPECT_FALSE(a.Equals(copy));
        copy->Release();
        PLXAnimationShearAction other;
        EXPECT_FALSE(a.Equals(&other));
        const PLXAnimationTiming t = a.GetTiming(nullptr);
        EXPECT_EQ(t.passCount, 3);
        EXPECT_EQ(t.endMode, 1);
        EXPECT_EQ(t.easingId, 2);
        EXPECT_EQ(t.duration, 500u);
    }
    // Missing own fields take their defaults; a new bounce repeats and
    // gives no length.
    PLXWrittenFolder folder(0x05000110, "  animation 3/60/0 end x\n    common action 40\n"
                                        "  animation 3/63/0 end mask\n    common action 45\n");
    PLXAnimationScaleAction s;
    s.Read(folder.File());
    EXPECT_EQ(s.GetScaleX(), 10000);
    EXPECT_EQ(s.GetScaleY(), 10000);
    PLXAnimationResetAction r;
    r.Read(folder.File());
    EXPECT_EQ(r.GetMask(), -1);
    PLXAnimationBounceAction b;
    int32_t kind = 0;
    EXPECT_EQ(b.GetDuration(nullptr, kind), 0);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(b.GetRepeatKind(), PLXAnimationAction::kEndless);
    b.SetRepeat(PLXAnimationAction::kCounted, 3);
    b.SetEndMode(PLXAnimationAction::kReturn);
    EXPECT_EQ(b.PLXAnimationAction::GetDuration(nullptr, kind), 6000);
}
