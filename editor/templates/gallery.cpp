/*
 * Runs the template gallery as free functions over one GalleryState. Window events change the
 * fixed-width settings string S or the highlighted index, and from there the current page record.
 * Controls that alter geometry lead to QM_Opt_ModePage_PicPage_WinApply, those that alter looks to
 * QM_Opt_ModePage_Win_Style; both go on through PicPage_WinInit, which redraws, labels the windows
 * and finishes the step. Undo works on three page copies that share one screen and page key, so
 * they have to be taken for the current page before it changes. Results go back to the window
 * through the hooks.
 */
#include "editor/templates/gallery.h"

#include "editor/templates/gallery_window.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "render/controls.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QFont>

#include <algorithm>
#include <exception>
#include <vector>

namespace qm::editor::templates {

namespace {

using mainwin::view;

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

void errorBox(const QString &what)
{
    if (auto &h = gallery().hooks.Error_Box)
        h(what);
    else
        QM_ProPlay_MsgBox_Info(what, MB_Warning, text(1));
}

void errorBox(const std::exception &e)
{
    errorBox(QString::fromUtf8(e.what()));
}

void viewChanged()
{
    if (auto &h = gallery().hooks.View_Changed)
        h();
}

// The current page record and its window count, with the selection checked.
PageRecord &currentPage()
{
    LayoutState &st = layout();
    checkScreen(st.Cur_Screen);
    checkPage(st.Cur_Page);
    return st.Page_Rec(st.Cur_Page, st.Cur_Screen);
}

// Returned by reference, so that an application or Undo can write the new window count straight
// into the layout.
int16_t &currentCount()
{
    LayoutState &st = layout();
    checkScreen(st.Cur_Screen);
    checkPage(st.Cur_Page);
    return st.Page_WinCount(st.Cur_Page, st.Cur_Screen);
}

// A count from a document held to the window slots there are.
int slotsOf(int16_t count)
{
    return std::clamp<int>(count, 0, WinSlots);
}

// The three copies share one screen and page key, which each call moves to the current page.
// Taking a single copy on a new page would therefore make the other two pass as copies of that
// page; callers check copiesHere() first and take all three when it fails.
void takeCopy(int slot)
{
    GalleryState &g = gallery();
    const LayoutState &st = layout();
    GalleryCopy &c = g.copies.at(size_t(slot));
    c.rec = currentPage();
    c.winCount = currentCount();
    g.copyScreen = st.Cur_Screen;
    g.copyPage = st.Cur_Page;
}

bool copiesHere()
{
    const GalleryState &g = gallery();
    const LayoutState &st = layout();
    return g.copyScreen == st.Cur_Screen && g.copyPage == st.Cur_Page;
}

void takeAllCopies()
{
    for (int i = 0; i < 3; ++i)
        takeCopy(i);
}

void redraw()
{
    if (auto &h = gallery().hooks.Win_PageList)
        h(layout().Cur_Screen);
}

// Template_Editing is compared with exactly 1, the value an application sets; every other value
// counts as not editing.
bool editing()
{
    return renderState().Template_Editing == 1;
}

// Hides the number labels on the current page. It does not look at the editing flag, so
// PicPage_WinInit(0) can clear that flag first and still get the labels hidden.
void hideLabels()
{
    const LayoutState &st = layout();
    ScreenRender *sr = nullptr;
    // A screen whose render state cannot be reached has no labels to hide, so the exception ends
    // the call quietly instead of reaching the operator as an error.
    try {
        sr = &screenRender(st.Cur_Screen);
    } catch (...) {
        return;
    }
    const int made = sr->Win_ControlCount[size_t(Screen_FormKind())][1];
    // The page may list more windows than there are controls made on the canvas. With 6 windows
    // and 4 controls the loop stops at 4.
    const int n = std::min(slotsOf(st.Page_WinCount(st.Cur_Page, st.Cur_Screen)), made);
    ControlForm *form = nullptr;
    for (int i = 0; i < n; ++i) {
        WinControlSet &set = Win_Controls(i, 1, st.Cur_Screen);
        if (!set.WinLabelBox)
            break;
        set.WinLabelBox->visible = false;
        if (set.WinBox)
            form = set.WinBox->form;
    }
    Form_Changed(form);
}

// Puts a number in the middle of each window of the current page. With always false it works only
// during template editing; Undo passes true to get the labels whatever the flag says.
void showLabels(bool always)
{
    if (!always && !editing())
        return;
    const LayoutState &st = layout();
    const PageRecord &rec = std::as_const(st).Page_Rec(st.Cur_Page, st.Cur_Screen);
    const double z = sys().Play_Zoom;
    const int side = int(roundHalfEven(32.0 * z));
    const int32_t language = lang().Sys_Lang[0];
    ControlForm *form = nullptr;
    const int n = slotsOf(st.Page_WinCount(st.Cur_Page, st.Cur_Screen));
    for (int i = 0; i < n; ++i) {
        WinControlSet &set = Win_Controls(i, 1, st.Cur_Screen);
        LabelControl *l = set.WinLabelBox;
        if (!l)
            continue;
        l->transparent = false;
        l->backColor = 0x800000;
        l->foreColor = 0xFFFFFF;
        l->alignment = 2;
        QFont f;
        if (!lang().Sys_FontName.isEmpty())
            f.setFamily(lang().Sys_FontName);
        f.setPointSizeF(std::max(1.0, 23.0 * z));
        l->font = f;
        const double w = roundHalfEven(double(rec.WinWidth(i)) * z);
        const double h = roundHalfEven(double(rec.WinHeight(i)) * z);
        // The label is a square of 32 page pixels, scaled and centred in the scaled window. A
        // window 400 wide at zoom 0.5 gives w = 200 and side = 16, so the label's left is (200 -
        // 16) / 2 = 92.
        l->place = QRect(int(roundHalfEven((w - 32.0 * z) / 2.0)), int(roundHalfEven((h - 32.0 * z) / 2.0)),
                         side, side);
        l->caption = ModePage_LabelText(i, language);
        l->visible = true;
        if (set.WinBox)
            form = set.WinBox->form;
    }
    Form_Changed(form);
}

// Ends every completed change: copy 2 takes the page as it now stands, and the slot goes to 2 so
// that the next Undo starts its cycle at copy 0. It must run after the page record has its final
// values, or copy 2 would hold a half-made step.
void finish()
{
    GalleryState &g = gallery();
    LayoutState &st = layout();
    st.Screen_Modified.at(size_t(st.Cur_Screen)) = 1;
    g.ModePage_UndoSlot = 2;
    takeCopy(2);
    ModePage_WriteText(mainwin::cfg().OptionString, g.ModePage_Text);
}

void close()
{
    bool cancel = false;
    Form_QueryUnload(cancel, 0);
}

// An application can be asked for before the gallery was ever opened, so both entry points call
// this to have S and the index set up first.
void ensureLoaded()
{
    if (!gallery().loaded)
        QM_Opt_ModePage_PicPage_Load();
}

// Upper case hexadecimal, filled with blanks on the right to the eight columns of a colour field:
// 255 becomes "FF" and six blanks.
QString hexField(uint32_t v)
{
    return QString::number(v, 16).toUpper().leftJustified(8, u' ', true);
}

// S is brought to its full width before the write, so that a short or empty S still keeps every
// field in its own columns. Columns count from 1.
void setS(int col, int len, const QString &value)
{
    QString &S = gallery().ModePage_Text;
    S = S.leftJustified(ModePage_TextWidth, u' ', true);
    setColumns(S, col, len, value);
}

} // namespace

GalleryState &gallery()
{
    return ctx().get<GalleryState>();
}

// A window with a parent is deleted by that parent, so only a parentless one is deleted here. The
// QPointer is null once the window has gone by another way.
GalleryState::~GalleryState()
{
    if (window && !window->parent())
        delete window.data();
}

// ---- what the controls show -------------------------------------------------------------

Settings Gallery_Settings()
{
    return parseSettings(gallery().ModePage_Text);
}

int Gallery_StyleIndex()
{
    const int v = int(textValue(columns(gallery().ModePage_Text, 7, 1)));
    return v >= 0 && v <= 4 ? v : 0;
}

int Gallery_GapIndex()
{
    const int v = int(textValue(columns(gallery().ModePage_Text, 4, 2)));
    return v >= 0 && v <= 50 ? v : 0;
}

bool Gallery_Centre()
{
    return columns(gallery().ModePage_Text, 3, 1) == QStringLiteral("1");
}

uint32_t Gallery_BorderColour()
{
    return uint32_t(colourValue(columns(gallery().ModePage_Text, 8, 8)));
}

uint32_t Gallery_Background()
{
    return uint32_t(colourValue(columns(gallery().ModePage_Text, 16, 8)));
}

// Five previews to a row, 80 pixels apart across and 50 down. Preview 7 is column 2 of row 1: left
// 20 + 2 * 80 = 180, top 50 + 50 = 100.
int Preview_Left(int j)
{
    return 20 + (j % 5) * (Preview_Width + 20);
}

int Preview_Top(int j)
{
    return 50 + (j / 5) * (Preview_Height + 10);
}

// The circled numbers lie in two separate Unicode runs, hence the switch at i = 20: slot 19 gives
// 0x2473 and slot 20 gives 0x3251. Slots past 30 fall back to decimal digits.
QString ModePage_LabelText(int i, int32_t language)
{
    if (language == 2052 && i >= 0 && i <= 30) {
        // ① .. ⑳, then ㉑ .. ㉛.
        const char16_t c = i < 20 ? char16_t(0x2460 + i) : char16_t(0x3251 + (i - 20));
        return QString(QChar(c));
    }
    return QString::number(i + 1);
}

// ---- presenter ---------------------------------------------------------------------------

void QM_Opt_ModePage_PicPage_Load()
{
    GalleryState &g = gallery();
    // The handlers stay idle while the window loads; the loading flag is
    // given back as it was (a load without a refresh after it must not
    // leave every window's handlers idle).
    SysGlobals &sy = sys();
    const int16_t loading = sy.Sys_Loading;
    sy.Sys_Loading = 0;
    // Set before the option string is read, so a read that fails is reported once and not tried
    // again at each call of ensureLoaded().
    g.loaded = true;
    g.ModePage_Index = 0;
    try {
        const Settings s = parseSettings(ModePage_ReadText(mainwin::cfg().OptionString));
        g.ModePage_Text = s.text;
        if (!s.message.isEmpty())
            errorBox(s.message);
    } catch (const std::exception &e) {
        errorBox(e);
    }
    sy.Sys_Loading = loading;
}

void IDD_ModePage(int16_t win)
{
    GalleryState &g = gallery();
    try {
        ensureLoaded();
        // A call with win other than 1 closes a gallery that is already shown; a call with win 1
        // leaves it open and goes on to refresh it for the new page.
        if (g.visible && win != 1) {
            close();
            return;
        }
        if (win == 1 && mainwin::cfg().Opt_UserLevel < 1)
            return;
        // With the gallery hidden by its check box, a new page gets the highlighted template
        // directly and no window appears. Since LIST_UpDn is not run on this path, the application
        // takes its own page copies.
        if (win == 1 && g.hideTemplate) {
            QM_Opt_ModePage_PicPage_WinApply(g.ModePage_Index);
            return;
        }
        g.visible = true;
        g.asked = win != 1;
        if (auto &h = g.hooks.Window_Show)
            h();
        LIST_UpDn();
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

// Starts afresh on the current page. All three copies become the same page, and the applied
// template goes to -1, so a line drag does nothing until a template is applied again.
void LIST_UpDn()
{
    GalleryState &g = gallery();
    SysGlobals &s = sys();
    s.Sys_Loading = 0;
    view().ModePage_Shown = 1;
    try {
        // The labels have to go while Template_Editing still tells that they were shown; the next
        // line clears it.
        if (editing())
            hideLabels();
        renderState().Template_Editing = 0;
        g.ModePage_Applied = -1;
        takeAllCopies();
        g.undoEnabled = false;
    } catch (const std::exception &e) {
        errorBox(e);
    }
    // Non-zero lets the settings handlers act again. It stands after the catch block so that a
    // failed refresh does not leave the controls dead.
    s.Sys_Loading = -1;
    viewChanged();
}

void Form_QueryUnload(bool &cancel, int16_t unloadMode)
{
    GalleryState &g = gallery();
    if (unloadMode == 0) {
        // Cancelling turns a close into a hide: the window object and its settings live on for the
        // next opening.
        cancel = true;
        g.visible = false;
        if (auto &h = g.hooks.Window_Hide)
            h();
    }
    PicPage_WinInit(0);
    view().ModePage_Shown = 0;
    renderState().Template_Editing = 0;
}

// Moves through a grid of four rows by five and wraps at the edges: Left from 0 goes to 19, Up
// from 2 goes to 17, and Down from 17 goes back to 17 % 5 = 2. Keys that are not handled leave the
// index alone.
void PicPage_KeyDown(int key)
{
    GalleryState &g = gallery();
    int t = std::clamp<int>(g.ModePage_Index, 0, Gallery_Previews - 1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        QM_Opt_ModePage_PicPage_WinApply(int16_t(t));
        break;
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Left:
        t = t == 0 ? 19 : t - 1;
        break;
    case Qt::Key_Right:
        t = t == 19 ? 0 : t + 1;
        break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        t = t > 4 ? t - 5 : t + 15;
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        t = t < 15 ? t + 5 : t % 5;
        break;
    case Qt::Key_Home:
        t = 0;
        break;
    case Qt::Key_End:
        t = 19;
        break;
    default:
        break;
    }
    g.ModePage_Index = int16_t(t);
    viewChanged();
}

void PicPage_MouseDown(int j, int16_t button)
{
    if (j < 0 || j >= Gallery_Previews)
        return;
    gallery().ModePage_Index = int16_t(j);
    viewChanged();
    if (button == 2)
        QM_Opt_ModePage_PicPage_WinApply(int16_t(j));
}

void PicPage_DblClick(int j)
{
    if (j < 0 || j >= Gallery_Previews)
        return;
    gallery().ModePage_Index = int16_t(j);
    QM_Opt_ModePage_PicPage_WinApply(int16_t(j));
    close();
}

void Background_RightDown()
{
    close();
}

void ToolbarPlay_ButtonClick(int16_t button)
{
    GalleryState &g = gallery();
    try {
        switch (button) {
        case 1:
            QM_Opt_ModePage_PicPage_WinApply(g.ModePage_Index);
            break;
        case 2:
            if (g.undoEnabled)
                ModePage_Undo();
            break;
        case 4:
            if (auto &h = g.hooks.Help_Info)
                h(Text_GalleryHelp);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

// The gap changes the window rectangles, so the highlighted template is laid out again instead of
// just rewriting the style. Index 5 is stored as "05" in columns 4 and 5.
void ComboNo_Click(int index)
{
    if (sys().Sys_Loading == 0 || index < 0 || index > 50)
        return;
    setS(4, 2, zeroPadded(index, 2));
    QM_Opt_ModePage_PicPage_WinApply(gallery().ModePage_Index);
}

void CheckCentre_Click(bool ticked)
{
    if (sys().Sys_Loading == 0)
        return;
    setS(3, 1, ticked ? QStringLiteral("1") : QStringLiteral("0"));
    QM_Opt_ModePage_PicPage_WinApply(gallery().ModePage_Index);
}

void ComboWin_Click(int index)
{
    if (sys().Sys_Loading == 0 || index < 0 || index > 4)
        return;
    setS(7, 1, QString::number(index));
    viewChanged();
    QM_Opt_ModePage_Win_Style(0);
}

void CmdBorderColour_Click()
{
    GalleryState &g = gallery();
    if (sys().Sys_Loading == 0 || !g.hooks.Color_Pick)
        return;
    // The picker takes mode, show and check by reference, but a border has no such fields in S, so
    // these three are dummies and their results are dropped.
    int32_t value = int32_t(Gallery_BorderColour()), mode = 0, show = 0, check = 0;
    if (!g.hooks.Color_Pick(value, mode, show, check, 1))
        return;
    setS(8, 8, hexField(uint32_t(value)));
    viewChanged();
    QM_Opt_ModePage_Win_Style(1);
}

void CmdBackground_Click()
{
    GalleryState &g = gallery();
    if (sys().Sys_Loading == 0 || !g.hooks.Color_Pick)
        return;
    // All four values are read through this reference before the picker runs; the setS calls below
    // change the string it refers to.
    const QString &S = g.ModePage_Text;
    int32_t value = int32_t(Gallery_Background());
    int32_t mode = int32_t(textValue(columns(S, 24, 2)));
    int32_t show = int32_t(textValue(columns(S, 26, 2)));
    int32_t check = int32_t(textValue(columns(S, 28, 1)));
    if (!g.hooks.Color_Pick(value, mode, show, check, 0))
        return;
    setS(16, 8, hexField(uint32_t(value)));
    setS(24, 2, zeroPadded(mode, 2));
    setS(26, 2, zeroPadded(show, 2));
    setS(28, 1, zeroPadded(check, 1));
    viewChanged();
    QM_Opt_ModePage_Win_Style(2);
}

void CheckHide_Click(bool ticked)
{
    GalleryState &g = gallery();
    if (sys().Sys_Loading == 0)
        return;
    g.hideTemplate = ticked;
    if (ticked)
        close();
}

// Lays template t on the current page, styles its windows and starts template editing. A refused
// template or missing tables end it with a message, before the window count or a rectangle has
// been changed.
void QM_Opt_ModePage_PicPage_WinApply(int16_t t)
{
    GalleryState &g = gallery();
    try {
        ensureLoaded();
        LayoutState &st = layout();
        PageRecord &rec = currentPage();
        int16_t &count = currentCount();
        // A page the copies do not belong to (applied without a refresh)
        // gets them before it changes, so that Undo can bring it back.
        if (!copiesHere())
            takeAllCopies();
        // Kept apart because count is overwritten through its reference below. Windows from c up
        // to n are the ones the template added.
        const int c = slotsOf(count);
        const Settings s = parseSettings(g.ModePage_Text);
        const mainwin::ConfigState &cf = mainwin::cfg();
        const ApplyResult r = apply(t, cf.Cur_ScreenWidth, cf.Cur_ScreenHeight, s);
        int n = c;
        switch (r.outcome) {
        case ApplyOutcome::Laid:
            n = std::clamp(r.n, 0, int(WinSlots));
            count = int16_t(n);
            for (int i = 0; i < n && i < int(r.rects.size()); ++i) {
                rec.WinLeft(i) = r.rects[size_t(i)].left;
                rec.WinTop(i) = r.rects[size_t(i)].top;
                rec.WinWidth(i) = r.rects[size_t(i)].width;
                rec.WinHeight(i) = r.rects[size_t(i)].height;
            }
            break;
        // Without a template the rectangles stay and n is still the old count, so the existing
        // windows only get the style of S.
        case ApplyOutcome::NoTemplate:
            break;
        case ApplyOutcome::Refused:
        case ApplyOutcome::NoTables:
            errorBox(r.message);
            return;
        }
        const int item = std::clamp<int>(st.Cur_File, 0, ItemsPerWin - 1);
        // Offset 6 and length 17 are columns 7 to 23: one for the border style, eight for the
        // border colour and eight for the background. Columns 24 to 28 are not written by an
        // application.
        const QString style = s.text.leftJustified(ModePage_TextWidth, u' ', true).mid(6, 17);
        for (int i = 0; i < n; ++i) {
            QString &info = rec.WinInfo(i);
            fillTo(info, st.Win_InfoWidth[0]);
            // Added slots may still hold the data of an earlier, larger layout. Going from 2
            // windows to 4 clears the picture, and an existing item's file and title, in slots 2
            // and 3 so that old content does not show up again.
            if (i >= c) {
                rec.WinPic(i).clear();
                const int k = itemSlot(item, i);
                if (rec.hasItem(k)) {
                    rec.FilePic(k).clear();
                    rec.FileTitle(k).clear();
                }
            }
            setColumns(info, 7, 17, style);
        }
        st.Cur_File = 0;
        st.Screen_Modified.at(size_t(st.Cur_Screen)) = 1;
        if (auto &h = g.hooks.Tree_Refresh)
            h(st.Cur_Page);
        // These follow the tree hook on purpose of order: a refresh run from that hook through
        // LIST_UpDn would set undo, the applied template and the editing flag back.
        g.undoEnabled = true;
        g.ModePage_UndoSlot = 2;
        takeCopy(2);
        g.ModePage_Applied = t;
        renderState().Template_Editing = 1;
        PicPage_WinInit(1);
    } catch (const std::exception &e) {
        errorBox(e);
    }
    viewChanged();
}

void PicPage_WinInit(int16_t mode)
{
    try {
        switch (mode) {
        case 0:
            renderState().Template_Editing = 0;
            hideLabels();
            break;
        case 1:
            takeCopy(1);
            redraw();
            showLabels(false);
            finish();
            break;
        case 2: {
            // Only a press on an edge that moved a line changes the page.
            const mainwin::CanvasState &cs = mainwin::canvasState();
            if (cs.Edit_LineDrag != 1 || cs.Edit_DragHit == 0 || !copiesHere())
                return;
            // The state before the drag is held locally and becomes copy 1 only when a rectangle
            // really changed. A release that moved nothing thus leaves the Undo copies as they
            // were.
            GalleryCopy before{currentPage(), currentCount()};
            if (!PicPage_WinShow())
                return;
            gallery().copies[1] = std::move(before);
            redraw();
            showLabels(false);
            finish();
            break;
        }
        case 3:
            showLabels(true);
            break;
        case 4:
            redraw();
            showLabels(false);
            finish();
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

// Hands the rectangles and the mouse position, converted to page pixels, to drag() and writes the
// result back. The window count is never changed, and on false the page is untouched.
bool PicPage_WinShow()
{
    GalleryState &g = gallery();
    const mainwin::CanvasState &cs = mainwin::canvasState();
    if (g.ModePage_Applied < 0)
        return false;
    const double z = sys().Play_Zoom;
    const int X = pagePixel(cs.Edit_MouseX, z);
    const int Y = pagePixel(cs.Edit_MouseY, z);
    PageRecord &rec = currentPage();
    const int n = slotsOf(currentCount());
    std::vector<WinRect> rects;
    rects.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        rects.push_back({rec.WinLeft(i), rec.WinTop(i), rec.WinWidth(i), rec.WinHeight(i)});
    const mainwin::ConfigState &cf = mainwin::cfg();
    const DragResult r = drag(g.ModePage_Applied, cs.Edit_DragHit, cs.Edit_DragWin, X, Y, Gallery_Settings(),
                              rects, cf.Cur_ScreenWidth, cf.Cur_ScreenHeight, dragMinimum(z));
    if (!r.changed)
        return false;
    for (int i = 0; i < n && i < int(r.rects.size()); ++i) {
        rec.WinLeft(i) = r.rects[size_t(i)].left;
        rec.WinTop(i) = r.rects[size_t(i)].top;
        rec.WinWidth(i) = r.rects[size_t(i)].width;
        rec.WinHeight(i) = r.rects[size_t(i)].height;
    }
    return true;
}

// Copies one part of S into every window of the page without touching the rectangles. Copy 1 is
// taken before the loop, so Undo can show the page as it was before this style.
void QM_Opt_ModePage_Win_Style(int16_t kind)
{
    GalleryState &g = gallery();
    try {
        if (!copiesHere())
            takeAllCopies();
        takeCopy(1);
        PageRecord &rec = currentPage();
        const int n = slotsOf(currentCount());
        const QString S = g.ModePage_Text.leftJustified(ModePage_TextWidth, u' ', true);
        // Kind 0 is column 7 alone, kind 1 the eight border colour columns from 8. Kind 2 starts
        // at 16 and takes 13 columns: the background colour (8) and the fields at 24, 26 and 28 (2
        // + 2 + 1).
        const int col = kind == 0 ? 7 : kind == 1 ? 8 : 16;
        const int len = kind == 0 ? 1 : kind == 1 ? 8 : 13;
        for (int w = 0; w < n; ++w) {
            QString &info = rec.WinInfo(w);
            fillTo(info, layout().Win_InfoWidth[0]);
            setColumns(info, col, len, S.mid(col - 1, len));
        }
        PicPage_WinInit(4);
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

void ModePage_Undo()
{
    GalleryState &g = gallery();
    try {
        if (!copiesHere())
            return;
        // After a finished change the slot is 2, so repeated presses show copy 0, then 1, then 2,
        // and start over.
        const int16_t slot = g.ModePage_UndoSlot == 0 ? 1 : g.ModePage_UndoSlot == 1 ? 2 : 0;
        g.ModePage_UndoSlot = slot;
        const GalleryCopy &c = g.copies.at(size_t(slot));
        currentPage() = c.rec;
        currentCount() = c.winCount;
        redraw();
        // Copy 0 is the page as it was refreshed and is shown without labels; the other two get
        // them back through mode 3.
        if (slot == 1 || slot == 2)
            PicPage_WinInit(3);
    } catch (const std::exception &e) {
        errorBox(e);
    }
}

} // namespace qm::editor::templates
