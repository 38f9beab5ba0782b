#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "PLXCommon/Actions/PLXEmailAction.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "platform/RKSysMail.h"
#include "script/RKScriptValue.h"
#include "testsupport/RKTestFakeProgram.h"
#include "testsupport/RKTestTempDir.h"

namespace EmailActionTest {

// xdg-email on PATH (or none) that writes its arguments, one a line.
class FakeComposer : public RKTestFakeProgram {
public:
    explicit FakeComposer(bool installed) : RKTestFakeProgram("xdg-email", installed) {}
};

} // namespace EmailActionTest

using EmailActionTest::FakeComposer;

TEST(EmailRecord, ReadsEveryFieldInOrderAndClonesEqual)
{
    PLXWrittenFolder folder(0x5000110, "  email 3/112/0 subject \"Hi <who>\" text \"Body\" flags 1\n"
                                       "    recipient \"a@x.org\"\n    recipient \"cc: c@x.org\"\n"
                                       "    attachment \"notes.txt\"\n");
    PLXEmailAction a;
    a.Read(folder.File());
    EXPECT_STREQ(a.GetSubject().GetText(), "Hi <who>");
    EXPECT_STREQ(a.GetText().GetText(), "Body");
    ASSERT_EQ(a.GetRecipients().size(), 2u);
    EXPECT_STREQ(a.GetRecipients()[1].GetText(), "cc: c@x.org");
    ASSERT_EQ(a.GetAttachments().size(), 1u);
    EXPECT_EQ(a.GetFlags(), 1u);
    std::unique_ptr<PLXActionListEntry, void (*)(PLXActionListEntry*)> copy(a.Clone(),
                                                                          [](PLXActionListEntry* e) { e->Release(); });
    EXPECT_TRUE(a.Equals(copy.get()));
    static_cast<PLXEmailAction*>(copy.get())->AddRecipient("d@x.org");
    EXPECT_FALSE(a.Equals(copy.get()));
    // Without the counts the lists are empty and the flags are a new action's.
    PLXWrittenFolder cut(0x5000110, "  email 3/112/0 subject \"s\" text \"t\" end\n");
    PLXEmailAction b;
    b.Read(cut.File());
    EXPECT_TRUE(b.GetRecipients().empty());
    EXPECT_EQ(b.GetFlags(), 9u);
}

TEST(EmailRecipients, KindBeforeTheFirstColon)
{
    const struct {
        const char* text;
        uint32_t kind;
        const char* address;
    } cases[] = {
        {"bcc: a@x.org", RK_MAPI_BCC, "a@x.org"}, {"BcC:a@x.org", RK_MAPI_BCC, "a@x.org"},
        {"CC:c@x.org", RK_MAPI_CC, "c@x.org"},    {"TO:t@x.org", RK_MAPI_TO, "t@x.org"},
        {"a@x.org", RK_MAPI_TO, "a@x.org"},       {":a@x.org", RK_MAPI_TO, ":a@x.org"},
        {"other:o@x.org", RK_MAPI_TO, "o@x.org"},
    };
    for (const auto& c : cases) {
        RKString address;
        EXPECT_EQ(PLXEmailAction::RecipientClass(c.text, address), c.kind) << c.text;
        EXPECT_STREQ(address.GetText(), c.address) << c.text;
    }
}

TEST(EmailSend, TheComposerGetsTheMessageWithPlaceholdersFilled)
{
    FakeComposer composer(true);
    PLXScriptGlobalObject scope;
    scope.DefineVariable("who", RKScriptValue("Ann"));
    PLXEmailAction a;
    EXPECT_EQ(a.Send(&scope), PLXEmailAction::kNoRecipients);
    EXPECT_EQ(composer.Log(), "");
    a.SetSubject("Hi <who>");
    a.SetText("Dear <who>,\nthe results.");
    a.AddRecipient("<who>@x.org");
    a.AddRecipient("bcc: boss@x.org");
    a.SetFlags(0);
    EXPECT_EQ(a.Send(&scope), 0);
    EXPECT_EQ(composer.Log(), "8\n--utf8\n--bcc\nboss@x.org\n--subject\nHi Ann\n--body\nDear Ann,\nthe results.\n"
                              "Ann@x.org\n");
    scope.ClearProperties();
}

TEST(EmailSend, WithoutAComposerTheAnswerIsMinusOne)
{
    FakeComposer composer(false);
    PLXEmailAction a;
    a.AddRecipient("a@x.org");
    EXPECT_EQ(a.Send(nullptr), PLXEmailAction::kNoMail);
}
