// RKSetup "Key name": removes the product recorded under that uninstall key.
#include <string>

#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysStringTable.h"
#include "rklib2/RKUtil2/RKException.h"
#include "uninstaller/RKUninst.h"
#include "uninstaller/RKUninstResources.h"


int main(int argc, char** argv)
{
    RKInstallNewHandler();
    RKSysMessageBoxWindow::Install();
    RKSysInstance instance = RKSysGetProgramInstance();
    RKUninstRegisterResources(instance);
    // The command line after the program's name, words joined as typed.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    int code = RKUninstMain(instance, commandLine.c_str());
    return code == -1 ? 255 : code;
}
