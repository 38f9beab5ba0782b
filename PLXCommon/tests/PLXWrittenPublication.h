#pragma once
// A publication written by the writer from a description, opened for reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PLXCommon/Publication/PLXPageProperties.h"
#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"
#include "testsupport/RKTestWritePublication.h"

class PLXWrittenPublication {
public:
    explicit PLXWrittenPublication(const std::string& description)
    {
        std::string path = RKTestWritePublication(description);
        EXPECT_FALSE(path.empty());
        m_file.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        m_container.Attach(new RKCompiledFile(m_file.Get(), 0, RKFileSignature("plxc")));
        m_open = m_container->Open(false, false);
        EXPECT_TRUE(m_open);
    }
    ~PLXWrittenPublication()
    {
        if (m_open)
            m_container->Close();
    }
    RKCompiledFile& File() { return *m_container.Get(); }

    // The first property set of a page's content folder, read by the reader.
    bool ReadPage(uint32_t content, PLXPageProperties& page)
    {
        uint8_t key[4] = {uint8_t(content), uint8_t(content >> 8), uint8_t(content >> 16), uint8_t(content >> 24)};
        File().OpenFolder(key, 4, false, false, true);
        // Older files hold the one record itself, newer ones a list of sets.
        const bool sets = File().GetVersion() >= 0x5000000;
        if (sets) {
            File().OpenFolder(nullptr, 0, false, false, true);
            uint8_t head[6];
            File().Read(head, 6);
        }
        bool ok = true;
        try {
            page.Read(File());
        } catch (const RKFileNonFatalException&) {
            ok = false;
        }
        if (sets)
            File().CloseFolder();
        File().CloseFolder();
        return ok;
    }

    // A container with one page whose properties record holds the given lines.
    static std::string PageDescription(uint32_t version, const std::string& props)
    {
        char head[64];
        std::snprintf(head, sizeof head, "container plain version 0x%08x\n", version);
        return std::string(head) + "publication\n  chapter 0/2/1\n    page 0/4/1 content 10\n      properties\n" + props;
    }

private:
    RKInterfacePtr<IRKFile> m_file;
    RKInterfacePtr<RKCompiledFile> m_container;
    bool m_open = false;
};
