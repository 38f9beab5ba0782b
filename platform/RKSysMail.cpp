#include "platform/RKSysMail.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysLibrary.h"
#include "platform/RKSysMessageBoxWindow.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysWindow.h"

extern char** environ;

namespace RKSysMailDetail {

std::string Utf8(const char* ansi) { return ansi ? RKSysAnsiToUtf8(ansi) : std::string(); }

// The bare address of a recipient: "SMTP:" dropped, the name when there is
// no address.
std::string Address(const RKSysMapiRecipDesc& r)
{
    std::string a = r.address && *r.address ? r.address : (r.name ? r.name : "");
    if (a.size() >= 5 && strncasecmp(a.c_str(), "SMTP:", 5) == 0)
        a = a.substr(5);
    return RKSysAnsiToUtf8(a);
}

bool OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(':', at);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(at, end - at);
        if (folder.empty())
            folder = ".";
        const std::string file = folder + "/" + program;
        struct stat st;
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace RKSysMailDetail

bool RKSysMailComposerOnPath() { return RKSysMailDetail::OnPath("xdg-email"); }

bool RKSysMailArguments(const RKSysMapiMessage& message, std::vector<std::string>& argv, uint32_t& error)
{
    using namespace RKSysMailDetail;
    argv = {"xdg-email", "--utf8"};
    std::vector<std::string> to;
    for (uint32_t i = 0; message.recips && i < message.recipCount; ++i) {
        const RKSysMapiRecipDesc& r = message.recips[i];
        const std::string a = Address(r);
        if (a.empty())
            continue;
        // xdg-email would read an address that starts with "-" as an option.
        if (a[0] == '-') {
            error = RK_MAPI_E_INVALID_RECIPS;
            return false;
        }
        if (r.recipClass == RK_MAPI_CC)
            argv.insert(argv.end(), {"--cc", a});
        else if (r.recipClass == RK_MAPI_BCC)
            argv.insert(argv.end(), {"--bcc", a});
        else
            to.push_back(a);
    }
    if (message.subject && *message.subject)
        argv.insert(argv.end(), {"--subject", Utf8(message.subject)});
    if (message.noteText && *message.noteText)
        argv.insert(argv.end(), {"--body", Utf8(message.noteText)});
    for (uint32_t i = 0; message.files && i < message.fileCount; ++i) {
        const char* path = message.files[i].pathName;
        std::string native;
        struct stat st;
        if (!path || !*path || !RKSysResolvePath(path, native) || stat(native.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode)) {
            error = RK_MAPI_E_ATTACHMENT_NOT_FOUND;
            return false;
        }
        argv.insert(argv.end(), {"--attach", native});
    }
    argv.insert(argv.end(), to.begin(), to.end());
    error = RK_SUCCESS_SUCCESS;
    return true;
}

uint32_t RKSysMAPISendMail(uintptr_t, uintptr_t uiParam, RKSysMapiMessage* message, uint32_t, uint32_t)
{
    if (!message)
        return RK_MAPI_E_FAILURE;
    std::vector<std::string> args;
    uint32_t error = RK_SUCCESS_SUCCESS;
    if (!RKSysMailArguments(*message, args, error))
        return error;
    if (message->fileCount > 0) {
        // The publication chose the files: the reader sees them before they
        // go anywhere.
        std::string question = "The message will carry these files:\n";
        for (size_t i = 0; i + 1 < args.size(); ++i)
            if (args[i] == "--attach")
                question += "\n" + RKSysUtf8ToAnsi(args[i + 1]);
        question += "\n\nAttach them?";
        // Over the caller's window, else the one in front, as the system's
        // mail dialogs show; with no window at all the box's default (No).
        RKSysHWND owner = static_cast<RKSysHWND>(uiParam);
        if (!owner || !RKSysIsWindow(owner))
            owner = RKSysGetActiveWindow();
        const uint32_t flags = RK_MB_YESNO | RK_MB_ICONQUESTION | RKSysMessageBoxWindow::MB_DEFBUTTON2;
        const int answer = owner && RKSysIsWindow(owner)
                               ? RKSysMessageBoxWindow::Show(owner, question.c_str(), "Send e-mail", flags)
                               : RKSysMessageBox(question.c_str(), "Send e-mail", flags);
        if (answer != RK_IDYES)
            return RK_MAPI_USER_ABORT;
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-email", nullptr, nullptr, argv.data(), environ) != 0)
        return RK_MAPI_E_FAILURE;
    // xdg-email hands the message to the composer and ends.
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return RK_MAPI_E_FAILURE;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RK_SUCCESS_SUCCESS : RK_MAPI_E_FAILURE;
}

void RKSysRegisterMail()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RKSysRegisterBuiltinLibrary("MAPI32", "MAPISendMail",
                                    reinterpret_cast<void*>(static_cast<RKSysMAPISendMailProc>(RKSysMAPISendMail)));
        RKSysSetBuiltinLibraryCondition("MAPI32", RKSysMailComposerOnPath);
    });
}
