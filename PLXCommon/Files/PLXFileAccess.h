#pragma once
// The one check made before a publication writes, creates or deletes a file.
//
// A publication is untrusted: it may write freely only below its own folder,
// the temporary folder and the player's data folder. Anywhere else the reader
// is asked, once per file, whether to allow it; the answer holds for the rest
// of the run. The path is made canonical first (Windows-style names resolved,
// "." and ".." applied, every link on the way to the file's folder followed),
// a link as the last component is refused, and folders are compared by whole
// components ("/pub2" is not below "/pub").
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RKSysWindowDefs.h"

class PLXFileAccess {
public:
    // The publication's folder (Windows-style or native); empty: none.
    static void SetPublicationFolder(const char* folder);
    // The per-user folder the player keeps its data in (<AppData>/rkplayer).
    static std::string GetPlayerDataFolder();

    // True when the file at path may be written, created or deleted. The
    // caller then uses nativePath (the canonical path that was checked) and
    // opens it without following a link (OpenNoFollow). owner: the window
    // the question belongs to; 0 asks through the active window.
    static bool MayWrite(const char* path, RKSysHWND owner, std::string* nativePath = nullptr);
    // The same against allowed folders the caller found once (GetAllowedFolders)
    // for many paths.
    static bool MayWrite(const char* path, RKSysHWND owner, std::string* nativePath,
                         const std::vector<std::string>& allowedFolders);

    // The canonical native path of a file that need not exist yet: false for
    // no path, a folder path ("/" or a trailing separator) or a link as the
    // last component.
    static bool Canonicalize(const char* path, std::string& canonical);
    // Whether canonical lies at or below folder (both canonical), by whole
    // components.
    static bool IsBelow(const std::string& canonical, const std::string& folder);
    // The folders where writing needs no question, canonical.
    static std::vector<std::string> GetAllowedFolders();

    // open(2) of a checked path with O_NOFOLLOW and O_CLOEXEC added; -1 on failure.
    static int OpenNoFollow(const std::string& nativePath, int flags, uint32_t mode = 0666);

    // The question's text for a path.
    static std::string QuestionText(const std::string& nativePath);
    // Forgets the reader's answers (a new run; tests).
    static void ForgetAnswers();
};
