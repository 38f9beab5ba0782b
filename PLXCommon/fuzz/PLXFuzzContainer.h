#pragma once
// Fuzz bytes as a compiled container in memory, with folder 0 open.
#include <cstdint>
#include <vector>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKFileException.h"
#include "rklib2/RKFile2/tests/TestMemoryFile.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class PLXFuzzContainer {
public:
    PLXFuzzContainer(const uint8_t* data, size_t size)
    {
        m_file.Attach(new TestMemoryFile(std::vector<uint8_t>(data, data + size)));
        m_container.Attach(new RKCompiledFile(m_file.Get(), 0, RKFileSignature("plxc")));
        if (!m_container->Open(false, false))
            return;
        try {
            uint8_t key[4] = {0, 0, 0, 0};
            m_container->OpenFolder(key, 4, false, false, true);
            m_ready = true;
        } catch (const RKFileException&) {
        }
    }
    ~PLXFuzzContainer()
    {
        if (m_ready)
            m_container->CloseFolder();
        if (m_container.IsValid())
            m_container->Close();
    }
    bool IsReady() const { return m_ready; }
    RKCompiledFile& File() { return *m_container.Get(); }

private:
    RKInterfacePtr<TestMemoryFile> m_file;
    RKInterfacePtr<RKCompiledFile> m_container;
    bool m_ready = false;
};
