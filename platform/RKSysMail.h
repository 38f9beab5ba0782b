#pragma once
// The "MAPI32" module: MAPISendMail opens the reader's own mail composer
// through xdg-email, filled with the message. It is always interactive:
// the composer opens whatever the flags say, so nothing is ever sent
// without the reader, and attachments are shown to the reader for
// agreement first, in a box over the caller's window (uiParam) or the active
// one. Without xdg-email on PATH the module is not there.
#include <cstdint>
#include <string>
#include <vector>

// Simple MAPI's records, with their documented members.
struct RKSysMapiRecipDesc {
    uint32_t reserved = 0;
    uint32_t recipClass = 0; // 0 originator, 1 to, 2 cc, 3 bcc
    char* name = nullptr;
    char* address = nullptr; // "SMTP:someone@example.com"
    uint32_t entryIdSize = 0;
    void* entryId = nullptr;
};
struct RKSysMapiFileDesc {
    uint32_t reserved = 0;
    uint32_t flags = 0;
    uint32_t position = 0;
    char* pathName = nullptr;
    char* fileName = nullptr;
    void* fileType = nullptr;
};
struct RKSysMapiMessage {
    uint32_t reserved = 0;
    char* subject = nullptr;
    char* noteText = nullptr;
    char* messageType = nullptr;
    char* dateReceived = nullptr;
    char* conversationId = nullptr;
    uint32_t flags = 0;
    RKSysMapiRecipDesc* originator = nullptr;
    uint32_t recipCount = 0;
    RKSysMapiRecipDesc* recips = nullptr;
    uint32_t fileCount = 0;
    RKSysMapiFileDesc* files = nullptr;
};

enum : uint32_t {
    RK_MAPI_LOGON_UI = 0x1,
    RK_MAPI_DIALOG = 0x8,
    RK_SUCCESS_SUCCESS = 0,
    RK_MAPI_USER_ABORT = 1,
    RK_MAPI_E_FAILURE = 2,
    RK_MAPI_E_ATTACHMENT_NOT_FOUND = 11,
    RK_MAPI_E_INVALID_RECIPS = 25,
    RK_MAPI_TO = 1,
    RK_MAPI_CC = 2,
    RK_MAPI_BCC = 3,
};

using RKSysMAPISendMailProc = uint32_t (*)(uintptr_t session, uintptr_t uiParam, RKSysMapiMessage* message,
                                           uint32_t flags, uint32_t reserved);

// Texts are ANSI. Answers 0 when the composer opened, 1 when the reader
// refused the attachments, 11 for a missing attachment, 25 for an address
// the composer would take for an option, 2 when xdg-email failed.
uint32_t RKSysMAPISendMail(uintptr_t session, uintptr_t uiParam, RKSysMapiMessage* message, uint32_t flags,
                           uint32_t reserved);
// The composer's argument vector for the message (UTF-8), or false with
// the MAPI result in error.
bool RKSysMailArguments(const RKSysMapiMessage& message, std::vector<std::string>& argv, uint32_t& error);
// Whether xdg-email is on PATH.
bool RKSysMailComposerOnPath();
// Registers the module (once) and its condition.
void RKSysRegisterMail();
