// The Word and Excel items on our real headless LibreOffice: a three-page
// document plays its pages in order, a three-sheet workbook its ticked
// sheets block by block under the titles, the sources stay as they were,
// bad documents give one box each while the next item plays, and a
// LibreOffice killed under a conversion fails that item once. Fixtures are
// made here by python3-docx and python3-openpyxl.
#include "hosted/office/officebridge_real.h"
#include "hosted/office/tests/office_real.h"
#include "hosted/office/tests/play_fixture.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using namespace qm;
using namespace qm::hosted;
using namespace qm::hosted::office;
using qm::test::groupMembers;
using qm::test::python;
using qm::test::waitGone;

namespace {

// The digest covers the contents alone, so a file that was only opened, or whose times changed,
// still compares equal. A file that cannot be opened gives an empty array.
QByteArray hashOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Each channel may differ by tol on its own, the limit included: with 24, a red of 231 still
// counts as near 255 and 230 does not. Yellow and red differ by 255 in green, so neither is taken
// for the other.
bool near(ColorRef a, QColor b, int tol = 24)
{
    return std::abs(colorRed(a) - b.red()) <= tol && std::abs(colorGreen(a) - b.green()) <= tol &&
           std::abs(colorBlue(a) - b.blue()) <= tol;
}

class PlayReal : public qm::test::PlayTest {
protected:
    // Shared with the program through Office_SetBridge. The fixture keeps its own pointer because
    // the tests also need the bridge's group id, pipe name and delay.
    std::shared_ptr<RealOfficeBridge> real;

    void SetUp() override
    {
        // The base set-up comes first, because the bridge options use its temporary folder; the
        // real bridge is then put in place before any item is played.
        PlayTest::SetUp();
        real = std::make_shared<RealOfficeBridge>(qm::test::realBridgeOptions(dir.path()));
        Office_SetBridge(real);
        PageRecord &rec = layout().Page_Rec(1, 1);
        // The window's size goes into the page record before the controls are made and the item is
        // drawn.
        rec.WinWidth(0) = 480;
        rec.WinHeight(0) = 360;
        QM_Program_Screen_Controls(1, 0);
        int16_t frame = 3;
        QM_Program_Item_Draw(1, 1, 0, 0, frame);
    }
    void TearDown() override
    {
        // The exit's quit: none of ours runs after it.
        const pid_t g = real->groupId();
        // The group id was read before Quit, so the wait below does not depend on what the bridge
        // still knows after it has quit.
        real->Quit();
        EXPECT_TRUE(waitGone(g)) << "our LibreOffice still runs";
    }

    // Pixels of the placed page near colour c.
    int pixelsNear(QColor c)
    {
        // Only every second pixel in both directions is looked at, so the count is about a quarter
        // of the area: a result of 200 stands for some 800 pixels. The thresholds in the tests are
        // in these samples, not in pixels.
        const QImage &img = placed().image();
        int n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                n += near(colorRefFromRgb(img.pixel(x, y)), c);
        return n;
    }

    // A .docx of three pages, each with a block of its colour (a picture).
    QString threePages(const QString &name)
    {
        QStringList pics;
        // Every call writes the same block1.png to block3.png again. That does not touch documents
        // made earlier, since python3-docx stores a copy of each picture in the .docx.
        for (int k = 1; k <= 3; ++k) {
            QImage img(120, 80, QImage::Format_RGB32);
            img.fill(qm::test::pageColour(k));
            const QString p = dir.filePath(QStringLiteral("block%1.png").arg(k));
            img.save(p);
            pics << p;
        }
        const QString path = dir.filePath(name);
        // The script takes the output path first and the pictures after it. A page break follows
        // only the first two pictures, as one after the third would add an empty fourth page. At 3
        // cm wide, a 120 by 80 picture becomes 2 cm high, so text and block fit easily on their
        // page.
        const QString err = python(QStringLiteral(R"(
import sys, docx
from docx.shared import Cm
from docx.enum.text import WD_BREAK
d = docx.Document()
s = d.sections[0]
for m in ("top_margin", "bottom_margin", "left_margin", "right_margin"):
    setattr(s, m, Cm(0.3))
for i, pic in enumerate(sys.argv[2:]):
    d.add_paragraph("Page %d" % (i + 1))
    d.add_picture(pic, width=Cm(3))
    if i < 2:
        d.add_paragraph().add_run().add_break(WD_BREAK.PAGE)
d.save(sys.argv[1])
)"),
                                   QStringList{path} + pics);
        // This has to be EXPECT: the ASSERT macros return without a value and cannot be used in a
        // function that returns a QString.
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        // The canonical path has its symbolic links resolved, and it is empty when the file does
        // not exist.
        return QFileInfo(path).canonicalFilePath();
    }
};

TEST_F(PlayReal, AThreePageDocumentPlaysItsPagesInOrder)
{
    const QString p = threePages(QStringLiteral("three.docx"));
    const QByteArray before = hashOf(p);
    doc(QStringLiteral("05"), p, {{51, QStringLiteral("1")}});
    playing(true);
    // The file state expected after each page: 2 while more pages follow, 3 once the last one is
    // up.
    const int32_t states[] = {2, 2, 3};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        // The first page comes from call(0), which gives 0; the later ones come from turn(), which
        // gives 1.
        EXPECT_EQ(k == 1 ? call(0) : turn(), k == 1 ? 0 : 1);
        EXPECT_EQ(fileState(), states[k - 1]);
        EXPECT_GT(pixelsNear(qm::test::pageColour(k)), 200) << "page " << k << " shows its block";
        // The count for the other colours must be exactly zero, so a single sampled pixel left
        // over from another page fails the test.
        for (int other = 1; other <= 3; ++other)
            if (other != k)
                EXPECT_EQ(pixelsNear(qm::test::pageColour(other)), 0) << "page " << other << " is not shown";
    }
    EXPECT_EQ(info(31, 4), u"0003");
    EXPECT_EQ(errorBoxes(), 0) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(hashOf(p), before) << "the source was written";
}

TEST_F(PlayReal, TickedSheetsPlayTheirBlocksUnderTheTitles)
{
    const QString path = dir.filePath(QStringLiteral("three.xlsx"));
    // Sheets 1 to 3 are red, green and blue, with rows 1 and 2 yellow as titles and rows 3 to 22
    // as data. The row heights repeat unevenly: row 1 is 35 points, row 2 is 50 and row 3 is 20.
    // The 20 data rows add up to 685 points, so a block cannot be cut by a fixed number of rows.
    const QString err = python(QStringLiteral(R"(
import sys, openpyxl
from openpyxl.styles import PatternFill
wb = openpyxl.Workbook()
colours = ["FF0000", "00FF00", "0000FF"]
for k in range(3):
    ws = wb.active if k == 0 else wb.create_sheet()
    ws.title = "Sheet %d" % (k + 1)
    ws.column_dimensions["A"].width = 30
    for r in range(1, 23):
        fill = "FFFF00" if r <= 2 else colours[k]
        for c in ("A", "B"):
            ws["%s%d" % (c, r)].fill = PatternFill(fill_type="solid", start_color=fill, end_color=fill)
        ws["B%d" % r] = "row %d" % r
        ws.row_dimensions[r].height = (20, 35, 50)[r % 3]
wb.save(sys.argv[1])
)"),
                               {path});
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    const QString p = QFileInfo(path).canonicalFilePath();
    const QByteArray before = hashOf(p);
    doc(QStringLiteral("06"), p, {{39, QStringLiteral("5     ")}, {51, QStringLiteral("02")}});
    playing(true);
    // Holds a sheet only when it differs from the one before, so several blocks of sheet 1 and
    // then several of sheet 3 give {1, 3}. Going back to sheet 1 would add a third entry.
    std::vector<int> sheetsShown;
    int blocksOfThree = 0;
    // The loop normally ends at state 3; the limit of 30 keeps a workbook that never finishes from
    // hanging the test.
    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE(step);
        // Read before the turn, because the turn may already move the value on to the sheet that
        // comes next.
        const int sheet = play::Win_SubPart(0, 1, 1);
        if (step == 0)
            ASSERT_EQ(call(0), 0) << boxes.join(u'\n').toStdString();
        else
            ASSERT_EQ(turn(), 1) << boxes.join(u'\n').toStdString();
        // The sheet shown is the one the call began on, or the first ticked one.
        const int shown = step == 0 ? 1 : sheet;
        if (sheetsShown.empty() || sheetsShown.back() != shown)
            sheetsShown.push_back(shown);
        blocksOfThree += shown == 3;
        EXPECT_TRUE(near(placed().point(8, 8), Qt::yellow)) << "the titles on top";
        const QColor data = shown == 1 ? Qt::red : Qt::blue;
        EXPECT_GT(pixelsNear(data), 100) << "the block below the titles";
        EXPECT_EQ(pixelsNear(Qt::green), 0) << "sheet 2 is not ticked";
        if (fileState() == 3)
            break;
    }
    EXPECT_EQ(fileState(), 3);
    EXPECT_EQ(sheetsShown, (std::vector<int>{1, 3}));
    EXPECT_GT(blocksOfThree, 1) << "sheet 3 takes more than one block";
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(hashOf(p), before) << "the source was written";
}

TEST_F(PlayReal, BadDocumentsGiveOneBoxEachAndTheNextItemPlays)
{
    const QString good = threePages(QStringLiteral("good.docx"));
    // A good document is played first, so a failure below is due to the bad file and not to a
    // LibreOffice that never worked.
    doc(QStringLiteral("05"), good);
    playing(true);
    ASSERT_EQ(call(0), 0) << boxes.join(u'\n').toStdString();

    const QString random = dir.filePath(QStringLiteral("random.docx"));
    {
        // The inner scope closes the file, so all its bytes are on disk before the item is played.
        QFile f(random);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(20000, '\0');
        // The bytes follow a fixed formula and are the same on every run: the first is 13, the
        // second 7932 % 251 = 151.
        for (int k = 0; k < bytes.size(); ++k)
            bytes[k] = char((k * 7919 + 13) % 251);
        f.write(bytes);
    }
    const QString secret = dir.filePath(QStringLiteral("secret.odt"));
    const QString err = qm::test::writePasswordOdt(secret, real->pipeName());
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    const struct {
        const char *name;
        QString path;
    } cases[] = {{"random bytes named .docx", random},
                 {"a missing file", dir.filePath(QStringLiteral("none.docx"))},
                 {"a password-saved .odt", secret}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of one below belongs to this file alone.
        boxes.clear();
        doc(QStringLiteral("05"), c.path);
        playing(true);
        EXPECT_EQ(call(0), Host_Close);
        EXPECT_EQ(fileState(), -1);
        ASSERT_EQ(errorBoxes(), 1);
        EXPECT_TRUE(boxes[0].contains(QFileInfo(c.path).fileName())) << boxes[0].toStdString();
        // The window's next item plays.
        doc(QStringLiteral("05"), good);
        playing(true);
        EXPECT_EQ(call(0), 0);
        EXPECT_EQ(fileState(), 2);
        // Still the one box of the bad file: the good item has added none.
        EXPECT_EQ(errorBoxes(), 1);
    }
}

// LibreOffice killed while it converts an item: that item fails, reported
// once; it is tried once more on the next round (and shows then); the next
// item converts.
TEST_F(PlayReal, ALibreOfficeKilledUnderAConversionFailsThatItemAndItIsTriedOnceMore)
{
    const QString first = threePages(QStringLiteral("first.docx"));
    doc(QStringLiteral("05"), first);
    playing(true);
    ASSERT_EQ(call(0), 0) << boxes.join(u'\n').toStdString();
    const pid_t group = real->groupId();
    // The first item has been converted by now, so a LibreOffice must be running whose group can
    // be searched for the process to kill.
    ASSERT_GT(group, 0);

    const QString killed = threePages(QStringLiteral("killed.docx"));
    // The delay holds the conversion for four seconds, so a kill after 1.5 seconds lands while it
    // is under way. The document is made before the thread starts, as making it would use up part
    // of that time.
    real->setDelaySeconds(4);
    // Nothing runs events under the show: the kill comes from a thread.
    std::atomic<int> kills{0};
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        for (const auto &[pid, name] : groupMembers(group))
            if (name.startsWith(QStringLiteral("soffice"))) {
                ::kill(pid, SIGKILL);
                ++kills;
            }
    });
    doc(QStringLiteral("05"), killed);
    playing(true);
    EXPECT_EQ(call(0), Host_Close);
    // Joined before kills is read and before the locals that the thread refers to go out of scope.
    killer.join();
    // Without this check, a conversion that failed for some other reason would pass as the killed
    // one.
    EXPECT_GT(kills.load(), 0);
    EXPECT_EQ(errorBoxes(), 1);
    real->setDelaySeconds(0);

    // The next round converts it once more, and it shows.
    playing(true);
    EXPECT_EQ(call(0), 0) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(fileState(), 2);
    // The count is still one, so the second try did not report the item again.
    EXPECT_EQ(errorBoxes(), 1);
    const QString next = threePages(QStringLiteral("next.docx"));
    doc(QStringLiteral("05"), next);
    playing(true);
    EXPECT_EQ(call(0), 0) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(fileState(), 2);
}

} // namespace
