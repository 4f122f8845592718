/*
 * Holds the logic of the queue-calling console without its window: numbers typed into fields are
 * written as keys of an INI file, and screens showing those keys are redrawn. QueueCall_ListUpDn
 * loads the settings from the configuration's place text, where fixed columns hold the field count
 * and Enter mode, followed by the source as file, section and key. Typing marks a change, and
 * leaving the field or pressing Enter writes it. Sys_Loading is 0 while the view is being filled,
 * which makes the change handlers ignore its signals. The view and other services are reached
 * through callbacks that may be unset.
 */
#include "consoles/queuecall.h"

#include "engine/playstate.h"
#include "engine/ticks.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/exteditors.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "services/textfields.h"

#include <QDir>

#include <algorithm>
#include <exception>
#include <utility>

namespace qm::consoles {

namespace {

// These three control characters end the file, section and key in a stored source.
constexpr QChar SourceFile = QChar(1);
constexpr QChar SourceSection = QChar(2);
constexpr QChar SourceKey = QChar(3);

// Own texts.
constexpr int32_t Text_WriteRefused = 31800; // the refused write (file, section, key)
constexpr int32_t Text_TestValue = 31801;    // the test's success (key, value)

// Characters 1, 2 and 3 out of a part of the source.
QString sourcePart(QString s)
{
    // A separator inside a part would shift the split when the source is read back, so they are
    // taken out before joining.
    s.remove(SourceFile);
    s.remove(SourceSection);
    s.remove(SourceKey);
    return s;
}

QString &placeText()
{
    // A reference into the configuration: changes made through it are changes of the setting
    // itself.
    return mainwin::cfg().Opt_PlaceText;
}

// The place text at least as long as its 50 columns; what stands behind stays.
void padPlaceText()
{
    // The column writers address fixed positions, so a short text is filled with blanks first. At
    // a width of 50, a text of 12 characters gets 38.
    QString &pt = placeText();
    if (pt.size() < mainwin::Opt_PlaceText_Width)
        pt += QString(mainwin::Opt_PlaceText_Width - pt.size(), u' ');
}

void refresh()
{
    if (auto f = queueCall().view.Refresh)
        f();
}

void box(const QString &text, int32_t style)
{
    if (auto f = queueCall().view.Box)
        f(text, style, QM_ProPlay_Lang_Text(7));
}

// The error trap of the handlers: the description in a plain warning box.
template <class F> void trapped(F &&f)
{
    // Sys_Loading goes back to -1 on an exception; left at 0 by an interrupted load, it would make
    // the change handlers ignore the operator from then on. Exceptions not derived from
    // std::exception pass through.
    SysGlobals &g = sys();
    try {
        f();
    } catch (const std::exception &e) {
        g.Sys_Loading = -1;
        if (auto show = queueCall().view.Box)
            show(QString::fromLocal8Bit(e.what()), MB_Warning, QM_ProPlay_Lang_Text(1));
    }
}

bool loading()
{
    // 0 means the view is being filled; -1 is set when that is over.
    return sys().Sys_Loading == 0;
}

// Writes one field's key; a refusal is reported once.
bool writeField(int field)
{
    QueueCallState &st = queueCall();
    TextFieldState &tf = textFields();
    // The field's number is appended to the key: base "No" and field 3 give "No3".
    const QString key = tf.IniDef_Key[1] + QString::number(field);
    const QString &file = st.Number_IniPath;
    // A null value would delete the key: a cleared field writes an empty one.
    const QString &typed = st.Field_Text[size_t(field)];
    const QString value = typed.isNull() ? QStringLiteral("") : typed;
    // With no file the write is not attempted and counts as refused.
    const bool ok = !file.isEmpty() && ini::writeString(file, tf.IniDef_Section[1], key, value);
    if (ok) {
        // A success arms the report again, so a later refusal is shown anew.
        st.Write_Refused = false;
        QueueCall_FieldsRedraw();
        return true;
    }
    // The flag is set before the message, and further refusals stay silent until a write succeeds
    // or the source is edited.
    if (!st.Write_Refused) {
        st.Write_Refused = true;
        const QString text = QM_ProPlay_Lang_Text(Text_WriteRefused).arg(file, tf.IniDef_Section[1], key);
        QM_RunLog_Write(text);
        QM_ProPlay_MsgBox_Error(text);
    }
    return false;
}

// The INI file of a text field's source as its screen reads it (a bare
// name in the screen's data folder), cleaned for comparison.
QString fieldFile(const QString &file, int16_t screen)
{
    // A name with a slash of either kind is taken as it stands. A bare name gets the folder of the
    // given screen, so the same name can mean different files on two screens.
    QString path = file;
    if (!file.contains(u'\\') && !file.contains(u'/')) {
        const TextFieldState &tf = textFields();
        path = (tf.Screen_Path ? tf.Screen_Path(screen) : path::appPath()) + file;
    }
    return QDir::cleanPath(path::toNative(path));
}

// The text fields of screen s that read the source and stay in place, drawn again.
void fieldsRedraw(int16_t s, const QString &file, const QString &section, const QString &key)
{
    const LayoutState &lay = std::as_const(layout());
    // A screen that is not playing has nothing to draw again.
    if (play::Screen_Playing(s) == 0)
        return;
    for (int16_t L = 0; L < LayerCount; ++L) {
        if (!play::Half_Serves(s, L))
            continue;
        const int16_t p = play::Layer_Page(s, L);
        const int16_t n = play::Page_Windows(p, s);
        for (int16_t w = 0; w < n; ++w) {
            // A text field that stays in place (not in its entry effect).
            if (play::Win_Kind(w, L, s) != u"18" || play::Win_Phase(w, L, s) != 1 ||
                play::Win_Suspend(w, L, s) != 0)
                continue;
            const int16_t item = play::Win_CurFile(w, L, s);
            // No item, or an index outside the window's item range, would address a wrong slot.
            if (item < 0 || item >= ItemsPerWin)
                continue;
            const QString &def = lay.Page_Rec(p, s).FilePath(itemSlot(item, w));
            // Each search starts behind the separator found before it, and a missing one makes the
            // rest -1, so an incomplete definition is skipped by the test on c. In a.txt, 1, S, 2,
            // K, 3 (the digits being the separators) the parts are a.txt, S and K.
            const qsizetype a = def.indexOf(SourceFile);
            const qsizetype b = a < 0 ? -1 : def.indexOf(SourceSection, a + 1);
            const qsizetype c = b < 0 ? -1 : def.indexOf(SourceKey, b + 1);
            if (c < 0 || def.mid(a + 1, b - a - 1) != section || def.mid(b + 1, c - b - 1) != key ||
                fieldFile(def.left(a), s) != file)
                continue;
            int16_t mode = 2;
            QM_Program_Item_Draw(s, p, w, item, mode);
        }
    }
}

bool validField(int field)
{
    // Guards the index into Field_Text; callers pass numbers that come from the view.
    return field >= 0 && field < QueueCall_Fields;
}

} // namespace

QueueCallState &queueCall()
{
    return ctx().get<QueueCallState>();
}

// The counterpart of the split: each part is followed by its own separator, so even empty parts
// keep their places.
QString QueueCall_Source(const QString &file, const QString &section, const QString &key)
{
    return sourcePart(file) + SourceFile + sourcePart(section) + SourceSection + sourcePart(key) + SourceKey;
}

// Expects the whole place text, not only the source. QueueCall_SourceFrom counts from 1 while
// mid() counts from 0, hence the minus one.
void QueueCall_SourceSplit(const QString &pt)
{
    int16_t screen = layout().Cur_Screen;
    int16_t mode = 4;
    QString source = pt.mid(QueueCall_SourceFrom - 1);
    QString number;
    QM_ProPlay_Ini_Read(screen, mode, source, number);
}

void QueueCall_FieldsRedraw()
{
    const QueueCallState &st = queueCall();
    const TextFieldState &tf = textFields();
    if (st.Number_IniPath.isEmpty())
        return;
    // Cleaned in the same way as in fieldFile, because the two paths are compared as plain
    // strings.
    const QString file = QDir::cleanPath(path::toNative(st.Number_IniPath));
    const QString &section = tf.IniDef_Section[1];
    const QString &key = tf.IniDef_Key[1];
    const LayoutState &lay = std::as_const(layout());
    for (int16_t s = 1; s <= lay.Screen_Count; ++s) {
        // The value is written: a screen whose play tables or windows are not
        // there shows it at the field's next drawing.
        try {
            // Caught inside the loop, so a failure on one screen does not keep the following
            // screens from being redrawn.
            fieldsRedraw(s, file, section, key);
        } catch (const std::exception &) {
        }
    }
}


// Turns a bare name into a path in the current screen's folder, or the program's folder where the
// screen has none: "no.txt" with folder "D:/data" becomes "D:/data/no.txt". An empty name stays
// empty, which writeField and QueueCall_FieldsRedraw test for.
QString QueueCall_ResolvePath(const QString &file)
{
    if (file.isEmpty() || file.contains(u'\\') || file.contains(u'/'))
        return file;
    const LayoutState &lay = std::as_const(layout());
    const int s = lay.Cur_Screen;
    QString folder;
    // The index is checked before use, as the current screen may lie outside the path list.
    if (s >= 0 && size_t(s) < lay.Screen_Path.size())
        folder = lay.Screen_Path[size_t(s)];
    if (folder.isEmpty())
        folder = path::appPath();
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + file;
}

void QueueCall_ListUpDn()
{
    trapped([] {
        SysGlobals &g = sys();
        QueueCallState &st = queueCall();
        // From here to the end of refresh() the view's change signals are not taken as input by
        // the operator.
        g.Sys_Loading = 0;
        padPlaceText();
        const QString &pt = placeText();
        int c = col::num(pt, QueueCall_CountCol, 2);
        // The stored number is one less than the count of fields: 0 means one field. A number out
        // of range falls back to that.
        if (c < 0 || c >= QueueCall_Fields)
            c = 0;
        st.Count_Index = int16_t(c);
        st.Number_Count = int16_t(c + 1);
        // The fields start empty; values already in the INI file are not read back.
        for (QString &t : st.Field_Text)
            t.clear();
        st.Number_Changed = 0;
        st.Enter_Stays = col::get(pt, QueueCall_EnterCol, 1) == u"1";
        // The split has to come before the path is resolved, since the next step takes the file
        // name from the text fields' state.
        QueueCall_SourceSplit(pt);
        st.Number_IniPath = QueueCall_ResolvePath(textFields().IniDef_File[1]);
        refresh();
        g.Sys_Loading = -1;
    });
}

void QueueCall_ComboMode(int index)
{
    if (loading())
        return;
    QueueCallState &st = queueCall();
    // A combo box without a selection gives -1, which becomes 0 and so one field.
    const int c = std::clamp(index, 0, QueueCall_Fields - 1);
    padPlaceText();
    col::put(placeText(), QueueCall_CountCol, 2, col::digits(c, 2));
    st.Count_Index = int16_t(c);
    st.Number_Count = int16_t(c + 1);
    refresh();
}

void QueueCall_CheckMode(bool checked)
{
    if (loading())
        return;
    padPlaceText();
    col::put(placeText(), QueueCall_EnterCol, 1, checked ? QStringLiteral("1") : QStringLiteral("0"));
    queueCall().Enter_Stays = checked;
}

// Box 0 is the file, 1 the section and 2 the key. Each edit updates the live part at once and then
// the stored source.
void QueueCall_TextMode(int box, const QString &text)
{
    if (loading() || box < 0 || box > 2)
        return;
    QueueCallState &st = queueCall();
    TextFieldState &tf = textFields();
    const QString part = sourcePart(text);
    if (box == 0) {
        tf.IniDef_File[1] = part;
        // The resolved path is kept beside the name, so it has to follow each change of the file.
        st.Number_IniPath = QueueCall_ResolvePath(part);
    } else if (box == 1) {
        tf.IniDef_Section[1] = part;
    } else {
        tf.IniDef_Key[1] = part;
    }
    // The target is a different one now, so a refusal there is reported again.
    st.Write_Refused = false;
    padPlaceText();
    QString &pt = placeText();
    // The fixed columns stay as they are; everything from the source onward is rebuilt from the
    // three current parts.
    pt = pt.left(QueueCall_SourceFrom - 1) +
         QueueCall_Source(tf.IniDef_File[1], tf.IniDef_Section[1], tf.IniDef_Key[1]);
}

void QueueCall_TextChange(int field, const QString &text)
{
    if (!validField(field))
        return;
    QueueCallState &st = queueCall();
    // The text is stored during loading as well, but only input outside it marks a change to be
    // written.
    st.Field_Text[size_t(field)] = text;
    if (loading())
        return;
    st.Number_Changed = 1;
}

bool QueueCall_LostFocus(int field)
{
    QueueCallState &st = queueCall();
    // True covers both a successful write and nothing to write; false means the write was refused.
    if (loading() || !validField(field) || st.Number_Changed != 1)
        return true;
    // Cleared before the write, so leaving the field again without typing does not repeat a
    // refused one.
    st.Number_Changed = 0;
    return writeField(field);
}

int QueueCall_Enter(int field)
{
    QueueCallState &st = queueCall();
    if (!validField(field))
        return 0;
    // Written before the focus moves. The focus loss that follows then finds the change flag
    // cleared and does not write a second time.
    QueueCall_LostFocus(field);
    int next = field;
    if (!st.Enter_Stays) {
        next = field + 1;
        // Wraps at the number of fields in use: with three fields, Enter in field 2 leads to field
        // 0.
        if (next >= st.Number_Count)
            next = 0;
    }
    if (auto f = st.view.Focus_Field)
        f(next);
    return next;
}

// Switches the window between its place and a strip at the screen's bottom, returning the new top.
// Integer division gives 66 and 33 pixels. On a height of 1080 a top of 300 is saved and 1047
// returned; the next call gets 1047, which is not below 1014, and returns 300.
int32_t QueueCall_F12(int32_t top, int32_t screenHeight)
{
    QueueCallState &st = queueCall();
    // 1000 and 500 twips.
    if (top >= screenHeight - 1000 / 15)
        return st.Number_TopSaved;
    st.Number_TopSaved = top;
    return screenHeight - 500 / 15;
}

void QueueCall_Toolbar(int button)
{
    trapped([button] {
        QueueCallState &st = queueCall();
        if (button == 1) {
            // Without a question callback the answer counts as no, so nothing is cleared unasked.
            const bool yes =
                st.view.Ask_YesNo && st.view.Ask_YesNo(QM_ProPlay_Lang_Text(725), QM_ProPlay_Lang_Text(7));
            if (!yes)
                return;
            // clear() leaves null strings, which writeField turns into empty values so that the
            // keys stay in the file.
            for (int i = 0; i < st.Number_Count; ++i)
                st.Field_Text[size_t(i)].clear();
            // Dropped because each field in use is written below anyway; a pending change would be
            // written again at the next focus loss.
            st.Number_Changed = 0;
            refresh();
            for (int i = 0; i < st.Number_Count; ++i)
                writeField(i);
        } else if (button == 3) {
            MsgBoxState &mb = msgBox();
            int16_t accepted = 0;
            // The settings frame is toggled only after acceptance. Where nobody can be asked, the
            // no-password setting decides.
            if (mb.PassUser_Ask) {
                auto ask = mb.PassUser_Ask;
                accepted = ask(0, 0);
            } else {
                accepted = mb.PassUser_NoPassword ? 1 : 0;
            }
            if (accepted == 0)
                return;
            st.Frame_Shown = !st.Frame_Shown;
            if (auto f = st.view.Frame_Show)
                f(st.Frame_Shown);
        } else if (button == 4) {
            if (auto f = st.hooks.Help_Info)
                f(10067);
        }
    });
}

void QueueCall_Command(int button)
{
    trapped([button] {
        QueueCallState &st = queueCall();
        TextFieldState &tf = textFields();
        if (button == 0) {
            if (!st.view.Open_File)
                return;
            const QString chosen = st.view.Open_File(
                QM_ProPlay_Lang_Text(726), QM_ProPlay_Lang_Text(728) + QStringLiteral("|*.txt;*.ini"),
                tf.IniDef_File[1], layout().Sys_FileName);
            if (chosen.isEmpty())
                return;
            // Takes the same way as typed text, so the path, the refusal flag and the stored
            // source follow. The refresh afterwards shows the new name.
            QueueCall_TextMode(0, chosen);
            refresh();
        } else if (button == 1) {
            const QString file = tf.IniDef_File[1];
            if (file.isEmpty())
                return;
            const QStringList command =
                mainwin::ExtEditor_Command(mainwin::ExtEditor::Text, QueueCall_ResolvePath(file));
            if (command.isEmpty())
                return;
            // The program and the path as separate arguments: no shell reads the path.
            const QString program = command.value(0);
            const QStringList args = command.mid(1);
            // The console's own starter goes first, then the one of the external editors, and
            // process::start where neither is set.
            const auto &start =
                st.hooks.Process_Start ? st.hooks.Process_Start : mainwin::extEditorHooks().Process_Start;
            const int64_t pid = start ? start(program, args) : process::start(program, args);
            // A process number of 0 means the start failed. value() gives an empty string where
            // there are no arguments.
            if (pid == 0)
                box(QM_ProPlay_Lang_Text(30172).arg(program, args.value(args.size() - 1)), MB_Warning);
        } else if (button == 2) {
            // The test reads the key of field 0, the first one the console writes.
            const QString key = tf.IniDef_Key[1] + QStringLiteral("0");
            // This default tells a missing key from one with an empty value: an empty value still
            // counts as found.
            const QString fail = QStringLiteral("+#+");
            const QString v = ini::getString(st.Number_IniPath, tf.IniDef_Section[1], key, fail, 500);
            if (v == fail)
                box(QM_ProPlay_Lang_Text(2807), MB_Warning);
            else
                box(QM_ProPlay_Lang_Text(Text_TestValue).arg(key, v), MB_Information);
        }
    });
}

void QueueCall_FrameClose()
{
    QueueCallState &st = queueCall();
    st.Frame_Shown = false;
    if (auto f = st.view.Frame_Show)
        f(false);
}

bool QueueCall_CloseAsked(QPoint place)
{
    const SysGlobals &g = sys();
    // During play the close is refused and neither the place nor the shown flag is changed.
    if (g.Play_Showing == 1 || g.Play_State == 1)
        return false;
    mainwin::ConfigState &c = mainwin::cfg();
    // Slot 2 of the place and shown settings belongs to this console; the play bar uses slot 0.
    c.Opt_PlayLeft[2] = place.x();
    c.Opt_PlayTop[2] = place.y();
    c.Opt_PlayShow[2] = 0;
    return true;
}

QPoint QueueCall_OpenPlace(QSize screen)
{
    mainwin::ConfigState &c = mainwin::cfg();
    // References, so a corrected place is also stored in the configuration.
    int32_t &L = c.Opt_PlayLeft[2];
    int32_t &T = c.Opt_PlayTop[2];
    // 0 counts as not placed yet. The other two tests find a window wholly off the left or right
    // side; one that is partly visible keeps its place.
    if (L == 0 || L <= -QueueCall_Width || L >= screen.width())
        L = qRound((screen.width() - QueueCall_Width) / 2.0);
    // The default leaves 50 pixels between the window's lower edge and the screen's bottom.
    if (T == 0 || T <= -QueueCall_Height || T >= screen.height())
        T = screen.height() - QueueCall_Height - 50;
    return QPoint(L, T);
}

} // namespace qm::consoles
