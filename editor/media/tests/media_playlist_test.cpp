// The media editor's play list: reading stored lists, building from the
// open dialog, a folder or a disc, deleting and moving entries, the entry
// click, and the loader that never marks the layout modified.
#include "editor/media/playlist.h"
#include "media_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm;
using namespace qm::editor::media;
using namespace qm::editor::media::test;

namespace {

// Stands between two paths of a stored play list.
const QChar Sep(1);

// The numbers have two digits, c01 to c60, so order by name and order by number are the same.
QStringList paths(int n, const QString &folder = QStringLiteral("/clips/"))
{
    QStringList p;
    for (int i = 1; i <= n; ++i)
        p << folder + QStringLiteral("c%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
    return p;
}

void touch(const QString &path)
{
    // Leaves an empty file behind, since the searches go by name. A failing ASSERT_TRUE returns
    // from this helper alone, and the calling test runs on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// A stored list is either a plain path or a three-digit count followed by paths joined with Sep.
// Each path is split after its last slash or backslash, and the folder part keeps that separator,
// so folder and name joined give the path again.
TEST(MediaPlayListParse, StoredForms)
{
    struct Case {
        const char *name;
        QString text;
        QStringList folders, names;
        int32_t count;
    };
    // Sixty entries with a matching count, to be cut at the limit.
    const QString fifty = QStringLiteral("060") + paths(60).join(Sep);
    // The count and the entries found may disagree. A count of 005 over two paths is reported as 5
    // with two entries, while 001 over two paths reads just the first. 000 is not taken as a
    // count, so 000x.avi is a file name. An empty text has no entries and still reports 1.
    const Case cases[] = {
        {"empty", QString(), {}, {}, 1},
        {"plain_windows_path", s("C:\\clips\\a.avi"), {s("C:\\clips\\")}, {s("a.avi")}, 1},
        {"plain_linux_path", s("/media/clips/a.mp4"), {s("/media/clips/")}, {s("a.mp4")}, 1},
        {"no_separator_at_all", s("a.avi"), {QString()}, {s("a.avi")}, 1},
        {"counted_two",
         s("002C:\\a\\x.avi") + Sep + s("/b/y.mp4"),
         {s("C:\\a\\"), s("/b/")},
         {s("x.avi"), s("y.mp4")},
         2},
        {"count_beyond_entries",
         s("005/a/x.avi") + Sep + s("/b/y.avi"),
         {s("/a/"), s("/b/")},
         {s("x.avi"), s("y.avi")},
         5},
        {"count_below_entries", s("001/a/x.avi") + Sep + s("/b/y.avi"), {s("/a/")}, {s("x.avi")}, 1},
        {"mixed_separators_last_wins", s("C:\\a/b\\c.avi"), {s("C:\\a/b\\")}, {s("c.avi")}, 1},
        {"count_000_is_plain", s("000x.avi"), {QString()}, {s("000x.avi")}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PlayList_Read r = PlayList_Parse(c.text, Max_Capture);
        QStringList f, n;
        for (const auto &e : r.entries) {
            f << e.folder;
            n << e.name;
        }
        EXPECT_EQ(f, c.folders);
        EXPECT_EQ(n, c.names);
        EXPECT_EQ(r.count, c.count);
    }
    // Never more than the limit, however many the text holds.
    EXPECT_EQ(PlayList_Parse(fifty, Max_Capture).entries.size(), 50);
    // A count far above the limit does not lift it either: 999 over sixty paths still gives 50
    // entries.
    EXPECT_EQ(PlayList_Parse(s("999") + paths(60).join(Sep), Max_Capture).entries.size(), 50);
}

TEST_F(MediaEditTest, SixtyChosenStoreFiftyCounted)
{
    const QStringList chosen = paths(60);
    aviEdit().hooks.Files_Choose = [&](const QString &filter, const QString &) {
        // Checked inside the hook because the filter is passed in at that moment and kept nowhere
        // else.
        EXPECT_TRUE(filter.contains(s("*.mp4")));
        return std::optional<QStringList>(chosen);
    };
    // Columns 31 to 54 are three fields of eight: length, start and end. They belong to the old
    // file, so choosing new files must set them all to zeros.
    item().FileInfo.replace(30, 24, s("000123450000100000012000"));
    ToolbarOpt_ButtonClick(3);
    const QString &fp = item().FilePath;
    EXPECT_EQ(fp.left(3), s("050"));
    // Fifty entries need 49 separators, with none after the last.
    EXPECT_EQ(fp.count(Sep), 49);
    EXPECT_FALSE(fp.endsWith(Sep));
    EXPECT_EQ(fp.mid(3), chosen.mid(0, 50).join(Sep));
    EXPECT_EQ(info(31, 24), QString(24, QLatin1Char('0')));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(view().names.size(), 50);
    EXPECT_EQ(view().sspSum, s("1/50"));
    // Columns 28 to 30 of the window state hold the position in the list, which starts at the
    // first entry.
    EXPECT_EQ(winState(28, 3), s("001"));
}

TEST_F(MediaEditTest, OneChosenStaysAPlainPathAndReloadsAsOne)
{
    aviEdit().hooks.Files_Choose = [](const QString &, const QString &) {
        return std::optional<QStringList>(QStringList{s("/clips/only.mp4")});
    };
    ToolbarOpt_ButtonClick(3);
    // A single file is stored without the count 001 in front. The load below has to recognise that
    // form and still show one entry and 1/1.
    EXPECT_EQ(item().FilePath, s("/clips/only.mp4"));
    unmark();
    Avi_ListUpDn();
    EXPECT_EQ(view().names, QStringList{s("only.mp4")});
    EXPECT_EQ(view().folders, QStringList{s("/clips/")});
    EXPECT_EQ(aviEdit().File_Count, 1);
    EXPECT_EQ(view().sspSum, s("1/1"));
    EXPECT_EQ(modified(), 0);
}

TEST_F(MediaEditTest, CancelledDialogChangesNothing)
{
    item().FilePath = s("/a/b.mp4");
    // An empty optional is the cancelled dialog, and the old path has to survive it.
    aviEdit().hooks.Files_Choose = [](const QString &, const QString &) {
        return std::optional<QStringList>();
    };
    ToolbarOpt_ButtonClick(3);
    EXPECT_EQ(item().FilePath, s("/a/b.mp4"));
    EXPECT_EQ(modified(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(MediaEditTest, DeleteRowsTwoAndFourOfFive)
{
    item().FilePath = PlayList_Counted(paths(5), Max_Capture);
    Avi_ListUpDn();
    // Gives the item a length after loading, so that the delete has something to reset.
    item().FileInfo.replace(30, 8, s("00012000"));
    std::vector<bool> sel(5, false);
    // Rows 2 and 4 have the indices 1 and 3, so the first, third and fifth paths remain and the
    // count goes from 005 to 003.
    sel[1] = sel[3] = true;
    ListPlay_Select(sel, 3);
    ToolbarOpt_ButtonClick(5);
    const QStringList p = paths(5);
    EXPECT_EQ(item().FilePath, (s("003") + QStringList{p[0], p[2], p[4]}.join(Sep)));
    EXPECT_EQ(view().names.size(), 3);
    // Deleting resets the range as well: length, start and end are written as zeros.
    EXPECT_EQ(info(31, 24), QString(24, QLatin1Char('0')));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0);
}

TEST_F(MediaEditTest, DeletingEveryEntryStoresAnEmptyList)
{
    item().FilePath = PlayList_Counted(paths(3), Max_Capture);
    Avi_ListUpDn();
    ListPlay_Select(std::vector<bool>(3, true), 0);
    ToolbarOpt_ButtonClick(5);
    EXPECT_TRUE(view().names.isEmpty());
    // An emptied list is stored as an empty text, not as a count of 000, which would be read back
    // as a file name.
    EXPECT_EQ(item().FilePath, QString());
    EXPECT_EQ(aviEdit().File_Count, 0);
    EXPECT_EQ(modified(), 1);
    // Delete on an empty list does nothing.
    unmark();
    ToolbarOpt_ButtonClick(5);
    EXPECT_EQ(modified(), 0);
}

TEST_F(MediaEditTest, MovesAtTheEdgesChangeNothingElseSwap)
{
    const QStringList p = paths(3);
    const QString stored = PlayList_Counted(p, Max_Capture);
    item().FilePath = stored;
    Avi_ListUpDn();
    // The load leaves the first row current, so there is nothing above to swap with.
    ToolbarOpt_ButtonClick(6); // up on the first row
    EXPECT_EQ(item().FilePath, stored);
    ListPlay_Select({false, false, true}, 2);
    unmark();
    ToolbarOpt_ButtonClick(7); // down on the last row
    EXPECT_EQ(item().FilePath, stored);
    EXPECT_EQ(modified(), 0);

    // The last two paths change places, and the current row, the selection and the stored position
    // all follow the moved entry to row 2. The next move down therefore acts on the same entry and
    // restores the old order.
    ToolbarOpt_ButtonClick(6); // row 3 up
    EXPECT_EQ(item().FilePath, (s("003") + QStringList{p[0], p[2], p[1]}.join(Sep)));
    EXPECT_EQ(view().currentRow, 1);
    EXPECT_EQ(view().selected, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(winState(28, 3), s("002"));
    EXPECT_EQ(modified(), 1);
    ToolbarOpt_ButtonClick(7); // and down again
    EXPECT_EQ(item().FilePath, stored);
}

TEST_F(MediaEditTest, EntryClickHandsThePositionToThePlayer)
{
    item().FilePath = PlayList_Counted(paths(3), Max_Capture);
    Avi_ListUpDn();
    EXPECT_EQ(winState(28, 3), s("001"));
    EXPECT_TRUE(view().rangeVisible);
    // The position goes into the window state, where the player reads it, so a click neither marks
    // the layout nor redraws.
    ListPlay_Select({false, true, false}, 1);
    EXPECT_EQ(winState(28, 3), s("002"));
    // The range boxes are shown for the first entry and hidden for the second; going back to the
    // first brings them back.
    EXPECT_FALSE(view().rangeVisible);
    EXPECT_EQ(view().sspSum, s("2/3"));
    EXPECT_EQ(view().listTip, s("/clips/c02.mp4"));
    ListPlay_Select({true, false, false}, 0);
    EXPECT_TRUE(view().rangeVisible);
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
}

TEST_F(MediaEditTest, DiscTitlesInAnyCaseWithoutMenus)
{
    QTemporaryDir disc;
    ASSERT_TRUE(disc.isValid());
    const QString root = disc.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir(root).mkdir(s("video_ts")));
    // Created out of order and in mixed case. The result must be sorted by name and leave out the
    // IFO file and the menu files VIDEO_TS.VOB and VTS_01_0.VOB, which keeps three of the six.
    for (const char *n :
         {"VIDEO_TS.VOB", "VIDEO_TS.IFO", "VTS_01_0.VOB", "VTS_01_2.vob", "VTS_01_1.VOB", "VTS_02_1.VOB"})
        touch(root + s("video_ts/") + s(n));
    aviEdit().hooks.Optical_Roots = [&] { return QStringList{root}; };
    item().FileMove = QString(50, QLatin1Char(' '));
    // A stay time of 30 seconds in columns 21 to 26. Disc play sets it to 0, in the item and in
    // the box.
    item().FileMove.replace(20, 6, s("000030"));
    ToolbarOpt_ButtonClick(1);
    const QString f = root + s("video_ts/");
    EXPECT_EQ(item().FilePath,
              (s("003") +
               QStringList{f + s("VTS_01_1.VOB"), f + s("VTS_01_2.vob"), f + s("VTS_02_1.VOB")}.join(Sep)));
    EXPECT_EQ(item().FileMove.mid(20, 6), s("000000"));
    EXPECT_EQ(view().stayText, s("0"));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(MediaEditTest, DiscCasesVcdEmptyAndNone)
{
    QTemporaryDir vcd;
    const QString root = vcd.path() + QLatin1Char('/');
    // A video CD keeps its films as DAT files in MPEGAV, and the extension is matched in either
    // case.
    ASSERT_TRUE(QDir(root).mkdir(s("MPEGAV")));
    touch(root + s("MPEGAV/AVSEQ01.DAT"));
    touch(root + s("MPEGAV/avseq02.dat"));
    aviEdit().hooks.Optical_Roots = [&] { return QStringList{root}; };
    ToolbarOpt_ButtonClick(1);
    EXPECT_EQ(item().FilePath,
              s("002") + root + s("MPEGAV/AVSEQ01.DAT") + Sep + root + s("MPEGAV/avseq02.dat"));

    // A disc with neither folder: text 815 under title 7, no change.
    QTemporaryDir data;
    const QString other = data.path() + QLatin1Char('/');
    aviEdit().hooks.Optical_Roots = [&] { return QStringList{other}; };
    // The list from the first disc is still stored here, so the check shows that a disc without
    // films does not empty it.
    const QString before = item().FilePath;
    unmark();
    ToolbarOpt_ButtonClick(1);
    EXPECT_EQ(prompts, (std::vector<std::pair<int32_t, int32_t>>{{815, 7}}));
    EXPECT_EQ(item().FilePath, before);
    EXPECT_EQ(modified(), 0);

    // No disc drive at all: silent; Flash has no disc play.
    aviEdit().hooks.Optical_Roots = [] { return QStringList(); };
    ToolbarOpt_ButtonClick(1);
    // Still the one prompt from the disc before: without a drive no message is added.
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(modified(), 0);
}

TEST_F(MediaEditTest, FolderPlayByPatternCaseInsensitiveByName)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // notes.txt matches no video pattern. Sorting ignores case, which gives a, b, C; an order by
    // character code would put C.Avi first.
    for (const char *n : {"b.MP4", "a.mkv", "notes.txt", "C.Avi"})
        touch(d + QLatin1Char('/') + s(n));
    aviEdit().hooks.Folder_Choose = [&](const QString &) { return d; };
    ToolbarOpt_ButtonClick(2);
    const QString f = d + QLatin1Char('/');
    EXPECT_EQ(item().FilePath,
              (s("003") + QStringList{f + s("a.mkv"), f + s("b.MP4"), f + s("C.Avi")}.join(Sep)));

    // Music finds none of them: the play list is emptied.
    setKind("09");
    ToolbarOpt_ButtonClick(2);
    EXPECT_EQ(item().FilePath, QString());
    EXPECT_TRUE(view().names.isEmpty());

    // No folder chosen: nothing.
    item().FilePath = s("/x/y.mp3");
    aviEdit().hooks.Folder_Choose = [](const QString &) { return QString(); };
    unmark();
    ToolbarOpt_ButtonClick(2);
    EXPECT_EQ(item().FilePath, s("/x/y.mp3"));
    EXPECT_EQ(modified(), 0);
}

TEST_F(MediaEditTest, HelpStopAndWidth)
{
    ToolbarOpt_ButtonClick(9);
    setKind("08");
    ToolbarOpt_ButtonClick(9);
    // The help topic depends on the kind: 10010 for 07 and 10011 for 08.
    EXPECT_EQ(helps, (std::vector<int32_t>{10010, 10011}));
    ToolbarOpt_ButtonClick(12);
    // Stop goes to the player as Play_Click(1).
    EXPECT_EQ(plays, (std::vector<int16_t>{1}));
    view().widthTwips = Avi_WideTwips;
    // The button switches between two widths: from the wide one to the narrow one, and from 7000
    // to the wide one. The width belongs to the view, so the layout stays unmarked.
    ToolbarOpt_ButtonClick(14);
    EXPECT_EQ(view().widthTwips, Avi_NarrowTwips);
    view().widthTwips = 7000;
    ToolbarOpt_ButtonClick(14);
    EXPECT_EQ(view().widthTwips, Avi_WideTwips);
    EXPECT_EQ(modified(), 0);
}

TEST_F(MediaEditTest, PreviewOpensTheItemAfresh)
{
    item().FileTitle = s("/clips/old.mp4");
    // Length 120, start 30 and end 120 seconds, each stored in hundredths of a second: 00003000 is
    // 30 seconds.
    item().FileInfo.replace(30, 24, s("000120000000300000012000"));
    ToolbarOpt_ButtonClick(11);
    EXPECT_EQ(draws, 1);
    // The old title is cleared before the draw, so the item is opened anew instead of carrying on
    // with the file already open. The draw count is checked first, because this text is also empty
    // when no draw took place.
    EXPECT_EQ(titleAtDraw, QString());
    EXPECT_EQ(view().startTime, QTime(0, 0, 30));
    EXPECT_EQ(view().endTime, QTime(0, 2, 0));
}

TEST_F(MediaEditTest, FiltersOfTheKinds)
{
    EXPECT_TRUE(Avi_Filter(AviKind::Flash).endsWith(s("(*.*)|*.*")));
    // The music filter ends with a bar and the Flash filter does not. Code that joins or splits
    // these texts has to allow for both.
    EXPECT_TRUE(Avi_Filter(AviKind::Music).endsWith(s("(*.*)|*.*|")));
    EXPECT_TRUE(Avi_Filter(AviKind::Video).contains(s("|*.gif|")));
    EXPECT_EQ(Avi_Kind(s("12")), AviKind::Video);
    EXPECT_EQ(Avi_Kind(s("09")), AviKind::Music);
}

} // namespace
