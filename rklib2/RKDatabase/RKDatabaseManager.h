#pragma once
// What a database session asks of whoever keeps its connection strings:
// the string to use for a data-source name and user, where to remember one
// that worked, whether the driver may prompt, whether database work is
// possible now.
class RKString;

class RKDatabaseManager {
public:
    virtual ~RKDatabaseManager() = default;
    virtual void GetConnectString(RKString& connect, const char* name, const char* user) = 0;
    virtual void StoreConnectString(const char* name, const char* connect, const char* user) = 0;
    virtual bool MayPrompt(const char* name) = 0;
    virtual bool IsAvailable() = 0;
    virtual void AddConnectString(const char*, const char*) {}
};
