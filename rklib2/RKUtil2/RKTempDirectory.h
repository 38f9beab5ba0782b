#pragma once
// A scratch folder that exists exactly as long as the object: made under the
// system's temporary folder (or a given parent) with a unique name, removed
// with everything in it when the object goes.
#include "rklib2/RKUtil2/RKString.h"

class RKTempDirectory {
public:
    // prefix: "RKT" when null; parent: the temporary folder when null. The
    // folder is made in one step with a name nobody else has (mode 0700); when
    // that fails the failure is traced and the object names no folder.
    RKTempDirectory(const char* prefix = nullptr, const char* parent = nullptr);
    ~RKTempDirectory();
    RKTempDirectory(const RKTempDirectory&) = delete;
    RKTempDirectory& operator=(const RKTempDirectory&) = delete;

    // The folder's full path ("" when it could not be made).
    const char* GetPath() const { return m_path.GetText(); }
    bool IsValid() const { return !m_path.IsEmpty(); }

    // Deletes the folder and everything in it. Symbolic links are removed, not
    // followed; the current directory is left alone. What cannot be deleted
    // stays and is traced. True when everything went.
    static bool RemoveTree(const char* folder);

private:
    RKString m_path;
};
