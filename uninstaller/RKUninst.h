#pragma once
// The uninstaller's application object and the uninstall run: reads the
// product's uninstall key, confirms, deletes the listed files and the folders
// they leave empty, shows the result, deletes the key, counts down the shared
// reference count and removes the program when nothing needs it any more.
#include <cstdint>
#include <string>

#include "rklib2/RKApp/RKApp.h"
#include "rklib2/RKUtil2/RKString.h"
#include "uninstaller/RKStringList.h"
#include "uninstaller/RKUninstallFailureList.h"

class RKUninst : public RKApp {
public:
    static constexpr const char* kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall";
    static constexpr const char* kSharedKey = "SOFTWARE\\Brenvale";
    static constexpr const char* kSharedCount = "UninstRefCount";

    // Registers itself as the calling thread's application.
    explicit RKUninst(RKSysInstance instance);
    ~RKUninst() override;

    RKSysInstance GetResourceInstance() override { return m_instance; }
    RKUpdateTargetRegistry* GetUpdateTargetRegistry() override { return nullptr; }
    RKSoundManager* GetSoundManager() override { return nullptr; }

    void Uninstall(const char* keyName);
    void DeleteFiles();
    void RemoveFolders();
    // True when the program is to remove itself.
    bool UpdateSharedRefCount();
    // Unlinks the program file and removes its folder when that is empty.
    void DeleteSelf();

    // The running program's file (native); tests point it elsewhere.
    const std::string& GetModulePath() const { return m_modulePath; }
    void SetModulePath(const std::string& nativePath) { m_modulePath = nativePath; }

    RKStringList& GetFileList() { return m_files; }
    RKStringList& GetFolderList() { return m_folders; }
    RKUninstallFailureList& GetFailureList() { return m_failures; }
    const RKString& GetDisplayName() const { return m_displayName; }

    // True for a drive's folder or a root, whatever the path's form: never removed.
    static bool IsDriveOrRoot(const char* folder);

private:
    void CollectValues(uint32_t key);

    RKString m_displayName;
    RKUninstallFailureList m_failures;
    RKStringList m_files;
    RKStringList m_folders;
    RKSysInstance m_instance;
    std::string m_modulePath;
};

// The uninstaller's message boxes: no owner, caption text 1, warning icon, OK.
void RKUninstMessageBoxId(RKUninst* app, uint32_t textId, ...);
void RKUninstMessageBox(RKUninst* app, const char* format, ...);

// The program's entry: the command line without the program's name; answers
// the exit code (-1 without a key name, else 0).
int RKUninstMain(RKSysInstance instance, const char* commandLine);
