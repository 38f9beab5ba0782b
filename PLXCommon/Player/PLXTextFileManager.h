#pragma once
// The player's keeper of open text files: file actions and the script File
// object write and read lines and comma-separated fields through it,
// optionally quoted and optionally scrambled with a password. Files stay
// open (in first-opened order) until closed or until the manager goes.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rklib2/RKUtil2/RKString.h"

class PLXFileManager;
class PLXScriptGlobalObject;

class PLXTextFileManager {
public:
    struct TextFile {
        RKString name;
        FILE* stream = nullptr;
        bool readAccess = false;
        bool writeAccess = false;
        bool fieldPending = false;
        bool lineEnded = false;
        bool appendOnly = false; // opened for writing alone: every write appends
        bool written = false;    // this stream has put bytes in the file
    };

    // What a file action hands over.
    struct FileAction {
        int32_t code = 0;
        RKString fileName;
        bool tempFolder = false;
        int32_t writeMode = 0; // 2: read and write, appending; else write only
        bool lineEndBefore = false;
        bool comma = false;
        bool quote = false;
        bool scramble = false;
        RKString password;
        RKString variable;
        RKString text; // code 1509
        bool substitute = false;       // 1509: "<variable>" placeholders replaced first
        bool nestedSubstitution = false; // inserted values are searched again
    };

    // The file manager resolves file names of actions; null: names are used as given.
    explicit PLXTextFileManager(PLXFileManager* files = nullptr) : m_files(files) {}
    ~PLXTextFileManager();
    PLXTextFileManager(const PLXTextFileManager&) = delete;
    PLXTextFileManager& operator=(const PLXTextFileManager&) = delete;

    // The key used when a password is empty: RK_TEXT_FILE_KEY when that holds
    // 12 printable characters, else the player's built-in one.
    static const char* GetDefaultKey();

    TextFile* Find(const char* name);
    TextFile* Open(const char* name, bool read, bool write, bool tempFolder);
    bool OpenForScript(const char* name, bool noRead, bool noWrite);
    void Close(const char* name);

    void Write(const char* name, const char* text, bool scramble, const char* password);
    void WriteLine(const char* name, const char* text, bool quote, bool scramble, const char* password);
    void WriteField(const char* name, const char* text, bool quote, bool scramble, const char* password);
    void Read(const char* name, RKString& out, bool scramble, const char* password);
    void ReadLineByName(const char* name, RKString& out, bool quote, bool scramble, const char* password);
    void ReadFieldByName(const char* name, RKString& out, bool quote, bool scramble, const char* password);
    void GotoFirstLine(const char* name);
    void GotoNextLine(const char* name);
    bool EndOfFile(const char* name);

    void OnFileAction(const FileAction& action, PLXScriptGlobalObject* scope);
    // "<name>" names a script variable of the scope (its text, or empty);
    // anything else is the password itself.
    static RKString ResolvePassword(const char* password, PLXScriptGlobalObject* scope);
    // The path with the temporary-folder rule applied.
    static RKString ApplyTempFolder(const char* path, bool tempFolder);

    // The record-level operations (the script and action forms use these).
    bool WriteEntry(TextFile& file, const char* path, const char* text, bool append, bool comma, bool quote,
                    bool lineEndBefore, bool scramble, const char* password);
    std::string ReadAll(TextFile& file, bool scramble, const char* password);
    std::string ReadLine(TextFile& file, bool quote, bool scramble, const char* password);
    std::string ReadField(TextFile& file, bool quote, bool scramble, const char* password);
    void SkipLine(TextFile& file);

    size_t GetOpenCount() const { return m_openFiles.size(); }

private:
    // Where an entry goes: the end of the file, with the position to return
    // to and the file's length before the entry.
    struct EntryPlace {
        long position = -1;
        long length = 0;
        bool restore = false;
    };
    EntryPlace SeekToEnd(TextFile& file);
    // Puts the entry's bytes in the stream's buffer; put counts them.
    bool PutEntry(TextFile& file, const EntryPlace& place, const char* text, bool append, bool comma, bool quote,
                  bool lineEndBefore, bool scramble, const char* password, size_t& put);
    // Flushes the entries put, traces each that failed (all of them when the
    // flush fails) and returns to the position, or closes a file written once.
    bool FinishEntry(TextFile& file, const char* path, const EntryPlace& place, int failed, int entries, size_t put,
                     bool append);
    static std::string Key(const char* password);
    static std::string ReadScrambled(FILE* stream, const std::string& key);
    static bool WriteScrambled(FILE* stream, const char* text, const std::string& key);
    // Writing opens pass the file-writing check; createFolders makes the
    // folders on the way once the check allowed the file.
    static FILE* OpenStream(const char* path, bool read, bool write, bool createFolders = false);
    void Remove(TextFile* file);

    PLXFileManager* m_files;
    std::vector<std::unique_ptr<TextFile>> m_openFiles;
};
