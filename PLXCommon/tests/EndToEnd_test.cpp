// A writer-made publication opened and read as the player does, its page
// shown in two views at once (the page itself in the first, a copy in the
// second), and actions delivered to the objects of both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Files/PLXFolderScope.h"
#include "PLXCommon/Objects/PLXClassRegistry.h"
#include "PLXCommon/Objects/PLXObject.h"
#include "PLXCommon/Publication/PLXChapter.h"
#include "PLXCommon/Publication/PLXPage.h"
#include "PLXCommon/Publication/PLXPageInstanceCopy.h"
#include "PLXCommon/Publication/PLXPlayerPage.h"
#include "PLXTestOpen.h"

namespace EndToEndTest {

// A placed object kind of the tests' own: its record holds nothing the
// test needs; it notes the views it gets actions in.
class Marker : public PLXObject {
public:
    explicit Marker(const PLXObjectCode& code) : PLXObject(code) { GetPropertySets().CreateDefaultSet(); }
    Marker(const Marker& other) : PLXObject(other) { GetPropertySets().CreateDefaultSet(); }
    PLXObject* Clone() const override { return new Marker(*this); }
    PLXObjectProperties* CreateProperties() override { return new PLXObjectObjectProperties; }
    void Read(RKFolderFile& file) override
    {
        PLXFolderScope scope(file);
        scope.OpenObjectChunk(GetObjectCode(), 8);
    }
    int32_t ReceiveAction(PLXObjectAction* action, PLXViewContext* context) override
    {
        (void)context;
        log().push_back(std::to_string(action->GetActionCode()) + "@" +
                        std::to_string(GetViewCode().uniqueNumber));
        return 1;
    }
    static std::vector<std::string>& log()
    {
        static std::vector<std::string> l;
        return l;
    }
};

const PLXClassRegistration regChapter(0, 2, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new PLXChapter(PLXObjectCode::FromWords(w0, w1));
});
const PLXClassRegistration regPage(0, 4, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new PLXPlayerPage(PLXObjectCode::FromWords(w0, w1));
});
// A class code no other test registers: the first registration of a code wins.
const PLXClassRegistration regMarker(1, 91, [](uint32_t w0, uint32_t w1) -> PLXCodedObject* {
    return new Marker(PLXObjectCode::FromWords(w0, w1));
});

TEST(EndToEnd, OnePageInTwoViewsReceivesActionsInBoth)
{
    PLXTestPlayer player;
    PLXTestRunViews views;
    PLXTestView first(1), second(2);
    views.views = {&first, &second};
    player.SetRunViewManager(&views);
    PLXTestOpenedPublication o(player, PLXTestHead(0x5000050) + R"(publication
  properties title "Two views"
  chapter 0/2/1
    properties title "Only" pagesize 640 480
    page 0/4/1 content 10 name "Start"
      properties rect 0 0 640 480
      object 1/91/5
)");
    ASSERT_TRUE(o.read);
    auto* chapter = dynamic_cast<PLXChapter*>(o.publication->GetChildAt(0));
    ASSERT_NE(chapter, nullptr);
    auto* page = dynamic_cast<PLXPage*>(chapter->GetChildAt(0));
    ASSERT_NE(page, nullptr);

    ASSERT_TRUE(page->AttachView(&first, false));
    ASSERT_TRUE(page->AttachView(&second, false));
    ASSERT_EQ(first.top, page);
    ASSERT_NE(second.top, nullptr);
    EXPECT_NE(dynamic_cast<PLXPageInstanceCopy*>(second.top), nullptr);
    EXPECT_EQ(second.top->GetPage(), page);
    ASSERT_EQ(page->GetNumberChildren(), 1);
    ASSERT_EQ(second.top->GetNumberChildren(), 1);

    Marker::log().clear();
    const PLXObjectCode marker(1, 91, 5);
    for (PLXTestView* v : {&first, &second}) {
        auto* a = new PLXTestAction(marker, 12, v->GetObjectCode(), page->GetObjectCode());
        EXPECT_EQ(player.PostRequest(a), 1);
        a->Release();
    }
    EXPECT_EQ(Marker::log(), (std::vector<std::string>{"12@1", "12@2"}));

    // A broadcast reaches the object in both views.
    Marker::log().clear();
    auto* all = new PLXTestAction(PLXObjectCode(0, 0, 18), 1600);
    EXPECT_EQ(player.PostRequest(all) & 1, 1);
    all->Release();
    EXPECT_EQ(Marker::log(), (std::vector<std::string>{"1600@1", "1600@2"}));

    EXPECT_EQ(page->DetachView(&second), 1);
    EXPECT_EQ(page->DetachView(&first), 1);
    EXPECT_EQ(first.top, nullptr);
}

} // namespace EndToEndTest
