/*
 * Carries out the file commands of the main window: new, open, save, save as, and the list of up
 * to nine recent files. I_FILE_Click and I_FILE_Memo_Click take the menu index and pass it on; a
 * command that opens a known path first puts it in fileCmds().Sys_FileToOpen and then calls
 * SSCmdOpen_Click(1). New and open ask QM__MDI_File_Keep before they replace a layout. A
 * document's name stands both in layout().Sys_FileName and in the screen's record, so the commands
 * update the two together. Dialogs, questions and menu updates go through hooks that may be unset.
 */
#include "mainwin/filecmds.h"

#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <utility>

namespace qm::mainwin {

FileHooks &fileHooks()
{
    return ctx().get<FileHooks>();
}

FileCmdState &fileCmds()
{
    return ctx().get<FileCmdState>();
}

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

QString memoSection()
{
    return QStringLiteral("Open File");
}

QString memoKey(int i)
{
    return QStringLiteral("QmPlay_File") + QString::number(i);
}

// Entry 3 with /a/b.zpp gives "&3 /a/b.zpp". I_FILE_Memo_Click gets the path back by cutting the
// first three characters, so the number must stay a single digit and the prefix must keep this
// length.
QString memoCaption(int i, const QString &path)
{
    return QLatin1Char('&') + QString::number(i) + QLatin1Char(' ') + path;
}

// entry counts from 0, while the INI keys and the captions count from 1. The state is stored
// before the hook runs and also when there is no hook, because a later click reads the path from
// Memo_Caption.
void memoShow(int entry, const QString &caption, bool visible)
{
    FileCmdState &st = fileCmds();
    st.Memo_Caption[entry] = caption;
    st.Memo_Visible[entry] = visible;
    if (auto h = fileHooks().Memo_Entry)
        h(static_cast<int16_t>(entry), caption, visible);
}

// The screen record's document: the stage-text file in work mode 9.
QString &recordName(int16_t s)
{
    ScreenRecord &rec = cfg().Screen_Rec[s];
    return sys().Sys_WorkMode == 9 ? rec.File2 : rec.File1;
}

void captionSet(const QString &path)
{
    if (auto h = layoutHooks().Caption_Set)
        h(path);
}

// Where the reader looks for a document name (a bare name lies in the program folder).
QString documentPath(const QString &name)
{
    if (path::lastSeparator(name) < 0)
        return path::appPath() + name;
    return path::toNative(name);
}

// The hook takes title before style, the message box style before title.
void standardMessage(const QString &msg, const QString &title, int32_t style)
{
    if (auto h = fileHooks().Message)
        h(msg, title, style);
    else
        QM_ProPlay_MsgBox_Info(msg, style, title);
}

void reportError(const std::exception &e)
{
    QM_ProPlay_MsgBox_Error(QString::fromUtf8(e.what()));
}

QString screenLetter(int16_t s)
{
    // Screen 1 gives 97, the letter a; screen 2 gives b.
    return QString(QChar(char16_t(96 + s)));
}

} // namespace

// Without a hook nobody can answer, so the question's default counts. For unsaved changes that is
// Cancel, which makes new and open stop instead of dropping the edits.
Answer Ask(const Question &q)
{
    if (auto h = fileHooks().Ask)
        return h(q);
    return q.defaultAnswer;
}

// True means the caller may replace the layout of screen s: it was not modified, the user gave it
// up with No, or it was saved. extraBreak only adds a line break to the question.
bool QM__MDI_File_Keep(int16_t s, bool extraBreak)
{
    LayoutState &st = layout();
    if (st.Screen_Modified[s] != 1)
        return true;
    Question q;
    q.text = text(217) + st.Sys_FileName + CRLF + text(218);
    if (extraBreak)
        q.text += CRLF;
    q.title = text(224);
    q.buttons = Buttons::YesNoCancel;
    q.defaultAnswer = Answer::Cancel;
    switch (Ask(q)) {
    case Answer::Cancel:
        return false;
    case Answer::Yes:
        // A document that failed to read is saved only under a name chosen again.
        if (s == st.Cur_Screen && Doc_IsUnread(st.Sys_FileName))
            QM__MDI_File_SaveAs();
        else
            QMF_Write_File(0, st.Sys_FileName, s);
        // Success is judged by the modified flag, not by a result of the save. If the flag is
        // still 1, for example after a cancelled file dialog, the caller must stop.
        return st.Screen_Modified[s] != 1;
    case Answer::No:
        return true;
    }
    return false;
}

// Returns true only when the blank document is in place; a cancelled question or an exception
// gives false, and I_FILE_Click then skips its follow-up dialog.
bool QM__MDI_File_New(int16_t s)
{
    LayoutState &st = layout();
    try {
        checkScreen(s);
        if (!QM__MDI_File_Keep(s, false))
            return false;
        // File_NeedsName recognises this bare name, so the first save of the document asks for a
        // real one.
        st.Sys_FileName = QStringLiteral("Noname") + QM_Layout_FileExt(s);
        captionSet(st.Sys_FileName);
        recordName(s) = st.Sys_FileName;

        QM_Layout_Blank(s);

        LaterHooks &later = laterHooks();
        if (st.Sys_LoadShow == -1) {
            // The tree index is reset before the hook adds the page, and the click on the tree
            // node follows only once that page has been added.
            fileCmds().Tree_PageIndex = 0;
            if (later.Tools_AddPage) {
                later.Tools_AddPage(s);
                if (auto click = view().TreeViewPage_NodeClick)
                    click();
            } else {
                // Without the page tree the new document gets its one empty page here.
                st.Screen_PageCount(s) = 1;
                st.Cur_Page = 1;
                st.Screen_CurPage[s] = st.Cur_Page;
                if (auto show = layoutHooks().Win_PageList)
                    show(s);
            }
        } else {
            st.Screen_PageCount(s) = 1;
            st.Cur_Page = 1;
        }
        // Set after both branches, so the screen's stored page follows the Cur_Page they left. The
        // modified flag is cleared after the blanking and the page set-up, so a mark left by those
        // steps doesn't make the new document look edited.
        st.Screen_CurPage[s] = st.Cur_Page;
        st.Screen_Modified[s] = 0;

        if (sys().Sys_WorkMode == 9 && later.TextConsole_New)
            later.TextConsole_New();
        return true;
    } catch (const std::exception &e) {
        reportError(e);
        return false;
    }
}

// Index 1 opens the path in Sys_FileToOpen without a dialog; other values let the user choose. The
// question about unsaved changes comes first, so cancelling it shows no dialog, and cancelling the
// dialog leaves the current document as it was.
void SSCmdOpen_Click(int16_t index)
{
    LayoutState &st = layout();
    FileCmdState &fc = fileCmds();
    try {
        const int16_t s = st.Cur_Screen;
        checkScreen(s);
        if (!QM__MDI_File_Keep(s, true))
            return;

        QString name;
        if (index == 1) {
            const QFileInfo fi(documentPath(fc.Sys_FileToOpen));
            // A folder fails this test as well as a missing file. The message shows the name as it
            // was given, not the path it was resolved to.
            if (fc.Sys_FileToOpen.isEmpty() || !fi.isFile()) {
                standardMessage(text(221) + CRLF + fc.Sys_FileToOpen, text(1), MB_Warning);
                return;
            }
            name = fc.Sys_FileToOpen;
        } else {
            FileDialog d;
            d.save = false;
            d.filter = File_OpenFilter();
            d.title = text(226);
            d.initDir = path::appPath();
            d.fileName = st.Sys_FileName;
            auto dialog = fileHooks().Dialog;
            // An unset hook counts as a cancelled dialog.
            const std::optional<QString> chosen = dialog ? dialog(d) : std::nullopt;
            if (!chosen || chosen->isEmpty())
                return;
            name = *chosen;
        }

        // Both old names are taken before the read, which overwrites Sys_FileName; they are needed
        // to put things back if it fails.
        const QString oldName = st.Sys_FileName;
        const QString oldRecord = recordName(s);
        recordName(s) = name;

        if (sys().Play_State != 0) {
            ScreenTables &t = screenTables();
            // Screens beyond the end of the table have no hold entry to set.
            if (s < static_cast<int>(t.Screen_PlayHold.size()))
                t.Screen_PlayHold[s] = 1;
            sys().Play_State = 0;
        }

        // A document that could not be read leaves the old layout, and that
        // layout keeps its own name.
        if (!QM__MDI_Document_Read(s, name, oldName))
            recordName(s) = oldRecord;

        QM__MDI_File_Memo_List(1, name);
    } catch (const std::exception &e) {
        reportError(e);
    }
}

// Reads name into screen s and tells whether the layout in memory now belongs to it; a result of
// New counts as success too. unreadName is the name to return to otherwise. Only Sys_FileName and
// the caption are restored here, the screen's record is left to the caller.
bool QM__MDI_Document_Read(int16_t s, const QString &name, const QString &unreadName)
{
    LayoutState &st = layout();
    st.Sys_FileName = name;
    QMF_Read_File(name, s);
    if (st.Doc_LastRead == DocRead::Read || st.Doc_LastRead == DocRead::New)
        return true;
    // The layout in memory is not this document's: it keeps its own name.
    if (st.Sys_FileName == name) {
        // Reached only while the failed name is still set, so a different name given during the
        // read survives.
        st.Sys_FileName = unreadName;
        if (st.Sys_LoadShow == -1)
            captionSet(unreadName);
    }
    return false;
}

// With stem zp on screen 1 the patterns are *.zpp;*.zpa, then *.zp? after text 225. That text
// stands between the two pattern lists, so it has to bring the bars and the second caption itself
// for File_FilterToQt to find two pairs.
QString File_OpenFilter()
{
    const LayoutState &st = layout();
    const QString stem = st.Sys_FileExt;
    const QString letter = screenLetter(st.Cur_Screen);
    return text(214) + QStringLiteral("(*.") + stem + QStringLiteral("p;") + stem + letter +
           QStringLiteral(")|*.") + stem + QStringLiteral("p;*.") + stem + letter + text(225) +
           QStringLiteral("*.") + stem + QStringLiteral("?");
}

QString File_SaveFilter()
{
    const LayoutState &st = layout();
    const QString stem = st.Sys_FileExt;
    const QString letter = screenLetter(st.Cur_Screen);
    QString f;
    // The screen's own letter is offered only when there are several screens, and then ahead of
    // the p ending. The trailing semicolon makes an empty pattern, which File_FilterToQt skips.
    if (st.Screen_Count > 1)
        f = text(214) + QStringLiteral("(*.") + stem + QStringLiteral("p;") + stem + letter +
            QStringLiteral(")|*.") + stem + letter + QStringLiteral(";*.") + stem + QStringLiteral("p;");
    else
        f = text(214) + QStringLiteral("(*.") + stem + QStringLiteral("p)|*.") + stem + QStringLiteral("p;");
    return f + text(225) + QStringLiteral("*.") + stem + QStringLiteral("p;*.") + stem + QStringLiteral("?");
}

QString File_PictureFilter(const QString &caption)
{
    // The first list is the union of the other two, so a new ending belongs here and in one of
    // them.
    const QString all = QStringLiteral("*.bmp;*.ico;*.jpg;*.png;*.gif;*.cur;*.dib;*.wmf;*.emf");
    const QString common = QStringLiteral("*.bmp;*.ico;*.jpg;*.png;*.gif");
    const QString drawings = QStringLiteral("*.cur;*.dib;*.wmf;*.emf");
    return caption + u'(' + all + QStringLiteral(")|") + all + QStringLiteral(";|") + caption + u'(' +
           common + QStringLiteral(")|") + common + u'|' + caption + u'(' + drawings + QStringLiteral(")|") +
           drawings;
}

// Turns caption and pattern pairs split by bars into Qt's form. "Pics|*.bmp;*.gif;|Icons|*.ico"
// becomes "Pics (*.bmp *.gif);;Icons (*.ico)".
QString File_FilterToQt(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // Takes the parts two at a time; a last caption without patterns is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString &p : patterns)
            p = p.trimmed();
        // Patterns of blanks alone become empty only after trimming, so the split could not skip
        // them.
        patterns.removeAll(QString());
        if (patterns.isEmpty())
            continue;
        out << parts.at(i).trimmed() + QStringLiteral(" (") + patterns.join(u' ') + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

// Cutting the last character lets one comparison cover every screen letter: with stem zp,
// Noname.zpa and Noname.zpp both become Noname.zp. A path with a folder in front doesn't match, so
// a file the user really saved as Noname is written directly.
bool File_NeedsName(const QString &name)
{
    // A bare new name (whatever its last letter) has no file yet; an empty
    // name neither. A document that failed to read is written only under a
    // name the user chooses again.
    return name.isEmpty() || name.left(name.size() - 1) == QStringLiteral("Noname.") + layout().Sys_FileExt ||
           Doc_IsUnread(name);
}

// Returns true when the screen is no longer marked as modified after the write, false on a
// cancelled dialog or an exception.
bool QM__MDI_File_SaveAs(int16_t s)
{
    LayoutState &st = layout();
    try {
        checkScreen(s);
        const bool current = s == st.Cur_Screen;
        // Sys_FileName belongs to the current screen only; another screen's name comes from its
        // record.
        const QString name = current ? st.Sys_FileName : recordName(s);
        FileDialog d;
        d.save = true;
        d.filter = File_SaveFilter();
        d.title = text(215);
        d.initDir = path::appPath();
        d.fileName = name.isEmpty() ? QStringLiteral("Noname") + QM_Layout_FileExt(s) : name;
        // The dialog gets the ending without its leading dot.
        d.defaultExt = QM_Layout_FileExt(s).mid(1);
        auto dialog = fileHooks().Dialog;
        const std::optional<QString> chosen = dialog ? dialog(d) : std::nullopt;
        if (!chosen || chosen->isEmpty())
            return false;
        // Named here by the user: written even over a document that failed to read.
        Doc_NameAgain(*chosen);
        recordName(s) = *chosen;
        if (current)
            st.Sys_FileName = *chosen;
        QMF_Write_File(0, *chosen, s);
        if (current)
            captionSet(*chosen);
        QM__MDI_File_Memo_List(1, *chosen);
        if (sys().Sys_WorkMode == 9)
            if (auto refresh = laterHooks().TextConsole_FileList_Refresh)
                refresh();
        return st.Screen_Modified[s] != 1;
    } catch (const std::exception &e) {
        reportError(e);
        return false;
    }
}

// The outcome is not returned; QM__MDI_File_Keep reads it from the modified flag.
void QM__MDI_File_SaveAs()
{
    QM__MDI_File_SaveAs(layout().Cur_Screen);
}

void QM__MDI_File_Save()
{
    LayoutState &st = layout();
    try {
        if (File_NeedsName(st.Sys_FileName)) {
            QM__MDI_File_SaveAs();
            return;
        }
        QMF_Write_File(0, st.Sys_FileName, st.Cur_Screen);
    } catch (const std::exception &e) {
        reportError(e);
    }
}

void I_FILE_Click(int16_t index)
{
    LaterHooks &later = laterHooks();
    switch (index) {
    case 0:
        // The mode page follows only a new document that was really made, not one the user
        // cancelled, and not in work mode 9 or at user level 0.
        if (QM__MDI_File_New(layout().Cur_Screen) && sys().Sys_WorkMode != 9 && cfg().Opt_UserLevel > 0 &&
            later.IDD_ModePage)
            later.IDD_ModePage(1);
        break;
    case 1:
        SSCmdOpen_Click(0);
        break;
    case 2:
        QM__MDI_File_Save();
        break;
    case 3:
        QM__MDI_File_SaveAs();
        break;
    case 5:
        if (later.Udisk_Show)
            later.Udisk_Show();
        break;
    case 10:
        // The path must be in place before the call, because index 1 makes SSCmdOpen_Click read it
        // from there.
        fileCmds().Sys_FileToOpen = path::appPath() + lang().Sys_LangKey + QStringLiteral("demo.zpp");
        SSCmdOpen_Click(1);
        break;
    case 13:
        IDD_EXIT_Click();
        break;
    default:
        break;
    }
}

void I_FILE_Memo_Click(int16_t index)
{
    FileCmdState &st = fileCmds();
    if (index >= 0 && index <= 8) {
        // For a cleared entry the caption is only "&1 ", so the path is empty and SSCmdOpen_Click
        // answers with its file error message.
        st.Sys_FileToOpen = st.Memo_Caption[index].mid(3);
        SSCmdOpen_Click(1);
        return;
    }
    if (index == 9) {
        // Entry 9 clears the list. Empty values are enough, since QM__MDI_File_Memo_Read stops at
        // the first one.
        const QString iniFile = Lang_IniPlayPath();
        for (int i = 1; i <= 9; ++i) {
            ini::writeString(iniFile, memoSection(), memoKey(i), QStringLiteral(""));
            memoShow(i - 1, memoCaption(i, QString()), false);
        }
    }
}

// The list has no gaps: names fill it from the front and the first empty key ends it, even if
// later keys hold something. The unused rest stays empty, which is how callers find the end.
std::array<QString, 9> QM__MDI_File_Memo_Read()
{
    std::array<QString, 9> list;
    const QString iniFile = Lang_IniPlayPath();
    for (int i = 1; i <= 9; ++i) {
        QString v = ini::getString(iniFile, memoSection(), memoKey(i), QString(), 500);
        // Anything from an embedded null character on is cut off, and a value that starts with one
        // counts as empty.
        const qsizetype nul = v.indexOf(QChar(0));
        if (nul >= 0)
            v.truncate(nul);
        if (v.isEmpty())
            break;
        list[i - 1] = v;
    }
    return list;
}

// Mode 0 shows the stored list in the menu; mode 1 puts file at its head, stores the result and
// shows it. Other modes, and mode 1 with an empty name, do nothing.
void QM__MDI_File_Memo_List(int16_t mode, const QString &file)
{
    const std::array<QString, 9> list = QM__MDI_File_Memo_Read();
    if (mode == 0) {
        for (int i = 1; i <= 9; ++i) {
            if (list[i - 1].isEmpty()) {
                // Hides this entry and those after it but keeps their captions.
                for (int e = i - 1; e < 9; ++e)
                    memoShow(e, fileCmds().Memo_Caption[e], false);
                break;
            }
            memoShow(i - 1, memoCaption(i, list[i - 1]), true);
        }
        return;
    }
    if (mode != 1 || file.isEmpty())
        return;
    // The file goes first; the others keep their order without it.
    QStringList next{file};
    for (const QString &e : list) {
        if (e.isEmpty())
            break;
        // Avoids a duplicate: opening B with A, B, C stored gives B, A, C. The comparison is
        // exact, so two spellings of one path count as two files.
        if (e != file)
            next << e;
    }
    // A new name on a full list makes ten, and the oldest one falls off.
    while (next.size() > 9)
        next.removeLast();
    const QString iniFile = Lang_IniPlayPath();
    for (int i = 0; i < next.size(); ++i) {
        // Only changed places are written: going from A, B, C to B, A, C writes keys 1 and 2 and
        // leaves 3. The new list is never shorter than the old one, so no stale key remains behind
        // it.
        if (list[i] != next.at(i))
            ini::writeString(iniFile, memoSection(), memoKey(i + 1), next.at(i));
        memoShow(i, memoCaption(i + 1, next.at(i)), true);
    }
}

// Fills only hooks that are still empty, so one set earlier stays in force and a second call
// changes nothing.
void QM_FileCmds_Install()
{
    if (!layoutHooks().File_New)
        layoutHooks().File_New = [](int16_t s) { return QM__MDI_File_New(s); };
    if (!view().File_Command)
        view().File_Command = [](int16_t index) { I_FILE_Click(index); };
    if (!view().File_Memo_Command)
        view().File_Memo_Command = [](int16_t index) { I_FILE_Memo_Click(index); };
}

} // namespace qm::mainwin
