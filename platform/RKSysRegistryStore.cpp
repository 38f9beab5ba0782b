#include "platform/RKSysRegistryStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/RKSysCodePage.h"
#include "platform/RKSysDebug.h"
#include "platform/RKSysRegistry.h"

namespace {
constexpr int32_t kApplicationId = 0x524B5247; // "RKRG" in the database header
constexpr int kFormatVersion = 1;
// Generous: a busy machine with two players saving at once must wait, not lose a write.
constexpr int kBusyTimeoutMs = 30000;

// Names are found by their upper-case form and keep their own case.
std::string Fold(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(RKSysCharUpper(static_cast<unsigned char>(c)));
    return folded;
}

bool IsDamage(int rc)
{
    return (rc & 0xFF) == SQLITE_CORRUPT || (rc & 0xFF) == SQLITE_NOTADB;
}

int32_t MapResult(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return RK_ERROR_SUCCESS;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return RK_ERROR_ACCESS_DENIED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return RK_ERROR_BUSY;
    case SQLITE_NOMEM:
        return RK_ERROR_OUTOFMEMORY;
    case SQLITE_FULL:
        return RK_ERROR_DISK_FULL;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return RK_ERROR_BADDB;
    case SQLITE_TOOBIG:
        return RK_ERROR_INVALID_PARAMETER;
    default:
        return RK_ERROR_REGISTRY_IO_FAILED;
    }
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool MakeDirectories(const std::string& dir, mode_t mode)
{
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/')
            continue;
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void Trace(const std::string& text)
{
    RKSysOutputDebugString(("RKSysRegistry: " + text + "\n").c_str());
}

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS meta(name TEXT PRIMARY KEY NOT NULL, value NOT NULL);"
    "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name BLOB NOT NULL, fold BLOB NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));"
    "CREATE INDEX IF NOT EXISTS vals_order ON vals(key, id);"
    "INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, x'', x'');"
    "INSERT OR IGNORE INTO meta(name, value) VALUES('instance', lower(hex(randomblob(16))));"
    "PRAGMA application_id = 1380667975;"
    "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1380667975, "the schema text names the application id");
}

// A cached statement, reset and unbound when the object goes.
class RKSysRegistryStore::Statement {
public:
    Statement(RKSysRegistryStore& store, const char* sql) : m_stmt(store.Prepare(sql, m_rc)) {}
    ~Statement()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(int index, int64_t value) { sqlite3_bind_int64(m_stmt, index, value); }
    void Bind(int index, std::string_view bytes)
    {
        sqlite3_bind_blob64(m_stmt, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error (also when preparing failed).
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : m_rc; }
    int64_t Int(int column) { return sqlite3_column_int64(m_stmt, column); }
    std::string Blob(int column)
    {
        const void* p = sqlite3_column_blob(m_stmt, column);
        int n = sqlite3_column_bytes(m_stmt, column);
        return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }

private:
    int m_rc = SQLITE_OK;
    sqlite3_stmt* m_stmt;
};

// One transaction; rolled back unless committed.
class RKSysRegistryStore::Transaction {
public:
    explicit Transaction(RKSysRegistryStore& store) : m_store(store) {}
    ~Transaction()
    {
        if (m_open)
            Run("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // A writer takes the write lock at once, so that two writers never both
    // hold a read lock and wait for each other.
    int Begin(bool write)
    {
        int rc = Run(write ? "BEGIN IMMEDIATE" : "BEGIN");
        m_open = rc == SQLITE_OK;
        return rc;
    }
    int Commit()
    {
        int rc = Run("COMMIT");
        if (rc == SQLITE_OK)
            m_open = false;
        return rc;
    }

private:
    // Kept prepared: a transaction's statements are run for every call.
    int Run(const char* sql)
    {
        Statement statement(m_store, sql);
        int rc = statement.Step();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    RKSysRegistryStore& m_store;
    bool m_open = false;
};

RKSysRegistryStore::RKSysRegistryStore(std::string path, bool readOnly, bool privateFile)
    : m_path(std::move(path)), m_readOnlyWanted(readOnly), m_private(privateFile)
{
}

RKSysRegistryStore::~RKSysRegistryStore()
{
    if (m_pid == ::getpid())
        CloseDatabase();
    else
        Abandon();
}

void RKSysRegistryStore::CloseDatabase()
{
    m_cache = ReadCache();
    m_keyMemo = KeyMemo();
    for (auto& entry : m_statements)
        sqlite3_finalize(entry.second);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// After a fork the parent's connection must not be used or closed here:
// closing it would release locks the parent holds on the same file.
void RKSysRegistryStore::Abandon()
{
    m_cache = ReadCache();
    m_keyMemo = KeyMemo();
    m_statements.clear();
    m_db = nullptr;
}

int32_t RKSysRegistryStore::Open()
{
    pid_t pid = ::getpid();
    if (pid != m_pid) {
        Abandon();
        m_state = State::Closed;
        m_pid = pid;
    }
    if (m_recheck) {
        CloseDatabase();
        m_state = State::Closed;
        m_recheck = false;
    }
    if (m_state == State::Ready && !IsSameFile()) {
        // Renamed aside by another process, or replaced: follow the path.
        CloseDatabase();
        m_state = State::Closed;
    }
    if (m_state == State::Ready || m_state == State::Empty)
        return RK_ERROR_SUCCESS;
    int32_t result = OpenFile();
    m_openError = result;
    if (result != RK_ERROR_SUCCESS) {
        CloseDatabase();
        m_state = State::Unusable;
    }
    return result;
}

bool RKSysRegistryStore::IsSameFile() const
{
    struct stat st;
    return ::stat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

bool RKSysRegistryStore::CreateFile()
{
    int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, m_private ? 0600 : 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int32_t RKSysRegistryStore::OpenFile()
{
    m_readOnly = true;
    if (m_path.empty()) {
        m_state = State::Empty;
        return RK_ERROR_SUCCESS;
    }
    std::string dir = DirectoryOf(m_path);
    struct stat st;
    bool exists = ::stat(m_path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        Trace("'" + m_path + "' is not a file; the branch stays empty and read-only");
        m_state = State::Empty;
        return RK_ERROR_SUCCESS;
    }
    bool writable = !m_readOnlyWanted;
    if (writable) {
        if (exists)
            writable = ::access(m_path.c_str(), R_OK | W_OK) == 0 && ::access(dir.c_str(), W_OK | X_OK) == 0;
        else
            writable = MakeDirectories(dir, m_private ? 0700 : 0755) && CreateFile();
    }
    if (!writable && (!Exists(m_path) || ::access(m_path.c_str(), R_OK) != 0)) {
        m_state = State::Empty;
        return RK_ERROR_SUCCESS;
    }

    // Checking, setting aside and initialising happen under a lock of their
    // own, so that two processes finding the same damage never both act.
    int lock = -1;
    if (writable) {
        lock = ::open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, m_private ? 0600 : 0644);
        if (lock >= 0) {
            while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    int32_t result = OpenLocked(writable);
    if (lock >= 0)
        ::close(lock);
    return result;
}

int RKSysRegistryStore::OpenDatabase(bool writable)
{
    CloseDatabase();
    int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return rc;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// A file that does not begin as a database does is set aside before SQLite
// sees it: SQLite would play a journal found beside it into it.
bool RKSysRegistryStore::HasForeignHeader() const
{
    static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char header[16];
    ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    return n > 0 && (n < static_cast<ssize_t>(sizeof header) || std::memcmp(header, kMagic, sizeof header) != 0);
}

int32_t RKSysRegistryStore::OpenLocked(bool writable)
{
    int rc = SQLITE_OK;
    Check check = Check::Damaged;
    if (!HasForeignHeader()) {
        rc = OpenDatabase(writable);
        if (rc != SQLITE_OK)
            return MapResult(rc);
        check = CheckDatabase(rc);
    }
    if (check == Check::Damaged) {
        if (!writable || !SetAside()) {
            Trace("the store '" + m_path + "' is damaged and cannot be set aside; it is left as it is");
            return RK_ERROR_BADDB;
        }
        if (!CreateFile())
            return RK_ERROR_ACCESS_DENIED;
        rc = OpenDatabase(writable);
        if (rc != SQLITE_OK)
            return MapResult(rc);
        check = CheckDatabase(rc);
    }
    switch (check) {
    case Check::Good:
        break;
    case Check::Empty:
        if (!writable) {
            CloseDatabase();
            m_state = State::Empty;
            return RK_ERROR_SUCCESS;
        }
        rc = Initialise();
        if (rc != SQLITE_OK)
            return MapResult(rc);
        break;
    case Check::Newer:
        Trace("the store '" + m_path + "' was written by a newer version; it is left as it is");
        return RK_ERROR_BADDB;
    case Check::Damaged:
        return RK_ERROR_BADDB;
    case Check::Failed:
        return MapResult(rc);
    }
    rc = ReadInstance();
    if (rc != SQLITE_OK)
        return MapResult(rc);
    struct stat st;
    m_device = 0;
    m_inode = 0;
    if (::stat(m_path.c_str(), &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
    m_readOnly = !writable;
    m_state = State::Ready;
    return RK_ERROR_SUCCESS;
}

RKSysRegistryStore::Check RKSysRegistryStore::CheckDatabase(int& rc)
{
    auto failed = [&rc](int code) {
        rc = code;
        return IsDamage(code) || (code & 0xFF) == SQLITE_ERROR ? Check::Damaged : Check::Failed;
    };
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return failed(rc);
    bool ok = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        if (!text || std::strcmp(reinterpret_cast<const char*>(text), "ok") != 0)
            ok = false;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return failed(rc);
    rc = SQLITE_OK;
    if (!ok)
        return Check::Damaged;

    // One query reading the header fields and the shape of every table: a
    // table or column missing fails to prepare.
    int64_t header[3] = {0, 0, 0};
    const char* sql[3] = {"PRAGMA application_id", "PRAGMA user_version", "SELECT count(*) FROM sqlite_master"};
    for (int i = 0; i < 3; ++i) {
        rc = sqlite3_prepare_v2(m_db, sql[i], -1, &st, nullptr);
        if (rc != SQLITE_OK)
            return failed(rc);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            header[i] = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            return failed(rc);
    }
    rc = SQLITE_OK;
    if (header[0] == 0 && header[1] == 0 && header[2] == 0)
        return Check::Empty;
    if (header[0] != kApplicationId)
        return Check::Damaged; // another program's database: not ours to change
    if (header[1] > kFormatVersion)
        return Check::Newer;
    if (header[1] != kFormatVersion)
        return Check::Damaged;
    rc = sqlite3_prepare_v2(m_db,
                            "SELECT (SELECT count(*) FROM keys WHERE id = 1 AND parent = 0),"
                            " (SELECT count(*) FROM meta WHERE name = 'instance'),"
                            " (SELECT count(*) FROM (SELECT id, parent, name, fold FROM keys LIMIT 0)),"
                            " (SELECT count(*) FROM (SELECT id, key, name, fold, type, data FROM vals LIMIT 0))",
                            -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return failed(rc);
    rc = sqlite3_step(st);
    bool shaped = rc == SQLITE_ROW && sqlite3_column_int64(st, 0) == 1 && sqlite3_column_int64(st, 1) == 1;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        return failed(rc);
    rc = SQLITE_OK;
    return shaped ? Check::Good : Check::Damaged;
}

int RKSysRegistryStore::Initialise()
{
    Transaction t(*this);
    int rc = t.Begin(true);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(m_db, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = t.Commit();
    return rc;
}

int RKSysRegistryStore::ReadInstance()
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "SELECT value FROM meta WHERE name = 'instance'", -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    rc = sqlite3_step(st);
    std::string instance;
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        instance = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_CORRUPT;
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK && instance != m_instance) {
        m_instance = instance;
        ++m_generation;
    }
    return rc;
}

// Renames the database and its journals aside; the journal goes along, as a
// journal left beside a fresh database would be played back into it.
bool RKSysRegistryStore::SetAside()
{
    CloseDatabase();
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = m_path + ".damaged-" + stamp;
    std::string aside = base;
    for (int n = 2; Exists(aside) || Exists(aside + "-journal"); ++n)
        aside = base + "-" + std::to_string(n);
    if (::rename(m_path.c_str(), aside.c_str()) != 0)
        return false;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::string from = m_path + suffix;
        if (Exists(from) && ::rename(from.c_str(), (aside + suffix).c_str()) != 0) {
            ::rename(aside.c_str(), m_path.c_str());
            return false;
        }
    }
    m_setAside = aside;
    Trace("the store '" + m_path + "' was damaged; it is kept as '" + aside + "' and a fresh one started");
    return true;
}

int32_t RKSysRegistryStore::Fail(int rc)
{
    if (IsDamage(rc)) {
        Trace("the store '" + m_path + "' reports damage: " + sqlite3_errstr(rc));
        m_recheck = true; // the next call checks it and sets it aside
    }
    return MapResult(rc);
}

sqlite3_stmt* RKSysRegistryStore::Prepare(const char* sql, int& rc)
{
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        rc = SQLITE_OK;
        return found->second;
    }
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    m_statements.emplace(sql, st);
    return st;
}

int32_t RKSysRegistryStore::Unavailable(bool write) const
{
    if (m_state == State::Ready || m_state == State::Empty)
        return write ? RK_ERROR_ACCESS_DENIED : RK_ERROR_FILE_NOT_FOUND;
    return m_openError != RK_ERROR_SUCCESS ? m_openError : RK_ERROR_REGISTRY_IO_FAILED;
}

int32_t RKSysRegistryStore::NotReady(const KeyRef& ref, int32_t emptyAnswer) const
{
    return m_state == State::Empty && ref.names.empty() ? emptyAnswer : Unavailable(false);
}

int32_t RKSysRegistryStore::BeginRead(Transaction& t, const KeyRef& ref, int64_t& key)
{
    int rc = t.Begin(false);
    if (rc != SQLITE_OK)
        return Fail(rc);
    return Resolve(ref, false, key);
}

int32_t RKSysRegistryStore::BeginWrite(Transaction& t, const KeyRef& ref, bool create, int64_t& key, bool* created)
{
    if (!IsWritable())
        return Unavailable(true);
    int rc = t.Begin(true);
    if (rc != SQLITE_OK)
        return Fail(rc);
    return Resolve(ref, create, key, created);
}

int32_t RKSysRegistryStore::Commit(Transaction& t)
{
    int rc = t.Commit();
    return rc == SQLITE_OK ? RK_ERROR_SUCCESS : Fail(rc);
}

int32_t RKSysRegistryStore::FetchRow(Statement& statement, int32_t noRow)
{
    int rc = statement.Step();
    if (rc == SQLITE_ROW)
        return RK_ERROR_SUCCESS;
    return rc == SQLITE_DONE ? noRow : Fail(rc);
}

int32_t RKSysRegistryStore::RunEach(std::initializer_list<const char*> statements, int64_t key)
{
    for (const char* sql : statements) {
        Statement run(*this, sql);
        run.Bind(1, key);
        int rc = run.Step();
        if (rc != SQLITE_DONE)
            return Fail(rc);
    }
    return RK_ERROR_SUCCESS;
}

int32_t RKSysRegistryStore::Resolve(const KeyRef& ref, bool create, int64_t& key, bool* created)
{
    if (created)
        *created = false;
    {
        Statement exists(*this, "SELECT 1 FROM keys WHERE id = ?1");
        exists.Bind(1, ref.base);
        if (int32_t r = FetchRow(exists, RK_ERROR_KEY_DELETED))
            return r;
    }
    int64_t id = ref.base;
    for (const std::string& name : ref.names) {
        std::string folded = Fold(name);
        Statement find(*this, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
        find.Bind(1, id);
        find.Bind(2, folded);
        int rc = find.Step();
        if (rc == SQLITE_ROW) {
            id = find.Int(0);
            if (created)
                *created = false;
            continue;
        }
        if (rc != SQLITE_DONE)
            return Fail(rc);
        if (!create)
            return RK_ERROR_FILE_NOT_FOUND;
        Statement insert(*this, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
        insert.Bind(1, id);
        insert.Bind(2, name);
        insert.Bind(3, folded);
        rc = insert.Step();
        if (rc != SQLITE_DONE)
            return Fail(rc);
        id = sqlite3_last_insert_rowid(m_db);
        if (created)
            *created = true;
    }
    key = id;
    return RK_ERROR_SUCCESS;
}

int32_t RKSysRegistryStore::FindKey(const KeyRef& ref, int64_t& key)
{
    if (m_state != State::Ready) {
        if (m_state == State::Empty && ref.names.empty() && ref.base == kRootKey) {
            key = kRootKey;
            return RK_ERROR_SUCCESS;
        }
        return Unavailable(false);
    }
    if (MemoHolds(ref)) {
        key = m_keyMemo.key;
        return RK_ERROR_SUCCESS;
    }
    Transaction t(*this);
    return BeginCachedRead(t, ref, key);
}

int32_t RKSysRegistryStore::CreateKey(const KeyRef& ref, int64_t& key, bool& created)
{
    created = false;
    Transaction t(*this);
    if (int32_t r = BeginWrite(t, ref, true, key, &created))
        return r;
    return Commit(t);
}

int32_t RKSysRegistryStore::DeleteKey(const KeyRef& ref, bool tree)
{
    ++m_deletions;
    Transaction t(*this);
    int64_t key = 0;
    if (int32_t r = BeginWrite(t, ref, false, key))
        return r;
    if (key == kRootKey)
        return RK_ERROR_ACCESS_DENIED;
    if (!tree) {
        Statement children(*this, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
        children.Bind(1, key);
        int rc = children.Step();
        if (rc == SQLITE_ROW)
            return RK_ERROR_ACCESS_DENIED;
        if (rc != SQLITE_DONE)
            return Fail(rc);
    }
    if (int32_t r = RunEach(
            {"WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
             " DELETE FROM vals WHERE key IN (SELECT id FROM sub)",
             "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
             " DELETE FROM keys WHERE id IN (SELECT id FROM sub)"},
            key))
        return r;
    return Commit(t);
}

int32_t RKSysRegistryStore::DeleteContents(const KeyRef& ref)
{
    ++m_deletions;
    Transaction t(*this);
    int64_t key = 0;
    if (int32_t r = BeginWrite(t, ref, false, key))
        return r;
    if (int32_t r = RunEach({"WITH RECURSIVE sub(id) AS (SELECT id FROM keys WHERE parent = ?1"
                             " UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
                             " DELETE FROM vals WHERE key = ?1 OR key IN (SELECT id FROM sub)",
                             "WITH RECURSIVE sub(id) AS (SELECT id FROM keys WHERE parent = ?1"
                             " UNION ALL SELECT k.id FROM keys k JOIN sub ON k.parent = sub.id)"
                             " DELETE FROM keys WHERE id IN (SELECT id FROM sub)"},
                            key))
        return r;
    return Commit(t);
}

int32_t RKSysRegistryStore::GetValue(const KeyRef& ref, std::string_view name, uint32_t& type, std::string& data)
{
    if (m_state != State::Ready)
        return Unavailable(false);
    Transaction t(*this);
    int64_t key = 0;
    if (int32_t r = BeginCachedRead(t, ref, key))
        return r;
    Statement get(*this, "SELECT type, data FROM vals WHERE key = ?1 AND fold = ?2");
    get.Bind(1, key);
    get.Bind(2, Fold(name));
    if (int32_t r = FetchRow(get, RK_ERROR_FILE_NOT_FOUND))
        return r;
    type = static_cast<uint32_t>(get.Int(0));
    data = get.Blob(1);
    return RK_ERROR_SUCCESS;
}

int32_t RKSysRegistryStore::SetValue(const KeyRef& ref, std::string_view name, uint32_t type, std::string_view data)
{
    Transaction t(*this);
    int64_t key = 0;
    if (int32_t r = BeginWrite(t, ref, true, key))
        return r;
    // An update in place keeps the value's id, and so its enumeration place.
    // It is tried first: an insert that turns into an update still moves the
    // id sequence on, so storing the same value again would write the file
    // where a plain update of unchanged bytes writes nothing.
    const std::string folded = Fold(name);
    {
        Statement update(*this, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND fold = ?2");
        update.Bind(1, key);
        update.Bind(2, folded);
        update.Bind(3, static_cast<int64_t>(type));
        update.Bind(4, data);
        int rc = update.Step();
        if (rc != SQLITE_DONE)
            return Fail(rc);
    }
    if (sqlite3_changes(m_db) == 0) {
        Statement insert(*this, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)");
        insert.Bind(1, key);
        insert.Bind(2, name);
        insert.Bind(3, folded);
        insert.Bind(4, static_cast<int64_t>(type));
        insert.Bind(5, data);
        int rc = insert.Step();
        if (rc != SQLITE_DONE)
            return Fail(rc);
    }
    return Commit(t);
}

int32_t RKSysRegistryStore::DeleteValue(const KeyRef& ref, std::string_view name)
{
    Transaction t(*this);
    int64_t key = 0;
    if (int32_t r = BeginWrite(t, ref, false, key))
        return r;
    Statement del(*this, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
    del.Bind(1, key);
    del.Bind(2, Fold(name));
    int rc = del.Step();
    if (rc != SQLITE_DONE)
        return Fail(rc);
    if (sqlite3_changes(m_db) == 0)
        return RK_ERROR_FILE_NOT_FOUND;
    return Commit(t);
}

bool RKSysRegistryStore::ReadChangeCounter(uint32_t& counter)
{
    sqlite3_file* file = nullptr;
    if (!m_db || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return false;
    unsigned char header[10];
    if (file->pMethods->xRead(file, header, sizeof header, 18) != SQLITE_OK)
        return false;
    if (header[0] != 1 || header[1] != 1)
        return false; // WAL: commits leave the counter alone
    counter = uint32_t{header[6]} << 24 | uint32_t{header[7]} << 16 | uint32_t{header[8]} << 8 | header[9];
    return true;
}

bool RKSysRegistryStore::MemoHolds(const KeyRef& ref)
{
    if (m_state != State::Ready || m_keyMemo.key < 0 || !m_keyMemo.counterKnown ||
        m_keyMemo.deletions != m_deletions || m_keyMemo.base != ref.base || m_keyMemo.names != ref.names)
        return false;
    uint32_t counter = 0;
    return ReadChangeCounter(counter) && counter == m_keyMemo.counter;
}

bool RKSysRegistryStore::CacheHolds(const KeyRef& ref)
{
    if (m_state != State::Ready || m_cache.key < 0 || !m_cache.counterKnown || m_cache.base != ref.base ||
        m_cache.names != ref.names || sqlite3_total_changes64(m_db) != m_cache.changes)
        return false;
    uint32_t counter = 0;
    return ReadChangeCounter(counter) && counter == m_cache.counter;
}

int32_t RKSysRegistryStore::BeginCachedRead(Transaction& t, const KeyRef& ref, int64_t& key)
{
    int rc = t.Begin(false);
    if (rc != SQLITE_OK)
        return Fail(rc);
    Statement version(*this, "PRAGMA data_version");
    if (int32_t r = FetchRow(version, RK_ERROR_REGISTRY_IO_FAILED))
        return r;
    const int64_t dataVersion = version.Int(0);
    const int64_t changes = sqlite3_total_changes64(m_db);
    const bool unchanged = m_cache.dataVersion == dataVersion && m_cache.changes == changes;
    if (unchanged && m_cache.key >= 0 && m_cache.base == ref.base && m_cache.names == ref.names) {
        key = m_cache.key;
        return RK_ERROR_SUCCESS;
    }
    const bool remembered = m_keyMemo.key >= 0 && m_keyMemo.dataVersion == dataVersion &&
                            m_keyMemo.deletions == m_deletions && m_keyMemo.base == ref.base &&
                            m_keyMemo.names == ref.names;
    if (remembered) {
        key = m_keyMemo.key;
    } else {
        if (int32_t r = Resolve(ref, false, key))
            return r;
    }
    // Only a path is worth remembering: a key by itself is one lookup.
    if (!remembered && !ref.names.empty()) {
        m_keyMemo.base = ref.base;
        m_keyMemo.names = ref.names;
        m_keyMemo.key = key;
        m_keyMemo.dataVersion = dataVersion;
        m_keyMemo.deletions = m_deletions;
    }
    if (!unchanged || m_cache.key != key)
        m_cache = ReadCache();
    m_cache.counterKnown = ReadChangeCounter(m_cache.counter);
    if (!ref.names.empty()) {
        m_keyMemo.counter = m_cache.counter;
        m_keyMemo.counterKnown = m_cache.counterKnown;
    }
    m_cache.key = key;
    m_cache.base = ref.base;
    m_cache.names = ref.names;
    m_cache.dataVersion = dataVersion;
    m_cache.changes = changes;
    return RK_ERROR_SUCCESS;
}

int32_t RKSysRegistryStore::ReadAll(Statement& statement, const std::function<void(Statement&)>& take)
{
    for (;;) {
        int rc = statement.Step();
        if (rc == SQLITE_DONE)
            return RK_ERROR_SUCCESS;
        if (rc != SQLITE_ROW) {
            m_cache = ReadCache();
            return Fail(rc);
        }
        take(statement);
    }
}

int32_t RKSysRegistryStore::EnumKey(const KeyRef& ref, uint32_t index, std::string& name)
{
    if (m_cache.haveKeys && CacheHolds(ref)) {
        if (index >= m_cache.keys.size())
            return RK_ERROR_NO_MORE_ITEMS;
        name = m_cache.keys[index];
        return RK_ERROR_SUCCESS;
    }
    if (m_state != State::Ready)
        return NotReady(ref, RK_ERROR_NO_MORE_ITEMS);
    Transaction t(*this);
    int64_t key = 0;
    if (int32_t r = BeginCachedRead(t, ref, key))
        return r;
    if (!m_cache.haveKeys) {
        Statement get(*this, "SELECT name FROM keys WHERE parent = ?1 ORDER BY fold");
        get.Bind(1, key);
        if (int32_t r = ReadAll(get, [&](Statement& row) { m_cache.keys.push_back(row.Blob(0)); }))
            return r;
        m_cache.haveKeys = true;
    }
    if (index >= m_cache.keys.size())
        return RK_ERROR_NO_MORE_ITEMS;
    name = m_cache.keys[index];
    return RK_ERROR_SUCCESS;
}

int32_t RKSysRegistryStore::EnumValue(const KeyRef& ref, uint32_t index, std::string& name, uint32_t& type,
                                      std::string& data)
{
    auto fromRows = [&] {
        if (index >= m_cache.rows.size())
            return RK_ERROR_NO_MORE_ITEMS;
        const ReadCache::Row& row = m_cache.rows[index];
        name = row.name;
        type = row.type;
        data = row.data;
        return RK_ERROR_SUCCESS;
    };
    if (m_cache.haveRows && CacheHolds(ref))
        return fromRows();
    if (m_state != State::Ready)
        return NotReady(ref, RK_ERROR_NO_MORE_ITEMS);
    Transaction t(*this);
    int64_t key = 0;
    if (int32_t r = BeginCachedRead(t, ref, key))
        return r;
    // The values are kept while they are small; past that only their order,
    // each row then being one lookup by its id.
    if (!m_cache.haveValues) {
        constexpr size_t kRowBudget = 1u << 20;
        size_t bytes = 0;
        bool small = true;
        Statement all(*this, "SELECT id, name, type, data FROM vals WHERE key = ?1 ORDER BY id");
        all.Bind(1, key);
        if (int32_t r = ReadAll(all, [&](Statement& row) {
                m_cache.valueIds.push_back(row.Int(0));
                if (!small)
                    return;
                ReadCache::Row kept{row.Blob(1), static_cast<uint32_t>(row.Int(2)), row.Blob(3)};
                bytes += kept.name.size() + kept.data.size() + 64;
                if (bytes > kRowBudget) {
                    small = false;
                    m_cache.rows.clear();
                    m_cache.rows.shrink_to_fit();
                    return;
                }
                m_cache.rows.push_back(std::move(kept));
            }))
            return r;
        m_cache.haveValues = true;
        m_cache.haveRows = small;
    }
    if (m_cache.haveRows)
        return fromRows();
    if (index >= m_cache.valueIds.size())
        return RK_ERROR_NO_MORE_ITEMS;
    Statement get(*this, "SELECT name, type, data FROM vals WHERE id = ?1");
    get.Bind(1, m_cache.valueIds[index]);
    if (int32_t r = FetchRow(get, RK_ERROR_NO_MORE_ITEMS))
        return r;
    name = get.Blob(0);
    type = static_cast<uint32_t>(get.Int(1));
    data = get.Blob(2);
    return RK_ERROR_SUCCESS;
}

int32_t RKSysRegistryStore::QueryInfo(const KeyRef& ref, KeyInfo& info)
{
    info = KeyInfo();
    if (m_cache.haveInfo && CacheHolds(ref)) {
        info = m_cache.info;
        return RK_ERROR_SUCCESS;
    }
    if (m_state != State::Ready)
        return NotReady(ref, RK_ERROR_SUCCESS);
    Transaction t(*this);
    int64_t key = 0;
    if (int32_t r = BeginCachedRead(t, ref, key))
        return r;
    if (m_cache.haveInfo) {
        info = m_cache.info;
        return RK_ERROR_SUCCESS;
    }
    {
        Statement keys(*this, "SELECT count(*), ifnull(max(length(name)), 0) FROM keys WHERE parent = ?1");
        keys.Bind(1, key);
        int rc = keys.Step();
        if (rc != SQLITE_ROW)
            return Fail(rc);
        info.subKeys = static_cast<uint32_t>(keys.Int(0));
        info.maxSubKeyLength = static_cast<uint32_t>(keys.Int(1));
    }
    Statement vals(*this,
                   "SELECT count(*), ifnull(max(length(name)), 0), ifnull(max(length(data)), 0)"
                   " FROM vals WHERE key = ?1");
    vals.Bind(1, key);
    int rc = vals.Step();
    if (rc != SQLITE_ROW)
        return Fail(rc);
    info.values = static_cast<uint32_t>(vals.Int(0));
    info.maxValueNameLength = static_cast<uint32_t>(vals.Int(1));
    info.maxValueLength = static_cast<uint32_t>(vals.Int(2));
    m_cache.info = info;
    m_cache.haveInfo = true;
    return RK_ERROR_SUCCESS;
}
