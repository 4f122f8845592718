// The table text tab without widgets: loading, the changes as they reach the
// item, the view button.
#include "editor/table/tests/source_fixture.h"

#include <QDir>
#include <QFile>

using namespace qm;
using namespace qm::editor::table;
using namespace qm::editor::table::test;

namespace {

using TextSourceTest = SourceFixture;

// The record settings of a stored source.
QString settingsOf(const QString &path)
{
    // The stored text runs file, C1, separator, C2, settings, C3, and ends with C4. The part after
    // the first C2 therefore opens with the settings, and cutting it at the first C3 leaves them
    // alone. Blanks are kept, so callers can count columns in the result.
    return path.section(C2, 1, 1).section(C3, 0, 0);
}

} // namespace

TEST_F(TextSourceTest, LoadsAStoredSourceWithAMarkOutOfRangeAndNoFields)
{
    // Mark "7" reads as CR LF; a field count of 0 reads as one field.
    item().FilePath = QStringLiteral("data.txt") + C1 + QStringLiteral("#") + C2 + QStringLiteral("7") +
                      QString(12, u' ') + QStringLiteral("0012000") + C3 + C4;
    // The settings built above are 20 columns: the mark at offset 0, the record length at 13 to 16
    // and the field count at 17 to 19. "0012" loses its leading zeros in the box, and the count
    // "000" comes out as 1.
    const TextSourceView v = TextSource_Load();
    EXPECT_EQ(v.tab.file, QStringLiteral("data.txt"));
    EXPECT_EQ(v.tab.separator, QStringLiteral("#"));
    EXPECT_EQ(v.tab.recordMark, 0);
    EXPECT_EQ(v.tab.recordLength, QStringLiteral("12"));
    EXPECT_EQ(v.tab.fieldCount, QStringLiteral("1"));
    // No length is stored for the one field that is assumed, so it is listed with length 0.
    EXPECT_EQ(v.tab.fields, QStringList{QStringLiteral("01. 0")});
    EXPECT_FALSE(v.fixedControls);
    EXPECT_EQ(v.separatorLabel, 1471);
    // Loading stores nothing.
    EXPECT_EQ(layout().Screen_Modified[1], 0);
}

TEST_F(TextSourceTest, ChangesGoIntoTheCurrentItemNotTheItemDrawnLast)
{
    item().FilePath.clear(); // a new table-text item
    TextSource_Load();
    // A timer draws another table-text item between two events.
    qm::TableText_Split(QStringLiteral("other.txt") + C1 + QStringLiteral(",") + C2 + QStringLiteral("2") +
                        C3 + C4);
    // The change must go into the item selected now. Had it been built from the text split last,
    // "other.txt" and its comma would end up in this item.
    const TextSourceView v = TextSource_Mark(2);
    EXPECT_TRUE(v.fixedControls);
    EXPECT_EQ(v.separatorLabel, 1479);
    const QString stored = item().FilePath;
    EXPECT_TRUE(stored.startsWith(C1)) << "no data file of the other item";
    // No separator was entered, so its place holds five blanks and not an empty string.
    EXPECT_EQ(stored.section(C1, 1).section(C2, 0, 0), QStringLiteral("     "));
    // Columns never written stay blank (and read as 0).
    EXPECT_EQ(settingsOf(stored), QStringLiteral("2") + QString(23, u' '));
    EXPECT_TRUE(stored.endsWith(C4));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
}

// Makes one change at a time to a freshly loaded item and checks the text that gets stored. Field
// lengths follow the field count from offset 20 of the settings, three columns to a field.
TEST_F(TextSourceTest, BoxesAreHeldInRangeAndKeepControlsOut)
{
    struct Case {
        const char *name;
        std::function<void()> change;
        std::function<void(const QString &stored)> check;
    } cases[] = {
        {"record length above 9999", [] { TextSource_RecordLength(QStringLiteral("123456")); },
         [](const QString &s) { EXPECT_EQ(settingsOf(s).mid(13, 4), QStringLiteral("9999")); }},
        {"negative record length", [] { TextSource_RecordLength(QStringLiteral("-5")); },
         [](const QString &s) { EXPECT_EQ(settingsOf(s).mid(13, 4), QStringLiteral("0000")); }},
        {"field count above 999", [] { TextSource_FieldCount(QStringLiteral("5000")); },
         [](const QString &s) {
             EXPECT_EQ(settingsOf(s).mid(17, 3), QStringLiteral("999"));
             // The settings grow with the count: 21 + 3 * 999 makes 3018 columns, while a single
             // field makes the 24 expected further down.
             EXPECT_EQ(settingsOf(s).size(), 21 + 3 * 999);
         }},
        {"field count 0", [] { TextSource_FieldCount(QStringLiteral("0")); },
         [](const QString &s) { EXPECT_EQ(settingsOf(s).mid(17, 3), QStringLiteral("001")); }},
        {"field length above 999", [] { TextSource_FieldLength(0, QStringLiteral("1500")); },
         [](const QString &s) {
             // "1500" is held at 999 and not cut to its first three digits, so a large number
             // neither turns into a small one nor spills into the next columns.
             EXPECT_EQ(settingsOf(s).mid(20, 3), QStringLiteral("999"));
             EXPECT_EQ(settingsOf(s).size(), 24) << "the header keeps its place";
         }},
        {"controls in the data file",
         [] {
             // Controls are taken out one by one and the letters around them join up; the name is
             // not cut at the first control.
             TextSource_File(QStringLiteral("a") + QChar(1) + u'b' + QChar(4) + QChar(27) +
                             QStringLiteral("c\r\n.txt"));
         },
         [](const QString &s) { EXPECT_EQ(s.section(C1, 0, 0), QStringLiteral("abc.txt")); }},
        {"a control as separator", [] { TextSource_Separator(QString(QChar(2))); },
         [](const QString &s) { EXPECT_EQ(s, QStringLiteral("unchanged")); }},
        {"a separator typed", [] { TextSource_Separator(QStringLiteral("#x")); },
         [](const QString &s) { EXPECT_EQ(s.section(C1, 1).left(1), QStringLiteral("#")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The placeholder shows whether a change stored anything: a refused one, such as code 2 as
        // separator, leaves it as it is. The load comes after it so that the editor starts from
        // this item and not from the previous case.
        item().FilePath = QStringLiteral("unchanged");
        TextSource_Load();
        c.change();
        c.check(item().FilePath);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        if (item().FilePath != u"unchanged")
            for (const QChar ch : item().FilePath)
                EXPECT_FALSE(ch.unicode() >= 5 && ch.unicode() < 32);
    }
}

TEST_F(TextSourceTest, ViewOpensARegularFileWithTheDesktopNeverACommand)
{
    QFile f(dir.filePath(QStringLiteral("data.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a|b\r\n");
    f.close();
    // A folder with a .txt ending shows that the ending alone does not make a name openable.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    struct Case {
        const char *name;
        QString box;
        int opened;
        int errors;
    } cases[] = {
        {"empty box", QString(), 0, 0},
        {"bare name in the screen's folder", QStringLiteral("data.txt"), 1, 0},
        {"a folder", QStringLiteral("folder.txt"), 0, 1},
        {"missing", QStringLiteral("none.txt"), 0, 1},
    };
    for (const Case &c : cases) {
        // Both lists are emptied first, so the sizes below count the results of this call alone.
        opened.clear();
        errors.clear();
        TextSource_View(c.box);
        EXPECT_EQ(opened.size(), c.opened) << c.name;
        EXPECT_EQ(errors.size(), c.errors) << c.name;
        // A bare name is looked up in the fixture's folder, so the desktop gets the full file URL.
        if (c.opened)
            EXPECT_EQ(opened[0], QUrl::fromLocalFile(dir.filePath(QStringLiteral("data.txt")))) << c.name;
    }
    // The loop does not empty this list, so one check covers all the cases.
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(TextSourceTest, TheFileChoiceStoresThePathAndACancelNothing)
{
    item().FilePath = QStringLiteral("unchanged");
    // The hook reads this by reference when it is called: empty stands for a cancelled dialog, and
    // filling it later turns the same hook into one that picks a file.
    QString answer;
    QString title;
    source().hooks.Choose_TextFile = [&](const qm::TableTextFileChoice &c) {
        title = c.title;
        return answer;
    };
    EXPECT_FALSE(TextSource_ChooseFile().has_value());
    EXPECT_EQ(item().FilePath, QStringLiteral("unchanged"));
    EXPECT_EQ(title, QM_ProPlay_Lang_Text(726));
    answer = dir.filePath(QStringLiteral("x.txt"));
    // An optional equals a plain value only when it holds one, so this also proves that a choice
    // was returned.
    EXPECT_EQ(TextSource_ChooseFile(), answer);
    EXPECT_EQ(item().FilePath.section(C1, 0, 0), answer);
}
