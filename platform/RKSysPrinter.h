#pragma once
// The layer's printer. There is no spooler of the Windows kind here. With
// RK_PRINTER naming a folder the default printer is a document store: each
// document that ends (EndDoc) becomes one PDF, FOLDER/NNNNNN.pdf (its pages
// in order at the paper's size, each page's raster a lossless image),
// listed as "NNNNNN PAGES WIDTHxHEIGHT DPI DOCUMENT" in FOLDER/documents.txt,
// and each page is kept as FOLDER/NNNNNN.png (RGB; numbered on from the
// pages the folder already lists) with a line "NNNNNN WIDTHxHEIGHT DPI
// DOCUMENT" in FOLDER/pages.txt. Without RK_PRINTER the PDF goes to the CUPS
// default destination through lp, in a real run or one that names its
// CUPS_SERVER; with neither there is no printer. An aborted document writes
// nothing. The paper is
// RK_PRINTER_PAPER=WxH@DPI in device pixels (default A4 at 150 dpi,
// 1240x1754@150). A printer context is a memory context of the paper's
// size that answers the paper's resolution and sizes in GetDeviceCaps.
#include <cstdint>
#include <string>
#include <vector>

class RKSysDC;

// DOCINFO; the names are ANSI text.
struct RKSysDocInfo {
    int32_t cbSize = 20;
    const char* lpszDocName = nullptr;
    const char* lpszOutput = nullptr;
    const char* lpszDatatype = nullptr;
    uint32_t fwType = 0;
};
inline constexpr uint32_t RKSYS_DI_APPBANDING = 0x00000001;

class RKSysPrinter {
public:
    struct Paper {
        int32_t width = 1240, height = 1754, dpi = 150;
    };
    // The paper RK_PRINTER_PAPER gives; false when it is set but unreadable
    // (the default paper is then answered).
    static bool GetPaper(Paper& paper);
    // PrintDlg's PD_RETURNDEFAULT | PD_RETURNDC: the default printer's
    // context, or null when no printer is set up (RK_PRINTER unset or not a
    // folder). Deleted with DeletePrinterDC.
    static RKSysDC* CreateDefaultPrinterDC();
    // What the print dialog offers and what the reader chose.
    struct DialogChoice {
        // In: the choice preset; out: the reader's.
        bool landscape = false;
        // "Selection" or "All pages" offered (else the selection alone).
        bool offerSelection = false;
        bool selection = true;
        // The destinations offered: the folder printer (RK_PRINTER), each
        // CUPS destination, and "Save as PDF" (the document as a file in
        // RK_PRINTER_SAVE, else the current folder); out: the one chosen.
        std::vector<std::string> destinations;
        size_t chosen = 0;
    };
    static inline const char* const kSaveAsPdf = "Save as PDF";
    // The destinations the dialog lists, the default one first.
    static std::vector<std::string> ListDestinations();
    // The layer's own print dialog, a modal window answered by keys as the
    // system's are (Up and Down move the destination, A all pages, S the
    // selection, L landscape, P portrait, Return prints, Escape cancels),
    // so headless runs answer it with scripted keys. The chosen printer's
    // context in dc; false when the reader cancels or nothing can print.
    static bool PrintDialog(uint32_t owner, DialogChoice& choice, RKSysDC*& dc);
    // The context of a destination the dialog listed; null when it cannot
    // print.
    static RKSysDC* CreatePrinterDC(const std::string& destination);
    // The paper turned (landscape) or upright; false outside a document's
    // reach (a context that is no printer's, or one inside a document).
    static bool SetOrientation(RKSysDC* dc, bool landscape);
    static bool IsPrinterDC(const RKSysDC* dc);
    static bool DeletePrinterDC(RKSysDC* dc);
    // The spooler's calls. StartDoc answers a job number above 0, the
    // others above 0 on success; all answer -1 for a context that is no
    // printer's or a call out of order (a page inside a page, a page
    // outside a document).
    static int StartDoc(RKSysDC* dc, const RKSysDocInfo* info);
    // Each page starts white.
    static int StartPage(RKSysDC* dc);
    static int EndPage(RKSysDC* dc);
    static int EndDoc(RKSysDC* dc);
    static int AbortDoc(RKSysDC* dc);
    // A line of ANSI text the open page printed (its left end on the
    // baseline, its size, in device pixels): the PDF carries it as text
    // under the page's picture. False outside a page.
    static bool AddText(RKSysDC* dc, int32_t x, int32_t baseline, int32_t size, const char* text, int count);
    // ShellExecute's "print": the file goes to the folder printer (copied
    // as FOLDER/NNNNNN.EXT and listed in documents.txt) or, without one, to
    // the CUPS default destination through lp (no shell; "--" ends the
    // options). False, with the reason, when there is no printer.
    static bool PrintFile(const char* path, std::string& error);
    // Why the last EndDoc of this context failed.
    static std::string GetError(const RKSysDC* dc);
};
