// The bridge on a real headless LibreOffice: conversions, bad documents,
// time-outs, a LibreOffice killed under a request, and a quit that ends ours
// only. Fixtures are made here by python3-docx and python3-openpyxl; every
// test has its own profile (and so its own LibreOffice).
#include "hosted/office/officebridge_real.h"
#include "hosted/office/tests/office_real.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <future>
#include <thread>

#include <sys/types.h>

using namespace qm::hosted::office;
using qm::test::groupMembers;
using qm::test::kPython;
using qm::test::python;
using qm::test::waitGone;

namespace {

// Drives a RealOfficeBridge through real conversions and checks results, statuses and the
// processes left behind. Most tests make a fixture with a python snippet, convert it once so that
// LibreOffice is up, then disturb something and convert again to show that the bridge recovers.
// The process group id ties these steps together: it is read while LibreOffice runs and later used
// to see that the group has ended. The last test leaves the bridge out and runs the script against
// a LibreOffice of its own.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Looks at the first four bytes only. A file that cannot be opened reads as empty and so counts as
// no PDF.
bool isPdf(const QString &path)
{
    return readAll(path).startsWith("%PDF");
}

class BridgeReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        bridge = std::make_unique<RealOfficeBridge>(qm::test::realBridgeOptions(dir.path()));
    }
    void TearDown() override
    {
        // The id has to be taken before the bridge is destroyed. It is 0 when nothing runs, and
        // waitGone(0) then returns true at once.
        const pid_t g = bridge->groupId();
        bridge.reset();
        EXPECT_TRUE(waitGone(g)) << "our LibreOffice still runs";
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A .docx of three pages (page breaks) with its page height set.
    QString threePageDocx()
    {
        // The snippet breaks the page after the first and second paragraphs but not after the
        // third, so the document has exactly three pages and no empty fourth.
        const QString path = file("three.docx");
        const QString err = python(QStringLiteral(R"(
import sys, docx
from docx.shared import Cm
from docx.enum.text import WD_BREAK
d = docx.Document()
s = d.sections[0]
s.page_height = Cm(8)
s.page_width = Cm(12)
for i in range(3):
    d.add_paragraph("Page %d" % (i + 1))
    if i < 2:
        d.add_paragraph().add_run().add_break(WD_BREAK.PAGE)
d.save(sys.argv[1])
)"),
                                   {path});
        // EXPECT is used because GoogleTest's ASSERT macros need a function returning void; after
        // a failure the path is still returned and the test goes on.
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        return path;
    }

    // A workbook of two sheets; the first used from C4 to E9, row 5 twice as high.
    QString workbook()
    {
        const QString path = file("book.xlsx");
        const QString err = python(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "First"
ws["C4"] = "top left"
ws["E9"] = 5
ws.row_dimensions[5].height = 30
wb.create_sheet("Second")["A1"] = "one"
wb.save(sys.argv[1])
)"),
                                   {path});
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        return path;
    }

    // An .odt saved with a password, through our own running LibreOffice.
    QString passwordOdt()
    {
        const QString path = file("secret.odt");
        // The snippet connects to the bridge's pipe, so a LibreOffice must already be listening:
        // call this after a conversion has succeeded.
        const QString err = qm::test::writePasswordOdt(path, bridge->pipeName());
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        return path;
    }

    // A good conversion (and so a running LibreOffice).
    void expectWordWorks(const char *after)
    {
        // Needs the member good to be set first. The old PDF is removed so that the check at the
        // end cannot pass on the output of an earlier call.
        const QString pdf = file("ok.pdf");
        QFile::remove(pdf);
        const BridgeExport r = bridge->Word_Export(good, pdf, 8, 0);
        EXPECT_TRUE(r.ok()) << after << ": " << r.error.toStdString();
        EXPECT_EQ(r.pages, 3) << after;
        EXPECT_TRUE(isPdf(pdf)) << after;
    }

    // Declared before the bridge and therefore destroyed after it: the LibreOffice profile lies in
    // this folder.
    QTemporaryDir dir;
    std::unique_ptr<RealOfficeBridge> bridge;
    // Path of the three-page document; each test that calls expectWordWorks fills it beforehand.
    QString good;
};

} // namespace

TEST_F(BridgeReal, ConvertsWordAndExcelAndLeavesTheSourcesAlone)
{
    good = threePageDocx();
    const QString book = workbook();
    // The bytes are taken before the first request and compared at the end, so a conversion that
    // saved back into its source would show.
    const QByteArray docBytes = readAll(good), bookBytes = readAll(book);

    expectWordWorks("first request");
    // A new page size (height and width) is taken; page breaks keep their pages.
    const BridgeExport tall = bridge->Word_Export(good, file("tall.pdf"), 30, 20);
    ASSERT_TRUE(tall.ok()) << tall.error.toStdString();
    EXPECT_EQ(tall.pages, 3) << "page breaks keep their pages";

    const ExcelInfo info = bridge->Excel_Info(book);
    ASSERT_TRUE(info.ok()) << info.error.toStdString();
    ASSERT_EQ(info.sheets.size(), 2u);
    const ExcelSheet &s = info.sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("First"));
    // Rows and columns count from 0 and the last ones are included: C4 is row 3, column 2, and E9
    // is row 8, column 4.
    EXPECT_EQ((std::vector<int32_t>{s.firstRow, s.firstColumn, s.lastRow, s.lastColumn}),
              (std::vector<int32_t>{3, 2, 8, 4}));
    // The size lists start at the sheet's origin and not at the used area: rows 0 to 8 give 9
    // heights, columns 0 to 4 give 5 widths. The sizes are asserted because the lines below index
    // into the lists.
    ASSERT_EQ(s.rowHeights.size(), 9u);
    ASSERT_EQ(s.columnWidths.size(), 5u);
    // Index 4 is the workbook's row 5. In hundredths of a millimetre 30 pt is about 1058 and 15 pt
    // about 529; the margin of 3 takes up rounding.
    EXPECT_NEAR(s.rowHeights[4], 2 * s.rowHeights[3], 3) << "30 pt against the default 15 pt";
    EXPECT_GT(s.columnWidths[2], 0);
    EXPECT_EQ(info.sheets[1].name, QStringLiteral("Second"));
    // A1 alone is used, so the last row is 0; a sheet with nothing in it is reported with -1
    // instead.
    EXPECT_EQ(info.sheets[1].lastRow, 0);

    // Blocks as print ranges: one page each, the first at C4.
    const QString pdf = file("sheet.pdf");
    // A block is written first column, first row, last column, last row: {2, 3, 4, 5} is C4:E6 and
    // {2, 6, 4, 8} is C7:E9. Together they cover the used area, one page each.
    const BridgeExport ex = bridge->Excel_Export(book, pdf, 0, 1, {{2, 3, 4, 5}, {2, 6, 4, 8}});
    ASSERT_TRUE(ex.ok()) << ex.error.toStdString();
    EXPECT_EQ(ex.pages, 2);
    EXPECT_TRUE(isPdf(pdf));
    // Both blocks span columns 2 to 4, so the page must be at least as wide as these three and
    // less than 200 units, or 2 mm, wider.
    const int32_t blockWidth = s.columnWidths[2] + s.columnWidths[3] + s.columnWidths[4];
    EXPECT_GE(ex.pageWidth, blockWidth);
    EXPECT_LT(ex.pageWidth, blockWidth + 200) << "the page is the block's size";
    // Another sheet's export holds that sheet only.
    const BridgeExport second = bridge->Excel_Export(book, file("second.pdf"), 1, 0, {{0, 0, 0, 0}});
    ASSERT_TRUE(second.ok()) << second.error.toStdString();
    EXPECT_EQ(second.pages, 1);

    EXPECT_EQ(readAll(good), docBytes);
    EXPECT_EQ(readAll(book), bookBytes);
}

// A sheet of some 50,000 rows is read and exported within the player's
// office time-out: the sizes of its rows come in one call, with the tall and
// the hidden rows where they are.
TEST_F(BridgeReal, ASheetOfFiftyThousandRowsIsReadWithinTheTimeOut)
{
    constexpr int Rows = 50000;
    const QString book = file("long.xlsx");
    const QString err = python(QStringLiteral(R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
n = int(sys.argv[2])
for r in range(1, n + 1):
    ws.cell(row=r, column=1, value=r)
    ws.cell(row=r, column=3, value="x")
for r in range(1, n + 1, 97):
    ws.row_dimensions[r].height = 30
for r in range(5, n + 1, 1013):
    ws.row_dimensions[r].hidden = True
ws.column_dimensions["B"].hidden = True
wb.save(sys.argv[1])
)"),
                               {book, QString::number(Rows)});
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    // The fixture allows two minutes a request. Without this lower limit a slow reading of the
    // rows would still pass.
    bridge->setTimeoutMs(30000); // the player's default

    const ExcelInfo info = bridge->Excel_Info(book);
    ASSERT_TRUE(info.ok()) << info.error.toStdString();
    ASSERT_EQ(info.sheets.size(), 1u);
    const ExcelSheet &s = info.sheets[0];
    EXPECT_EQ(s.lastRow, Rows - 1);
    EXPECT_EQ(s.lastColumn, 2);
    // The loop below indexes every row up to Rows - 1, so a shorter list has to end the test here.
    ASSERT_EQ(s.rowHeights.size(), size_t(Rows));
    ASSERT_EQ(s.columnWidths.size(), 3u);
    // Index 1 is neither tall nor hidden (the first tall rows are 0 and 97, the first hidden ones
    // 4 and 1017), so it serves as the measure for ordinary rows.
    const int32_t normal = s.rowHeights[1];
    EXPECT_GT(normal, 300);
    int wrong = 0;
    // Hidden is tested before tall because some rows are both: 36472 is 376 * 97 and also 4 + 36 *
    // 1013, and its height must be 0, not 1058.
    for (int r = 0; r < Rows; ++r) {
        // Rows from 0: every 97th from 0 tall (30 pt), every 1013th from 4 hidden.
        const int32_t want = (r - 4) % 1013 == 0 && r >= 4 ? 0 : r % 97 == 0 ? 1058 : normal;
        // The counter moves only for a row that is off by more than 2. The first five are printed,
        // the rest just counted, so a general failure does not flood the log.
        if (std::abs(s.rowHeights[size_t(r)] - want) > 2 && ++wrong <= 5)
            ADD_FAILURE() << "row " << r << ": " << s.rowHeights[size_t(r)] << ", not " << want;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(s.columnWidths[0], 0);
    // The hidden column keeps its place in the list with width 0, so the index still equals the
    // column number.
    EXPECT_EQ(s.columnWidths[1], 0) << "a hidden column";

    // Two blocks, the second at the sheet's end, under one title row.
    const BridgeExport ex =
        bridge->Excel_Export(book, file("long.pdf"), 0, 1, {{0, 1, 2, 20}, {0, Rows - 20, 2, Rows - 1}});
    ASSERT_TRUE(ex.ok()) << ex.error.toStdString();
    EXPECT_EQ(ex.pages, 2);
    EXPECT_TRUE(isPdf(file("long.pdf")));
}

TEST_F(BridgeReal, BadDocumentsFailAtOnceAndTheNextConverts)
{
    good = threePageDocx();
    expectWordWorks("first request");
    const QString random = file("random.docx");
    {
        QFile f(random);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(20000, '\0');
        // A fixed seed gives the same bytes on each run, so a failure can be repeated. The
        // unsigned arithmetic wraps by definition, and the byte is taken from the higher bits.
        uint32_t x = 12345;
        for (char &c : bytes) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 16);
        }
        f.write(bytes);
    }
    // Possible here because the conversion above has already started LibreOffice.
    const QString secret = passwordOdt();
    struct Case {
        const char *name;
        QString path;
    };
    const Case cases[] = {
        {"random bytes named .docx", random},
        {"a missing file", file("missing.docx")},
        {"a password-saved .odt", secret},
    };
    for (const Case &c : cases) {
        const QString pdf = file("bad.pdf");
        const BridgeExport r = bridge->Word_Export(c.path, pdf, 8, 0);
        EXPECT_EQ(r.status, BridgeStatus::Error) << c.name;
        EXPECT_TRUE(r.error.contains(c.path)) << c.name << ": " << r.error.toStdString();
        // A refused document must leave no output, not even an empty file. All cases share this
        // name, so a leftover would also spoil the next case.
        EXPECT_FALSE(QFile::exists(pdf)) << c.name;
        // A good conversion follows each bad one, which shows that this particular failure did not
        // leave the bridge unusable.
        expectWordWorks(c.name);
    }
    EXPECT_EQ(bridge->Excel_Info(random).status, BridgeStatus::Error) << "random bytes are no workbook";
    EXPECT_EQ(bridge->Excel_Info(good).status, BridgeStatus::Error) << "a text document is no workbook";
}

TEST_F(BridgeReal, ATimeOutEndsTheGroupAndTheNextRequestStartsAgain)
{
    good = threePageDocx();
    expectWordWorks("first request");
    const pid_t before = bridge->groupId();
    ASSERT_GT(before, 0);
    // One millisecond is too short for a conversion, so the request runs into its limit even
    // though LibreOffice is already up.
    bridge->setTimeoutMs(1);
    const BridgeExport r = bridge->Word_Export(good, file("late.pdf"), 8, 0);
    EXPECT_EQ(r.status, BridgeStatus::TimedOut);
    EXPECT_FALSE(r.error.isEmpty());
    // The id must be 0 as soon as the request returns; the processes themselves get some time to
    // go, hence the separate wait on the id saved earlier.
    EXPECT_EQ(bridge->groupId(), 0);
    EXPECT_TRUE(waitGone(before)) << "the timed-out LibreOffice still runs";
    // The next request has to start LibreOffice again before it converts, so the long limit must
    // be back first.
    bridge->setTimeoutMs(120000);
    expectWordWorks("after the time-out");
    EXPECT_NE(bridge->groupId(), 0);
}

TEST_F(BridgeReal, ALibreOfficeKilledUnderARequestFailsItOnce)
{
    good = threePageDocx();
    expectWordWorks("first request");
    const pid_t group = bridge->groupId();
    ASSERT_GT(group, 0);
    // The delay of 4 s holds the request open. The kill comes after 1.5 s, well inside it, so it
    // hits a pending request and not a finished one.
    bridge->setDelaySeconds(4);
    // The request blocks, so it runs on a thread of its own. The future made by std::async waits
    // in its destructor, so even an early return from the assertion below does not leave the call
    // running.
    auto pending = std::async(std::launch::async, [&] { return bridge->Word_Export(good, file("k.pdf"), 8, 0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int killed = 0;
    for (const auto &[pid, name] : groupMembers(group)) {
        // The prefix also matches soffice.bin. Other members of the group are left alone, so the
        // loss of LibreOffice itself is what gets tested.
        if (name.startsWith(QStringLiteral("soffice"))) {
            ::kill(pid, SIGKILL);
            ++killed;
        }
    }
    ASSERT_GT(killed, 0) << "no soffice in our group";
    const BridgeExport r = pending.get();
    // Lost and not TimedOut: the end of LibreOffice has to be noticed by itself, long before the
    // two-minute limit.
    EXPECT_EQ(r.status, BridgeStatus::Lost);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(waitGone(group));
    bridge->setDelaySeconds(0);
    expectWordWorks("after the kill");
}

TEST_F(BridgeReal, QuitEndsOursOnlyAndTheNextRequestStartsAgain)
{
    // Another LibreOffice of another profile, started (and ended) by this test.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    QProcess theirs;
    // setsid puts this LibreOffice in a session and group of its own and then becomes it, so the
    // process id that QProcess knows is also the group id used below.
    theirs.setProgram(QStringLiteral("setsid"));
    theirs.setArguments({QStringLiteral("soffice"), QStringLiteral("--headless"), QStringLiteral("--norestore"),
                         QStringLiteral("--nolockcheck"),
                         QStringLiteral("-env:UserInstallation=file://") + other.path(),
                         QStringLiteral("--accept=pipe,name=qm_other_%1;urp;").arg(::getpid())});
    theirs.start();
    ASSERT_TRUE(theirs.waitForStarted(30000));
    const pid_t theirGroup = pid_t(theirs.processId());

    good = threePageDocx();
    expectWordWorks("first request");
    const pid_t ours = bridge->groupId();
    ASSERT_GT(ours, 0);
    ASSERT_NE(ours, theirGroup);
    bridge->Quit();
    EXPECT_EQ(bridge->groupId(), 0);
    EXPECT_TRUE(waitGone(ours)) << "ours still runs after Quit";
    // An empty group here would mean that the quit reached beyond the bridge's own processes.
    EXPECT_FALSE(groupMembers(theirGroup).empty()) << "Quit ended another LibreOffice";
    bridge->Quit(); // a second quit has nothing to end
    expectWordWorks("after Quit");

    ::kill(-theirGroup, SIGKILL);
    // The signal above goes to the negative id, which means the whole group. Waiting here collects
    // the started process before the group is checked.
    theirs.waitForFinished(10000);
    EXPECT_TRUE(waitGone(theirGroup));
}

TEST_F(BridgeReal, ExportsSlidesWithTheirAdvanceTimes)
{
    // The Word document serves only to get LibreOffice running: the snippet below connects to its
    // pipe. It is used again at the end as a file that is no presentation.
    good = threePageDocx();
    expectWordWorks("first request");
    // Three slides made through our own LibreOffice; the second advances by itself after 3 s.
    const QString odp = file("slides.odp");
    const QString err = python(QStringLiteral(R"(
import sys, uno
from com.sun.star.beans import PropertyValue
def prop(n, v):
    p = PropertyValue(); p.Name = n; p.Value = v; return p
local = uno.getComponentContext()
r = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = r.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[2])
desk = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
doc = desk.loadComponentFromURL("private:factory/simpress", "_blank", 0, (prop("Hidden", True),))
pages = doc.getDrawPages()
while pages.getCount() < 3:
    pages.insertNewByIndex(pages.getCount() - 1)
pages.getByIndex(1).setPropertyValue("Change", 1)
pages.getByIndex(1).setPropertyValue("Duration", 3)
doc.storeToURL(uno.systemPathToFileUrl(sys.argv[1]), (prop("FilterName", "impress8"),))
doc.close(True)
)"),
                               {odp, bridge->pipeName()});
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    const QString pdf = file("slides.pdf");
    const BridgeExport r = bridge->Point_Export(odp, pdf);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.pages, 3);
    // One entry for each slide, in order. Slide index 1 was given 3 s; the other two have no time
    // of their own and read 0.
    EXPECT_EQ(r.advanceSeconds, (std::vector<double>{0, 3, 0}));
    EXPECT_TRUE(isPdf(pdf));
    EXPECT_EQ(bridge->Point_Export(good, file("no.pdf")).status, BridgeStatus::Error)
        << "a text document is no presentation";
}

TEST_F(BridgeReal, TheScriptEndsOurLibreOfficeWhenThePlayerGoesWithoutAQuit)
{
    // The script's input closes as it does when the player crashes.
    const QString pipe = QStringLiteral("qm_orphan_%1").arg(::getpid());
    QProcess office;
    office.setProgram(QStringLiteral("setsid"));
    office.setArguments({QStringLiteral("soffice"), QStringLiteral("--headless"), QStringLiteral("--norestore"),
                         QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                         QStringLiteral("-env:UserInstallation=file://") + file("orphan-profile"),
                         QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe)});
    office.start();
    ASSERT_TRUE(office.waitForStarted(30000));
    const pid_t group = pid_t(office.processId());
    QProcess script;
    script.start(QString::fromLatin1(kPython), {QStringLiteral(QM_OFFICEBRIDGE_SCRIPT), pipe, QStringLiteral("120")});
    ASSERT_TRUE(script.waitForStarted(30000));
    // Waits for one whole line. The loop also ends when nothing arrives within two minutes or the
    // script exits; the check below then fails on an empty line.
    while (!script.canReadLine() && script.waitForReadyRead(120000)) {
    }
    EXPECT_TRUE(script.readLine().contains("\"ready\": true"));
    // Closing the channel gives the script end-of-file on its input, with no quit request sent
    // before it.
    script.closeWriteChannel();
    EXPECT_TRUE(script.waitForFinished(60000));
    EXPECT_TRUE(office.waitForFinished(60000)) << "our LibreOffice stayed behind";
    // Reached with a running process only when the expectation above has failed; the group is then
    // killed so that the test leaves no LibreOffice behind.
    if (office.state() != QProcess::NotRunning) {
        ::kill(-group, SIGKILL);
        office.waitForFinished(10000);
    }
    EXPECT_TRUE(waitGone(group));
}
