#pragma once
// The report files a publication writes for a trainer: each open under a
// small report number the author chose, with the name it was opened under
// and an optional key. Texts go in as plain text (text mode: line feeds as
// CR LF) or, with a key of two or more characters, as scrambled lines.
// Player thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/RKSysFile.h"
#include "platform/RKSysWindowDefs.h"
#include "rklib2/RKUtil2/RKString.h"

class PLXReportFiles {
public:
    PLXReportFiles() = default;
    ~PLXReportFiles() { CloseAll(); }
    PLXReportFiles(const PLXReportFiles&) = delete;
    PLXReportFiles& operator=(const PLXReportFiles&) = delete;

    // Closes the number's file, then opens name (its extension replaced by
    // ".log"; a name without a folder lies in the current folder) where the
    // writing check allows it (owner: the window its question belongs to).
    // False for no name, a refused path, a name already open under another
    // number (compared without regard to case), or a file that cannot be
    // opened.
    bool SetFile(int32_t number, const char* name, bool append, const char* key, RKSysHWND owner = 0);
    // The name the number's file was opened under; "" when none.
    void GetFilename(int32_t number, RKString& name) const;
    void WriteString(int32_t number, const char* text);
    // -1 closes every file; an unknown number changes nothing.
    void Close(int32_t number);
    void CloseAll();
    bool IsOpen(int32_t number) const { return m_files.count(number) != 0; }

    // The scrambled line of a text: a quoted field of the bytes combined
    // with the repeating key (a quote byte doubled), then CR LF.
    static std::string Scramble(const char* text, const char* key);
    // The file name a report of this name is written to.
    static RKString BuildName(const char* name);

private:
    struct Entry {
        RKString name;
        RKString key;
        bool text = true;   // the plain modes: line feeds become CR LF
        bool append = false;
        std::unique_ptr<RKSysFile> file;
    };
    std::map<int32_t, Entry> m_files;
};
