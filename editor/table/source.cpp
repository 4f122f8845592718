/*
 * Turns the events of the text file tab and the database tab into changes of the current item's
 * source. Text handlers call resyncText and then work on the shared working copy; database
 * handlers work on a DbTab kept per window in SourceState, next to the shared source variables
 * that resyncDb refills. A connection string typed by the user waits in the DbTab until a step
 * that stores it, and storeAllowed then compares it with the item's own string, so resyncDb has to
 * run before it. Dialogs, questions and programs are reached through SourceHooks, whose entries
 * may be unset.
 */
#include "editor/table/source.h"

#include "editor/frame/itemframe.h"
#include "layout/layoutmodel.h"
#include "mainwin/exteditors.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "services/lang.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <stdexcept>

namespace qm::editor::table {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The working copy of the table text tab taken again from the current item,
// shaped as the tab keeps it (what a timer's drawing of another item left in
// it is dropped).
qm::TableTextTab resyncText()
{
    // The split has to come first, as TabLoad only shapes what the split left in the working copy.
    qm::TableText_Split(Current_Item().FilePath);
    return qm::TableText_TabLoad();
}

// Both extras are derived from the record mark, so the visible controls and the label always fit
// the tab they are returned with.
TextSourceView viewOf(const qm::TableTextTab &tab)
{
    TextSourceView v;
    v.tab = tab;
    v.fixedControls = qm::TableText_ShowsFixedControls(tab.recordMark);
    v.separatorLabel = qm::TableText_SeparatorLabel(tab.recordMark);
    return v;
}

// The source variables taken again from the current item, as the drawing
// splits them, so that a command never works on another item's source.
void resyncDb()
{
    const ItemTexts &item = Current_Item();
    qm::DbSourceState &st = qm::dbSource();
    // Character 1 marks a source text that can be split into database parts. Without it all four
    // variables are emptied, so that the source of an item drawn earlier does not remain.
    if (!item.FilePath.contains(QChar(1))) {
        st.Db_Connect.clear();
        st.Db_Sql.clear();
        st.Db_File.clear();
        st.Db_Table.clear();
        return;
    }
    qm::DbSourceParts p{{}, {}, {}, {}};
    qm::DbSource_Split(item.FilePath, p);
    st.Db_Connect = p.connect;
    st.Db_Sql = p.sql;
    st.Db_File = p.file;
    st.Db_Table = p.table;
}

// Compares the passwords only, not the whole strings. Changing "PWD=a" to "PWD=b" counts as new;
// removing the password, leaving it blank or changing only the server does not.
bool newPassword(const QString &before, const QString &after)
{
    const QStringList old = qm::db::passwordsOf(before);
    for (const QString &pw : qm::db::passwordsOf(after))
        if (!pw.isEmpty() && !old.contains(pw))
            return true;
    return false;
}

// A new password goes in only after the warning.
bool passwordAccepted(const QString &before, const QString &after)
{
    if (!newPassword(before, after))
        return true;
    // Without a hook to show the warning the password counts as refused.
    const auto &warn = source().hooks.Warn_Password;
    return warn && warn(text(Text_PasswordWarning));
}

// Before a step that stores the connection box: a password the item does not
// hold yet goes in only after the warning; declined, the box takes the
// stored string again and the step ends. Asked once, when it would be
// stored, not for every character typed.
bool storeAllowed(qm::DbTab &tab)
{
    // Valid only after resyncDb; otherwise the comparison could run against the connection of
    // another item.
    const QString &stored = qm::dbSource().Db_Connect; // as the item holds it (resyncDb)
    if (passwordAccepted(stored, tab.TextFilePlay))
        return true;
    tab.TextFilePlay = stored;
    return false;
}

// Ends the running handler; the message is shown by the Editor_Trap around it, so this must not be
// called outside one.
[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

void openFile(const QString &path)
{
    const auto &open = source().hooks.Open_Url;
    // The file test comes first, so a folder or a missing name never reaches the desktop. An unset
    // hook and a failed start give the same message. Making the URL from a local path keeps a
    // typed web address from being opened as one.
    if (!QFileInfo(path).isFile() || !open || !open(QUrl::fromLocalFile(path)))
        fail(text(221) + u' ' + path);
}

} // namespace

SourceState &source()
{
    return ctx().get<SourceState>();
}

// ---- The table text tab ---------------------------------------------------

TextSourceView TextSource_Load()
{
    TextSourceView v;
    // After a trapped error the caller gets a default view with empty boxes.
    Editor_Trap([&] { v = viewOf(resyncText()); });
    return v;
}

TextSourceView TextSource_Mark(int16_t index)
{
    TextSourceView v;
    Editor_Trap([&] {
        // The tab is loaded twice on purpose: first to get this item's values before the mark is
        // changed, then to shape them for the new mark, which also decides the controls shown.
        resyncText();
        qm::TableText_SetRecordMark(index);
        v = viewOf(qm::TableText_TabLoad());
    });
    return v;
}

void TextSource_Separator(const QString &comboText)
{
    Editor_Trap([&] {
        // Only the first character counts. If cleaning removes it, the old separator stays; an
        // empty box is not stopped here and is passed on.
        if (!comboText.isEmpty() && qm::Db_CleanPart(comboText.left(1), false).isEmpty())
            return;
        resyncText();
        qm::TableText_SetSeparator(comboText);
    });
}

void TextSource_File(const QString &boxText)
{
    Editor_Trap([&] {
        resyncText();
        qm::TableText_SetFile(qm::Db_CleanPart(boxText, false));
    });
}

void TextSource_RecordLength(const QString &boxText)
{
    Editor_Trap([&] {
        resyncText();
        qm::TableText_SetRecordLength(boxText);
    });
}

std::optional<QStringList> TextSource_FieldCount(const QString &boxText)
{
    // No value tells the page to leave its list alone; that is also the result after a trapped
    // error.
    std::optional<QStringList> list;
    Editor_Trap([&] {
        resyncText();
        list = qm::TableText_SetFieldCount(boxText);
    });
    return list;
}

std::optional<QString> TextSource_FieldLength(int32_t chosenField, const QString &boxText)
{
    std::optional<QString> entry;
    Editor_Trap([&] {
        resyncText();
        entry = qm::TableText_SetFieldLength(chosenField, boxText);
    });
    return entry;
}

QString TextSource_ChosenLength(int32_t chosenField)
{
    QString length;
    Editor_Trap([&] {
        resyncText();
        length = qm::TableText_ChosenLength(chosenField);
    });
    return length;
}

std::optional<QString> TextSource_ChooseFile()
{
    std::optional<QString> chosen;
    Editor_Trap([&] {
        // Needed before the dialog, because the proposed file comes from the working copy.
        resyncText();
        const auto &choose = source().hooks.Choose_TextFile;
        if (!choose)
            return;
        const QString path = choose(qm::TableText_FileChoice());
        if (path.isEmpty())
            return;
        chosen = path;
        // Stores through the normal handler, which takes the working copy again, so a table drawn
        // while the dialog was open does not get the path. The box receives the path as chosen,
        // the item the cleaned one.
        TextSource_File(path);
    });
    return chosen;
}

void TextSource_View(const QString &boxText)
{
    Editor_Trap([&] {
        if (boxText.isEmpty())
            return;
        // Uses the text in the box, not the stored name, and so needs no resync.
        openFile(qm::TableText_ViewPath(layout().Cur_Screen, boxText));
    });
}

void TextSource_Help()
{
    Editor_Trap([] {
        if (const auto &h = source().hooks.Help_Info)
            h(10022);
    });
}

void TextSource_Preview()
{
    Editor_Trap([] {
        resyncText();
        qm::TableText_Preview();
    });
}

// ---- The database tab -----------------------------------------------------

qm::DbTab &DbSource_Tab(GridWin w)
{
    // The reference points into SourceState, so typed text and ticks last from one event to the
    // next. The editor kind is set on every call, the error box only when none is set yet.
    qm::DbTab &tab = source().db[size_t(w)];
    tab.databaseEditor = w == GridWin::Access;
    if (!tab.showError)
        tab.showError = [](const QString &t) { Editor_ErrorBox(t); };
    return tab;
}

void DbSource_Load(GridWin w)
{
    Editor_Trap([&] {
        // Data_Load relies on the shared source variables, so they must hold this item's source
        // before it runs.
        resyncDb();
        qm::Data_Load(DbSource_Tab(w), Current_Item());
    });
}

void DbSource_Choose(GridWin w)
{
    Editor_Trap([&] {
        qm::DbTab &tab = DbSource_Tab(w);
        qm::DbSourceState &st = qm::dbSource();
        resyncDb();
        SourceHooks &h = source().hooks;
        // Option 0 is an Access file, anything else an ODBC source.
        if (tab.OptPlay == 0) {
            const QString ends = QStringLiteral("*.mdb;*.adp;*.mdw;*.mda;*.mde");
            // The filter has two halves parted by "|": the text the user sees, with the endings in
            // brackets, and the endings themselves.
            const QString filter =
                QStringLiteral("Access ") + text(429) + u'(' + ends + QStringLiteral(")|") + ends;
            const QString path = h.Choose_DbFile ? h.Choose_DbFile(text(802), filter, st.Db_File) : QString();
            if (path.isEmpty())
                return;
            st.Db_File = qm::Db_CleanPart(path, false);
            // The string is built new from the path alone, so no password typed earlier is carried
            // over and no warning is needed in this branch.
            tab.TextFilePlay = qm::Db_JetConnect(st.Db_File);
        } else {
            const QString connect =
                h.Odbc_Prompt ? qm::Db_CleanPart(h.Odbc_Prompt(tab.TextFilePlay), false) : QString();
            // Cancelling and declining the warning both end here, before tab or source variables
            // have changed.
            if (connect.isEmpty() || !passwordAccepted(st.Db_Connect, connect))
                return;
            tab.TextFilePlay = connect;
            st.Db_Connect = connect;
            // An ODBC source has no file; a path left from an Access source would otherwise still
            // appear in the frame title below.
            st.Db_File.clear();
        }
        tab.FrameList = text(1669) + st.Db_File;
        qm::Data_Open(tab);
    });
}

void DbSource_ConnectEdited(GridWin w, const QString &shown)
{
    qm::Data_ConnectEdited(DbSource_Tab(w), shown);
}

QString DbSource_WithPassword(const QString &connect, const QString &password)
{
    // Group 3 is the value: either in braces, where "}}" stands for one closing brace, or
    // everything up to the next semicolon. Requiring the start or a semicolon before the key keeps
    // it from matching the end of a longer key.
    const QRegularExpression key(
        QStringLiteral("(^|;)\\s*(PWD|Password)\\s*=\\s*(\\{(?:[^}]|\\}\\})*\\}|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString value = password;
    // Such characters, or blanks at either end, would break the string or be lost, so the value
    // goes in braces: a;b}c becomes {a;b}}c}.
    if (value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.trimmed() != value) {
        value.replace(u'}', QStringLiteral("}}"));
        value = u'{' + value + u'}';
    }
    QString out = connect;
    const QRegularExpressionMatch m = key.match(out);
    if (m.hasMatch()) {
        // Removing takes the semicolon before the key as well: "DSN=x;PWD=y;UID=z" becomes
        // "DSN=x;UID=z". Setting replaces only the value, so the key keeps its spelling and place.
        if (password.isEmpty())
            out.remove(m.capturedStart(0), m.capturedLength(0));
        else
            out.replace(m.capturedStart(3), m.capturedLength(3), value);
        // Needed when the password came first: "PWD=y;DSN=x" leaves ";DSN=x", which becomes
        // "DSN=x".
        if (out.startsWith(u';'))
            out.remove(0, 1);
        return out;
    }
    if (password.isEmpty())
        return out;
    // A separator is added only where one is missing, so both "DSN=x" and "DSN=x;" give
    // "DSN=x;PWD=y".
    if (!out.isEmpty() && !out.endsWith(u';'))
        out += u';';
    return out + QStringLiteral("PWD=") + value;
}

void DbSource_Password(GridWin w, const QString &password)
{
    qm::DbTab &tab = DbSource_Tab(w);
    // Changes only the tab's connection string. The item is not touched and no warning appears
    // until a later step stores it.
    tab.TextFilePlay = DbSource_WithPassword(tab.TextFilePlay, qm::Db_CleanPart(password, false));
}

void DbSource_Open(GridWin w)
{
    Editor_Trap([&] {
        qm::DbTab &tab = DbSource_Tab(w);
        resyncDb();
        if (storeAllowed(tab))
            qm::Data_Open(tab);
    });
}

QStringList DbSource_OdbcAdmin()
{
    const QString value =
        ini::getString(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("OdbcAdmin")).trimmed();
    if (value.isEmpty())
        return {};
    // The first entry is the program and the rest are its arguments, which is how DbSource_Command
    // passes them on.
    return QProcess::splitCommand(value);
}

void DbSource_Command(GridWin w, int16_t index)
{
    Editor_Trap([&] {
        qm::DbTab &tab = DbSource_Tab(w);
        SourceHooks &h = source().hooks;
        switch (index) {
        case 0:
            DbSource_Open(w);
            return;
        case 1:
            // Clearing needs a chosen table and a Yes; with no hook to ask, nothing is cleared.
            if (tab.ComboIndex < 0 || !h.Ask || !h.Ask(text(1452)))
                return;
            resyncDb();
            if (storeAllowed(tab))
                qm::Data_ClearTable(tab);
            return;
        case 2:
            if (tab.OptPlay == 0) {
                // For an Access source the table editor uses this button to choose the file, while
                // the database editor opens the file it already has.
                if (!tab.databaseEditor) {
                    DbSource_Choose(w);
                    return;
                }
                resyncDb();
                const QString file = qm::dbSource().Db_File;
                // An empty result means the file cannot be used, so the message names the path as
                // the source holds it.
                const QString path = mainwin::ExtEditor_FilePath(mainwin::ExtEditor::Access, file);
                if (path.isEmpty())
                    fail(text(221) + u' ' + file);
                openFile(path);
                return;
            }
            if (const QStringList admin = DbSource_OdbcAdmin(); !admin.isEmpty()) {
                // Process_Start reports a started program with a positive number; 0, a negative
                // number or an unset hook is shown as a failed start.
                if (!h.Process_Start || h.Process_Start(admin.front(), admin.mid(1)) <= 0)
                    fail(text(Text_OdbcAdminFailed).arg(admin.front()));
                return;
            }
            if (h.Inform)
                h.Inform(text(Text_NoOdbcAdmin));
            return;
        default:
            return;
        }
    });
}

void DbSource_Table(GridWin w, int index)
{
    Editor_Trap([&] {
        if (Editor_Loading())
            return;
        qm::DbTab &tab = DbSource_Tab(w);
        // The list may have changed since the page was filled, so the index is checked against the
        // tab's present list.
        if (index < 0 || index >= tab.ComboPlay.size())
            return;
        resyncDb();
        if (!storeAllowed(tab))
            return;
        // Set only after the password question, so declining leaves the former table chosen.
        tab.ComboIndex = index;
        qm::Data_ComboClick(tab, 0);
    });
}

void DbSource_Toolbar(GridWin w, int button)
{
    Editor_Trap([&] {
        qm::DbTab &tab = DbSource_Tab(w);
        resyncDb();
        // Only buttons 1 and 5 are held back by the password question; the others go straight on.
        if ((button == 1 || button == 5) && !storeAllowed(tab))
            return;
        qm::Data_ToolbarClick(tab, button);
    });
}

void DbSource_Option(GridWin w, int16_t index)
{
    Editor_Trap([&] {
        if (Editor_Loading())
            return;
        qm::Data_OptionClick(DbSource_Tab(w), index);
    });
}

void DbSource_Tick(GridWin w, int field, bool ticked)
{
    qm::DbTab &tab = DbSource_Tab(w);
    if (field < 0 || field >= tab.ListPlay.size())
        return;
    // The ticks are brought to the length of the field list before writing. With 5 fields and 3
    // ticks, entries 3 and 4 are added unticked and the first three are kept.
    tab.ListTicks.resize(size_t(tab.ListPlay.size()), false);
    tab.ListTicks[size_t(field)] = ticked;
}

void DbSource_Query(GridWin w, const QString &text)
{
    // Only keeps the typed query in the tab; nothing is run or stored here.
    DbSource_Tab(w).RichTextPlay = text;
}

void Source_Install()
{
    Source_InstallDesktop();
    TableEditHooks &h = tableEdit().hooks;
    h.Source_Load = [](GridWin w) {
        SourceState &s = source();
        // The tab is loaded before its page is refreshed, since the page shows what the load left
        // there. The text page exists only in the table editor and is skipped for the other
        // window.
        DbSource_Load(w);
        if (const auto &refresh = s.Db_PageRefresh[size_t(w)])
            refresh();
        if (w == GridWin::Table && s.Text_PageRefresh)
            s.Text_PageRefresh();
    };
}

} // namespace qm::editor::table
