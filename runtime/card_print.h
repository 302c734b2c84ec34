// Printing and print preview of a card sheet: the sheet is fitted to the page width and cut
// into pages at row boundaries that no merged area spans.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/card/card_sheet.h"

namespace kelvra {

// Row ranges (first, last) of each page when the sheet is drawn at `scale` onto pages whose
// printable height is `pageHeight` pixels. A row taller than a page gets a page of its own.
std::vector<std::pair<int, int>> CardPageRows(const CardSheet& sheet, double scale, int pageHeight);

// Draws page `page` (from 0) into a printable area of width x height pixels at (x, y);
// returns the number of pages.
int DrawCardPage(HDC dc, const CardSheet& sheet, int page, int x, int y, int width, int height);

// Prints on the default printer, or on the one chosen in the print dialog. False with a reason
// when there is no printer, the dialog was cancelled or the job failed.
bool PrintCardSheet(HWND owner, const CardSheet& sheet, bool showDialog, std::string* error);

// Prints on the named printer without a dialog; with `outputFile` the printer's output goes into
// that file. False with a reason when the printer cannot be opened or the job failed.
bool PrintCardSheetOn(const std::wstring& printerName, const std::wstring& outputFile,
                      const CardSheet& sheet, std::string* error);

// Tells a print that did not go through: the owner of the message and its text.
using PrintFailureTeller = std::function<void(HWND owner, const std::string& text)>;

// Shows the pages in a modal preview window owned by `owner`, with 打印 and 关闭 buttons. A print
// from it that fails is told through `tellFailure` (the program's message box), by default in
// the runtime's message box with the error icon.
void PreviewCardSheet(HWND owner, const CardSheet& sheet, PrintFailureTeller tellFailure = {});

}  // namespace kelvra
