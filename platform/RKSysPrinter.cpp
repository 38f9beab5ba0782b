#include "platform/RKSysPrinter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysFrameWriter.h"
#include "platform/RKSysPath.h"
#include "platform/RKSysPdfWriter.h"
#include "platform/RKSysTempFile.h"

extern char** environ;

namespace RKSysPrinterImpl {

struct Job {
    std::string folder;      // the folder printer, or
    std::string destination; // a CUPS queue, or
    std::string saveFolder;  // the folder a saved PDF goes to
    RKSysPrinter::Paper paper;
    RKSysBitmap* page = nullptr; // selected into the context
    RKSysGdiObject* previous = nullptr;
    bool inDocument = false, inPage = false;
    std::string document;
    std::vector<std::vector<uint32_t>> pages; // finished pages, top row first
    std::vector<RKSysPdfWriter::Text> pageText;           // the open page's text lines
    std::vector<std::vector<RKSysPdfWriter::Text>> texts; // each finished page's
    std::string error;
    int jobNumber = 0;
};

std::mutex g_printerLock;
std::map<const RKSysDC*, std::unique_ptr<Job>> g_printerJobs;
int g_printerNextJob = 1;

Job* FindJob(const RKSysDC* dc)
{
    auto it = g_printerJobs.find(dc);
    return it == g_printerJobs.end() ? nullptr : it->second.get();
}

// The lines of a list the folder holds already.
int ListedLines(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return 0;
    int lines = 0;
    for (int c; (c = std::fgetc(f)) != EOF;)
        if (c == '\n')
            ++lines;
    std::fclose(f);
    return lines;
}

// Runs a program found on the path with an argument vector (no shell) and
// waits for it; its standard output goes to output when given. The exit
// status, or -1 when it could not run.
int Run(const std::vector<std::string>& args, std::string* output)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipefd[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        if (pipe(pipefd) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    }
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
    if (!output)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(pipefd[1]);
        if (spawned == 0) {
            char buffer[512];
            for (ssize_t n; (n = read(pipefd[0], buffer, sizeof buffer)) != 0;) {
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                if (output->size() < 65536)
                    output->append(buffer, size_t(n));
            }
        }
        close(pipefd[0]);
    }
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The CUPS default destination, asked of lpstat; "" when there is none or
// no scheduler answers.
std::string DefaultDestination()
{
    std::string text;
    if (Run({"lpstat", "-d"}, &text) != 0)
        return std::string();
    const std::string mark = "system default destination: ";
    const size_t at = text.find(mark);
    if (at == std::string::npos)
        return std::string();
    std::string name = text.substr(at + mark.size());
    name = name.substr(0, name.find_first_of("\r\n"));
    return name;
}

// Whether a run may reach a CUPS scheduler: a real one, or a headless one
// that names its server (tests); headless runs otherwise never print.
bool UsesCups()
{
    std::string value;
    if (RKSysGetEnvironmentVariable("CUPS_SERVER", value) && !value.empty())
        return true;
    return !(RKSysGetEnvironmentVariable("RK_DISPLAY", value) && value == "headless");
}

bool SaveText(const std::string& path, const std::string& bytes, std::string& error)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok)
        error = "printer: cannot write " + path;
    return ok;
}

// A file into the folder printer (copied, numbered and listed) or to the
// CUPS queue through lp.
bool Deliver(const std::string& folder, const std::string& destination, const std::string& bytes,
             const std::string& extension, const std::string& description, std::string& error)
{
    if (!folder.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d", ListedLines(folder + "/documents.txt") + 1);
        if (!SaveText(folder + "/" + name + extension, bytes, error))
            return false;
        std::FILE* list = std::fopen((folder + "/documents.txt").c_str(), "a");
        if (!list) {
            error = "printer: cannot append to " + folder + "/documents.txt";
            return false;
        }
        std::fprintf(list, "%s %s\n", name, description.c_str());
        std::fclose(list);
        return true;
    }
    RKSysFile file;
    std::string path;
    if (!RKSysCreateTempFile(nullptr, "RKP", file, path)) {
        error = "printer: no temporary file for the print job";
        return false;
    }
    const std::string native = file.GetNativePath();
    file.Close();
    bool ok = SaveText(native, bytes, error);
    if (ok && Run({"lp", "-d", destination, "-s", "--", native}, nullptr) != 0) {
        error = "printer: lp did not take the job for " + destination;
        ok = false;
    }
    unlink(native.c_str());
    return ok;
}


// A document saved as a PDF file of its name in the folder, never over a
// file that is there already.
bool SaveDocument(const std::string& folder, const std::string& document, const std::string& bytes,
                  std::string& error)
{
    std::string base;
    for (char c : document)
        base += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    if (base.empty() || base == "." || base == "..")
        base = "document";
    for (int n = 1; n < 1000; ++n) {
        const std::string path =
            folder + "/" + base + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".pdf";
        std::FILE* f = std::fopen(path.c_str(), "wbx");
        if (!f) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) == 0 && ok)
            return true;
        unlink(path.c_str());
        break;
    }
    error = "printer: cannot save the document in " + folder;
    return false;
}

RKSysDC* MakeContext(const std::string& folder, const std::string& destination, const std::string& saveFolder)
{
    auto job = std::make_unique<Job>();
    job->folder = folder;
    job->destination = destination;
    job->saveFolder = saveFolder;
    RKSysPrinter::GetPaper(job->paper);
    job->page = RKSysBitmap::CreateDeviceBitmap(job->paper.width, job->paper.height, 32);
    if (!job->page)
        return nullptr;
    RKSysDC* dc = RKSysDC::CreateCompatibleDC(nullptr);
    if (!dc) {
        RKSysGdiObject::DeleteObject(job->page);
        return nullptr;
    }
    job->previous = dc->SelectObject(job->page);
    dc->SetResolution(job->paper.dpi, job->paper.dpi);
    std::lock_guard<std::mutex> hold(g_printerLock);
    g_printerJobs[dc] = std::move(job);
    return dc;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace RKSysPrinterImpl

using namespace RKSysPrinterImpl;

bool RKSysPrinter::GetPaper(Paper& paper)
{
    paper = Paper();
    std::string text;
    if (!RKSysGetEnvironmentVariable("RK_PRINTER_PAPER", text) || text.empty())
        return true;
    int w = 0, h = 0, dpi = 0;
    char end = 0;
    // Sides above 8192 pixels would make pages of hundreds of megabytes.
    if (std::sscanf(text.c_str(), "%dx%d@%d%c", &w, &h, &dpi, &end) != 3 || w <= 0 || h <= 0 || w > 8192 ||
        h > 8192 || dpi <= 0 || dpi > 4800)
        return false;
    paper.width = w;
    paper.height = h;
    paper.dpi = dpi;
    return true;
}

RKSysDC* RKSysPrinter::CreateDefaultPrinterDC()
{
    std::string folder;
    if (RKSysGetEnvironmentVariable("RK_PRINTER", folder) && !folder.empty())
        return IsFolder(folder) ? MakeContext(folder, std::string(), std::string()) : nullptr;
    const std::string destination = UsesCups() ? DefaultDestination() : std::string();
    return destination.empty() ? nullptr : MakeContext(std::string(), destination, std::string());
}

std::vector<std::string> RKSysPrinter::ListDestinations()
{
    std::vector<std::string> list;
    std::string folder;
    if (RKSysGetEnvironmentVariable("RK_PRINTER", folder) && IsFolder(folder))
        list.push_back("folder:" + folder);
    if (UsesCups()) {
        const std::string preferred = DefaultDestination();
        if (!preferred.empty())
            list.push_back("cups:" + preferred);
        std::string text;
        if (Run({"lpstat", "-e"}, &text) == 0) {
            size_t at = 0;
            while (at < text.size()) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos)
                    end = text.size();
                std::string name = text.substr(at, end - at);
                while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
                    name.pop_back();
                if (!name.empty() && name != preferred && list.size() < 64)
                    list.push_back("cups:" + name);
                at = end + 1;
            }
        }
    }
    list.push_back(kSaveAsPdf);
    return list;
}

RKSysDC* RKSysPrinter::CreatePrinterDC(const std::string& destination)
{
    if (destination.rfind("folder:", 0) == 0) {
        const std::string folder = destination.substr(7);
        return IsFolder(folder) ? MakeContext(folder, std::string(), std::string()) : nullptr;
    }
    if (destination.rfind("cups:", 0) == 0)
        return destination.size() > 5 ? MakeContext(std::string(), destination.substr(5), std::string()) : nullptr;
    if (destination == kSaveAsPdf) {
        std::string folder;
        if (!RKSysGetEnvironmentVariable("RK_PRINTER_SAVE", folder) || folder.empty())
            folder = ".";
        return IsFolder(folder) ? MakeContext(std::string(), std::string(), folder) : nullptr;
    }
    return nullptr;
}

bool RKSysPrinter::SetOrientation(RKSysDC* dc, bool landscape)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    Job* job = FindJob(dc);
    if (!job || job->inDocument)
        return false;
    Paper& paper = job->paper;
    if ((paper.width > paper.height) == landscape || paper.width == paper.height)
        return true;
    RKSysBitmap* turned = RKSysBitmap::CreateDeviceBitmap(paper.height, paper.width, 32);
    if (!turned)
        return false;
    dc->SelectObject(turned);
    RKSysGdiObject::DeleteObject(job->page);
    job->page = turned;
    std::swap(paper.width, paper.height);
    return true;
}

bool RKSysPrinter::IsPrinterDC(const RKSysDC* dc)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    return FindJob(dc) != nullptr;
}

bool RKSysPrinter::DeletePrinterDC(RKSysDC* dc)
{
    std::unique_ptr<Job> job;
    {
        std::lock_guard<std::mutex> hold(g_printerLock);
        auto& jobs = RKSysPrinterImpl::g_printerJobs;
        auto it = jobs.find(dc);
        if (it == jobs.end())
            return false;
        job = std::move(it->second);
        jobs.erase(it);
    }
    // A document still open is abandoned, as the spooler does.
    if (job->previous)
        dc->SelectObject(job->previous);
    RKSysGdiObject::DeleteObject(job->page);
    return RKSysDC::DeleteDC(dc);
}

int RKSysPrinter::StartDoc(RKSysDC* dc, const RKSysDocInfo* info)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    Job* job = FindJob(dc);
    if (!job || job->inDocument)
        return -1;
    job->inDocument = true;
    job->inPage = false;
    job->pages.clear();
    job->error.clear();
    job->texts.clear();
    job->document = info && info->lpszDocName ? RKSysAnsiToUtf8(info->lpszDocName) : std::string();
    for (char& c : job->document)
        if (c == '\n' || c == '\r')
            c = ' ';
    job->jobNumber = RKSysPrinterImpl::g_printerNextJob++;
    return job->jobNumber;
}

int RKSysPrinter::StartPage(RKSysDC* dc)
{
    Job* job;
    {
        std::lock_guard<std::mutex> hold(g_printerLock);
        job = FindJob(dc);
        if (!job || !job->inDocument || job->inPage)
            return -1;
        job->inPage = true;
        job->pageText.clear();
    }
    RKSysBitmap* page = job->page;
    for (int32_t y = 0; y < page->GetHeight(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(page->Row(y));
        std::fill(row, row + page->GetWidth(), 0x00FFFFFFu);
    }
    return 1;
}

int RKSysPrinter::EndPage(RKSysDC* dc)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    Job* job = FindJob(dc);
    if (!job || !job->inPage)
        return -1;
    job->inPage = false;
    RKSysBitmap* page = job->page;
    const int32_t w = page->GetWidth(), h = page->GetHeight();
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(page->Row(y));
        std::copy(row, row + w, pixels.begin() + ptrdiff_t(y) * w);
    }
    job->pages.push_back(std::move(pixels));
    job->texts.push_back(std::move(job->pageText));
    job->pageText.clear();
    return 1;
}

int RKSysPrinter::EndDoc(RKSysDC* dc)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    Job* job = FindJob(dc);
    if (!job || !job->inDocument)
        return -1;
    job->inDocument = false;
    job->inPage = false;
    std::vector<std::vector<uint32_t>> pages = std::move(job->pages);
    job->pages.clear();
    std::vector<std::vector<RKSysPdfWriter::Text>> texts = std::move(job->texts);
    job->texts.clear();
    if (pages.empty())
        return 1;
    // One PDF a document, the pages in order at the paper's size.
    std::vector<const uint32_t*> rasters;
    for (const std::vector<uint32_t>& page : pages)
        rasters.push_back(page.data());
    const Paper& paper = job->paper;
    std::string pdf;
    if (!RKSysPdfWriter::Write(pdf, rasters, paper.width, paper.height, paper.dpi, job->document, job->error, &texts))
        return -1;
    char description[64];
    std::snprintf(description, sizeof description, "%d %dx%d %d ", int(pages.size()), paper.width, paper.height,
                  paper.dpi);
    if (!job->saveFolder.empty())
        return SaveDocument(job->saveFolder, job->document, pdf, job->error) ? 1 : -1;
    if (!Deliver(job->folder, job->destination, pdf, ".pdf", description + job->document, job->error))
        return -1;
    if (job->folder.empty())
        return 1;
    // The folder printer keeps the page rasters too.
    int number = ListedLines(job->folder + "/pages.txt");
    std::FILE* list = pages.empty() ? nullptr : std::fopen((job->folder + "/pages.txt").c_str(), "a");
    if (!pages.empty() && !list) {
        job->error = "printer: cannot append to " + job->folder + "/pages.txt";
        return -1;
    }
    int result = 1;
    for (const std::vector<uint32_t>& page : pages) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d", ++number);
        if (!RKSysFrameWriter::WritePng(job->folder + "/" + name + ".png", page.data(), paper.width, paper.height,
                                        paper.width * 4, job->error)) {
            result = -1;
            break;
        }
        std::fprintf(list, "%s %dx%d %d %s\n", name, paper.width, paper.height, paper.dpi, job->document.c_str());
    }
    if (list)
        std::fclose(list);
    return result;
}

int RKSysPrinter::AbortDoc(RKSysDC* dc)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    Job* job = FindJob(dc);
    if (!job || !job->inDocument)
        return -1;
    job->inDocument = false;
    job->inPage = false;
    job->pages.clear();
    job->texts.clear();
    return 1;
}

bool RKSysPrinter::AddText(RKSysDC* dc, int32_t x, int32_t baseline, int32_t size, const char* text, int count)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    Job* job = FindJob(dc);
    if (!job || !job->inPage || !text || count < 0)
        return false;
    RKSysPdfWriter::Text line;
    line.x = x;
    line.baseline = baseline;
    line.size = size;
    line.utf8 = RKSysAnsiToUtf8(std::string(text, size_t(count)).c_str());
    job->pageText.push_back(std::move(line));
    return true;
}

bool RKSysPrinter::PrintFile(const char* path, std::string& error)
{
    std::string native;
    if (!path || !RKSysResolvePath(path, native)) {
        error = "printer: no such file";
        return false;
    }
    std::string folder, destination;
    struct stat st;
    if (RKSysGetEnvironmentVariable("RK_PRINTER", folder) && !folder.empty()) {
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = "printer: RK_PRINTER names no folder";
            return false;
        }
    } else {
        folder.clear();
        destination = UsesCups() ? DefaultDestination() : std::string();
        if (destination.empty()) {
            error = "printer: no printer";
            return false;
        }
        // The queue reads the file itself; no shell sees its name.
        if (Run({"lp", "-d", destination, "-s", "--", native}, nullptr) != 0) {
            error = "printer: lp did not take " + native;
            return false;
        }
        return true;
    }
    std::FILE* in = std::fopen(native.c_str(), "rb");
    if (!in) {
        error = "printer: cannot read " + native;
        return false;
    }
    std::string bytes;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        bytes.append(buffer, n);
    std::fclose(in);
    const size_t slash = native.rfind('/');
    const std::string base = native.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = base.rfind('.');
    std::lock_guard<std::mutex> hold(g_printerLock);
    return Deliver(folder, std::string(), bytes, dot == std::string::npos ? std::string() : base.substr(dot),
                   "file " + base, error);
}

std::string RKSysPrinter::GetError(const RKSysDC* dc)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    const Job* job = FindJob(dc);
    return job ? job->error : std::string();
}
