// The card table under Wine: binding, current cell, in-place editing, zoom, events, painting.
#include "runtime/card_table.h"
#include "runtime/card_print.h"

#include <commctrl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/card/default_card.h"
#include "core/text/text_convert.h"
#include "runtime/tests/test_support.h"

namespace kelvra {
namespace {

using rt::test::Host;

// Gives each test a fresh host window, the default card and a table bound to it. The table gets
// the address of card_, so TearDown destroys the window while the card still exists. table_ is a
// plain pointer that the fixture does not delete.
class CardTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_window_ = std::make_unique<Host>(900, 700, L"host", false);
    host_ = host_window_->hwnd();
    ASSERT_NE(host_, nullptr);
    std::string error;
    ASSERT_TRUE(card_.Load(DefaultCardFile(), &error)) << error;
    table_ = CardTable::Create(host_, 100, 10, 10, 860, 640);
    ASSERT_NE(table_, nullptr);
    table_->Bind(&card_);
  }
  void TearDown() override { host_window_.reset(); }

  void Pump() { rt::test::PumpPending(); }

  std::unique_ptr<Host> host_window_;
  HWND host_ = nullptr;
  CardTable* table_ = nullptr;
  CardSheet card_;
};

// SendMessageW returns after the window has handled the message, so the checks can follow directly
// without pumping. The first character goes to the table and opens the editor; the next one and
// Enter go to the editor window, which exists only from then on. Enter stores the text and moves
// from (2, 2) to (3, 2).
TEST_F(CardTableTest, TypingEditsTheCurrentCellAndEnterMovesDown) {
  std::vector<std::pair<int, int>> moves;
  std::vector<std::string> edits;
  table_->onCurrentCellChanged = [&](int r, int c) { moves.push_back({r, c}); };
  table_->onCellEdited = [&](int, int, const std::string& t) { edits.push_back(t); };
  ASSERT_TRUE(table_->SetCurrentCell(2, 2));
  EXPECT_EQ(CardTable::FromWindow(table_->Window()), table_);
  SendMessageW(table_->Window(), WM_CHAR, L'张', 0);
  ASSERT_TRUE(table_->IsEditing());
  SendMessageW(table_->EditorWindow(), WM_CHAR, L'3', 0);
  SendMessageW(table_->EditorWindow(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(table_->IsEditing());
  EXPECT_EQ(card_.CellText(2, 2), "张3") << GbkToUtf8(card_.CellText(2, 2));
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(table_->CurrentRow(), 3);
  EXPECT_EQ(table_->CurrentColumn(), 2);
  // Looking at the last move alone leaves open whether SetCurrentCell(2, 2) reported one of its
  // own.
  EXPECT_EQ(moves.back(), std::make_pair(3, 2));

  // Esc drops what was typed.
  SendMessageW(table_->Window(), WM_CHAR, L'x', 0);
  // After Esc the cell stays empty and the edit count stays at 1, so a dropped edit must not raise
  // onCellEdited.
  SendMessageW(table_->EditorWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(card_.CellText(3, 2), "");
  EXPECT_EQ(edits.size(), 1u);
}

// A cell can be current without being editable: both SetCurrentCell calls on the label and the
// photo succeed, and BeginEdit refuses afterwards. Cells outside the card, such as row 0 or column
// 99, are refused by SetCurrentCell itself.
TEST_F(CardTableTest, ReadOnlyAndPictureCellsAreNotEdited) {
  ASSERT_TRUE(table_->SetCurrentCell(2, 1));  // a label
  EXPECT_FALSE(table_->BeginEdit());
  ASSERT_TRUE(table_->SetCurrentCell(4, 7));  // inside the merged photo area
  EXPECT_EQ(table_->CurrentRow(), 2) << "a merged area is addressed by its first cell";
  EXPECT_FALSE(table_->BeginEdit());
  EXPECT_FALSE(table_->SetCurrentCell(0, 1));
  EXPECT_FALSE(table_->SetCurrentCell(2, 99));
}

TEST_F(CardTableTest, ZoomScalesCellsAndClicksFindTheCell) {
  RECT a = table_->CellRect(2, 2);
  table_->SetZoom(200);
  RECT b = table_->CellRect(2, 2);
  // Edges are whole pixels, so doubling the zoom may miss the exact double by a little; 2 pixels
  // are allowed.
  EXPECT_NEAR(b.right - b.left, 2 * (a.right - a.left), 2);
  EXPECT_NEAR(b.bottom - b.top, 2 * (a.bottom - a.top), 2);
  table_->SetZoom(100);
  // This comparison has no tolerance, so the column width must divide into whole pixels: 260 units
  // would give exactly 100.
  EXPECT_EQ(card_.ColumnWidth(2) / 2.6, (a.right - a.left)) << "2.6 units a pixel";

  int downs = 0, wheels = 0, clicks = 0;
  table_->onLeftButtonDown = [&](POINT) { ++downs; };
  table_->onWheel = [&](int) { ++wheels; };
  table_->onClick = [&](int, int) { ++clicks; };
  RECT r = table_->CellRect(3, 4);
  // CellRect and the mouse message both use the table's client coordinates. The 5 pixels keep the
  // click off the cell's border.
  SendMessageW(table_->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 5, r.top + 5));
  EXPECT_EQ(table_->CurrentRow(), 3);
  EXPECT_EQ(table_->CurrentColumn(), 4);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks, 1);
  r = table_->CellRect(5, 6);
  // With Shift held the click sets the end of the selection, which is read through its own
  // getters.
  SendMessageW(table_->Window(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT,
               MAKELPARAM(r.left + 5, r.top + 5));
  EXPECT_EQ(table_->SelectionEndRow(), 5);
  EXPECT_EQ(table_->SelectionEndColumn(), 6);
  SendMessageW(table_->Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(wheels, 1);
}

// A window that extends the table's procedure sees the editor asking for its colours.
LRESULT CALLBACK ExtendedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  // An edit control sends this message to its parent, so a count above zero shows that the table
  // is the editor's parent and that a subclass sees the request. The message is then passed on, so
  // the table still answers it.
  if (msg == WM_CTLCOLOREDIT) ++*reinterpret_cast<int*>(data);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

TEST_F(CardTableTest, AnExtendedProcedureSeesTheEditorColourRequest) {
  int asked = 0;
  // The data is the address of a local, so the subclass has to be removed before the test returns.
  // Removal needs the same procedure and the same id, 7.
  SetWindowSubclass(table_->Window(), ExtendedProc, 7, reinterpret_cast<DWORD_PTR>(&asked));
  // A hidden window is not painted, and without painting the editor would not ask for its colours.
  ShowWindow(host_, SW_SHOW);
  table_->SetCurrentCell(2, 2);
  ASSERT_TRUE(table_->BeginEdit());
  UpdateWindow(table_->Window());
  // Forces the editor to erase and paint at once instead of waiting for a later WM_PAINT.
  RedrawWindow(table_->EditorWindow(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  Pump();
  EXPECT_GT(asked, 0);
  table_->EndEdit(false);
  RemoveWindowSubclass(table_->Window(), ExtendedProc, 7);
}

// What the record card and the card designer call on the table besides: the scale they set
// (136 by default), the in-place edit placed over its cell where a field picker is put, the
// edit's commands seen by an extended procedure, the selection's end, double clicks, and a
// photo drawn in its picture cell.
struct SeenByExtension {
  // Every EN_CHANGE is counted in both fields, so changes can never exceed commands.
  int commands = 0;
  int changes = 0;
};

LRESULT CALLBACK CommandProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  auto* seen = reinterpret_cast<SeenByExtension*>(data);
  // lParam holds the control's window for control notifications and is 0 for menus and
  // accelerators, which are left out here. The notification code is in the high word of wParam.
  if (msg == WM_COMMAND && lp != 0) {
    ++seen->commands;
    if (HIWORD(wp) == EN_CHANGE) ++seen->changes;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// The parts run in order on one table: zoom limits, editor position and commands, selection end,
// double click, photo. Zoom is put back to 100 early because the photo check relies on it.
TEST_F(CardTableTest, ScaleEditorPlaceCommandsSelectionAndPhoto) {
  table_->SetZoom(136);
  EXPECT_EQ(table_->Zoom(), 136);
  // A zoom below the minimum is raised to 10, not refused.
  table_->SetZoom(5);
  EXPECT_EQ(table_->Zoom(), 10);
  table_->SetZoom(100);

  SeenByExtension seen;
  SetWindowSubclass(table_->Window(), CommandProc, 9, reinterpret_cast<DWORD_PTR>(&seen));
  ASSERT_TRUE(table_->SetCurrentCell(2, 2));
  ASSERT_TRUE(table_->BeginEdit());
  RECT cell = table_->CellRect(2, 2);
  // A RECT is laid out as two POINTs, so mapping 2 points converts both corners. The cell starts
  // in the table's client coordinates and the editor in screen coordinates (the null window
  // below); both end in the host's, where they can be compared.
  MapWindowPoints(table_->Window(), host_, reinterpret_cast<POINT*>(&cell), 2);
  RECT edit;
  GetWindowRect(table_->EditorWindow(), &edit);
  MapWindowPoints(nullptr, host_, reinterpret_cast<POINT*>(&edit), 2);
  EXPECT_NEAR(edit.left, cell.left, 1);  // where the field picker goes, in window coordinates
  EXPECT_NEAR(edit.top, cell.top, 1);
  EXPECT_NEAR(edit.right, cell.right, 1);
  SendMessageW(table_->EditorWindow(), WM_CHAR, L'7', 0);
  EXPECT_GT(seen.changes, 0);
  EXPECT_GE(seen.commands, seen.changes);
  table_->EndEdit(true);
  EXPECT_EQ(card_.CellText(2, 2), "7");
  RemoveWindowSubclass(table_->Window(), CommandProc, 9);

  table_->SetSelectionEnd(4, 6);
  EXPECT_EQ(table_->SelectionEndRow(), 4);
  EXPECT_EQ(table_->SelectionEndColumn(), 6);
  table_->SetSelectionEnd(99, 1);  // no such cell: unchanged
  EXPECT_EQ(table_->SelectionEndRow(), 4);

  std::vector<std::pair<int, int>> doubles;
  table_->onDoubleClick = [&](int r, int c) { doubles.emplace_back(r, c); };
  RECT r34 = table_->CellRect(3, 4);
  POINT inside = {r34.left + 4, r34.top + 4};
  int row = 0, col = 0;
  // CellAt is the inverse of CellRect: a point 4 pixels inside cell (3, 4) must lead back to row
  // 3, column 4.
  ASSERT_TRUE(table_->CellAt(inside, &row, &col));
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 4);
  SendMessageW(table_->Window(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(inside.x, inside.y));
  ASSERT_EQ(doubles.size(), 1u);
  EXPECT_EQ(doubles[0], std::make_pair(3, 4));
  // Closes an edit the double click may have opened, without storing it, before the card is
  // changed directly.
  table_->EndEdit(false);

  // The photo cell of the default card: picture mode 3 with the person's picture.
  int pr = 0, pc = 0;
  // The break leaves only the inner loop; the test of pr in the outer condition ends the search at
  // the first photo cell.
  for (int i = 1; i <= card_.RowCount() && !pr; ++i)
    for (int j = 1; j <= card_.ColumnCount(); ++j)
      if (card_.Cell(i, j).pictureMode == 3) {
        pr = i;
        pc = j;
        break;
      }
  ASSERT_GT(pr, 0) << "the default card has a photo cell";
  card_.SetPicture(pr, pc, rt::test::SolidPng(30, 40, Gdiplus::Color(255, 220, 20, 20)));
  // The table is at zoom 100 and the sheet is painted at scale 1.0 from (0, 0), so the table's
  // rectangle also locates the photo in the bitmap.
  RECT photo = table_->CellRect(pr, pc);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // Made from the screen DC on purpose: a new memory DC holds a monochrome bitmap, and one
  // compatible with it would have no colours.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 860, 640);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all = {0, 0, 860, 640};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  CardTable::PaintSheet(mem, card_, 1.0, 0, 0);
  COLORREF middle = GetPixel(mem, (photo.left + photo.right) / 2, (photo.top + photo.bottom) / 2);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  // The limits leave room for scaling around the picture's (220, 20, 20). A white background would
  // pass the red check but fail green and blue.
  EXPECT_GT(GetRValue(middle), 180);
  EXPECT_LT(GetGValue(middle), 80);
  EXPECT_LT(GetBValue(middle), 80);
}

TEST_F(CardTableTest, PaintsTheCardWithBordersAndTexts) {
  card_.SetCellText(2, 2, "2024001");
  card_.SetCellText(2, 4, "张三");
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  // The negative height makes row 0 the top row, so the pixel at (x, y) is simply element y * 840
  // + x of bits; 32-bit rows need no padding.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 840, -620, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  RECT all = {0, 0, 840, 620};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  CardTable::PaintSheet(mem, card_, 1.0, 0, 0, 2, 2);
  // GDI may batch its drawing, so it must be flushed before the pixels are read straight from
  // memory.
  GdiFlush();
  auto pixel = [&](int x, int y) { return static_cast<uint32_t*>(bits)[y * 840 + x] & 0xFFFFFF; };
  // A box border runs along the top of row 2; the title row above has none.
  RECT r = table_->CellRect(3, 3);
  // The low byte of a pixel is blue, which is enough to tell dark from light in black drawing on
  // white.
  auto dark = [&](int x, int y) { return (pixel(x, y) & 0xFF) < 128; };
  EXPECT_TRUE(dark(r.left + 10, r.top));
  EXPECT_FALSE(dark(r.left + 10, 5));
  // Some dark text pixels inside the 姓名 value cell.
  RECT v = table_->CellRect(2, 4);
  int inked = 0;
  // The 2-pixel inset keeps the cell's borders out of the count. The limit of 200, looser than the
  // 128 used for borders, also counts the grey edges of smoothed letters.
  for (int y = v.top + 2; y < v.bottom - 2; ++y)
    for (int x = v.left + 2; x < v.right - 2; ++x) inked += (pixel(x, y) & 0xFF) < 200;
  EXPECT_GT(inked, 20);
  SelectObject(mem, old);
  EXPECT_TRUE(rt::test::SaveBitmapPng(dib, rt::test::OutputFolder() + "\\card_table.png"));
  old = SelectObject(mem, dib);
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

// Six rows of 100 on pages of 250 give 1-2, 3-4 and 5-6, as 200 fits and 300 does not. With rows
// 2-3 merged, a break after row 2 would cut the merge, so the first page keeps row 1 alone.
TEST(CardPrint, PagesBreakBetweenRowsThatNoMergeSpans) {
  CardSheet s(6, 2);
  for (int r = 1; r <= 6; ++r) s.SetRowHeight(r, 100);
  // 250 px a page: two rows fit, a third does not.
  auto pages = CardPageRows(s, 1.0, 250);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], std::make_pair(1, 2));
  EXPECT_EQ(pages[2], std::make_pair(5, 6));
  // Rows 2-3 merged: the break moves up to before row 2.
  s.Merge(2, 1, 3, 2);
  pages = CardPageRows(s, 1.0, 250);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(pages[0], std::make_pair(1, 1));
  EXPECT_EQ(pages[1].first, 2);
  // Half the scale: everything on one page.
  EXPECT_EQ(CardPageRows(s, 0.4, 250).size(), 1u);
  // A sheet without rows has no pages, not one blank page.
  EXPECT_EQ(CardPageRows(CardSheet(), 1.0, 250).size(), 0u);
}

TEST(CardPrint, TheDefaultCardFitsOnePortraitPage) {
  CardSheet card;
  std::string error;
  ASSERT_TRUE(card.Load(DefaultCardFile(), &error));
  // With no DC and page -1 the call serves for its return value, the number of pages.
  EXPECT_EQ(DrawCardPage(nullptr, card, -1, 0, 0, 714, 1043), 1);
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

// A timer procedure takes no user data, so the test and ClosePreview share these globals. The test
// sets g_owner before it starts the timer and reads the other two once the preview has returned.
HWND g_previewSeen = nullptr;
bool g_ownerDisabled = false;
HWND g_owner = nullptr;

void CALLBACK ClosePreview(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until it is killed, so it is stopped before anything else to run just once.
  KillTimer(nullptr, id);
  // Only this thread's preview: another test process may show one at the same time.
  g_previewSeen = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(hwnd, cls, 64);
        // The class name identifies the preview; returning FALSE ends the enumeration at the first
        // match.
        if (wcscmp(cls, L"KelvraCardPreview") != 0) return TRUE;
        g_previewSeen = hwnd;
        return FALSE;
      },
      0);
  // Read before Esc is sent, because closing the preview enables the owner again.
  g_ownerDisabled = !IsWindowEnabled(g_owner);
  if (g_previewSeen) SendMessageW(g_previewSeen, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST(CardPrint, PreviewIsModalAndPrintingWithoutAPrinterFailsClearly) {
  CardSheet card;
  std::string error;
  ASSERT_TRUE(card.Load(DefaultCardFile(), &error));
  g_owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The timer has to be set first, since PreviewCardSheet does not return until the preview
  // closes; its message loop dispatches the timer. Without a window the id 0 is ignored and
  // Windows picks one, which ClosePreview receives. GetEnvironmentVariableW returns the needed
  // size, so a variable that is set gives 3000 ms instead of 200.
  SetTimer(nullptr, 0, GetEnvironmentVariableW(L"KELVRA_SLOW_PREVIEW", nullptr, 0) ? 3000 : 200,
           ClosePreview);
  PreviewCardSheet(g_owner, card);
  EXPECT_NE(g_previewSeen, nullptr);
  EXPECT_TRUE(g_ownerDisabled);
  // The preview must give the owner back enabled; otherwise the window would stay dead to input.
  EXPECT_TRUE(IsWindowEnabled(g_owner));
  DestroyWindow(g_owner);

  // The test prefix has no printer: the default-printer path must say so, not report success.
  error.clear();
  EXPECT_FALSE(PrintCardSheet(nullptr, card, false, &error));
  EXPECT_FALSE(error.empty());
  // A printer named that does not exist is reported too.
  error.clear();
  EXPECT_FALSE(PrintCardSheetOn(L"no such printer here", L"", card, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kelvra
