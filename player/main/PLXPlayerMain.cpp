// The player program: one application object, run once with the command
// line (argv[1..]; none when empty), then released. The exit status is 0
// when the publication ended normally and 1 when it could not be found,
// loaded or started, or when the display it was to open did not open.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/RKSysDisplayBackend.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysMonitor.h"
#include "platform/RKSysStringTable.h"
#include "PLXCommon/Player/PLXPublicationUpdate.h"
#include "player/PLXPlayerApp.h"

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // SDL would turn SIGINT and SIGTERM into a quit event that no window
    // asks for: they end the program as they end any other.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    // A display the layer does not know would quietly be taken for the
    // default one.
    std::string display;
    if (RKSysGetEnvironmentVariable("RK_DISPLAY", display) && !display.empty() && display != "headless" &&
        display != "sdl") {
        std::fprintf(stderr, "player: RK_DISPLAY=%s is not a known display; the known ones are headless and sdl\n",
                     display.c_str());
        return 1;
    }
    std::string input;
    if (display == "headless" && !(RKSysGetEnvironmentVariable("RK_INPUT", input) && !input.empty()))
        std::fprintf(stderr, "player: a headless run without RK_INPUT runs until the publication ends; "
                             "RK_INPUT=FILE with a line such as \"5000 quit\" ends it at that virtual time\n");
    const std::string noDisplay = RKSysGetDisplayOpenError();
    if (!noDisplay.empty()) {
        std::fprintf(stderr, "player: cannot open the display (%s); RK_DISPLAY=headless runs without one\n",
                     noDisplay.c_str());
        return 1;
    }
    // Message boxes are the layer's windows on a real display and lines on
    // standard error when headless.
    if (!RKSysGetDisplayBackend().IsHeadless())
        RKSysMessageBoxWindow::Install();
    // The files an update could not replace while the last run was open.
    PLXPublicationUpdate::RetryPendingCopies();
    auto* app = new PLXPlayerApp(RKSysGetProgramInstance(), nullptr);
    app->Run(arguments.empty() ? nullptr : &arguments, 0);
    int status = app->GetExitStatus();
    app->Release();
    if (PLXPublicationUpdate::IsRestartRequested()) {
        PLXPublicationUpdate::Restart(std::vector<std::string>(argv, argv + argc));
        std::fprintf(stderr, "player: cannot start again after the update\n");
    }
    return status;
}
