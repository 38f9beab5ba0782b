#include "PLXCommon/Player/PLXTextFileManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "PLXCommon/Files/PLXFileAccess.h"
#include "PLXCommon/Files/PLXFileManager.h"
#include "PLXCommon/Player/PLXPlayer.h"
#include "PLXCommon/Script/PLXScriptGlobalObject.h"
#include "PLXCommon/Script/PLXScriptVariableSubstitution.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysTempFile.h"
#include "rklib2/RKUtil2/RKDirectoryBuilder.h"
#include "rklib2/RKUtil2/RKSplitPath.h"
#include "rklib2/RKUtil2/RKTrace.h"
#include "script/RKScriptValue.h"

namespace PLXTextFileManagerText {

// Every pair of quotes becomes one quote.
void CollapseQuotes(std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"')
            ++i;
    }
    s.swap(out);
}

RKString ToRKString(const std::string& s)
{
    return RKString(s.data(), int32_t(s.size()));
}

bool IsPrintableKey(const char* key)
{
    if (!key || std::strlen(key) != 12)
        return false;
    for (const char* p = key; *p; ++p)
        if (*p < 0x20 || *p > 0x7E)
            return false;
    return true;
}

} // namespace PLXTextFileManagerText

PLXTextFileManager::~PLXTextFileManager()
{
    for (auto& f : m_openFiles)
        if (f->stream)
            std::fclose(f->stream);
}

const char* PLXTextFileManager::GetDefaultKey()
{
    // Gives no protection: the scramble only keeps a casual reader off.
    static const std::string key = [] {
        const char* setting = std::getenv("RK_TEXT_FILE_KEY");
        return std::string(PLXTextFileManagerText::IsPrintableKey(setting) ? setting : "Pl4yerT3xtKy");
    }();
    return key.c_str();
}

std::string PLXTextFileManager::Key(const char* password)
{
    return password && *password ? std::string(password) : std::string(GetDefaultKey());
}

RKString PLXTextFileManager::ApplyTempFolder(const char* path, bool tempFolder)
{
    if (!tempFolder)
        return RKString(path ? path : "");
    RKSplitPath parts;
    parts.Split(path);
    std::string out = RKSysGetTempPath();
    out += parts.fileName;
    out += parts.extension;
    return RKString(out.c_str());
}

PLXTextFileManager::TextFile* PLXTextFileManager::Find(const char* name)
{
    for (auto& f : m_openFiles)
        if (strcasecmp(f->name.GetText(), name ? name : "") == 0)
            return f.get();
    return nullptr;
}

void PLXTextFileManager::Remove(TextFile* file)
{
    for (auto it = m_openFiles.begin(); it != m_openFiles.end(); ++it) {
        if (it->get() == file) {
            if (file->stream)
                std::fclose(file->stream);
            m_openFiles.erase(it);
            return;
        }
    }
}

FILE* PLXTextFileManager::OpenStream(const char* path, bool read, bool write, bool createFolders)
{
    if (!read && !write)
        return nullptr;
    std::string native;
    if (!write) {
        if (!RKSysResolvePath(path, native))
            return nullptr;
        return std::fopen(native.c_str(), "rb");
    }
    // Writing goes only where the reader allows it, to the very file checked;
    // the question goes over the publication's window, where the reader sees it.
    PLXPlayer* player = PLXPlayer::GetCurrentPlayer();
    if (!PLXFileAccess::MayWrite(path, player ? player->GetReaderWindow() : 0, &native))
        return nullptr;
    if (createFolders)
        RKDirectoryBuilder::CreateFolders(native.c_str());
    // Every write goes to the end, as each entry is placed there.
    const int fd = PLXFileAccess::OpenNoFollow(
        native, read ? (O_RDWR | O_CREAT | O_APPEND) : (O_WRONLY | O_CREAT | O_TRUNC | O_APPEND));
    if (fd < 0)
        return nullptr;
    FILE* stream = ::fdopen(fd, read ? "a+b" : "wb");
    if (!stream)
        ::close(fd);
    return stream;
}

PLXTextFileManager::TextFile* PLXTextFileManager::Open(const char* name, bool read, bool write, bool tempFolder)
{
    RKString path = ApplyTempFolder(name, tempFolder);
    TextFile* file = Find(path.GetText());
    if (file && (read || !write)) {
        if (file->readAccess == read && file->writeAccess == write)
            return file;
        if (file->readAccess && file->writeAccess && read)
            return file;
    }
    if (file) {
        if (file->stream)
            std::fclose(file->stream);
        file->stream = nullptr;
        file->readAccess = read;
        file->writeAccess = write;
        file->fieldPending = false;
        if (!read && !write)
            return file;
        file->stream = OpenStream(path.GetText(), read, write);
        file->appendOnly = write && !read;
        file->written = false;
        if (!file->stream) {
            Remove(file);
            return nullptr;
        }
        return file;
    }
    if (path.IsEmpty())
        return nullptr;
    FILE* stream = OpenStream(path.GetText(), write ? read : true, write, true);
    if (!stream)
        return nullptr;
    auto record = std::make_unique<TextFile>();
    record->name = path;
    record->stream = stream;
    record->readAccess = read;
    record->writeAccess = write;
    record->appendOnly = write && !read;
    m_openFiles.push_back(std::move(record));
    return m_openFiles.back().get();
}

bool PLXTextFileManager::OpenForScript(const char* name, bool noRead, bool noWrite)
{
    return Open(name, !noRead, !noWrite, false) != nullptr;
}

void PLXTextFileManager::Close(const char* name)
{
    for (auto& f : m_openFiles) {
        if (std::strcmp(f->name.GetText(), name ? name : "") == 0) {
            Remove(f.get());
            return;
        }
    }
}

bool PLXTextFileManager::WriteScrambled(FILE* stream, const char* text, const std::string& key)
{
    std::string out = "\"";
    size_t n = std::strlen(text);
    for (size_t i = 0; i < n; ++i) {
        char c = char(text[i] ^ key[i % key.size()]);
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return std::fwrite(out.data(), 1, out.size(), stream) == out.size();
}

bool PLXTextFileManager::WriteEntry(TextFile& file, const char* path, const char* text, bool append, bool comma,
                                    bool quote, bool lineEndBefore, bool scramble, const char* password)
{
    if (!file.stream)
        return false;
    const EntryPlace place = SeekToEnd(file);
    size_t put = 0;
    const bool ok = PutEntry(file, place, text, append, comma, quote, lineEndBefore, scramble, password, put);
    return FinishEntry(file, path, place, ok ? 0 : 1, 1, put, append);
}

PLXTextFileManager::EntryPlace PLXTextFileManager::SeekToEnd(TextFile& file)
{
    EntryPlace place;
    // A stream that only appends has nothing to go back to, and once it has
    // put bytes in the file the file is known not to be empty.
    if (file.appendOnly && file.written) {
        place.length = 1;
        return place;
    }
    FILE* s = file.stream;
    place.position = std::ftell(s);
    place.restore = true;
    std::fseek(s, 0, SEEK_END);
    place.length = std::ftell(s);
    return place;
}

bool PLXTextFileManager::PutEntry(TextFile& file, const EntryPlace& place, const char* text, bool append, bool comma,
                                  bool quote, bool lineEndBefore, bool scramble, const char* password, size_t& put)
{
    FILE* s = file.stream;
    std::string value = text ? text : "";
    bool ok = true;
    auto emit = [&](const char* bytes, size_t n) {
        const size_t wrote = std::fwrite(bytes, 1, n, s);
        put += wrote;
        ok = wrote == n && ok;
    };
    if (append) {
        if (lineEndBefore && place.length > 0)
            emit("\r\n", 2);
        if (comma && !lineEndBefore && !file.lineEnded && place.length > 0)
            emit(",", 1);
        if (quote && !scramble) {
            std::string quoted = "\"";
            for (char c : value) {
                quoted += c;
                if (c == '"')
                    quoted += '"';
            }
            quoted += '"';
            value.swap(quoted);
        }
    }
    if (scramble) {
        const bool wrote = WriteScrambled(s, value.c_str(), Key(password));
        ok = wrote && ok;
        if (wrote)
            put += 2; // the quotes at least
    } else {
        std::string lines;
        lines.reserve(value.size() + 8);
        for (char c : value) {
            if (c == '\n')
                lines += '\r';
            lines += c;
        }
        emit(lines.data(), lines.size());
    }
    return ok;
}

bool PLXTextFileManager::FinishEntry(TextFile& file, const char* path, const EntryPlace& place, int failed,
                                     int entries, size_t put, bool append)
{
    FILE* s = file.stream;
    if (std::fflush(s) != 0)
        failed = entries; // each entry's own flush would have failed
    const bool ok = failed == 0;
    if (ok && put > 0)
        file.written = true;
    for (int i = 0; i < failed; ++i)
        RKTRACE("Text file write failed: %s (%s)\n", path ? path : "", std::strerror(errno));
    if (append) {
        if (place.restore && place.position >= 0)
            std::fseek(s, place.position, SEEK_SET);
    } else {
        Close(path);
    }
    return ok;
}

std::string PLXTextFileManager::ReadScrambled(FILE* stream, const std::string& key)
{
    std::string out;
    int c;
    while ((c = std::getc(stream)) != EOF && c != '"') {
    }
    if (c == EOF)
        return out;
    size_t k = 0;
    while ((c = std::getc(stream)) != EOF) {
        if (c == '"') {
            int next = std::getc(stream);
            if (next != '"')
                break;
        }
        out += char(c ^ key[k % key.size()]);
        ++k;
    }
    return out;
}

std::string PLXTextFileManager::ReadAll(TextFile& file, bool scramble, const char* password)
{
    file.fieldPending = false;
    if (!file.stream)
        return std::string();
    if (scramble)
        return ReadScrambled(file.stream, Key(password));
    std::string out;
    int c;
    while ((c = std::getc(file.stream)) != EOF)
        if (c != '\r')
            out += char(c);
    return out;
}

void PLXTextFileManager::SkipLine(TextFile& file)
{
    if (!file.stream)
        return;
    if (file.fieldPending) {
        file.fieldPending = false;
        std::fseek(file.stream, -1, SEEK_CUR);
    }
    int c;
    int quotes = 0;
    while ((c = std::getc(file.stream)) != EOF) {
        if (c == '"')
            ++quotes;
        else if (c == '\n' && quotes % 2 == 0)
            break;
    }
}

std::string PLXTextFileManager::ReadLine(TextFile& file, bool quote, bool scramble, const char* password)
{
    std::string out;
    if (file.fieldPending) {
        SkipLine(file);
        file.fieldPending = false;
    }
    FILE* s = file.stream;
    if (!s)
        return out;
    int c;
    if (scramble) {
        // The value's own bytes stand as they are: no quote pairs to undo.
        out = ReadScrambled(s, Key(password));
        while ((c = std::getc(s)) != EOF && c != '\n') {
        }
        return out;
    }
    int quotes = 0;
    while ((c = std::getc(s)) != EOF) {
        if (c == '"')
            ++quotes;
        if (c == '\n' && (!quote || quotes % 2 == 0))
            break;
        if (c != '\r')
            out += char(c);
    }
    if (quote)
        out = out.size() <= 2 ? std::string() : out.substr(1, out.size() - 2);
    PLXTextFileManagerText::CollapseQuotes(out);
    return out;
}

std::string PLXTextFileManager::ReadField(TextFile& file, bool quote, bool scramble, const char* password)
{
    file.fieldPending = true;
    std::string out;
    FILE* s = file.stream;
    if (!s)
        return out;
    if (scramble)
        return ReadScrambled(s, Key(password));
    int c;
    if (!quote) {
        int quotes = 0;
        while ((c = std::getc(s)) != EOF) {
            if (c == '"')
                ++quotes;
            if (c == ',' || c == '\n') {
                if (quotes % 2 == 0)
                    break;
                continue;
            }
            if (c != '\r')
                out += char(c);
        }
        PLXTextFileManagerText::CollapseQuotes(out);
        return out;
    }
    while ((c = std::getc(s)) != EOF && c != '"') {
    }
    if (c == EOF)
        return out;
    while ((c = std::getc(s)) != EOF) {
        if (c == '"') {
            int next = std::getc(s);
            if (next == '"') {
                out += '"';
                continue;
            }
            if (next != EOF && next != ',' && next != '\n') {
                while ((c = std::getc(s)) != EOF && c != ',' && c != '\n') {
                }
            }
            return out;
        }
        if (c != '\r')
            out += char(c);
    }
    // The end of the file before the closing quote.
    if (!out.empty())
        out.pop_back();
    return out;
}

void PLXTextFileManager::Write(const char* name, const char* text, bool scramble, const char* password)
{
    if (TextFile* f = Find(name)) {
        f->lineEnded = false;
        WriteEntry(*f, f->name.GetText(), text, true, false, false, false, scramble, password);
    }
}

void PLXTextFileManager::WriteLine(const char* name, const char* text, bool quote, bool scramble,
                                   const char* password)
{
    TextFile* f = Find(name);
    if (!f)
        return;
    // The text and the line end after it, carried to the file by one flush.
    if (f->stream) {
        const EntryPlace place = SeekToEnd(*f);
        size_t put = 0;
        int failed = PutEntry(*f, place, text, true, false, quote, false, scramble, password, put) ? 0 : 1;
        EntryPlace end = place;
        end.length = place.length + long(put);
        failed += PutEntry(*f, end, "", true, false, false, true, false, password, put) ? 0 : 1;
        FinishEntry(*f, f->name.GetText(), place, failed, 2, put, true);
    }
    f->lineEnded = true;
}

void PLXTextFileManager::WriteField(const char* name, const char* text, bool quote, bool scramble,
                                    const char* password)
{
    if (TextFile* f = Find(name)) {
        WriteEntry(*f, f->name.GetText(), text, true, true, quote, false, scramble, password);
        f->lineEnded = false;
    }
}

void PLXTextFileManager::Read(const char* name, RKString& out, bool scramble, const char* password)
{
    out.Empty();
    if (TextFile* f = Find(name))
        out = PLXTextFileManagerText::ToRKString(ReadAll(*f, scramble, password));
}

void PLXTextFileManager::ReadLineByName(const char* name, RKString& out, bool quote, bool scramble,
                                        const char* password)
{
    out.Empty();
    if (TextFile* f = Find(name))
        out = PLXTextFileManagerText::ToRKString(ReadLine(*f, quote, scramble, password));
}

void PLXTextFileManager::ReadFieldByName(const char* name, RKString& out, bool quote, bool scramble,
                                         const char* password)
{
    out.Empty();
    if (TextFile* f = Find(name))
        out = PLXTextFileManagerText::ToRKString(ReadField(*f, quote, scramble, password));
}

void PLXTextFileManager::GotoFirstLine(const char* name)
{
    if (TextFile* f = Find(name)) {
        if (f->stream)
            std::rewind(f->stream);
        f->fieldPending = false;
    }
}

void PLXTextFileManager::GotoNextLine(const char* name)
{
    if (TextFile* f = Find(name)) {
        SkipLine(*f);
        f->fieldPending = false;
    }
}

bool PLXTextFileManager::EndOfFile(const char* name)
{
    TextFile* f = Find(name);
    return f && f->stream && std::feof(f->stream);
}

RKString PLXTextFileManager::ResolvePassword(const char* password, PLXScriptGlobalObject* scope)
{
    size_t n = password ? std::strlen(password) : 0;
    if (n >= 2 && password[0] == '<' && password[n - 1] == '>') {
        RKString name(password + 1, int32_t(n - 2));
        RKString text;
        if (scope && scope->HasVariable(name)) {
            RKScriptValue value;
            scope->GetVariable(name, value);
            value.ToString(text);
        }
        return text;
    }
    return RKString(password ? password : "");
}

void PLXTextFileManager::OnFileAction(const FileAction& action, PLXScriptGlobalObject* scope)
{
    const int32_t code = action.code & 0xFFFFF;
    switch (code) {
    case 1500: case 1501: case 1504: case 1505: case 1506: case 1507: case 1508: case 1509: case 1510:
        break;
    default:
        return;
    }
    RKString resolved = action.fileName;
    if (m_files) {
        PLXResourceIdentifier id;
        id.SetFileName(action.fileName.GetText(), -1);
        if (!m_files->ResolvePath(id, resolved))
            return;
    }
    const RKString path = ApplyTempFolder(resolved.GetText(), action.tempFolder);
    const RKString password = ResolvePassword(action.password.GetText(), scope);
    const char* pw = password.GetText();

    if (code == 1510) {
        Close(path.GetText());
        return;
    }
    if (code == 1500 || code == 1509) {
        RKString text;
        if (code == 1500) {
            if (scope && scope->HasVariable(action.variable)) {
                RKScriptValue value;
                scope->GetVariable(action.variable, value);
                value.ToString(text);
            }
        } else {
            text = action.text;
            if (action.substitute)
                PLXScriptVariableSubstitution::Substitute(text, scope, action.nestedSubstitution);
        }
        const bool both = action.writeMode == 2;
        TextFile* f = Open(resolved.GetText(), both, true, action.tempFolder);
        if (!f)
            return;
        WriteEntry(*f, path.GetText(), text.GetText(), both, action.comma, action.quote, action.lineEndBefore,
                   action.scramble, pw);
        if (both)
            f->lineEnded = false;
        return;
    }
    TextFile* f = Open(resolved.GetText(), true, false, action.tempFolder);
    if (!f)
        return;
    std::string text;
    switch (code) {
    case 1501:
        text = ReadAll(*f, action.scramble, pw);
        Close(path.GetText());
        break;
    case 1504:
        if (f->stream)
            std::rewind(f->stream);
        f->fieldPending = false;
        text = ReadLine(*f, action.quote, action.scramble, pw);
        break;
    case 1505:
        text = ReadLine(*f, action.quote, action.scramble, pw);
        break;
    case 1506:
        text = ReadField(*f, action.quote, action.scramble, pw);
        break;
    case 1507:
        SkipLine(*f);
        f->fieldPending = false;
        break;
    case 1508:
        if (f->stream)
            std::rewind(f->stream);
        f->fieldPending = false;
        break;
    }
    if (scope && scope->HasVariable(action.variable))
        scope->SetVariable(action.variable, RKScriptValue(text.data(), int32_t(text.size())));
}
