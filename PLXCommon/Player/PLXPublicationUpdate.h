#pragma once
// Updating an installed publication from a folder of newer files, and the
// restart that follows. Each file is copied into the publication's folder
// under a temporary name and renamed into place, so a failed copy leaves the
// installed file whole. The player then closes and runs itself again with
// the same command line; that run first copies again what failed, which it
// is handed in one environment setting that it clears at once. No script or
// batch file is written, and nothing runs but the player's own program.
#include <cstddef>
#include <string>
#include <vector>

class PLXPublicationUpdate {
public:
    // The folder, then one source path a line.
    static constexpr const char* kRetrySetting = "RK_UPDATE_RETRY";

    // The names of the folder's files an update may copy, sorted by name:
    // regular files that are not hidden (a leading "."), read-only or links,
    // and whose names hold no line feed. Paths are ANSI, Windows-style or
    // native; a missing folder has none.
    static std::vector<std::string> ListCandidates(const std::string& folder);
    // Whether the source should replace the installed file: the installed
    // one cannot be opened for reading, or it was written earlier.
    static bool NeedsCopy(const std::string& source, const std::string& installed);
    // The folder and a name in it.
    static std::string Join(const std::string& folder, const std::string& name);
    // Copies each source into the folder under its own name (the player's
    // own program is never replaced); answers the sources that failed and
    // counts those copied.
    static std::vector<std::string> CopyInto(const std::vector<std::string>& sources, const std::string& folder,
                                             size_t& copied);

    // The player restarts once it has closed, and copies the failed ones again.
    static void RequestRestart(const std::string& folder, const std::vector<std::string>& failed);
    static bool IsRestartRequested();
    static void CancelRestart();
    // Whether a restart after these results would only repeat the last one:
    // nothing copied, and every failure one this run retried when it
    // started and that failed again. Restarting then would never end.
    static bool WouldRepeat(size_t copied, const std::vector<std::string>& failed);

    static std::string RetryText(const std::string& folder, const std::vector<std::string>& failed);
    // The setting's text the restart asked for hands on.
    static std::string PendingRetryText();
    static bool ParseRetryText(const std::string& text, std::string& folder, std::vector<std::string>& sources);
    // At start-up: takes the setting away and copies again what it names;
    // answers how many were copied.
    static size_t RetryPendingCopies();
    // Runs the player's own program again with the arguments (argv[0]
    // first) and the retry setting; answers only when that failed.
    static bool Restart(const std::vector<std::string>& arguments);
};
