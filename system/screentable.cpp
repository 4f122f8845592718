/*
 * Edits the screen table on a private copy and writes it to the configuration only on Save.
 * ScreenTable_Open takes the copy, the Screen_ functions change the current record and have the
 * play-out windows follow through hooks, and ScreenTable_End stores or drops the result. Scr_Next
 * and Sys_Loading are 0 while the program fills the fields, so that change events from the
 * controls aren't taken for user input. Scr_Mark and Screen_EditMark record what changed and
 * decide which steps a Save takes. Typed places and sizes pass through two stages: Screen_XYChange
 * keeps the text, Screen_XYValidate turns it into a stored value.
 */
#include "system/screentable.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/columns.h"
#include "mainwin/timers.h"
#include "platform/context.h"
#include "screens/screens.h"
#include "services/globals.h"
#include "services/lang.h"
#include "system/ledlink.h"

#include <algorithm>
#include <cmath>

namespace qm::system {
namespace {

using mainwin::ScreenRecord;

template <class F, class... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

// Screens count from 1, so index 0 is not a screen. The pointer leads into the list and must not
// be used after the list is resized.
ScreenRecord *cur()
{
    ScreenTableState &st = screenTable();
    if (st.Screen_CurEdit < 1 || st.Screen_CurEdit >= st.Screen_RecEdit.size())
        return nullptr;
    return &st.Screen_RecEdit[st.Screen_CurEdit];
}

QRect rectOf(const ScreenRecord &r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

void setRect(ScreenRecord &r, const QRect &q)
{
    r.Left = std::clamp(q.x(), Scr_PlaceMin, Scr_FieldMax);
    r.Top = std::clamp(q.y(), Scr_PlaceMin, Scr_FieldMax);
    r.Width = std::clamp(q.width(), 1, Scr_FieldMax);
    r.Height = std::clamp(q.height(), 1, Scr_FieldMax);
    // Written from the clamped fields, not from q, so the columns and the numeric fields agree. A
    // left of -123456 is held at -99999, which just fills its six columns.
    Screen_InfoPut(r.ScreenInfo, rectOf(r));
}

// Sets the state only. A caller that wants the Save button redrawn at once has to call
// View_Changed afterwards.
void changed()
{
    ScreenTableState &st = screenTable();
    st.Scr_Mark = 1;
    st.view.saveEnabled = true;
}

void fillXY(const ScreenRecord &r)
{
    ScreenTableState &st = screenTable();
    st.view.xy = {QString::number(r.Left), QString::number(r.Top), QString::number(r.Width),
                  QString::number(r.Height)};
}

// The number at the start of a box's text, rounded half to even; 0 without one.
int64_t leadingValue(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    const int digitsFrom = i;
    // At most 12 digits are taken, which keeps the result well inside int64_t; the caller then
    // clamps it to the field's range.
    while (i < t.size() && t[i].isDigit() && i - digitsFrom < 12)
        ++i;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        while (i < t.size() && t[i].isDigit() && i < 24)
            ++i;
    }
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    if (!ok)
        return 0;
    // "2.5" gives 2 and "3.5" gives 4 in the default rounding mode. "12abc" gives 12, since only
    // the leading number was taken.
    return static_cast<int64_t>(std::nearbyint(v));
}

} // namespace

ScreenTableState &screenTable() { return ctx().get<ScreenTableState>(); }

// The order is tied to Screen_PresetRect, which finds a size by its position here. A new entry has
// to go into both lists and into the bounds that stop at 10.
QStringList Screen_PresetList()
{
    return {QM_ProPlay_Lang_Text(1514),          QM_ProPlay_Lang_Text(1510),
            QStringLiteral("800 x 600"),           QStringLiteral("1024 x  768"),
            QStringLiteral("1280 x  600"),         QStringLiteral("1280 x  720 (720P)"),
            QStringLiteral("1280 x 1080 (1080P)"), QStringLiteral("1440 x 1080 (1080P)"),
            QStringLiteral("1920 x 1080 (1080P)"), QStringLiteral("1280 x 768"),
            QStringLiteral("1280 x 800")};
}

QRect Screen_PresetRect(int entry, const QSize &desktop)
{
    static constexpr int sizes[][2] = {{800, 600},   {1024, 768},  {1280, 600},  {1280, 720}, {1280, 1080},
                                       {1440, 1080}, {1920, 1080}, {1280, 768},  {1280, 800}};
    if (entry == 0)
        return QRect(QPoint(0, 0), desktop);
    if (entry < 2 || entry > 10)
        return {};
    // The fixed sizes begin at entry 2, so entry 7 reads sizes[5], 1440 x 1080.
    return QRect(0, 0, sizes[entry - 2][0], sizes[entry - 2][1]);
}

// Column 25, the play state, is not touched. Left 16, top -12 and size 1920 x 1080 become
// "000016-00012001920001080".
void Screen_InfoPut(QString &info, const QRect &place)
{
    col::put(info, 1, 6, col::digits(place.x(), 6));
    col::put(info, 7, 6, col::digits(place.y(), 6));
    col::put(info, 13, 6, col::digits(place.width(), 6));
    col::put(info, 19, 6, col::digits(place.height(), 6));
}

void ScreenTable_Open()
{
    ScreenTableState &st = screenTable();
    mainwin::timers().Sys_SettingsOpen = 1;
    st.Screen_EditMark = {};
    const LayoutState &lay = layout();
    st.Screen_CountEdit = lay.Screen_Count;
    st.Screen_CurEdit = lay.Cur_Screen;
    st.Screen_RecEdit = mainwin::cfg().Screen_Rec;
    // Makes every index from 1 to the count valid; screens without a stored record start with a
    // default one.
    if (st.Screen_RecEdit.size() <= st.Screen_CountEdit)
        st.Screen_RecEdit.resize(st.Screen_CountEdit + 1);
    // Needs a layout with at least one screen, because std::clamp requires that the upper bound is
    // not below the lower.
    st.Screen_CurEdit = std::clamp<int16_t>(st.Screen_CurEdit, 1, st.Screen_CountEdit);
    for (int16_t s = 1; s <= st.Screen_CountEdit; ++s) {
        call(st.hooks.Window_Place, s, rectOf(st.Screen_RecEdit[s]));
        call(st.hooks.Form_Draw, s);
    }
    st.Scr_Next = -1;
    st.Scr_Mark = 0;
    st.Scr_Typed = 0;
    st.view.saveEnabled = false;
    ScreenTable_List();
}

void ScreenTable_List()
{
    ScreenTableState &st = screenTable();
    SysGlobals &g = sys();
    // Both flags stay 0 until View_Changed has returned. Were they restored earlier, refilling the
    // boxes would count as an edit and mark the table as changed.
    g.Sys_Loading = 0;
    st.Scr_Next = 0;
    if (const ScreenRecord *r = cur()) {
        st.view.number = QString::number(st.Screen_CurEdit) + u'/' + QString::number(st.Screen_CountEdit);
        st.view.name = r->Name;
        fillXY(*r);
        call(st.hooks.Window_Place, st.Screen_CurEdit, rectOf(*r));
        // A preset is shown only for a screen at 0,0; any other place counts as manual entry.
        int res = Scr_PresetManual;
        if (r->Left == 0 && r->Top == 0) {
            // The desktop is compared first, so on a 1920 x 1080 desktop that size shows as entry
            // 0 and not as entry 8.
            if (QSize(r->Width, r->Height) == st.desktop) {
                res = 0;
            } else {
                for (int e = 2; e <= 10; ++e)
                    if (Screen_PresetRect(e, st.desktop).size() == QSize(r->Width, r->Height)) {
                        res = e;
                        break;
                    }
            }
        }
        st.view.resolution = res;
        // Any digit other than 0 or 1 is shown as 0, while the record keeps what it has.
        const int n = col::num(r->ScreenInfo, 25, 1);
        st.view.state = (n == 0 || n == 1) ? n : 0;
    }
    call(st.hooks.View_Changed);
    g.Sys_Loading = -1;
    st.Scr_Next = -1;
}

void Screen_Spin(bool up)
{
    ScreenTableState &st = screenTable();
    if (st.Screen_CountEdit <= 1)
        return;
    // With three screens, up from 3 leads to 1 and down from 1 leads to 3.
    if (up)
        st.Screen_CurEdit = st.Screen_CurEdit >= st.Screen_CountEdit ? 1 : st.Screen_CurEdit + 1;
    else
        st.Screen_CurEdit = st.Screen_CurEdit <= 1 ? st.Screen_CountEdit : st.Screen_CurEdit - 1;
    ScreenTable_List();
}

void Screen_Name(const QString &text)
{
    ScreenTableState &st = screenTable();
    st.view.name = text;
    ScreenRecord *r = cur();
    // The view has the text already; during a refill the record and the marks stay as they are.
    if (st.Scr_Next == 0 || !r)
        return;
    r->Name = text;
    changed();
    // Mark 1 stands for a change inside a record, mark 0 for an added or deleted screen.
    // ScreenTable_End treats them differently.
    st.Screen_EditMark[1] = 1;
}

void Screen_Preset(int entry)
{
    ScreenTableState &st = screenTable();
    ScreenRecord *r = cur();
    if (sys().Sys_Loading == 0 || !r || entry == Scr_PresetManual)
        return;
    const QRect q = Screen_PresetRect(entry, st.desktop);
    // An entry outside the list gives an empty rectangle and leaves the record alone.
    if (q.isEmpty())
        return;
    st.view.resolution = entry;
    setRect(*r, q);
    call(st.hooks.Window_Place, st.Screen_CurEdit, rectOf(*r));
    call(st.hooks.Form_Draw, st.Screen_CurEdit);
    // Held at 0 while the view refills, so the new numbers in the boxes don't pass for typed ones.
    st.Scr_Next = 0;
    fillXY(*r);
    // Marked before it is shown: the dialog's Save is enabled at once.
    changed();
    call(st.hooks.View_Changed);
    st.Scr_Next = -1;
}

void Screen_State(int entry)
{
    ScreenTableState &st = screenTable();
    ScreenRecord *r = cur();
    if (sys().Sys_Loading == 0 || !r || entry < 0 || entry > 1)
        return;
    st.view.state = entry;
    // Lies behind the 24 columns that setRect rewrites, so moving or resizing the screen keeps the
    // state.
    col::put(r->ScreenInfo, 25, 1, QString::number(entry));
    st.Screen_EditMark[1] = 1;
    changed();
}

void Screen_XYChange(int i, const QString &text)
{
    ScreenTableState &st = screenTable();
    if (i < 0 || i > 3)
        return;
    st.view.xy[i] = text;
    if (st.Scr_Next == 0)
        return;
    // The record still has its old value; the typed text takes effect only in Screen_XYValidate.
    st.Scr_Typed = -1;
    changed();
}

void Screen_XYValidate(int i)
{
    ScreenTableState &st = screenTable();
    ScreenRecord *r = cur();
    // Leaving a box in which nothing was typed ends here, without redrawing the window.
    if (st.Scr_Typed != -1 || !r || i < 0 || i > 3)
        return;
    st.Scr_Typed = 0;
    int64_t v = leadingValue(st.view.xy[i]);
    // An empty width box reads as 0 and becomes 64, so a screen can't shrink to nothing by
    // clearing a field.
    if (i >= 2 && v < 1)
        v = 64;
    v = std::clamp<int64_t>(v, i < 2 ? Scr_PlaceMin : 1, Scr_FieldMax);
    QRect q = rectOf(*r);
    const int x = static_cast<int>(v);
    switch (i) {
    // Moving keeps the size, and setting width or height keeps the upper left corner, so each box
    // changes just its own value.
    case 0: q.moveLeft(x); break;
    case 1: q.moveTop(x); break;
    case 2: q.setWidth(x); break;
    default: q.setHeight(x); break;
    }
    setRect(*r, q);
    // The box shows the accepted number: "12.7" turns into 13.
    st.view.xy[i] = QString::number(v);
    call(st.hooks.Window_Place, st.Screen_CurEdit, rectOf(*r));
    call(st.hooks.Form_Draw, st.Screen_CurEdit);
    call(st.hooks.View_Changed);
}

void Screen_XYSpin(int i, bool up)
{
    ScreenTableState &st = screenTable();
    const ScreenRecord *r = cur();
    if (!r || i < 0 || i > 3)
        return;
    int64_t v;
    // Left and top step by 1 from the text in the box, so a number not yet validated counts. Width
    // and height step by 16 from the record: 640 goes to 656 or 624.
    if (i < 2) {
        v = leadingValue(st.view.xy[i]) + (up ? 1 : -1);
    } else {
        const int64_t now = i == 2 ? r->Width : r->Height;
        v = up ? now + 16 : (now > 16 ? now - 16 : 16);
    }
    Screen_XYChange(i, QString::number(v));
    // Set again here because Screen_XYChange returns early while Scr_Next is 0, and validation
    // does nothing without this mark.
    st.Scr_Typed = -1;
    Screen_XYValidate(i);
}

bool Screen_AddNew()
{
    ScreenTableState &st = screenTable();
    const ScreenRecord *r = cur();
    if (!r)
        return false;
    if (st.Screen_CountEdit >= Max_Screen) {
        call(st.hooks.Message, QM_ProPlay_Lang_Text(1515) + QString::number(Max_Screen), QM_ProPlay_Lang_Text(7));
        return false;
    }
    // A full copy, taken before the list may be resized; r is not used after that. Apart from the
    // name, File1 and the place, the new screen keeps the source's values, the play state
    // included.
    ScreenRecord n = *r;
    st.Screen_CountEdit += 1;
    n.Name = QM_ProPlay_Lang_Text(1516) + QString::number(st.Screen_CountEdit);
    n.File1.clear();
    setRect(n, rectOf(*r).translated(16, 16));
    if (st.Screen_RecEdit.size() <= st.Screen_CountEdit)
        st.Screen_RecEdit.resize(st.Screen_CountEdit + 1);
    st.Screen_RecEdit[st.Screen_CountEdit] = n;
    call(st.hooks.Window_Place, st.Screen_CountEdit, rectOf(n));
    st.Screen_CurEdit = st.Screen_CountEdit;
    ScreenTable_List();
    call(st.hooks.Form_Draw, st.Screen_CurEdit);
    changed();
    st.Screen_EditMark[0] = 1;
    return true;
}

void Screen_Delete()
{
    ScreenTableState &st = screenTable();
    if (st.Screen_CountEdit <= 1 || !cur())
        return;
    // Closes the gap: deleting 2 of 4 moves 3 to 2 and 4 to 3, then window 4 is unloaded. That
    // call comes before the count drops, since it needs the old last number.
    for (int16_t s = st.Screen_CurEdit; s < st.Screen_CountEdit; ++s) {
        st.Screen_RecEdit[s] = st.Screen_RecEdit[s + 1];
        call(st.hooks.Window_Place, s, rectOf(st.Screen_RecEdit[s]));
        call(st.hooks.Form_Draw, s);
    }
    call(st.hooks.Window_Unload, st.Screen_CountEdit);
    st.Screen_CountEdit -= 1;
    // Matters when the last screen was deleted; otherwise the same number now shows the screen
    // that moved up.
    st.Screen_CurEdit = std::min(st.Screen_CurEdit, st.Screen_CountEdit);
    // Keeps room for Max_Screen entries plus the unused index 0, so the freed slot behind the last
    // screen exists and can be blanked.
    st.Screen_RecEdit.resize(std::max<qsizetype>(st.Screen_CountEdit + 1, Max_Screen + 1));
    st.Screen_RecEdit[st.Screen_CountEdit + 1] = ScreenRecord{};
    ScreenTable_List();
    changed();
    st.Screen_EditMark[0] = 1;
}

void Screen_Restore()
{
    ScreenTableState &st = screenTable();
    ScreenRecord *r = cur();
    // The stored record is looked up by the current number; a number without one gets an empty
    // record. The marks stay as they are, so a Save still writes changes made to other screens.
    const auto &stored = mainwin::cfg().Screen_Rec;
    if (!r)
        return;
    *r = st.Screen_CurEdit < stored.size() ? stored[st.Screen_CurEdit] : ScreenRecord{};
    ScreenTable_List();
    call(st.hooks.Form_Draw, st.Screen_CurEdit);
}

void ScreenTable_End(bool save)
{
    ScreenTableState &st = screenTable();
    LayoutState &lay = layout();
    call(st.hooks.Frames_Hide, st.Screen_CountEdit);
    // Remembered now because the mark is reset further down, before the last test needs it.
    const int16_t m = st.Screen_EditMark[0];
    if (!save) {
        // Unloads the windows of screens added during this edit: with 3 in the layout and 5 in the
        // copy, 4 and 5 go. The configuration was not touched.
        for (int16_t s = lay.Screen_Count + 1; s <= st.Screen_CountEdit; ++s)
            call(st.hooks.Window_Unload, s);
    } else {
        if (st.Screen_EditMark[0] > 0) {
            for (int16_t s = 1; s <= st.Screen_CountEdit; ++s)
                call(st.hooks.Window_Unload, s);
            // Takes the old count, so it has to come before the next line overwrites it.
            screenTables().Screen_CountTimer = lay.Screen_Count;
            lay.Screen_Count = st.Screen_CountEdit;
            lay.Cur_Screen = std::min(lay.Cur_Screen, lay.Screen_Count);
        }
        if (st.Scr_Mark == 1) {
            auto &rec = mainwin::cfg().Screen_Rec;
            rec = st.Screen_RecEdit;
            // The stored table always has a slot for each possible screen, also when fewer are in
            // use.
            if (rec.size() < Max_Screen + 1)
                rec.resize(Max_Screen + 1);
        }
        // Runs after the table is stored, so the hooks find the new records. An added or deleted
        // screen takes precedence over changes inside a record.
        if (st.Screen_EditMark[0] > 0) {
            st.Screen_EditMark[0] = 0;
            call(st.hooks.Screen_Add, int16_t(0));
            call(st.hooks.Main_Screen_List);
        } else if (st.Screen_EditMark[1] > 0) {
            st.Screen_EditMark[1] = 0;
            call(st.hooks.Screen_Add, int16_t(1));
        }
        if (st.Scr_Mark == 1) {
            call(st.hooks.Main_Screen_List);
            // The controller behind the USB bridge takes screen 1's new origin.
            if (sys().Sys_Variant == 20)
                QM_ProPlay_LedCard_Usb_Do(7);
        }
    }
    const int editMode = Sys_EditMode();
    // The windows are placed again only when screens were added or deleted, and not in edit modes
    // 1 and 5.
    if (save && m > 0 && editMode != 1 && editMode != 5)
        call(st.hooks.Screen_Replace);
    mainwin::timers().Sys_SettingsOpen = 0;
    // Empties the hooks, so the play-out windows can't write into a finished copy.
    // ScreenTable_HooksInstall has to fill them again for the next edit.
    screens::screens().setting = {};
}

// The handlers look up screenTable() on each call and hold no pointer into the list, so adding or
// deleting screens doesn't invalidate them.
void ScreenTable_HooksInstall()
{
    screens::ScreenSettingHooks &h = screens::screens().setting;
    h.Screen_CountEdit = [] { return screenTable().Screen_CountEdit; };
    h.Screen_CurEdit = [] { return screenTable().Screen_CurEdit; };
    h.Screen_CurEdit_Set = [](int16_t s) {
        ScreenTableState &st = screenTable();
        if (s >= 1 && s <= st.Screen_CountEdit)
            st.Screen_CurEdit = s;
    };
    h.RecEdit_Get = [](int16_t s, QRect &place, QString &info) {
        const ScreenTableState &st = screenTable();
        // On false, place and info are left as the caller passed them.
        if (s < 1 || s > st.Screen_CountEdit || s >= st.Screen_RecEdit.size())
            return false;
        place = rectOf(st.Screen_RecEdit[s]);
        info = st.Screen_RecEdit[s].ScreenInfo;
        return true;
    };
    h.RecEdit_Put = [](int16_t s, const QRect &place, const QString &info) {
        ScreenTableState &st = screenTable();
        if (s < 1 || s > st.Screen_CountEdit || s >= st.Screen_RecEdit.size())
            return;
        ScreenRecord &r = st.Screen_RecEdit[s];
        // Assigned before setRect, which then overwrites columns 1-24 with the clamped place. In
        // the reverse order, old columns in info could contradict the fields.
        r.ScreenInfo = info;
        setRect(r, place);
    };
    h.Scr_Next_Set = [](int16_t v) { screenTable().Scr_Next = v; };
    h.Scr_Mark_Set = [](int16_t v) { screenTable().Scr_Mark = v; };
    // Writes the text straight into the view and not through Screen_XYChange, so it leaves no
    // value waiting for validation.
    h.TextXY_Set = [](int i, const QString &text) {
        if (i >= 0 && i < 4)
            screenTable().view.xy[i] = text;
        call(screenTable().hooks.View_Changed);
    };
    h.SSCmdOk_Enable = [](int i, bool on) {
        // Button 1 is the one that has a state here; for other indexes the view is just told to
        // refresh.
        if (i == 1)
            screenTable().view.saveEnabled = on;
        call(screenTable().hooks.View_Changed);
    };
    h.Screen_List = [] { ScreenTable_List(); };
}

} // namespace qm::system
