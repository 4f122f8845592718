/*
 * Runs the stage-text play as a model that works with or without a window. reload turns the
 * recorded page table into grid rows. Keys, buttons and counter clicks that pick a row end in
 * rowChange, which sets the page number and then either draws the item at once or, while the
 * screens play, starts the play again after a short wait. The shared state sits in textPlay,
 * textDraw and layout, and the steps outward go through TextPlayCalls.
 */
#include "consoles/textplay.h"

#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "render/textdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm::consoles {

namespace {

constexpr int RowWaitMs = 100;   // black screen, then play from the chosen page
constexpr int StopWaitMs = 1000; // stop, then the console top-most again
constexpr int32_t HelpText = 10065;
constexpr int32_t PageStepHeight = 500; // windows above it move up five pixels a step

template <class F, class... A>
void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

void report(const std::exception &e)
{
    QM_ProPlay_MsgBox_Info(QString::fromUtf8(e.what()), 48, QM_ProPlay_Lang_Text(1));
}

// Runs a handler with its errors shown in the error box.
template <class F>
void trapped(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        report(e);
    }
}

// Returns at once; the action runs after the caller has left, so it must not capture the caller's
// locals by reference.
void later(int ms, std::function<void()> action)
{
    const TextPlayCalls &c = textPlay().calls;
    if (c.Later)
        c.Later(ms, std::move(action));
    else
        QTimer::singleShot(ms, std::move(action));
}

// A reference, not a copy: TextPlay_Playing writes the new state through it.
int16_t &playConsole()
{
    TextPlayState &t = textPlay();
    return t.calls.Play_Console ? t.calls.Play_Console() : t.Own_PlayConsole;
}

// Grid_Rows includes the heading: 13 rows mean 12 as the last data row. The floor of 1 keeps the
// clamps in the callers valid.
int32_t lastRow()
{
    return std::max<int32_t>(1, textPlay().Grid_Rows - 1);
}

void counterShow()
{
    TextPlayState &t = textPlay();
    const TextDrawState &td = textDraw();
    t.Grid_Counter = QStringLiteral("%1/%2").arg(td.Text_PageNo).arg(td.Text_PageCount);
    call(t.calls.Counter_Refresh);
}

// The grid's rows from the recorded pages, the cursor on row 1.
void reload()
{
    TextPlayState &t = textPlay();
    TextDrawState &td = textDraw();
    const LayoutState &lay = layout();
    // While the screens play the rows are those of item 0, otherwise those of the current item.
    t.Text_ShowItem = sys().Play_State != 0 ? 0 : lay.Cur_File;
    QString text;
    if (lay.Cur_Screen >= 1 && lay.Cur_Screen <= Max_Screen && lay.Cur_Page >= 1 && lay.Cur_Page < PageSlots &&
        t.Text_ShowItem >= 0 && t.Text_ShowItem < WinSlots)
        text = lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen).FileText(itemSlot(t.Text_ShowItem, 0));
    const int32_t count = std::max<int32_t>(0, td.Text_PageCount);
    if (TextPlay_Mode() == TextMode_PictureUp) {
        t.Grid_Rows = 2;
        t.Grid_Numbers.assign(1, QStringLiteral("1 "));
        t.Grid_Texts.assign(1, QString());
    } else {
        TextPlay_Rows(text, td.Text_PageStarts, count, t.Grid_Numbers, t.Grid_Texts);
        // Twelve texts give 13 rows with the heading; none or one gives 2, and the resize below
        // then adds an empty data row if there was none.
        t.Grid_Rows = int32_t(t.Grid_Texts.size()) > 1 ? int32_t(t.Grid_Texts.size()) + 1 : 2;
        t.Grid_Numbers.resize(size_t(t.Grid_Rows - 1));
        t.Grid_Texts.resize(size_t(t.Grid_Rows - 1));
        if (t.Grid_Numbers.front().isEmpty())
            t.Grid_Numbers.front() = QStringLiteral("1 "); // nothing recorded: one empty row
    }
    // Marks the table as listed. Without this rowChange would reload at each call and throw the
    // cursor back to row 1.
    td.Text_PageTableState = 0;
    t.Grid_Row = 1;
    t.Grid_TopRow = 1;
    td.Text_PageNo = 1;
    call(t.calls.Grid_Refresh);
    call(t.calls.Cursor_Refresh);
    counterShow();
}

// The row change on row (the grid already stands on it).
void rowChange(int32_t row)
{
    TextPlayState &t = textPlay();
    TextDrawState &td = textDraw();
    if (td.Text_PageTableState > 0) {
        reload();
        row = 1;
    }
    t.Grid_Row = std::clamp<int32_t>(row, 1, lastRow());
    // With nothing recorded the grid still has row 1, but Text_PageCount is 0: the cursor is set
    // and nothing is drawn or played.
    if (row < 1 || row > td.Text_PageCount)
        return;
    const LayoutState &lay = layout();
    const int16_t s = lay.Cur_Screen;
    call(t.calls.Screen_Black, s);
    td.Text_PageNo = row;
    t.Text_ShowItem = lay.Cur_File;
    // Each change takes the next number and the waiting action keeps its own. If rows 3, 4 and 5
    // are chosen within 100 ms, three actions come due but only the one for row 5 plays.
    const uint32_t serial = ++t.Row_Serial;
    if (sys().Play_State != 0) {
        call(t.calls.Screen_Black, s);
        t.Row_Pending = true;
        later(RowWaitMs, [serial] {
            TextPlayState &t = textPlay();
            if (serial != t.Row_Serial)
                return; // a newer row change took its place
            t.Row_Pending = false;
            trapped([&] {
                call(t.calls.Screen_Play_Key, int16_t(0), int16_t(0));
                call(t.calls.Grid_Focus);
            });
        });
    } else {
        t.Row_Pending = false;
        QString &state = play::Win_State(0, 1, s);
        fillTo(state, 100);
        setColumns(state, 1, 4, zeroPadded(td.Text_PageNo, 4));
        call(t.calls.Item_Draw, s, lay.Cur_Page, int16_t(0), t.Text_ShowItem);
    }
    counterShow();
}

// The cursor one row on (Enter), keeping rows above it in view.
void rowDown()
{
    TextPlayState &t = textPlay();
    if (t.Grid_Row >= lastRow())
        return;
    // From row 6 on the view moves with the cursor: on row 6 with top row 1, Enter gives row 7 and
    // top row 2, leaving five rows above.
    if (t.Grid_Row >= 6)
        t.Grid_TopRow = std::min(t.Grid_TopRow + 1, lastRow());
    const int32_t row = t.Grid_Row + 1;
    t.Grid_Row = row;
    // The grid moves first and does not report this move back, so the row change has to be run
    // here.
    call(t.calls.Cursor_Refresh);
    rowChange(row);
}

void rowTo(int32_t row)
{
    TextPlayState &t = textPlay();
    row = std::clamp<int32_t>(row, 1, lastRow());
    if (row == t.Grid_Row)
        return;
    t.Grid_Row = row;
    // Only pulls the top row up. For a jump down, say from row 1 to 12, it stays and the grid
    // scrolls the current row into view.
    t.Grid_TopRow = std::min(t.Grid_TopRow, row);
    call(t.calls.Cursor_Refresh);
    rowChange(row);
}

void moveUp()
{
    call(textPlay().calls.Screen_Play_Key, int16_t(0), layout().Cur_Screen);
}

} // namespace

TextPlayState &textPlay()
{
    return ctx().get<TextPlayState>();
}

int16_t TextPlay_Mode()
{
    // Column 23 holds one digit: 2 gives TextMode_Line, while 7, a letter or an empty result gives
    // TextMode_Normal.
    const QString c = columns(textDraw().Opt_TextConsole, 23, 1);
    if (c.isEmpty() || !c[0].isDigit())
        return TextMode_Normal;
    const int16_t m = int16_t(c[0].digitValue());
    return m > TextMode_PictureUp ? int16_t(TextMode_Normal) : m;
}

// Page i runs from its own start to the next one, so the table needs one entry more than there are
// pages. Starts 1, 11, 21 with count 2 and a text of 15 characters give characters 1 to 10 and 11
// to 15. With count 5 the same table still gives two pages.
void TextPlay_Rows(const QString &text, const std::vector<int32_t> &starts, int32_t count,
                   std::vector<QString> &numbers, std::vector<QString> &texts)
{
    numbers.clear();
    texts.clear();
    // Only pages whose start and end the table holds.
    const int32_t pages = std::clamp<int32_t>(count, 0, std::max<int32_t>(0, int32_t(starts.size()) - 1));
    numbers.reserve(size_t(pages));
    texts.reserve(size_t(pages));
    const qsizetype n = text.size();
    for (int32_t i = 1; i <= pages; ++i) {
        // 1-based positions; a start or end outside the text is cut to it.
        const qsizetype from = std::clamp<qsizetype>(qsizetype(starts[size_t(i - 1)]) - 1, 0, n);
        const qsizetype to = std::clamp<qsizetype>(qsizetype(starts[size_t(i)]) - 1, from, n);
        numbers.push_back(QString::number(i) + u' ');
        texts.push_back(text.mid(from, to - from));
    }
}

void LIST_UpDn_Refresh()
{
    trapped([] {
        // Row 1 is run only if the cursor stood elsewhere; from row 1 the list is renewed without
        // a draw or play. reload has zeroed the table state, so rowChange does not list a second
        // time.
        const int32_t before = textPlay().Grid_Row;
        reload();
        if (before != 1)
            rowChange(1); // the cursor moved back to row 1
    });
}

void GridText_RowColChange(int32_t row)
{
    trapped([&] { rowChange(row); });
}

void SSpGridNo_Click()
{
    // Runs the current row again even though it has not changed, which rowTo would refuse.
    trapped([] { rowChange(textPlay().Grid_Row); });
}

bool GridText_KeyPress(int key)
{
    bool taken = false;
    trapped([&] {
        if (key == 13) {
            rowDown();
            taken = true;
        } else if (key == 32) {
            if (TextPlay_Mode() == TextMode_Line)
                ToolbarMenu_ButtonClick(TextTool_MoveUp);
            else
                rowDown();
            taken = true;
        }
    });
    return taken;
}

// Up, Down and the page keys are not taken; the table moves its own cursor for them and reports
// through GridText_RowColChange. Enter without Ctrl is left for GridText_KeyPress.
bool GridText_KeyDown(int qtKey, bool ctrl)
{
    bool taken = false;
    trapped([&] {
        switch (qtKey) {
        case Qt::Key_End:
            rowTo(lastRow());
            taken = true;
            break;
        case Qt::Key_Home:
            rowTo(1);
            taken = true;
            break;
        case Qt::Key_Right:
            moveUp(); // also in mode 1, where button 4 is disabled
            taken = true;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ctrl) {
                call(textPlay().calls.Screen_Black, layout().Cur_Screen);
                taken = true;
            }
            break;
        default:
            break;
        }
    });
    return taken;
}

void TextPlay_Tools_Apply()
{
    TextPlayState &t = textPlay();
    const int16_t m = TextPlay_Mode();
    t.Tool_PageEnabled = m == TextMode_Normal || m == TextMode_Page;
    t.Tool_MoveEnabled = m != TextMode_Page;
    t.Points_Visible = m == TextMode_Line || m == TextMode_PictureUp;
    call(t.calls.Tools_Refresh);
}

void OptWork_Click(int16_t index)
{
    // While Sys_Loading is 0 neither the setting nor the item changes; this also holds for the
    // call at the end of TextPlay_New.
    if (sys().Sys_Loading == 0)
        return;
    trapped([&] {
        if (index < TextMode_Normal || index > TextMode_PictureUp)
            return;
        TextDrawState &td = textDraw();
        fillTo(td.Opt_TextConsole, 50);
        setColumns(td.Opt_TextConsole, 23, 1, QString::number(index));
        LayoutState &lay = layout();
        const int16_t s = lay.Cur_Screen, p = lay.Cur_Page, w = lay.Cur_Win, f = lay.Cur_File;
        // Mode 0 is stored but leaves the item's columns as they are. The other modes need indices
        // inside the tables, as these select the record below.
        if (index != TextMode_Normal && s >= 1 && s <= Max_Screen && p >= 1 && p < PageSlots && w >= 0 &&
            w < WinSlots && f >= 0 && f < std::as_const(lay).Win_FileCount(w, p, s)) {
            PageRecord &rec = lay.Page_Rec(p, s);
            QString &move = rec.FileMove(itemSlot(f, w));
            fillTo(move, 50);
            // Both column groups are written together: a switch from mode 1 to 2 would otherwise
            // leave 999999 in columns 21 to 26.
            if (index == TextMode_Page) {
                setColumns(move, 1, 4, QStringLiteral("0001"));
                setColumns(move, 21, 6, QStringLiteral("999999"));
            } else {
                setColumns(move, 1, 4, QStringLiteral("0002"));
                setColumns(move, 21, 6, QStringLiteral("000000"));
            }
            // A height of exactly 500 leaves columns 27 to 30 alone; 501 sets them.
            if (std::as_const(rec).WinHeight(w) > PageStepHeight)
                setColumns(move, 27, 4, QStringLiteral("0005"));
        }
        TextPlay_Tools_Apply();
    });
}

void ComboWork_Click(const QString &text)
{
    if (sys().Sys_Loading == 0)
        return;
    trapped([&] {
        // A value of 120.6 becomes 121, -5 becomes 0 and 250000 becomes 99999.
        const double v = std::nearbyint(textValue(text));
        const int32_t points = std::isfinite(v) ? int32_t(std::clamp(v, 0.0, 99999.0)) : 0;
        TextDrawState &td = textDraw();
        fillTo(td.Opt_TextConsole, 50);
        setColumns(td.Opt_TextConsole, 24, 5, zeroPadded(points, 5));
        // Text_LineStep has 16 bits: 40000 points stay 40000 in the settings but give 32767 here.
        td.Text_LineStep = int16_t(std::min(points, 32767)); // the renderer works the distance out when it draws
    });
}

void TextPlay_New()
{
    // The item adder opens its dialogs (the picture chooser, the item's
    // editor): never inside the start-up, which then waits on them unattended.
    if (sys().Sys_Started != -1) {
        textDraw().Text_PageTableState = 2;
        return;
    }
    trapped([] {
        const TextPlayCalls &c = textPlay().calls;
        const int16_t m = TextPlay_Mode();
        if (m == TextMode_Page || m == TextMode_Line) {
            textDraw().Text_PageTableState = 2;
            call(c.Tools_AddFile, int16_t(1));
            LayoutState &lay = layout();
            // Read after the adder has returned, so that the indices are those it left behind;
            // they may be out of range, hence the checks.
            const int16_t s = lay.Cur_Screen, p = lay.Cur_Page, w = lay.Cur_Win, f = lay.Cur_File;
            if (s >= 1 && s <= Max_Screen && p >= 1 && p < PageSlots && w >= 0 && w < WinSlots && f >= 0 &&
                f < std::as_const(lay).Win_FileCount(w, p, s)) {
                QString &move = lay.Page_Rec(p, s).FileMove(itemSlot(f, w));
                fillTo(move, 50);
                setColumns(move, 1, 4, QStringLiteral("0001"));
            }
            LIST_UpDn_Refresh();
        } else {
            call(c.Tools_AddFile, int16_t(3));
        }
    });
    OptWork_Click(TextPlay_Mode());
}

void ToolbarMenu_ButtonClick(int16_t button)
{
    trapped([&] {
        TextPlayState &t = textPlay();
        const int16_t m = TextPlay_Mode();
        // The same rules as in TextPlay_Tools_Apply, checked again because Space and other callers
        // get here without passing a button's enabled state.
        const bool pageOn = m == TextMode_Normal || m == TextMode_Page, moveOn = m != TextMode_Page;
        switch (button) {
        case TextTool_Files:
            call(t.calls.Frame_Files_Toggle);
            break;
        case TextTool_PageUp:
            if (pageOn && t.Grid_Row >= 2)
                rowTo(t.Grid_Row - 1);
            break;
        case TextTool_PageDown:
            if (pageOn && t.Grid_Row < lastRow())
                rowTo(t.Grid_Row + 1);
            break;
        case TextTool_MoveUp:
            if (moveOn)
                moveUp();
            break;
        case TextTool_Settings:
            call(t.calls.Frame_Settings_Toggle);
            break;
        case TextTool_Black:
            call(t.calls.Screen_Black, layout().Cur_Screen);
            break;
        case TextTool_Play:
            TextPlay_Playing();
            if (!t.calls.Grid_Visible || t.calls.Grid_Visible())
                call(t.calls.Grid_Focus);
            break;
        case TextTool_Help:
            call(t.calls.Help_Info, HelpText);
            break;
        default:
            break;
        }
    });
}

void TextPlay_Playing()
{
    trapped([] {
        TextPlayState &t = textPlay();
        int16_t &live = playConsole();
        if (live == 0) {
            live = 1;
            call(t.calls.Frame_Settings_Hide);
            t.Play_Image = true;
            call(t.calls.Tools_Refresh);
            call(t.calls.Main_Playing, int16_t(0));
            return;
        }
        // Column 21 holding 1 asks for the password before a stop. With PassUser_Ask empty the
        // answer counts as a refusal.
        if (columns(textDraw().Opt_TextConsole, 21, 1) == u"1") {
            // A refused or cancelled password keeps the play running.
            if (!t.calls.PassUser_Ask || t.calls.PassUser_Ask(0, 0) != 1)
                return;
        }
        // Reached only with the stop allowed; nothing was changed before this, so the early return
        // leaves play and picture as they were.
        live = 0;
        t.Play_Image = false;
        call(t.calls.Tools_Refresh);
        call(t.calls.PlayBar_Key, int16_t(5));
        t.Stop_Pending = true;
        later(StopWaitMs, [] {
            TextPlayState &t = textPlay();
            t.Stop_Pending = false;
            call(t.calls.Console_TopMost);
        });
    });
}

} // namespace qm::consoles
