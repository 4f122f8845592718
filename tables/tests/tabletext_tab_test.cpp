/*
 * Checks the tab that edits the table-text source of the current item. Loading splits the stored
 * source and turns its parts into control values; each setter changes one part and stores the
 * whole source again through the hook from the fixture header, which also marks the screen as
 * modified. The tests compare the stored string column by column, because the table reader depends
 * on those positions. Setters work on the parts of the last split, so load comes before them.
 */
#include "tables/tabletext.h"

#include "tables/tests/tabletext_fixture.h"

#include "layout/layoutmodel.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/tabletags.h"
#include "tables/tablemodel.h"

#include <gtest/gtest.h>

namespace {

// A null string, which Qt compares as equal to an empty one.
const QString kNone;

// The source tab over the current item (screen 1, page 1, window 2, item 0).
class TableTextTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::LayoutState &lay = qm::layout();
        lay.Cur_Screen = 1;
        lay.Cur_Page = 1;
        lay.Cur_Win = 2;
        lay.Cur_File = 0;
        lay.Cur_FileKind = QStringLiteral("19");
        lay.Screen_Path[1] = QStringLiteral("/shows/");
        qm::test::installItemStore();
    }

    QString &stored() { return qm::layout().Page_Rec(1, 1).FilePath(qm::itemSlot(0, 2)); }
    int16_t modified() const { return qm::layout().Screen_Modified[1]; }

    // What the editor does for the item: the drawing reads it, the tab loads.
    qm::TableTextTab load(const QString &filePath)
    {
        // Tests also call load(stored()), where the parameter is this very field; the assignment
        // is then to itself, which QString allows.
        stored() = filePath;
        // The result is not checked: the tab needs only the split parts, and these are there even
        // when the data file is not.
        qm::TableText_Read(1, filePath);
        return qm::TableText_TabLoad();
    }

    // The record settings and the separator part as stored.
    QString storedPart(int k)
    {
        const QString s = stored();
        const qsizetype a = k == 0 ? s.indexOf(QChar(1)) : s.indexOf(QChar(2));
        const qsizetype b = s.indexOf(QChar(k == 0 ? 2 : 3));
        return a < 0 || b < 0 ? QStringLiteral("<none>") : s.mid(a + 1, b - a - 1);
    }
};

TEST_F(TableTextTab, NewItemLoadsEmptyAndItsFirstChangeStoresAWholeSource)
{
    const qm::TableTextTab tab = load(kNone);
    EXPECT_EQ(tab.file, kNone);
    EXPECT_EQ(tab.separator, kNone);
    EXPECT_EQ(tab.recordMark, qm::TableText_MarkCrLf);
    EXPECT_EQ(tab.recordLength, QStringLiteral("0"));
    EXPECT_EQ(tab.fieldCount, QStringLiteral("1"));
    EXPECT_EQ(tab.fieldLength, QStringLiteral("0"));
    EXPECT_EQ(tab.fields, QStringList{QStringLiteral("01. 0")});
    EXPECT_EQ(tab.chosenField, 0);
    EXPECT_EQ(stored(), kNone) << "loading stores nothing";
    EXPECT_EQ(modified(), 0);

    qm::TableText_SetRecordMark(qm::TableText_MarkCrLf);
    // One field needs 20 + 3 + 1 = 24 columns: the mark and 23 blanks. The 0 is added on its own
    // because inside the literal it would be taken as a further digit of the \x02 escape.
    EXPECT_EQ(stored(),
              QStringLiteral("\x01     \x02") + u'0' + QString(23, u' ') + QStringLiteral("\x03\x04"));
    EXPECT_EQ(modified(), 1);
}

TEST_F(TableTextTab, RecordMarkPicksTheControls)
{
    load(kNone);
    qm::TableText_SetRecordMark(qm::TableText_MarkLf);
    EXPECT_EQ(storedPart(1).left(1), QStringLiteral("1"));
    EXPECT_FALSE(qm::TableText_ShowsFixedControls(qm::TableText_MarkLf));
    EXPECT_EQ(qm::TableText_SeparatorLabel(qm::TableText_MarkLf), 1471);
    qm::TableText_SetRecordMark(qm::TableText_MarkFixed);
    EXPECT_EQ(storedPart(1).left(1), QStringLiteral("2"));
    EXPECT_TRUE(qm::TableText_ShowsFixedControls(qm::TableText_MarkFixed));
    EXPECT_EQ(qm::TableText_SeparatorLabel(qm::TableText_MarkFixed), 1479);
    // A stored mark outside the list loads as CR LF.
    EXPECT_EQ(load(QStringLiteral("\x01,\x02") + u'7' + QStringLiteral("\x03\x04")).recordMark,
              qm::TableText_MarkCrLf);
}

TEST_F(TableTextTab, SeparatorTakesTheFirstCharacterAndKeepsItWhenCleared)
{
    load(kNone);
    qm::TableText_SetSeparator(QStringLiteral("#;"));
    EXPECT_EQ(storedPart(0), QStringLiteral("#    "));
    // Clearing the control keeps the earlier separator, so the stored part does not become empty.
    qm::TableText_SetSeparator(kNone);
    EXPECT_EQ(storedPart(0), QStringLiteral("#    "));
    EXPECT_EQ(load(stored()).separator, QStringLiteral("#"));
}

TEST_F(TableTextTab, FieldCountReshapesTheRecordSettings)
{
    load(kNone);
    // The count has to be raised first, since a length for a field beyond the count is refused.
    // Fields are chosen from 0 but labelled from 01.
    ASSERT_TRUE(qm::TableText_SetFieldCount(QStringLiteral("3")));
    EXPECT_EQ(qm::TableText_SetFieldLength(0, QStringLiteral("5")), QStringLiteral("01. 5"));
    EXPECT_EQ(qm::TableText_SetFieldLength(1, QStringLiteral("10")), QStringLiteral("02. 10"));
    EXPECT_EQ(qm::TableText_SetFieldLength(2, QStringLiteral("2")), QStringLiteral("03. 2"));
    QString s = storedPart(1);
    // 20 columns before the widths, three for each of three fields and a closing blank make 30.
    ASSERT_EQ(s.size(), 30);
    EXPECT_EQ(s.mid(17, 3), QStringLiteral("003"));
    EXPECT_EQ(s.mid(20, 9), QStringLiteral("005010002"));
    EXPECT_EQ(s.at(29), u' ');
    EXPECT_EQ(load(stored()).fields,
              (QStringList{QStringLiteral("01. 5"), QStringLiteral("02. 10"), QStringLiteral("03. 2")}));
    EXPECT_EQ(qm::TableText_ChosenLength(1), QStringLiteral("10"));

    // Lowering drops field 3; raising again brings it back with length 0.
    EXPECT_EQ(qm::TableText_SetFieldCount(QStringLiteral("2"))->size(), 2);
    EXPECT_EQ(storedPart(1).size(), 27);
    EXPECT_EQ(qm::TableText_SetFieldCount(QStringLiteral("3"))->last(), QStringLiteral("03. 0"));

    // Values below 1 and text that is no number become 1, and 5000 is cut to 999, which gives 20 +
    // 999 * 3 + 1 = 3018 columns. 2.5 gives 2 here while a record length of 7.5 gives 8, as when
    // halves are rounded to the even number.
    const struct {
        const char *typed;
        const char *count;
        int width;
    } counts[] = {
        {"0", "001", 24}, {"-4", "001", 24}, {"abc", "001", 24}, {"2.5", "002", 27}, {"5000", "999", 3018}};
    for (const auto &c : counts) {
        ASSERT_TRUE(qm::TableText_SetFieldCount(QString::fromLatin1(c.typed))) << c.typed;
        s = storedPart(1);
        EXPECT_EQ(s.mid(17, 3), QString::fromLatin1(c.count)) << c.typed;
        EXPECT_EQ(s.size(), c.width) << c.typed;
    }
}

TEST_F(TableTextTab, NumbersAreKeptInsideTheirColumns)
{
    load(kNone);
    // The record length has four digits, so it is held between 0 and 9999. Of " 42x" only the
    // leading number counts.
    const struct {
        const char *typed;
        const char *length;
    } lengths[] = {{"12", "0012"},  {"99999", "9999"}, {"-3", "0000"},
                   {"7.5", "0008"}, {"abc", "0000"},   {" 42x", "0042"}};
    for (const auto &c : lengths) {
        qm::TableText_SetRecordLength(QString::fromLatin1(c.typed));
        EXPECT_EQ(storedPart(1).mid(13, 4), QString::fromLatin1(c.length)) << c.typed;
    }
    EXPECT_EQ(qm::TableText_SetFieldLength(0, QStringLiteral("1234")), QStringLiteral("01. 999"));
    EXPECT_EQ(storedPart(1).mid(20, 3), QStringLiteral("999"));
}

TEST_F(TableTextTab, FieldLengthWithoutAChosenFieldStoresNothing)
{
    load(kNone);
    // A new item has one field, so 0 is the only valid choice; -1 stands for none chosen.
    for (int32_t chosen : {-1, 1, 5}) {
        EXPECT_EQ(qm::TableText_SetFieldLength(chosen, QStringLiteral("8")), std::nullopt) << chosen;
        EXPECT_EQ(stored(), kNone) << chosen;
        EXPECT_EQ(modified(), 0) << chosen;
    }
}

TEST_F(TableTextTab, NothingHappensWhileAWindowFillsItsControls)
{
    load(kNone);
    // Zero is the value that blocks the setters, although the name suggests the opposite.
    qm::sys().Sys_Loading = 0;
    qm::TableText_SetFile(QStringLiteral("x.txt"));
    qm::TableText_SetRecordMark(qm::TableText_MarkFixed);
    qm::TableText_SetSeparator(QStringLiteral("|"));
    qm::TableText_SetRecordLength(QStringLiteral("9"));
    EXPECT_EQ(qm::TableText_SetFieldCount(QStringLiteral("4")), std::nullopt);
    EXPECT_EQ(qm::TableText_SetFieldLength(0, QStringLiteral("4")), std::nullopt);
    EXPECT_EQ(stored(), kNone);
    EXPECT_EQ(modified(), 0);
}

TEST_F(TableTextTab, DataFileIsStoredAsTypedAndViewedInTheDataFolder)
{
    load(QStringLiteral("old.txt\x01,\x02") + u'1' + QStringLiteral("\x03\x04"));
    qm::TableText_SetFile(QStringLiteral("prices.txt"));
    // Only the name changes; the separator behind it stays as it was.
    EXPECT_TRUE(stored().startsWith(QStringLiteral("prices.txt\x01,")));
    EXPECT_TRUE(stored().endsWith(QChar(4)));
    EXPECT_EQ(qm::TableText_ViewPath(1, QStringLiteral("prices.txt")), QStringLiteral("/shows/prices.txt"));
    EXPECT_EQ(qm::TableText_ViewPath(1, kNone), kNone);
}

TEST_F(TableTextTab, FileChoiceStartsFromTheDocumentAndTheItemsFile)
{
    qm::layout().Sys_FileName = QStringLiteral("/docs/show.zpp");
    load(QStringLiteral("list.txt\x01,\x02\x03\x04"));
    qm::TableTextFileChoice c = qm::TableText_FileChoice();
    EXPECT_EQ(c.title, QM_ProPlay_Lang_Text(726));
    EXPECT_EQ(c.filter, QM_ProPlay_Lang_Text(728) + QStringLiteral("|*.txt;*.ini"));
    EXPECT_EQ(c.fileName, QStringLiteral("list.txt"));
    // The folder comes from the document's own path, not from the screen's data folder set in
    // SetUp.
    EXPECT_EQ(c.folder, QStringLiteral("/docs/"));
    EXPECT_TRUE(c.mustExist);
    qm::layout().Cur_FileKind = QStringLiteral("14");
    // The parts still hold list.txt, but its name is offered only while the current item is of the
    // table-text kind.
    EXPECT_EQ(qm::TableText_FileChoice().fileName, kNone);
}

TEST_F(TableTextTab, PreviewMarksTheTableChangedAndDrawsTheItem)
{
    int drawn = 0;
    qm::tableModel().Redraw_Current = [&] {
        // Checked inside the hook, because the mark has to be set before the drawing starts and
        // not just by the time the preview returns.
        EXPECT_EQ(qm::tableModel().Table_Changed, -1);
        ++drawn;
    };
    qm::TableText_Preview();
    EXPECT_EQ(drawn, 1);
}

} // namespace
