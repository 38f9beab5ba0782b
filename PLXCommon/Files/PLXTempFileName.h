#pragma once
// A unique temporary file name, deleted with the object unless kept. The
// file is made at once (empty, owner only) inside the player's private
// temporary folder, so the name is never free for someone else to take
// between being chosen and being written.
#include "rklib2/RKUtil2/RKString.h"

class PLXTempFileName {
public:
    // prefix: "RKT" when null or empty. extension: without its dot; ".tmp"
    // when null or empty. Characters that would leave the folder are replaced.
    explicit PLXTempFileName(const char* prefix = nullptr, const char* extension = nullptr);
    ~PLXTempFileName();
    PLXTempFileName(const PLXTempFileName&) = delete;
    PLXTempFileName& operator=(const PLXTempFileName&) = delete;

    // The full path; empty when no file could be made.
    const char* GetPath() const { return m_path.GetText(); }
    bool IsValid() const { return !m_path.IsEmpty(); }
    // The file outlives the object.
    void Keep() { m_deleteOnDestruction = false; }
    // The file's open descriptor (write access), handed to the caller, who
    // closes it; -1 when taken already or no file was made. Writing through
    // it spares a second open by name.
    int TakeDescriptor()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

    // The player's private temporary folder (made on first use, removed with
    // everything in it when the program ends); empty when it cannot be made.
    static const char* GetPlayerFolder();
    // The text with every character that is not safe in a single file name
    // (separators, control characters, a leading dot) replaced by '_'.
    static RKString MakeSafeName(const char* text);

private:
    RKString m_path;
    int m_fd = -1;
    bool m_deleteOnDestruction = true;
};
