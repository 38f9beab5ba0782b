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
    // A plain container whose top-level folder number holds the given folder
    // content (entry words, keys, data block) unchanged.
    static std::vector<uint8_t> WrapAsFolder(uint32_t number, uint32_t version, const uint8_t* content, size_t size)
    {
        static const uint8_t plain[16] = {0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F,
                                          0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07};
        std::vector<uint8_t> b(plain, plain + 16);
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        b.insert(b.end(), {'p', 'l', 'x', 'c'});
        put(version);
        put(number + 2);
        for (uint32_t k = 0; k < number; ++k)
            put(0xFFFFFFFFu);
        put(0);
        put(uint32_t(8 + size));
        put(uint32_t(4 + size)); // the folder's record: its length, its number, its content
        put(number);
        b.insert(b.end(), content, content + size);
        return b;
    }

    // Fuzz input of at least four bytes: the container version, then the
    // content of folder 0.
    static std::vector<uint8_t> WrapVersionedInput(const uint8_t* data, size_t size)
    {
        const uint32_t version =
            uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
        return WrapAsFolder(0, version, data + 4, size - 4);
    }

    // Fuzz input of at least five bytes: the container version, a byte that
    // chooses the records' kinds (given back), then the content of folder 0.
    static std::vector<uint8_t> WrapVersionedKindsInput(const uint8_t* data, size_t size, uint8_t& kinds)
    {
        kinds = data[4];
        const uint32_t version =
            uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
        return WrapAsFolder(0, version, data + 5, size - 5);
    }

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

    // Records of one kind read one after another, up to the most asked for
    // or the first that does not read (that one released); each with the
    // reference of its creation.
    template <class T>
    std::vector<T*> ReadAll(int most)
    {
        return ReadEach<T>(most, [](int) { return new T; });
    }
    // The same with the i-th record made by make(i), so kinds can mix.
    template <class T, class Make>
    std::vector<T*> ReadEach(int most, Make make)
    {
        std::vector<T*> read;
        for (int i = 0; m_ready && i < most; ++i) {
            T* a = make(i);
            try {
                a->Read(File());
            } catch (const RKFileException&) {
                a->Release();
                break;
            }
            read.push_back(a);
        }
        return read;
    }

private:
    RKInterfacePtr<TestMemoryFile> m_file;
    RKInterfacePtr<RKCompiledFile> m_container;
    bool m_ready = false;
};
