#pragma once
// A container made by the writer from a description, open for reading with
// top-level folder 0 open.
#include <string>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestTempDir.h"
#include "testsupport/RKTestWritePublication.h"

class PLXTestWrittenFile {
public:
    explicit PLXTestWrittenFile(const std::string& description)
    {
        const std::string path = RKTestWritePublication(m_dir, description);
        if (path.empty())
            return;
        m_raw.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        m_file.Attach(new RKCompiledFile(m_raw.Get(), 0, RKFileSignature("plxc")));
        if (!m_file->Open(false, false))
            return;
        uint8_t top[4] = {0, 0, 0, 0};
        m_file->OpenFolder(top, 4, false, false, true);
        m_ready = true;
    }
    ~PLXTestWrittenFile()
    {
        if (m_ready) {
            m_file->CloseFolder();
            m_file->Close();
        }
    }
    bool IsReady() const { return m_ready; }
    RKCompiledFile& File() { return *m_file.Get(); }

private:
    RKTestTempDir m_dir;
    RKInterfacePtr<IRKFile> m_raw;
    RKInterfacePtr<RKCompiledFile> m_file;
    bool m_ready = false;
};
