// The browser: its stored record with the page as a text up to 0x5000034 and
// as an identifier after, the action's record with its older command index,
// which addresses may reach the reader's browser, and a browser outside a
// run view, which keeps only its properties.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PLXCommon/Actions/PLXBrowserAction.h"
#include "PLXCommon/Objects/PLXBrowserHost.h"
#include "PLXCommon/Objects/PLXPlayerBrowser.h"
#include "PLXCommon/tests/PLXWrittenFolder.h"
#include "platform/RKSysRegistry.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKUtil2/RKDispatchInvoker.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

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

// The machine registry's file class of ".htm" with (or without) its
// "BrowserFlags" and a value set aside already.
void SetUpClass(bool flags, bool setAside)
{
    RKSysRegDeleteTree(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.htm");
    RKSysRegDeleteTree(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\htmlfile");
    RKSysRegSetValue(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.htm", RK_REG_SZ, "htmlfile", 8);
    RKSysHKEY key = 0;
    ASSERT_EQ(RKSysRegCreateKey(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\htmlfile", &key), 0);
    const uint32_t eight = 8, nine = 9;
    if (flags)
        RKSysRegSetValueEx(key, "BrowserFlags", RK_REG_DWORD, &eight, 4);
    if (setAside)
        RKSysRegSetValueEx(key, "RK_BrowserFlags", RK_REG_DWORD, &nine, 4);
    RKSysRegCloseKey(key);
}

// The class's two values: -1 where one is absent.
std::pair<int64_t, int64_t> ClassValues()
{
    RKSysHKEY key = 0;
    if (RKSysRegOpenKeyEx(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\htmlfile", 0, RK_KEY_READ, &key) != 0)
        return {-1, -1};
    auto read = [&](const char* name) -> int64_t {
        uint32_t value = 0, size = 4, type = 0;
        return RKSysRegQueryValueEx(key, name, &type, &value, &size) == 0 ? int64_t(value) : -1;
    };
    const auto values = std::make_pair(read("BrowserFlags"), read("RK_BrowserFlags"));
    RKSysRegCloseKey(key);
    return values;
}

TEST(BrowserFlags, ALocalPagesClassFlagsAreSetAsideForTheNavigationAndPutBack)
{
    struct Case {
        const char* address;
        bool flags, setAside, moves;
        const char* what;
    } cases[] = {
        {"/pages/index.htm", true, false, true, "a local page of a class with flags"},
        {"http://example.org/index.htm", true, false, false, "a web address leaves the registry alone"},
        {"/pages/index.htm", true, true, false, "flags set aside already stay as they are"},
        {"/pages/index.htm", false, false, false, "a class without flags"},
        {"/pages/picture.png", true, false, false, "another extension's class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpClass(c.flags, c.setAside);
        const auto before = ClassValues();
        std::string key;
        ASSERT_EQ(PLXBrowser::SaveBrowserFlagsForTest(RKString(c.address), key), c.moves);
        if (!c.moves) {
            EXPECT_EQ(ClassValues(), before);
            continue;
        }
        EXPECT_EQ(key, "SOFTWARE\\Classes\\htmlfile");
        EXPECT_EQ(ClassValues(), std::make_pair(int64_t(-1), int64_t(8))) << "set aside during the navigation";
        PLXBrowser::RestoreBrowserFlagsForTest(key);
        EXPECT_EQ(ClassValues(), std::make_pair(int64_t(8), int64_t(-1))) << "put back afterwards";
    }
    RKSysRegDeleteTree(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.htm");
    RKSysRegDeleteTree(RK_HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\htmlfile");
}

TEST(BrowserHost, TheHostObjectAnswersItsMembersByNameAndFailsWithoutAWindow)
{
    RKInterfacePtr<IRKDispatch> host;
    IRKLibraryEntryPoint* module = PLXGetBrowserLibraryEntryPoint();
    ASSERT_TRUE(module->CreateInstance(CLSID_PLXBrowserHost, IID_IRKDispatch, host.GetVoidAddressOf(), nullptr));
    module->Release();
    RKDispatchInvoker invoker;
    invoker.SetDispatch(host.Get());
    for (const char* name : {"AttachToWebInterface", "AttachToControl", "GetWebDispatchPtr", "m_HWND"})
        EXPECT_GE(invoker.GetDispID(name), 0) << name;
    EXPECT_EQ(invoker.GetDispID("Navigate"), -1) << "the control's members are not the host's";
    // Nothing is attached yet; a window that is not there attaches nothing.
    RKVariant control;
    EXPECT_NE(invoker.GetProperty("GetWebDispatchPtr", &control), RK_DISP_S_OK);
    const RKVariant noWindow = RKVariant::FromInt(12345);
    EXPECT_NE(invoker.Call("AttachToWebInterface", nullptr, &noWindow), RK_DISP_S_OK);
    RKVariant why;
    invoker.GetProperty("LastError", &why);
    EXPECT_FALSE(why.GetString().empty());
    // Mode 1 has no Flash control to host.
    EXPECT_NE(invoker.Call("AttachToControl", nullptr, &noWindow), RK_DISP_S_OK);
}

} // namespace BrowserTest
