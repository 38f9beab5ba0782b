// The browser: its stored record with the page as a text up to 0x5000034 and
// as an identifier after, the action's record with its older command index,
// which addresses may reach the reader's browser, and a browser outside a
// run view, which keeps only its properties.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXBrowserAction.h"
#include "PLXCommon/Objects/PLXPlayerBrowser.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "rklib2/RKFile2/RKFileException.h"

namespace BrowserTest {

std::string BrowserLines(bool text)
{
    return std::string("  browser 1/17/1\n    properties\n      graphical\n        rect 10 20 170 140\n"
                       "      navigate 0\n") +
           (text ? "      pagetext \"pages\\\\index.htm\"\n" : "      page\n        name \"pages\\\\index.htm\"\n") +
           "      askfirst 1\n      border 0\n      status 0\n      requestflag 5\n      external 0\n"
           "      text \"kept\"\n";
}

TEST(BrowserRecord, ReadsThePageEitherWayAndEveryField)
{
    for (uint32_t version : {0x5000034u, 0x5000035u}) {
        SCOPED_TRACE(version);
        PLXWrittenFolder folder(version, BrowserLines(version <= 0x5000034));
        PLXPlayerBrowser browser(PLXObjectCode(1, 17, 1));
        try {
            browser.Read(folder.File());
        } catch (const RKFileNonFatalException&) {
            FAIL() << "the browser did not read";
        }
        PLXBrowser::PLXBrowserProperties* p = browser.GetBrowserProperties();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->navigateAtStart, 0);
        EXPECT_EQ(std::string(p->page.GetName().GetText()), "pages\\index.htm");
        EXPECT_TRUE(p->page.IsFileName());
        EXPECT_EQ(p->askFirst, 1);
        EXPECT_EQ(p->border, 0);
        EXPECT_EQ(p->statusBar, 0);
        EXPECT_EQ(p->requestFlag, 5u);
        EXPECT_EQ(p->openExternally, 0);
        EXPECT_EQ(std::string(p->text.GetText()), "kept");
        RKRect r;
        browser.GetDesignRect(r);
        EXPECT_EQ(r, RKRect(10, 20, 170, 140));

        // Outside a run view there is no window: requests change nothing.
        PLXPlayerBrowser copy(browser);
        EXPECT_EQ(copy.GetBrowserProperties()->requestFlag, 5u);
        EXPECT_FALSE(copy.CreateControl());
        copy.Home();
        copy.Stop();
        EXPECT_EQ(copy.GetHostWindow(), 0u);
        EXPECT_FALSE(copy.IsCreated());
        EXPECT_EQ(copy.GetBusy(), 0);
    }
}

TEST(BrowserRecord, ActionReadsItsFieldsAndTheOlderCommandIndex)
{
    struct Case {
        uint32_t version;
        std::string fields;
        int32_t code;
        const char *address, *variable;
    } cases[] = {
        {0x5000019, "action 982 address \"a\" flag 1 variable \"v\"", 982, "a", "v"},
        {0x5000018, "action 0 index 3 address \"a\" flag 1", 984, "a", ""},
        {0x5000018, "action 0 index 1 address \"where\" flag 1", 982, "", "where"},
        {0x5000018, "action 7 index 9 address \"a\" flag 1", 7, "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        PLXWrittenFolder folder(c.version, "  browseraction 3/25/0 target 1/17/1 " + c.fields + "\n");
        PLXBrowserAction action;
        action.Read(folder.File());
        EXPECT_EQ(action.GetActionCode(), c.code);
        EXPECT_EQ(std::string(action.GetAddress().GetText()), c.address);
        EXPECT_EQ(std::string(action.GetVariableName().GetText()), c.variable);
        EXPECT_EQ(action.GetFlag(), 1);
        std::unique_ptr<PLXActionListEntry> copy(action.Clone());
        EXPECT_TRUE(action.IsEqual(copy.get()));
    }
}

TEST(BrowserAddresses, OnlyWebAndFileAddressesAndPathsOpen)
{
    struct Case {
        const char* address;
        bool opens;
    } cases[] = {
        {"http://example.org/a", true},   {"HTTPS://example.org/a", true}, {"file:///tmp/a.htm", true},
        {"pages/a.htm", true},            {"C:\\pages\\a.htm", true},      {"ftp://example.org/a", false},
        {"javascript:alert(1)", false},   {"mailto:a@example.org", false}, {"smb://host/share", false},
        {"", false},                      {"--help", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PLXBrowser::IsOpenableAddress(c.address), c.opens) << c.address;
}

} // namespace BrowserTest
