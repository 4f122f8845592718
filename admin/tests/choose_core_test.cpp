// The chooser's lists without a window: file types of a filter, the reading
// of an incoming choice, the edits of the chosen list and the label.
#include "admin/choosecore.h"

#include <gtest/gtest.h>

using namespace qm::admin;

namespace {

// Character 1 stands between the paths of a counted list. The tests join with it themselves, so
// the expected texts do not come from the code under test.
const QChar kSep(1);

// Joins the paths without the count, so each caller puts the three digits in front itself and can
// give a count that does not fit the items, as the "count above" and "count below" rows do. One
// item comes back with no separator.
QString list(std::initializer_list<const char *> items)
{
    QStringList l;
    for (const char *i : items)
        l << QString::fromUtf8(i);
    return l.join(kSep);
}

// Full paths in list order, so one comparison checks the folder, the name and the position of
// every entry.
QStringList names(const ChooseList &l)
{
    QStringList out;
    for (const ChooseEntry &e : l.entries())
        out << e.full();
    return out;
}

// A filter is fields between bars, taken in pairs: description, then patterns. The two lists stay
// parallel, so an index into one fits the other; that is why "a||b|*.x" keeps an empty pattern
// text for "a", while a description with no field behind it is dropped.
TEST(ChooseCore, FileTypesOfAFilter)
{
    struct Row {
        const char *name;
        const char *filter;
        QStringList descriptions, patterns;
    };
    const Row rows[] = {
        {"empty", "", {}, {}},
        {"trailing bar and none give the same", "pic|*.bmp;*.jpg;|all|*.*|", {"pic", "all"}, {"*.bmp;*.jpg", "*.*"}},
        {"last pattern list without bar", "pic|*.bmp;*.jpg;|all|*.*", {"pic", "all"}, {"*.bmp;*.jpg", "*.*"}},
        {"a dangling description is dropped", "pic|*.bmp|alone", {"pic"}, {"*.bmp"}},
        {"no bar at all", "just text", {}, {}},
        {"empty pattern list kept", "a||b|*.x", {"a", "b"}, {"", "*.x"}},
    };
    for (const Row &r : rows) {
        const FileTypes t = FileChoose_Types(QString::fromUtf8(r.filter));
        EXPECT_EQ(t.descriptions, r.descriptions) << r.name;
        EXPECT_EQ(t.patterns, r.patterns) << r.name;
    }
    // Splitting the patterns trims the blank before "*.jpg" and drops the empty pieces behind the
    // last semicolons, but leaves the case as written. An empty text becomes "*", which matches
    // every name.
    EXPECT_EQ(FileChoose_Patterns(QStringLiteral("*.BMP; *.jpg;;")), (QStringList{"*.BMP", "*.jpg"}));
    EXPECT_EQ(FileChoose_Patterns(QString()), QStringList{"*"});
}

TEST(ChooseCore, IncomingChoice)
{
    struct Row {
        const char *name;
        QString fileName;
        QStringList folders, items;
    };
    // With a separator present, the smaller of count and items wins: "005" with two paths gives
    // two entries, "001" with two gives one. Without a separator, "001/p/q/a.png" is still a
    // counted list, but "123.jpg" and "200/pics/a.jpg" are plain paths whose digits belong to the
    // name or folder. The folder keeps its closing slash or backslash, and a bare name has an
    // empty folder.
    const Row rows[] = {
        {"empty", QString(), {}, {}},
        {"single path with backslashes", QStringLiteral("C:\\a\\b.jpg"), {"C:\\a\\"}, {"b.jpg"}},
        {"two counted", QStringLiteral("002") + list({"C:\\a\\b.jpg", "D:\\c.bmp"}), {"C:\\a\\", "D:\\"},
         {"b.jpg", "c.bmp"}},
        {"slashes", QStringLiteral("001/p/q/a.png"), {"/p/q/"}, {"a.png"}},
        {"count above the items", QStringLiteral("005") + list({"/a", "/b"}), {"/", "/"}, {"a", "b"}},
        {"count below the items", QStringLiteral("001") + list({"/a", "/b"}), {"/"}, {"a"}},
        {"bare name", QStringLiteral("x.bmp"), {""}, {"x.bmp"}},
        // Digits in front of a plain path do not make it a list.
        {"two digits and a blank", QStringLiteral("12 x.bmp"), {""}, {"12 x.bmp"}},
        {"three digits, no separator", QStringLiteral("123.jpg"), {""}, {"123.jpg"}},
        {"three digits and a folder", QStringLiteral("200/pics/a.jpg"), {"200/pics/"}, {"a.jpg"}},
    };
    for (const Row &r : rows) {
        ChooseList l;
        l.read(r.fileName);
        QStringList folders, items;
        for (const ChooseEntry &e : l.entries()) {
            folders << e.folder;
            items << e.name;
        }
        EXPECT_EQ(folders, r.folders) << r.name;
        EXPECT_EQ(items, r.items) << r.name;
        // Reading selects nothing and does not count as an edit, whatever the form of the text.
        EXPECT_EQ(l.current(), -1) << r.name;
        EXPECT_FALSE(l.changed()) << r.name;
    }
    // The third character is a blank here, so there are no three digits to read as a count.
    EXPECT_FALSE(FileChoose_IsCounted(QStringLiteral("12 x.bmp")));
    EXPECT_TRUE(FileChoose_IsCounted(QStringLiteral("001x.bmp")));
}

TEST(ChooseCore, EditsOfTheChosenList)
{
    ChooseList l;
    l.read(QStringLiteral("005") + list({"/f/1", "/f/2", "/f/3", "/f/4", "/f/5"}));
    // Three files behind entry 2 of five land at 3, 4 and 5; one already
    // listed (same full path) is skipped, the same name from elsewhere is not.
    l.setCurrent(1);
    EXPECT_EQ(l.add(QStringLiteral("/g"), {"a", "b", "1"}), 3);
    EXPECT_EQ(names(l), (QStringList{"/f/1", "/f/2", "/g/a", "/g/b", "/g/1", "/f/3", "/f/4", "/f/5"}));
    // The last file added becomes current: from index 1 the three land at 2, 3 and 4. A further
    // add would therefore go on behind them.
    EXPECT_EQ(l.current(), 4);
    // "/g" and "/g/" name the same folder, so /g/a is found to be listed already and the return
    // value, the number really added, is 0.
    EXPECT_EQ(l.add(QStringLiteral("/g/"), {"a"}), 0);
    EXPECT_EQ(l.entries().size(), 8);
    EXPECT_TRUE(l.changed());

    // Moves: the first does not go up, the last not down.
    l.setCurrent(0);
    EXPECT_FALSE(l.moveUp());
    l.setCurrent(7);
    EXPECT_FALSE(l.moveDown());
    // The current index follows the moved entry from 7 to 6, leaving /f/5 in front of /f/4.
    EXPECT_TRUE(l.moveUp());
    EXPECT_EQ(l.current(), 6);
    EXPECT_EQ(l.entries().at(6).full(), QStringLiteral("/f/5"));

    // Delete: the entry at the old index stays current, or the last.
    l.remove({6, 7});
    EXPECT_EQ(l.current(), 5);
    l.setCurrent(0);
    l.remove({0});
    EXPECT_EQ(l.current(), 0);
    EXPECT_EQ(l.write(), QStringLiteral("005") + list({"/f/2", "/g/a", "/g/b", "/g/1", "/f/3"}));
    // An empty list is written as an empty text, not as "000".
    l.clear();
    EXPECT_EQ(l.write(), QString());

    // Nothing current: added at the top.
    l.read(QStringLiteral("/x/y.jpg"));
    l.add(QStringLiteral("/z"), {"n.jpg"});
    EXPECT_EQ(names(l), (QStringList{"/z/n.jpg", "/x/y.jpg"}));
}

TEST(ChooseCore, AtMost999Files)
{
    ChooseList l;
    QStringList many;
    for (int i = 0; i < 1200; ++i)
        many << QStringLiteral("%1.jpg").arg(i);
    // The count has three digits, so the list stops at 999 and add returns how many of the 1200
    // went in. 999 paths need 998 separators.
    EXPECT_EQ(l.add(QStringLiteral("/p"), many), FileChoose_MaxFiles);
    const QString w = l.write();
    EXPECT_TRUE(w.startsWith(QStringLiteral("999/p/0.jpg") + kSep));
    EXPECT_EQ(w.count(kSep), 998);
    // A full list takes no new file, even one that is not listed yet.
    EXPECT_EQ(l.add(QStringLiteral("/q"), {"more.jpg"}), 0);

    // The written list of files: empty, character-1 and repeated paths out.
    EXPECT_EQ(FileChoose_List({QString(), "/a", QStringLiteral("/b") + kSep, "/a", "/c"}),
              QStringLiteral("002") + list({"/a", "/c"}));
    EXPECT_EQ(FileChoose_List({}), QString());
}

// The label shows the zero-based index plus one, so -1 for no current entry reads as 0. The size
// is in units of 1024 bytes, rounded to the nearest and grouped by commas: 1263616 / 1024 = 1234
// gives "1,234 KB", 1536 gives 1.5 and so "2 KB", and 300 gives "0 KB". The line break and the
// closing blank are part of the text.
TEST(ChooseCore, SelectionLabel)
{
    const QString head = QStringLiteral("Choose file: ");
    struct Row {
        const char *name;
        int current, count, w, h;
        qint64 bytes;
        const char *want;
    };
    const Row rows[] = {
        {"second of five", 1, 5, 640, 480, 1263616, "Choose file: 2/5\r\n640x480, 1,234 KB "},
        {"none current", -1, 5, 0, 0, 2048, "Choose file: 0/5\r\n0x0, 2 KB "},
        {"small file", 0, 1, 1, 1, 300, "Choose file: 1/1\r\n1x1, 0 KB "},
        {"rounds to nearest", 0, 1, 2, 2, 1536, "Choose file: 1/1\r\n2x2, 2 KB "},
        {"millions", 0, 1, 9, 9, 1024LL * 1234567, "Choose file: 1/1\r\n9x9, 1,234,567 KB "},
    };
    for (const Row &r : rows)
        EXPECT_EQ(FileChoose_Label(head, r.current, r.count, r.w, r.h, r.bytes), QString::fromUtf8(r.want)) << r.name;
}

} // namespace
