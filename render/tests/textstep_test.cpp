// Text and clock items through the item drawing of a screen: the fields of a
// text-field item read the INI file in the screen's folder, a definition is
// stored in the current item, and the face entry draws on the window's box.
#include "render/clockface.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/textdraw.h"

#include "layout/docfile.h"
#include "layout/screentables.h"
#include "render/tests/text_fixture.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qm;
using qm::test::columnsText;
using qm::test::inkRect;

// File, section and key, each followed by its own control character: 1, 2, then 3. One test gives
// this string to an item to be read, another expects it to be built from three separate fields.
const QString kDef = QStringLiteral("a.ini") + QChar(1) + u'S' + QChar(2) + QStringLiteral("Num") + QChar(3);

// Screen 1, page 1, window 0 at (0, 0), 200 x 100, one item; controls on the canvas.
class TextStepTest : public ::testing::Test {
protected:
    // Builds the layout from the outside in: the screen count before the tables are redimensioned,
    // then the page, window and item counts, and the controls last. A fatal assertion here keeps
    // the test body from running.
    void SetUp() override
    {
        qm::test::pinFonts();
        ASSERT_TRUE(dir.isValid());
        layout().Screen_Count = 1;
        QM_Global_Screen_Redim();
        layoutHooks().Screen_Size = [](int16_t) { return QSize(800, 600); };
        layout().Screen_PageCount(1) = 1;
        layout().Screen_CurPage[1] = 1;
        layout().Page_WinCount(1, 1) = 1;
        // The path ends in a slash, and the definition names only a.ini, so the file a test writes
        // into this folder is the one the item reads.
        layout().Screen_Path[1] = dir.path() + u'/';
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinInfo(0) = QString(50, u' ');
        rec.WinWidth(0) = 200;
        rec.WinHeight(0) = 100;
        layout().Win_FileCount(0, 1, 1) = 1;
        QM_Program_Screen_Controls(1, 0);
        // A fixed time makes whatever is drawn through this hook the same on each run.
        textFields().Now = [] { return QDateTime(QDate(2024, 5, 7), QTime(3, 0, 0)); };
        // Messages are collected instead of shown, title first, so a test can count them and match
        // the title as a prefix.
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
    }
    ItemTexts &item() { return layout().Page_Rec(1, 1).item(itemSlot(0, 0)); }
    PictureBox &box() { return *Win_Controls(0, 1, 1).WinBox; }
    void draw()
    {
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
    }
    QTemporaryDir dir;
    QStringList boxes;
};

TEST_F(TextStepTest, TextFieldReadsTheIniFileOfTheScreensFolder)
{
    ItemTexts &it = item();
    it.FileInfo = columnsText(200, {{1, "18"}, {4, "00FFFFFF"}, {31, "0000"}});
    qm::test::FontParams f;
    it.FileFont = qm::test::fontBlock(f);
    it.FileMove = QString(50, u' ');
    // With the key Num from the definition, this field is expected to read Num5, the key written
    // to the file below.
    it.FileText = QStringLiteral("[#IN05]");
    it.FilePath = kDef;

    draw();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // A missing file raises no message and still leaves ink, whose width is the baseline for the
    // second draw.
    const QRect empty = inkRect(box().image(), 0x0000FF);
    ASSERT_FALSE(empty.isEmpty());

    ASSERT_TRUE(qm::test::writeFile(dir.filePath("a.ini"), "[S]\r\nNum5=hello\r\n"));
    draw();
    const QRect hello = inkRect(box().image(), 0x0000FF);
    EXPECT_GT(hello.width(), empty.width() + 30);
    // Drawing also writes to the item: the four characters from column 31 started as 0000.
    EXPECT_EQ(columns(it.FileInfo, 31, 4), QStringLiteral("0001"));
}

TEST_F(TextStepTest, DefinitionIsStoredInTheCurrentItem)
{
    QM_Text_Fields_Install();
    LayoutState &lay = layout();
    lay.Cur_Page = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    TextFieldState &f = textFields();
    f.IniDef_File[0] = QStringLiteral("a.ini");
    f.IniDef_Section[0] = QStringLiteral("S");
    f.IniDef_Key[0] = QStringLiteral("Num");
    int16_t screen = 1, mode = 0;
    QString unused, number;
    // No a.ini exists in this test's folder, so the definition is stored without the file being
    // there.
    QM_ProPlay_Ini_Read(screen, mode, unused, number);
    EXPECT_EQ(item().FilePath, kDef);
}

TEST_F(TextStepTest, ClockFaceEntryDrawsOnTheWindowAndReportsErrors)
{
    ItemTexts &it = item();
    // From column 32 on, the values are eight characters wide, hence the steps of 8. The colour
    // 000000FF is the ink searched for below.
    it.FileInfo = columnsText(200, {{1, "10"},
                                    {31, "1"},
                                    {32, "000000FF"},
                                    {40, "000000FF"},
                                    {48, "000000FF"},
                                    {56, "000000FF"},
                                    {64, "000000FF"},
                                    {72, "00000001"}});
    ScreenTables &t = screenTables();
    t.Win_DrawLeft.at(1).at(1).at(0) = 0;
    t.Win_DrawTop.at(1).at(1).at(0) = 0;
    t.Win_DrawWidth.at(1).at(1).at(0) = 100;
    t.Win_DrawHeight.at(1).at(1).at(0) = 100;
    box().setPlace(0, 0, 200, 100);
    box().setBackColor(0xFFFFFF);
    int16_t screen = 1, layer = 1, page = 1, window = 0, itemNo = 0, mode = 0;
    QM_Program_Clock_Face(screen, layer, page, window, itemNo, mode);
    const QRect face = inkRect(box().image(), 0x0000FF);
    ASSERT_FALSE(face.isEmpty());
    // QRect::right() is the last column inside, so a face filling columns 0 to 99 gives 99. The
    // box is 200 wide, so spilled ink would show.
    EXPECT_LT(face.right(), 100); // inside the drawing rectangle
    EXPECT_EQ(itemDraw().Item_DrawError, 0);

    // Window 31 was never set up. The title counts windows from one, hence 32 below, and the
    // single message also shows that the first call raised none.
    window = 31;
    QM_Program_Clock_Face(screen, layer, page, window, itemNo, mode);
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QM_ProPlay_Lang_Text(1005) + QStringLiteral("32|")));
}

TEST_F(TextStepTest, BadZoneOffsetIsReportedByTheItemDrawing)
{
    ItemTexts &it = item();
    // The letters at column 83 are no valid offset; the failure must come back as the error flag
    // and one message.
    it.FileInfo = columnsText(200, {{1, "10"}, {31, "0"}, {72, "00000001"}, {83, "ab:cd"}});
    it.FileFont = qm::test::fontBlock(qm::test::FontParams{});
    it.FileMove = QString(50, u' ');
    it.FileText = QStringLiteral("#H");
    draw();
    EXPECT_EQ(itemDraw().Item_DrawError, 1);
    EXPECT_EQ(boxes.size(), 1);
}

} // namespace
