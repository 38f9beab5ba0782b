#pragma once
// Programs the player hands work to (the desktop's opener and mail composer,
// a program a publication starts) replaced by shell scripts that write their
// argument count and arguments, one a line, to a log: tests compare the
// argument lists exactly.
#include <string>
#include <vector>

#include "testsupport/RKTestTempDir.h"

// Writes the executable script dir/name that appends its arguments to the
// log (or, with append false, writes them aside and renames that onto the
// log, so the log appears whole), then runs the shell lines of more.
// Answers the script's path.
std::string RKTestWriteArgvRecorder(const RKTestTempDir& dir, const std::string& name, const std::string& log,
                                    bool append = true, const std::string& more = "");

// A recorder dir/bin/NAME first on PATH while the object lives. Not
// installed, there is no such program: PATH holds only the empty folder.
class RKTestFakeProgram {
public:
    explicit RKTestFakeProgram(const std::string& name, bool installed = true, const std::string& more = "");
    ~RKTestFakeProgram();
    RKTestFakeProgram(const RKTestFakeProgram&) = delete;
    RKTestFakeProgram& operator=(const RKTestFakeProgram&) = delete;

    // Everything written so far, and the same as lines.
    std::string Log() const;
    std::vector<std::string> Lines() const;
    const std::string& LogPath() const { return m_log; }

    RKTestTempDir dir;

private:
    std::string m_log;
    std::string m_savedPath;
};
