#include "platform/RKSysPrinter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "platform/RKSysBitmap.h"
#include "platform/RKSysCodePage.h"
#include "platform/RKSysDC.h"
#include "platform/RKSysEnvironment.h"
#include "platform/RKSysFrameWriter.h"

namespace RKSysPrinterImpl {

struct Job {
    std::string folder;
    RKSysPrinter::Paper paper;
    RKSysBitmap* page = nullptr; // selected into the context
    RKSysGdiObject* previous = nullptr;
    bool inDocument = false, inPage = false;
    std::string document;
    std::vector<std::vector<uint32_t>> pages; // finished pages, top row first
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

// The pages the folder lists already.
int ListedPages(const std::string& folder)
{
    std::FILE* f = std::fopen((folder + "/pages.txt").c_str(), "r");
    if (!f)
        return 0;
    int lines = 0;
    for (int c; (c = std::fgetc(f)) != EOF;)
        if (c == '\n')
            ++lines;
    std::fclose(f);
    return lines;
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
    struct stat st;
    if (!RKSysGetEnvironmentVariable("RK_PRINTER", folder) || folder.empty() || stat(folder.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return nullptr;
    auto job = std::make_unique<Job>();
    job->folder = folder;
    GetPaper(job->paper);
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
    RKSysPrinterImpl::g_printerJobs[dc] = std::move(job);
    return dc;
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
    int number = ListedPages(job->folder);
    std::FILE* list = pages.empty() ? nullptr : std::fopen((job->folder + "/pages.txt").c_str(), "a");
    if (!pages.empty() && !list) {
        job->error = "printer: cannot append to " + job->folder + "/pages.txt";
        return -1;
    }
    const Paper& paper = job->paper;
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
    return 1;
}

std::string RKSysPrinter::GetError(const RKSysDC* dc)
{
    std::lock_guard<std::mutex> hold(g_printerLock);
    const Job* job = FindJob(dc);
    return job ? job->error : std::string();
}
