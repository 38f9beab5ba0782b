#pragma once
// One branch of the registry kept in an SQLite database file. Answers the
// registry's result codes (platform/RKSysRegistry.h). Not thread-safe: the
// registry calls serialise their use of a store.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class RKSysRegistryStore {
public:
    // A key named by a key id and a path of names below it.
    struct KeyRef {
        int64_t base = kRootKey;
        std::vector<std::string> names;
    };
    struct KeyInfo {
        uint32_t subKeys = 0, maxSubKeyLength = 0;
        uint32_t values = 0, maxValueNameLength = 0, maxValueLength = 0;
    };
    static constexpr int64_t kRootKey = 1;

    // An empty path is a branch without a store: always empty and read-only.
    // A private store's files are readable by their owner only.
    RKSysRegistryStore(std::string path, bool readOnly, bool privateFile);
    ~RKSysRegistryStore();
    RKSysRegistryStore(const RKSysRegistryStore&) = delete;
    RKSysRegistryStore& operator=(const RKSysRegistryStore&) = delete;

    const std::string& GetPath() const { return m_path; }
    const std::string& GetSetAsidePath() const { return m_setAside; }

    // Opens the database when it is not open in this process yet: checks it,
    // sets a damaged one aside, starts a fresh one. Cheap once open.
    int32_t Open();
    bool IsWritable() const { return m_state == State::Ready && !m_readOnly; }
    // Changes whenever the file behind the path turns out to be another
    // store, so that handles into the old one go stale.
    uint64_t GetGeneration() const { return m_generation; }

    // Keys. A base key that no longer exists answers RK_ERROR_KEY_DELETED.
    int32_t FindKey(const KeyRef& ref, int64_t& key);
    int32_t CreateKey(const KeyRef& ref, int64_t& key, bool& created);
    // Deletes the key named by ref (refusing one with sub-keys unless tree).
    int32_t DeleteKey(const KeyRef& ref, bool tree);
    // Deletes every value and sub-key of the key, keeping the key.
    int32_t DeleteContents(const KeyRef& ref);

    // Values. A set creates the keys of ref that are missing.
    int32_t GetValue(const KeyRef& ref, std::string_view name, uint32_t& type, std::string& data);
    int32_t SetValue(const KeyRef& ref, std::string_view name, uint32_t type, std::string_view data);
    int32_t DeleteValue(const KeyRef& ref, std::string_view name);

    int32_t EnumKey(const KeyRef& ref, uint32_t index, std::string& name);
    int32_t EnumValue(const KeyRef& ref, uint32_t index, std::string& name, uint32_t& type, std::string& data);
    int32_t QueryInfo(const KeyRef& ref, KeyInfo& info);

private:
    enum class State { Closed, Empty, Ready, Unusable };
    enum class Check { Good, Empty, Damaged, Newer, Failed };
    class Statement;
    class Transaction;

    int32_t OpenFile();
    int32_t OpenLocked(bool writable);
    int OpenDatabase(bool writable);
    Check CheckDatabase(int& rc);
    int Initialise();
    int ReadInstance();
    bool CreateFile();
    bool HasForeignHeader() const;
    bool IsSameFile() const;
    bool SetAside();
    int32_t Unavailable(bool write) const;
    // A read of a store that is not ready: emptyAnswer when the branch has
    // no store and ref names no sub-key, else as Unavailable.
    int32_t NotReady(const KeyRef& ref, int32_t emptyAnswer) const;
    void CloseDatabase();
    void Abandon();
    int32_t Fail(int rc);
    sqlite3_stmt* Prepare(const char* sql, int& rc);
    int32_t Resolve(const KeyRef& ref, bool create, int64_t& key, bool* created = nullptr);
    // Begins a read and finds the key named by ref.
    int32_t BeginRead(Transaction& t, const KeyRef& ref, int64_t& key);
    // Begins a write of a writable store and finds (or, with create, makes)
    // the key named by ref.
    int32_t BeginWrite(Transaction& t, const KeyRef& ref, bool create, int64_t& key, bool* created = nullptr);
    int32_t Commit(Transaction& t);
    // Steps a query: success with a row, noRow without one, else the failure.
    int32_t FetchRow(Statement& statement, int32_t noRow);
    // Every row of a query, handed to take; a failure empties the cache.
    int32_t ReadAll(Statement& statement, const std::function<void(Statement&)>& take);
    // Runs each statement with ?1 bound to the key.
    int32_t RunEach(std::initializer_list<const char*> statements, int64_t key);

    // Enumerating by index walks the same key again and again: one key's
    // rows are kept while nothing in the database changed (our own changes
    // or another connection's commits), so a whole walk stays linear.
    struct ReadCache {
        int64_t key = -1;
        int64_t base = -1;
        std::vector<std::string> names; // the path that named key
        int64_t dataVersion = -1;
        int64_t changes = -1;
        uint32_t counter = 0; // the file's change counter when filled
        bool counterKnown = false;
        bool haveInfo = false, haveKeys = false, haveValues = false, haveRows = false;
        KeyInfo info;
        std::vector<std::string> keys;
        std::vector<int64_t> valueIds;
        struct Row {
            std::string name;
            uint32_t type = 0;
            std::string data;
        };
        std::vector<Row> rows; // the values themselves while they are small
    };
    // The database file's change counter, read without a lock (every commit
    // of a rollback-journal database changes it); false in WAL mode.
    bool ReadChangeCounter(uint32_t& counter);
    // True when nothing was committed since the cache was filled for ref's
    // key, so it can answer without a transaction.
    bool CacheHolds(const KeyRef& ref);
    // Begins a read and finds the key named by ref; the cache is emptied
    // unless it still describes that key as the database stands.
    int32_t BeginCachedRead(Transaction& t, const KeyRef& ref, int64_t& key);
    ReadCache m_cache;
    // The last path found, kept across our own changes of values: a key's
    // id is never reused, so the path names the same key until a key is
    // deleted here or another connection commits.
    struct KeyMemo {
        int64_t base = -1;
        std::vector<std::string> names;
        int64_t key = -1;
        int64_t dataVersion = -1;
        uint64_t deletions = 0;
        uint32_t counter = 0; // the file's change counter when last confirmed
        bool counterKnown = false;
    };
    // True when the remembered path is ref's and nothing was committed since
    // it was last confirmed, so it can answer without a transaction.
    bool MemoHolds(const KeyRef& ref);
    KeyMemo m_keyMemo;
    uint64_t m_deletions = 0; // key deletions begun through this store

    std::string m_path;
    std::string m_setAside;
    bool m_readOnlyWanted;
    bool m_private;
    bool m_readOnly = true;
    bool m_recheck = false;
    State m_state = State::Closed;
    int32_t m_openError = 0;
    sqlite3* m_db = nullptr;
    pid_t m_pid = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::string m_instance;
    uint64_t m_generation = 0;
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
};
