#pragma once
// The player's file manager: local files come from the embedding host's
// file source first, when there is a host and it has the file.
#include "PLXCommon/Files/PLXFileManager.h"

class PLXPlayerHost;

class PLXPlayerFileManager : public PLXFileManager {
public:
    explicit PLXPlayerFileManager(PLXPlayerHost* host = nullptr) : m_host(host) {}

    IRKFile* OpenLocalFile(const char* path) override;

private:
    PLXPlayerHost* m_host;
};
