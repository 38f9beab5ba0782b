#pragma once
// A container written by the writer from the lines of its folder 1, read
// back with folder 1 open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestWritePublication.h"

// The lines of a description indented by `depth` more spaces.
inline std::string PLXTestIndent(const std::string& text, int depth)
{
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        out += std::string(size_t(depth), ' ') + text.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return out;
}

class PLXWrittenFolder {
public:
    // settings: more of the container line ("keys 4").
    PLXWrittenFolder(uint32_t version, const std::string& body, const std::string& settings = "")
    {
        char head[80];
        std::snprintf(head, sizeof head, "container plain version 0x%08x %s\nfolder 1\n", version,
                      settings.c_str());
        std::string path = RKTestWritePublication(head + body);
        m_file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        m_container.Attach(new RKCompiledFile(m_file.Get(), 0, RKFileSignature("plxc")));
        m_open = m_container->Open(false, false);
        EXPECT_TRUE(m_open);
        if (m_open) {
            uint8_t key[4] = {1, 0, 0, 0};
            m_container->OpenFolder(key, 4, false, false, true);
        }
    }
    ~PLXWrittenFolder()
    {
        if (m_open) {
            m_container->CloseFolder();
            m_container->Close();
        }
    }
    RKCompiledFile& File() { return *m_container.Get(); }

private:
    RKInterfacePtr<IRKFile> m_file;
    RKInterfacePtr<RKCompiledFile> m_container;
    bool m_open = false;
};
