/*
 * Turns a media item's play list into editable rows and back into the text stored in FilePath.
 * That text is either one plain path or a three-column count followed by the paths, parted by the
 * character Sep. Files come from a disc, a folder or the file dialog through LIST_UpDn_FileCreate,
 * which fills the rows and stores the list; deleting and moving change the rows first and then
 * store them through LIST_UpDn_FileCreate_ListPlay. Folders, names and selected flags are parallel
 * lists in the view and must keep the same length and order. ListPlay_Click makes a row the
 * current entry of the window.
 */
#include "editor/media/playlist.h"

#include "editor/frame/itemframe.h"
#include "editor/media/aviedit.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qm::editor::media {

namespace {
// Parts the entries of a counted list; there is none before the first entry or after the last.
const QChar Sep(1);

// "012" gives 12 and "C:/" gives 0, which PlayList_Parse takes as the sign of a plain path without
// a count.
int32_t leadingCount(const QString &text)
{
    // Only the digits of the first three characters count.
    int32_t n = 0;
    const QString head = text.left(3);
    for (QChar c : head) {
        if (!c.isDigit())
            break;
        n = n * 10 + c.digitValue();
    }
    return n;
}
} // namespace

// The folder keeps its closing separator, so folder + name gives the entry back unchanged:
// "D:/a/b.mp4" becomes "D:/a/" and "b.mp4". The later of the two kinds of slash decides, and an
// entry without either is all name.
PlayList_Entry PlayList_Split(const QString &entry)
{
    const qsizetype at = std::max(entry.lastIndexOf(QLatin1Char('\\')), entry.lastIndexOf(QLatin1Char('/')));
    if (at < 0)
        return {QString(), entry};
    return {entry.left(at + 1), entry.mid(at + 1)};
}

PlayList_Read PlayList_Parse(const QString &text, int limit)
{
    PlayList_Read r;
    if (text.isEmpty())
        return r;
    const int32_t n = leadingCount(text);
    r.count = n == 0 ? 1 : n;
    // A plain path is read from its first character, a counted list from behind its three count
    // columns.
    qsizetype pos = n == 0 ? 0 : 3;
    for (int k = 1;; ++k) {
        const qsizetype next = text.indexOf(Sep, pos);
        const QString entry = next < 0 ? text.mid(pos) : text.mid(pos, next - pos);
        r.entries << PlayList_Split(entry);
        // Stops at the end of the text, at the count or at the limit, whichever comes first. With
        // "005" and two paths the result has count 5 but two entries, so callers must not use
        // count as the number of rows.
        if (next < 0 || k >= r.count || k >= limit)
            break;
        pos = next + 1;
    }
    return r;
}

QString PlayList_Counted(const QStringList &paths, int limit)
{
    // The cut comes before counting, so the written count matches the paths that follow it.
    const QStringList taken = paths.mid(0, limit);
    return Format_Number(taken.size(), 3) + taken.join(Sep);
}

// ---- The editor's play-list commands ------------------------------------------------

namespace {

// Replaces all rows, with nothing selected and no current row; selectFirst is a separate step.
void showEntries(const QList<PlayList_Entry> &entries)
{
    AviView &v = aviEdit().view;
    v.folders.clear();
    v.names.clear();
    for (const PlayList_Entry &e : entries) {
        v.folders << e.folder;
        v.names << e.name;
    }
    v.selected.assign(size_t(v.names.size()), false);
    v.currentRow = -1;
}

// Needs at least one row: at(0) throws on an empty list, so callers test names first.
void selectFirst()
{
    AviView &v = aviEdit().view;
    v.selected.assign(size_t(v.names.size()), false);
    v.selected.at(0) = true;
    v.currentRow = 0;
}

void storeList(const QString &list)
{
    ItemTexts &it = Current_Item();
    it.FilePath = list;
    // Columns 31 to 54 go back to zeros with each stored list, so values kept there for the former
    // list do not carry over to the new one.
    Write_Text(it.FileInfo, 31, 24, QString(24, QLatin1Char('0')));
    Item_Written(false);
}

} // namespace

// Shows a stored list without writing FilePath. The total comes from the text's own count, so a
// text with count 5 and one path shows "1/5" above a single row.
void LIST_UpDn_FileDeal(const QString &text)
{
    Editor_Trap([&] {
        AviEditState &st = aviEdit();
        const PlayList_Read r = PlayList_Parse(text, Max_Capture);
        showEntries(r.entries);
        st.File_No = 1;
        st.File_Count = r.count;
        st.view.sspSum = QStringLiteral("%1/%2").arg(st.File_No).arg(st.File_Count);
        if (!st.view.names.isEmpty()) {
            sys().Sys_Loading = -1;
            selectFirst();
            ListPlay_Click(0);
            sys().Sys_Loading = 0;
        }
    });
}

// One path with plainWhenOne set is stored as it is, without a count. Other non-empty lists get a
// count, even for a single path, and are cut at Max_Capture. No paths at all empties the item's
// list and the rows, with the count left at 1.
void LIST_UpDn_FileCreate(const QStringList &paths, bool plainWhenOne)
{
    Editor_Trap([&] {
        AviEditState &st = aviEdit();
        QString result;
        int32_t count = 1;
        QList<PlayList_Entry> entries;
        if (paths.size() == 1 && plainWhenOne) {
            result = paths.at(0);
            entries << PlayList_Split(result);
        } else if (!paths.isEmpty()) {
            const QStringList taken = paths.mid(0, Max_Capture);
            for (const QString &p : taken)
                entries << PlayList_Split(p);
            result = PlayList_Counted(taken, Max_Capture);
            count = int32_t(taken.size());
        }
        showEntries(entries);
        st.File_No = 1;
        st.File_Count = count;
        st.view.sspSum = QStringLiteral("%1/%2").arg(st.File_No).arg(st.File_Count);
        // Stored before the first row is clicked, so the entry number is set for the new list.
        storeList(result);
        if (!st.view.names.isEmpty()) {
            selectFirst();
            ListPlay_Click(0);
        }
    });
    Avi_ViewChanged();
}

// Writes the rows back after deleteRows or moveRow has changed them; both must have set currentRow
// before calling.
void LIST_UpDn_FileCreate_ListPlay()
{
    Editor_Trap([&] {
        AviEditState &st = aviEdit();
        AviView &v = st.view;
        // The count written is the number of rows (a stored count beyond the
        // entries it held is not carried on).
        st.File_Count = int32_t(v.names.size());
        QStringList paths;
        for (qsizetype i = 0; i < v.names.size(); ++i)
            paths << v.folders.value(i) + v.names.at(i);
        // Every entry deleted: the item's list is emptied too.
        storeList(paths.isEmpty() ? QString() : PlayList_Counted(paths, Max_Capture));
        if (!v.names.isEmpty())
            ListPlay_Click(v.currentRow);
        else
            v.sspSum = QStringLiteral("%1/%2").arg(st.File_No).arg(st.File_Count);
    });
}

// Rows count from 0 and entries from 1: row 4 writes 5 into columns 28 to 30 of the current
// window's state and shows 5 as the entry number. The play range is visible only for the first row
// or when no row is current.
void ListPlay_Click(int row)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        AviEditState &st = aviEdit();
        AviView &v = st.view;
        const LayoutState &lay = layout();
        const int entry = row + 1;
        QString &ws = screenTables()
                          .Win_State.at(size_t(lay.Cur_Screen))
                          .at(size_t(lay.Cur_Layer))
                          .at(size_t(lay.Cur_Win));
        Write_Number(ws, 28, 3, entry);
        st.File_No = entry;
        v.sspSum = QStringLiteral("%1/%2").arg(st.File_No).arg(st.File_Count);
        v.listTip = row >= 0 && row < v.names.size() ? v.folders.value(row) + v.names.at(row) : QString();
        v.rangeVisible = row <= 0;
    });
}

void ListPlay_Select(const std::vector<bool> &selected, int row)
{
    AviView &v = aviEdit().view;
    v.selected = selected;
    // The caller's flags may be shorter or longer than the list; afterwards there is one per row,
    // as deleteRows expects.
    v.selected.resize(size_t(v.names.size()), false);
    v.currentRow = row;
    ListPlay_Click(row);
    Avi_ViewChanged();
}

void LIST_UpDn_Show()
{
    Editor_Trap([] {
        // An empty title has the player open the item afresh; the preview
        // changes nothing of the operator's, so the screen is not marked.
        Current_Item().FileTitle.clear();
        mainwin::MenuCmd_DrawCurrent();
        ShowTime_Deal(0, 0, 0);
    });
    Avi_ViewChanged();
}

// ---- Files by kind ---------------------------------------------------------------

QString Avi_FolderPattern(AviKind kind)
{
    // The patterns are parted by semicolons, which Avi_FolderFiles splits on. Video leaves the
    // switch and takes the list at the end.
    switch (kind) {
    case AviKind::Flash:
        return QStringLiteral("*.swf");
    case AviKind::Music:
        return QStringLiteral(
            "*.mp3;*.mpa;*.mp2;*.m1a;*.m2a;*.wma;*.mid;*.rmi;*.aac;*.ogg;*.cda;*.wav;*.ape;*.ac3;*.dts");
    case AviKind::Video:
        break;
    }
    return QStringLiteral(
        "*.dat;*.vob;*.avi;*.rm;*.rmvb;*.ram;*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;*.mpv2;*.mp2v;*.ogm;*.divx;"
        "*.wmv;*.wmp;*.wm;*.asf;*.asx;*.rpm;*.ra;*.rt;*.rp;*.smi;*.smil;*.mov;*.qt;"
        "*.gif;*.mp4;*.ts;*.mkv");
}

// Builds label and pattern pairs parted by bars. Music and video begin with an entry for all their
// patterns, followed by narrower groups; each kind ends with an entry for all files.
QString Avi_Filter(AviKind kind)
{
    auto t = [](int32_t n) { return QM_ProPlay_Lang_Text(n); };
    switch (kind) {
    case AviKind::Flash:
        return t(427) + QStringLiteral("|*.swf|") + t(432) + QStringLiteral("(*.*)|*.*");
    case AviKind::Music: {
        const QString a = QStringLiteral("*.mp3;*.mpa;*.mp2;*.m1a;*.m2a;*.wma");
        const QString b = QStringLiteral("*.mid;*.rmi;*.aac;*.ogg;*.cda");
        const QString c = QStringLiteral("*.wav;*.ape;*.ac3;*.dts");
        return t(428) + u'|' + Avi_FolderPattern(kind) + u'|' + QStringLiteral("mp3") + t(429) + u'(' + a +
               QStringLiteral(")|") + a + u'|' + QStringLiteral("mid") + t(429) + u'(' + b +
               QStringLiteral(")|") + b + u'|' + QStringLiteral("wav") + t(429) + u'(' + c +
               QStringLiteral(")|") + c + u'|' + t(432) + QStringLiteral("(*.*)|*.*|");
    }
    case AviKind::Video:
        break;
    }
    // Closes with a semicolon because the pattern half appends "*.ts;*.mkv;" directly to it; the
    // label shows the list without those two.
    const QString dvd = QStringLiteral("*.dat;*.vob;*.avi;*.rm;*.rmvb;*.ram;*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;*."
                                       "mpv2;*.mp2v;*.ogm;*.divx;*.mp4;");
    const QString wmv =
        QStringLiteral("*.wmv;*.wmp;*.wm;*.asf;*.asx;*.rpm;*.ra;*.rt;*.rp;*.smi;*.smil;*.mov;*.qt");
    return t(423) + u'|' + Avi_FolderPattern(kind) + u'|' + t(424) + u'(' + dvd + QStringLiteral(")|") + dvd +
           QStringLiteral("*.ts;*.mkv;|") + t(425) + u'(' + wmv + QStringLiteral(")|") + wmv + u'|' + t(426) +
           QStringLiteral("(*.gif)|*.gif|") + t(432) + QStringLiteral("(*.*)|*.*|");
}

// Returns bare names sorted without regard to case, hidden files included; callers put the folder
// in front.
QStringList Avi_FolderFiles(const QString &folder, const QString &pattern)
{
    QStringList filters;
    for (const QString &p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        filters << p.trimmed();
    // Without QDir::CaseSensitive the patterns match in any case.
    const QDir dir(folder);
    return dir.entryList(filters, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

namespace {

// Either slash counts as closed, so "D:\" is left alone and "D:/clips" becomes "D:/clips/".
QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder;
}

// A sub-folder of root whose name is `name` in any case; empty when none.
QString subFolder(const QString &root, const QString &name)
{
    const QStringList dirs = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &d : dirs)
        if (d.compare(name, Qt::CaseInsensitive) == 0)
            return withSlash(withSlash(root) + d);
    return QString();
}

// The test for an empty name is needed because QDir of an empty path means the current directory,
// whose files would then be found for a missing sub-folder.
bool holdsFiles(const QString &folder)
{
    return !folder.isEmpty() && !QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty();
}

void report815()
{
    if (auto &f = aviEdit().hooks.Prompt_Box)
        f(815, 7);
}

// The number at the start of the last five characters of a name.
int32_t lastFiveNumber(const QString &name)
{
    // On a DVD "VTS_01_1.VOB" ends in "1.VOB" and gives 1, while "VTS_01_0.VOB" gives 0 and
    // "VIDEO_TS.VOB" ends in "S.VOB" and gives 0 too. discFrom thus keeps the title parts and
    // drops the menus.
    int32_t n = 0;
    for (QChar c : name.right(5)) {
        if (!c.isDigit())
            break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// Looks for a DVD's VIDEO_TS folder first and falls back to a video CD's MPEGAV. An unreadable
// root, or a disc with files in neither folder, is reported through the prompt hook and changes
// nothing.
void discFrom(const QString &root)
{
    if (!QFileInfo(root).isDir() || !QFileInfo(root).isReadable()) {
        report815();
        return;
    }
    bool titles = true;
    QString folder = subFolder(root, QStringLiteral("VIDEO_TS"));
    if (!holdsFiles(folder)) {
        // The number test fits DVD title names alone; from MPEGAV each file that matches the
        // patterns is taken.
        titles = false;
        folder = subFolder(root, QStringLiteral("MPEGAV"));
        if (!holdsFiles(folder)) {
            report815();
            return;
        }
    }
    // The disc plays its titles to their end.
    ComboMode_Change(QStringLiteral("0"));
    aviEdit().view.stayText = QStringLiteral("0");
    QStringList paths;
    for (const QString &name : Avi_FolderFiles(folder, Avi_FolderPattern(Avi_CurrentKind())))
        if (!titles || lastFiveNumber(name) > 0)
            paths << folder + name;
    // Returning here keeps the stored list, which LIST_UpDn_FileCreate would empty if given no
    // paths.
    if (paths.isEmpty())
        return;
    LIST_UpDn_FileCreate(paths, false);
}

bool isOpticalRoot(const QString &path)
{
    const QStringList roots = aviEdit().hooks.Optical_Roots ? aviEdit().hooks.Optical_Roots() : QStringList();
    // Both sides are cleaned before comparing, so a closing slash on one of them, as in
    // "/media/cd/", does not hide a match.
    const QString p = QDir::cleanPath(path);
    for (const QString &r : roots)
        if (QDir::cleanPath(r) == p)
            return true;
    return false;
}

void discPlay()
{
    const QStringList roots = aviEdit().hooks.Optical_Roots ? aviEdit().hooks.Optical_Roots() : QStringList();
    if (roots.isEmpty())
        return; // no disc drive: nothing, no message
    // With several drives, the first one the hook names is used.
    discFrom(roots.at(0));
}

void folderPlay()
{
    auto &f = aviEdit().hooks.Folder_Choose;
    const QString folder = f ? f(QM_ProPlay_Lang_Text(814)) : QString();
    if (folder.isEmpty())
        return;
    // Choosing the root of a disc drive is treated like the disc button, as the films lie in a
    // sub-folder that the plain listing below does not enter.
    if (isOpticalRoot(folder)) {
        discFrom(folder);
        return;
    }
    QStringList paths;
    const QString base = withSlash(folder);
    for (const QString &name : Avi_FolderFiles(folder, Avi_FolderPattern(Avi_CurrentKind()))) {
        // Stops gathering at the most entries a list can store.
        if (paths.size() >= Max_Capture)
            break;
        paths << base + name;
    }
    LIST_UpDn_FileCreate(paths, false);
}

void openFiles()
{
    auto &f = aviEdit().hooks.Files_Choose;
    if (!f)
        return;
    const std::optional<QStringList> chosen = f(Avi_Filter(Avi_CurrentKind()), QM_ProPlay_Lang_Text(430));
    if (!chosen)
        return; // cancelled: no change, no message
    // A single chosen file is stored as a plain path, unlike the folder and disc lists.
    LIST_UpDn_FileCreate(*chosen, true);
}

void deleteRows()
{
    AviEditState &st = aviEdit();
    AviView &v = st.view;
    if (v.names.isEmpty())
        return;
    // The checked at() below would throw if there were fewer flags than rows.
    v.selected.resize(size_t(v.names.size()), false);
    // Runs from the last row to the first, so removing a row does not shift those still to be
    // tested. All three lists lose the same index to stay parallel.
    for (qsizetype i = v.names.size() - 1; i >= 0; --i) {
        if (!v.selected.at(size_t(i)))
            continue;
        v.names.removeAt(i);
        v.folders.removeAt(i);
        v.selected.erase(v.selected.begin() + i);
        st.File_Count -= 1;
    }
    // With five rows and row 4 current, deleting rows 3 and 4 leaves three rows and makes row 2
    // current. Deleting every row gives -1.
    if (v.currentRow >= v.names.size())
        v.currentRow = int(v.names.size()) - 1;
    LIST_UpDn_FileCreate_ListPlay();
}

void moveRow(int by)
{
    AviView &v = aviEdit().view;
    if (v.names.isEmpty())
        return;
    const int r = v.currentRow;
    const int to = r + by;
    // Without a current row, or at either end of the list, nothing moves and nothing is stored.
    if (r < 0 || to < 0 || to >= v.names.size())
        return;
    v.names.swapItemsAt(r, to);
    v.folders.swapItemsAt(r, to);
    v.selected.resize(size_t(v.names.size()), false);
    // The selection follows the moved entry: row 2 moved by -1 clears flag 2 and sets flag 1.
    // Other selected rows keep their flags and do not move.
    v.selected.at(size_t(r)) = false;
    v.selected.at(size_t(to)) = true;
    v.currentRow = to;
    LIST_UpDn_FileCreate_ListPlay();
}

} // namespace

void ToolbarOpt_ButtonClick(int button)
{
    AviEditState &st = aviEdit();
    Editor_Trap([&] {
        switch (button) {
        case 1:
            // Flash items have no disc source, so the button does nothing for them.
            if (Avi_CurrentKind() != AviKind::Flash)
                discPlay();
            break;
        case 2:
            folderPlay();
            break;
        case 3:
            openFiles();
            break;
        case 5:
            deleteRows();
            break;
        case 6:
            moveRow(-1);
            break;
        case 7:
            moveRow(1);
            break;
        case 9:
            if (st.hooks.Help_Info)
                st.hooks.Help_Info(Avi_CurrentKind() == AviKind::Flash ? 10011 : 10010);
            break;
        case 11:
            LIST_UpDn_Show();
            break;
        case 12:
            if (st.hooks.Play_Click)
                st.hooks.Play_Click(1);
            break;
        case 14:
            // Switches between two widths; a width that is neither of them becomes the wide one.
            st.view.widthTwips = st.view.widthTwips == Avi_WideTwips ? Avi_NarrowTwips : Avi_WideTwips;
            break;
        default:
            break;
        }
    });
    // Runs after each button, even one without a case, so the commands above need not refresh the
    // view themselves.
    Avi_ViewChanged();
}

} // namespace qm::editor::media
