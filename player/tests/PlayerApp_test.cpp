// The application object in the test's own process, on writer-made
// publications and the demo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLXCommon/Publication/PLXPublication.h"
#include "platform/RKSysDebug.h"
#include "player/PLXPlayerApp.h"
#include "script/RKScriptValue.h"

namespace {

struct AppHolder {
    PLXPlayerApp* app = new PLXPlayerApp(nullptr);
    ~AppHolder() { app->Release(); }
};

std::string Variable(PLXPublication* publication, const char* name)
{
    RKScriptValue value;
    publication->GetVariable(RKString(name), value);
    if (value.IsString())
        return std::string(value.GetStringBuffer(), size_t(value.GetStringLength()));
    if (value.IsNumber())
        return "#" + std::to_string(int(value.GetNumber()));
    return "?";
}

TEST(PlayerApp, CommandLineOptionsBecomeTheParameterVariables)
{
    const std::string demo = RK_DEMO_PUBLICATION;
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> parameters;
    } cases[] = {
        {{demo, "/alpha", "/\"two words\""}, {"alpha", "\"two words\""}},
        {{demo, "/a  /b"}, {"a"}},                 // two spaces end the options
        {{demo, "/a", "b", "/c"}, {"a"}},          // so does a word without "/"
        {{demo, "/k=\"x y\" /z"}, {"k=\"x y\"", "z"}},
        {{demo}, {}},
    };
    for (const Case& c : cases) {
        AppHolder holder;
        RKString location;
        holder.app->TakeCommandLine(&c.arguments, location);
        EXPECT_EQ(std::string(location.GetText()), demo);
        ASSERT_EQ(holder.app->LoadPublication(location), PLXPlayerApp::kLoaded);
        holder.app->ApplyCommandLine();
        PLXPublication* publication = holder.app->GetPublication();
        ASSERT_NE(publication, nullptr);
        EXPECT_EQ(Variable(publication, "COMMAND_PARAM_COUNT"), "#" + std::to_string(c.parameters.size()));
        for (size_t i = 0; i < c.parameters.size(); ++i) {
            std::string name = "COMMAND_PARAM_" + std::to_string(i + 1);
            EXPECT_EQ(Variable(publication, name.c_str()), c.parameters[i]) << name;
        }
        EXPECT_EQ(std::string(publication->GetPath().GetText()), demo);
    }
}

TEST(PlayerApp, FixedAnswers)
{
    AppHolder holder;
    EXPECT_EQ(holder.app->GetSettingFlag("DefaultScaleChapters", 0), 0);
    EXPECT_EQ(holder.app->GetSettingValue("Anything", 17), 17);
    EXPECT_EQ(holder.app->GetFileFormatVersion(), 0x50000u);
    EXPECT_EQ(holder.app->ReportMissingFile("x.png", false, false), 1);
    EXPECT_EQ(holder.app->GetStateFlag(), 0u);
    holder.app->SetStateFlag();
    EXPECT_EQ(holder.app->GetStateFlag(), 1u);
    holder.app->ClearStateFlag();
    EXPECT_EQ(holder.app->GetStateFlag(), 0u);
    // The question is asked once; later calls answer yes without asking,
    // even after a no.
    int asked = 0;
    RKSysSetMessageBoxHandler([&](const char*, const char* caption, uint32_t flags) {
        ++asked;
        EXPECT_STREQ(caption, "");
        EXPECT_EQ(flags & 0x0F, uint32_t(RK_MB_YESNO));
        return int(RK_IDNO);
    });
    EXPECT_FALSE(holder.app->ConfirmOnce());
    EXPECT_TRUE(holder.app->ConfirmOnce());
    EXPECT_EQ(asked, 1);
    RKSysSetMessageBoxHandler(nullptr);
}

} // namespace
