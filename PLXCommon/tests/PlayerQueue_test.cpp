#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PLXCommon/Actions/PLXPlayerGotoPageAction.h"
#include "PLXCommon/Objects/PLXActionReceiverTable.h"
#include "PLXCommon/View/PLXViewContext.h"
#include "PLXTestPlayer.h"
#include "platform/RKSysBeep.h"
#include "platform/RKSysMessage.h"
#include "platform/RKSysWindowDefs.h"

namespace PlayerQueueTest {

const PLXObjectCode kView = PLXObjectCode(0, 3, 1);
const PLXObjectCode kPage = PLXObjectCode(0, 4, 7);
const PLXObjectCode kObject = PLXObjectCode(1, 3, 42);

class PlayerQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.SetRunViewManager(&views);
        views.views.push_back(&view);
    }
    // Posts a new action and drops the caller's reference.
    int32_t Post(PLXObjectAction* action)
    {
        int32_t answer = player.PostRequest(action);
        action->Release();
        return answer;
    }
    PLXTestPlayer player;
    PLXTestRunViews views;
    PLXTestView view{1};
};

TEST_F(PlayerQueue, PlayerThreadDeliversAtOnceAndAnswersTheReceiversAnswer)
{
    PLXTestReceiver receiver(kObject, kView, kPage);
    receiver.answer = 7;
    EXPECT_EQ(Post(new PLXTestAction(kObject, 12, kView, kPage)), 7);
    EXPECT_EQ(receiver.codes, std::vector<int32_t>{12});

    // Not handled: aborted, answered 0.
    receiver.answer = 0;
    auto* unhandled = new PLXTestAction(kObject, 13, kView, kPage);
    EXPECT_EQ(player.PostRequest(unhandled), 0);
    EXPECT_EQ(unhandled->aborts, 1);
    unhandled->Release();

    // Nobody there: aborted, answered 0, the receiver untouched.
    auto* lost = new PLXTestAction(PLXObjectCode(1, 3, 99), 14, kView, kPage);
    EXPECT_EQ(player.PostRequest(lost), 0);
    EXPECT_EQ(lost->aborts, 1);
    lost->Release();
    EXPECT_EQ(receiver.codes.size(), 2u);
}

TEST_F(PlayerQueue, AnotherThreadQueuesWakesThePlayerAndAnswersOne)
{
    PLXTestReceiver receiver(kObject, kView, kPage);
    RKSysGetQueueStatus(RK_QS_ALLINPUT); // the player thread's message queue exists
    std::atomic<int32_t> answer{-1};
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        auto* action = new PLXTestAction(kObject, 21, kView, kPage);
        answer = player.PostRequest(action);
        action->Release();
    });
    // The player waits for messages; the post ends the wait.
    ASSERT_TRUE(RKSysWaitMessage());
    poster.join();
    EXPECT_EQ(answer.load(), 1);
    EXPECT_TRUE(receiver.codes.empty());
    EXPECT_EQ(player.GetQueuedCount(), 1);
    RKSysMSG msg;
    EXPECT_TRUE(RKSysPeekMessage(msg, 0, 0, 0, RK_PM_REMOVE));
    EXPECT_EQ(msg.message, uint32_t(RK_WM_NULL));
    player.ProcessPendingRequests();
    EXPECT_EQ(receiver.codes, std::vector<int32_t>{21});
    EXPECT_EQ(receiver.threads, std::vector<uint32_t>{RKSysGetCurrentThreadId()});
    EXPECT_EQ(player.GetQueuedCount(), 0);
}

TEST_F(PlayerQueue, ManyThreadsPostingAreAllDeliveredInEachThreadsOrder)
{
    PLXTestReceiver receiver(kObject, kView, kPage);
    constexpr int32_t kThreads = 4, kEach = 500;
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int32_t i = 0; i < kEach; ++i) {
                auto* a = new PLXTestAction(kObject, t * 10000 + i, kView, kPage);
                player.PostRequest(a);
                a->Release();
            }
        });
    int32_t drained = 0;
    while (drained < kThreads * kEach) {
        player.ProcessPendingRequests();
        drained = int32_t(receiver.codes.size());
    }
    for (auto& t : threads)
        t.join();
    player.ProcessPendingRequests();
    ASSERT_EQ(receiver.codes.size(), size_t(kThreads * kEach));
    int32_t last[kThreads] = {-1, -1, -1, -1};
    for (int32_t code : receiver.codes) {
        EXPECT_GT(code % 10000, last[code / 10000]);
        last[code / 10000] = code % 10000;
    }
}

TEST_F(PlayerQueue, DrainOrderNestingAndDelays)
{
    PLXTestReceiver receiver(kObject, kView, kPage);
    player.SetCurrentTime(1000);
    std::vector<int32_t> order;
    receiver.onReceive = [&](PLXObjectAction* a) {
        order.push_back(a->GetActionCode());
        if (a->GetActionCode() == 1) {
            // Queued during the drain: the same drain delivers it; a drain
            // started here does nothing.
            player.QueueRequest(new PLXTestAction(kObject, 2, kView, kPage));
            player.ProcessPendingRequests();
            order.push_back(-1);
            // Delay 0 inside a drain: after the queue, in the same drain.
            player.ScheduleDelayed(new PLXTestAction(kObject, 5, kView, kPage), 0);
            // A nested delivery on the player thread runs at once.
            Post(new PLXTestAction(kObject, 3, kView, kPage));
        }
    };
    player.ScheduleDelayed(new PLXTestAction(kObject, 6, kView, kPage), 10); // not due yet
    player.QueueRequest(new PLXTestAction(kObject, 1, kView, kPage));
    player.QueueRequest(new PLXTestAction(kObject, 4, kView, kPage));
    player.ProcessPendingRequests();
    EXPECT_EQ(order, (std::vector<int32_t>{1, -1, 3, 4, 2, 5}));

    // Due-time order; equal due times keep their scheduling order.
    order.clear();
    player.ScheduleDelayed(new PLXTestAction(kObject, 7, kView, kPage), 0);
    player.ScheduleDelayed(new PLXTestAction(kObject, 8, kView, kPage), 0);
    player.SetCurrentTime(1010);
    player.ScheduleDelayed(new PLXTestAction(kObject, 9, kView, kPage), 0);
    player.ProcessPendingRequests();
    EXPECT_EQ(order, (std::vector<int32_t>{7, 8, 6, 9}));

    // A delivery that takes a page's requests away: those queued before the
    // drain began and those queued during it are not delivered, other pages'
    // requests are, and the queue is empty after the drain.
    order.clear();
    const PLXObjectCode otherPage(0, 4, 8);
    PLXTestReceiver other(kObject, kView, otherPage);
    other.onReceive = [&](PLXObjectAction* a) { order.push_back(a->GetActionCode()); };
    receiver.onReceive = [&](PLXObjectAction* a) {
        order.push_back(a->GetActionCode());
        if (a->GetActionCode() == 10) {
            player.QueueRequest(new PLXTestAction(kObject, 13, kView, kPage));
            player.QueueRequest(new PLXTestAction(kObject, 14, kView, otherPage));
            player.RemoveQueuedRequests(kView, kPage);
        }
    };
    player.QueueRequest(new PLXTestAction(kObject, 10, kView, kPage));
    player.QueueRequest(new PLXTestAction(kObject, 11, kView, kPage));
    player.QueueRequest(new PLXTestAction(kObject, 12, kView, otherPage));
    player.ProcessPendingRequests();
    EXPECT_EQ(order, (std::vector<int32_t>{10, 12, 14}));
    EXPECT_EQ(player.GetQueuedCount(), 0);
}

TEST_F(PlayerQueue, FailuresInADrainNeverLeaveItStuck)
{
    PLXTestReceiver receiver(kObject, kView, kPage);
    receiver.onReceive = [](PLXObjectAction* a) {
        if (a->GetActionCode() == 1)
            throw 5;
    };
    auto* failing = new PLXTestAction(kObject, 1, kView, kPage);
    player.QueueRequest(failing);
    failing->AddRef();
    player.QueueRequest(new PLXTestAction(kObject, 2, kView, kPage));
    player.ProcessPendingRequests();
    EXPECT_EQ(failing->aborts, 1);
    failing->Release();
    EXPECT_EQ(receiver.codes, (std::vector<int32_t>{1, 2}));
    player.QueueRequest(new PLXTestAction(kObject, 3, kView, kPage));
    player.ProcessPendingRequests();
    EXPECT_EQ(receiver.codes.back(), 3);
}

TEST_F(PlayerQueue, LookupWalksBelowTheTopPageAndNamesTheRunView)
{
    PLXTestPage top(1), master(2);
    top.SetNextInstance(&master);
    master.SetAboveInstance(&top);
    view.ShowPageInstance(&top);
    top.OnShow(&view);
    PLXTestReceiver onMaster(kObject, kView, master.GetPageCode());
    // Addressed to the top page: found on the page beneath it.
    EXPECT_EQ(Post(new PLXTestAction(kObject, 30, kView, top.GetPageCode())), 1);
    EXPECT_EQ(onMaster.codes, std::vector<int32_t>{30});
    EXPECT_EQ(onMaster.runView, &view);

    // Special codes: 0/2/n means the run view 0/3/n, 0/1/n the publication.
    EXPECT_EQ(player.FindReceiver(PLXObjectCode(0, 2, 1), PLXObjectCode::Zero(), PLXObjectCode::Zero()), &view);
    EXPECT_EQ(player.FindReceiver(PLXObjectCode(0, 0, 1), kView, kPage), &player);
    PLXTestPage publication(3);
    player.SetPublicationObject(&publication);
    EXPECT_EQ(player.FindReceiver(PLXObjectCode(0, 1, 77), kView, kPage), &publication);
    player.SetPublicationObject(nullptr);

    // The context: a zero view code names no view; so does a code that is
    // not a run view's.
    PLXTestAction none(kObject, 1);
    EXPECT_EQ(PLXViewContext(&none).GetRunView(), nullptr);
    PLXTestAction notAView(kObject, 1, PLXObjectCode(0, 0, 1));
    EXPECT_EQ(PLXViewContext(&notAView).GetRunView(), nullptr);
    PLXTestView render(5, PLXView::kRenderView);
    views.views.push_back(&render);
    PLXTestAction inRender(kObject, 1, render.GetObjectCode());
    EXPECT_EQ(PLXViewContext(&inRender).GetRunView(), nullptr);
    EXPECT_EQ(PLXViewContext(&inRender).GetApplication(), &player);
    top.OnHide(&view);
}

TEST_F(PlayerQueue, BroadcastReachesEveryInstanceAndObjectAndOrsTheAnswers)
{
    // No run view: nothing, 0.
    views.views.clear();
    EXPECT_EQ(Post(new PLXTestAction(PLXObjectCode(0, 0, 18), 50)), 0);
    views.views.push_back(&view);

    PLXTestPage top(1), master(2);
    top.SetNextInstance(&master);
    view.ShowPageInstance(&top);
    top.OnShow(&view);
    PLXTestReceiver a(PLXObjectCode(1, 3, 1), kView, top.GetPageCode());
    PLXTestReceiver b(PLXObjectCode(1, 3, 2), kView, master.GetPageCode());
    a.answer = 2;
    b.answer = 4;
    // Objects are found as the instances' descendants.
    struct Child : PLXRecursiveObjectContainer {
        using PLXRecursiveObjectContainer::PLXRecursiveObjectContainer;
        PLXObjectProperties* CreateProperties() override { return nullptr; }
    };
    auto* childA = new Child(a.GetObjectCode());
    auto* childB = new Child(b.GetObjectCode());
    top.AddChild(childA, nullptr);
    master.AddChild(childB, nullptr);
    EXPECT_EQ(Post(new PLXTestAction(PLXObjectCode(0, 0, 18), 51)), 6);
    EXPECT_EQ(a.codes, std::vector<int32_t>{51});
    EXPECT_EQ(b.codes, std::vector<int32_t>{51});
    top.OnHide(&view);
}

TEST_F(PlayerQueue, RemovingTheRequestsOfAnInstanceStack)
{
    PLXTestPage top(1), master(2), other(3);
    top.SetNextInstance(&master);
    PLXTestReceiver receiver(kObject, kView, other.GetPageCode());
    player.SetCurrentTime(0);
    player.QueueRequest(new PLXTestAction(kObject, 1, kView, top.GetPageCode()));
    player.QueueRequest(new PLXTestAction(kObject, 2, kView, other.GetPageCode()));
    player.QueueRequest(new PLXTestAction(kObject, 3, kView, master.GetPageCode()));
    player.ScheduleDelayed(new PLXTestAction(kObject, 4, kView, master.GetPageCode()), 0);
    player.ScheduleDelayed(new PLXTestAction(kObject, 5, kView, other.GetPageCode()), 0);
    player.RemoveRequestsForInstances(&top, &view);
    EXPECT_EQ(player.GetQueuedCount(), 1);
    EXPECT_EQ(player.GetDelayedActions().GetCount(), 1);
    player.ProcessPendingRequests();
    EXPECT_EQ(receiver.codes, (std::vector<int32_t>{2, 5}));
}

TEST_F(PlayerQueue, PlayerActions)
{
    const size_t beepsBefore = RKSysGetRecordedBeeps().size();
    struct Case {
        int32_t code;
        int32_t parameter;
        int32_t answer;
        const char* logged; // null: nothing recorded
    } cases[] = {
        {100, 48, 1, nullptr},     {100, 5, 1, nullptr},      {101, 0, 1, "navigate 101 start"},
        {121, 0, 1, "navigate 121 start"}, {102, 0, 1, "exit 102"},  {103, 0, 9, "quit"},
        {105, 3, 1, "search 3 off"}, {107, 0, 1, "link 107"},  {111, 0, 1, "cursor 111"},
        {112, 0, 1, "cursor 112"},  {1000, 0, 1, "program 1000"}, {104, 0, 0, nullptr},
        {106, 0, 0, nullptr},       {108, 0, 0, nullptr},      {109, 0, 0, nullptr},
    };
    player.quitAnswer = 9;
    for (const Case& c : cases) {
        player.log.clear();
        auto* a = new PLXTestAction(PLXPlayer::kPlayerCode, c.code);
        a->SetParameter(c.parameter);
        EXPECT_EQ(Post(a), c.answer) << c.code;
        if (c.logged)
            EXPECT_EQ(player.log, std::vector<std::string>{c.logged}) << c.code;
        else
            EXPECT_TRUE(player.log.empty()) << c.code;
    }
    // 48 is a sound type; 5 is not and beeps the plain beep.
    std::vector<uint32_t> beeps = RKSysGetRecordedBeeps();
    ASSERT_EQ(beeps.size(), beepsBefore + 2);
    EXPECT_EQ(beeps[beepsBefore], 48u);
    EXPECT_EQ(beeps[beepsBefore + 1], 0xFFFFFFFFu);

    // An exit that is no go-to-page action becomes one: second code 0/0/5,
    // destination 0/0/0.
    auto* exit = new PLXTestAction(PLXPlayer::kPlayerCode, 102);
    Post(exit);
    EXPECT_EQ(player.lastClass, PLXPlayerGotoPageAction().GetObjectCode());
    EXPECT_EQ(player.lastSecond, PLXObjectCode(0, 0, 5));
    EXPECT_EQ(player.lastDestination, PLXObjectCode::Zero());

    // Operations answering false answer 0.
    player.answer = false;
    EXPECT_EQ(Post(new PLXTestAction(PLXPlayer::kPlayerCode, 107)), 0);
}

} // namespace PlayerQueueTest
