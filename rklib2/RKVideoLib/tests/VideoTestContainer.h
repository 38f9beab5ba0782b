#pragma once
// A compiled container on disk whose top-level folders hold media files, for
// the internal stream and the streams that play from inside a publication.
#include <cstdint>
#include <string>
#include <vector>

#include "rklib2/RKFile2/RKCompiledFile.h"
#include "rklib2/RKFile2/RKWin32File.h"
#include "rklib2/RKUtil2/RKInterfacePtr.h"

class VideoTestContainer {
public:
    static constexpr uint32_t kSignature = RKFileSignature("plxc");

    // Each folder number i + first holds files[i].
    static bool Write(const std::string& path, const std::vector<std::vector<uint8_t>>& files, uint32_t first = 1)
    {
        const std::string working = path + ".work";
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(File(working), 7, kSignature));
        if (!c->Open(true, true))
            return false;
        for (size_t i = 0; i < files.size(); ++i) {
            const uint32_t number = first + uint32_t(i);
            uint8_t key[4] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)};
            c->OpenFolder(key, 4, true, false, false);
            if (!files[i].empty())
                c->Write(files[i].data(), uint32_t(files[i].size()));
            c->CloseFolder();
        }
        c->Close();
        return c->Commit(path.c_str(), working.c_str(), nullptr, nullptr);
    }

    static RKInterfacePtr<RKCompiledFile> Open(const std::string& path)
    {
        RKInterfacePtr<RKCompiledFile> c;
        c.Attach(new RKCompiledFile(File(path), 0, kSignature));
        if (!c->Open(false, false))
            c.Release();
        return c;
    }

private:
    static IRKFile* File(const std::string& path)
    {
        // The container adds its own reference.
        static std::vector<RKInterfacePtr<IRKFile>> keep;
        RKInterfacePtr<IRKFile> f;
        f.Attach(static_cast<IRKFile*>(new RKWin32File(path.c_str())));
        keep.push_back(f);
        return f.Get();
    }
};
