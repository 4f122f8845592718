// The Word and Excel items through their handlers on a fake bridge: the
// page sequence and its states, the layout values asked for, placement and
// invert, the editor's modes and render cache, the Excel blocks and sheets,
// and failures reported once.
#include "hosted/office/tests/play_fixture.h"

#include "mainwin/shutdown.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

using namespace qm;
using namespace qm::hosted;
using namespace qm::hosted::office;

namespace {

class WordPlay : public qm::test::PlayTest {};

TEST_F(WordPlay, ThreePagesPlayInOrderWithStatesTwoTwoThree)
{
    doc(QStringLiteral("05"), file(QStringLiteral("a.docx")));
    playing(true);
    struct Step {
        int32_t fs;
        const char *next;
        int page;
    };
    const Step steps[] = {{2, "0002", 1}, {2, "0003", 2}, {3, "0003", 3}};
    for (size_t k = 0; k < std::size(steps); ++k) {
        const int16_t m = k == 0 ? call(0) : turn();
        SCOPED_TRACE(k);
        EXPECT_EQ(m, k == 0 ? 0 : 1);
        EXPECT_EQ(fileState(), steps[k].fs);
        EXPECT_EQ(state(1, 4), QString::fromLatin1(steps[k].next));
        EXPECT_EQ(centre(), ref(qm::test::pageColour(steps[k].page)));
    }
    EXPECT_EQ(info(31, 4), u"0003");
    EXPECT_EQ(fake->count(QStringLiteral("word")), 1); // the turns convert nothing
    EXPECT_EQ(mainwin::exitState().Office_Started[0], -1);
    EXPECT_EQ(errorBoxes(), 0);
}

// Through the play engine: while the document is converted the window is
// not drawn (the play goes on, nothing waits); then pages 1, 2 and 3 show in
// that order, each for its stay, page 1 first.
TEST_F(WordPlay, ThePlayShowsPageOneFirstOnceTheConversionIsDone)
{
    ItemTexts &it = doc(QStringLiteral("05"), file(QStringLiteral("slow.docx")));
    qm::test::MoveParams m;
    m.seconds = 2;
    it.FileMove = qm::test::moveText(m);
    fake->delayMs = 300;
    std::vector<std::pair<uint64_t, ColorRef>> shown; // (ms from the start, page colour)
    const size_t before = starts.size();
    driver.paced = true;
    driver.afterTick = [&](uint64_t) {
        if (starts.size() > before + shown.size())
            shown.emplace_back(now(), centre());
    };
    play();
    // The conversion takes real time: the virtual clock moves on in steps
    // of 20 ms while it runs.
    for (int k = 0; k < 500 && fake->count(QStringLiteral("word")) == 0; ++k) {
        run(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int k = 0; k < 500 && shown.empty(); ++k) {
        EXPECT_EQ(play::winValues(0, 1, 1).Win_Waiting, 1);
        run(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(shown.size(), 1u) << "page 1 never showed";
    const uint64_t first = shown[0].first;
    run(9000);
    ASSERT_GE(shown.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(shown[size_t(k)].second, ref(qm::test::pageColour(k + 1)));
        if (k > 0) {
            const uint64_t stay = shown[size_t(k)].first - shown[size_t(k - 1)].first;
            EXPECT_GE(stay, 1500u); // counted in half seconds by the 500 ms timer
            EXPECT_LE(stay, 2600u);
        }
    }
    EXPECT_GT(first, 0u);
    EXPECT_EQ(fake->count(QStringLiteral("word")), 1);
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(WordPlay, PageSizeAskedForFollowsScaleAndFloor)
{
    struct Case {
        const char *name;
        const char *scale;
        const char *byWidth;
        int winH;
        double heightCm, widthCm;
    };
    const Case cases[] = {
        {"scale 0 is 100", "000", "0", 180, 180 * 0.02645836, 0},
        {"scale 50 lays out at twice", "050", "0", 180, 360 * 0.02645836, 0},
        {"width too", "100", "1", 180, 180 * 0.02645836, 320 * 0.02645836},
        {"floor of 0.26 cm", "100", "0", 5, 0.26, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake->calls.clear();
        play::Win_DrawHeight(0, 1, 1) = c.winH;
        play::Win_DrawWidth(0, 1, 1) = 320;
        doc(QStringLiteral("05"), file(QString::fromLatin1(c.name) + QStringLiteral(".docx")),
            {{57, QString::fromLatin1(c.scale)}, {51, QString::fromLatin1(c.byWidth)}});
        playing(true);
        call(0);
        ASSERT_EQ(fake->count(QStringLiteral("word")), 1);
        EXPECT_NEAR(fake->calls[0].heightCm, c.heightCm, 1e-6);
        EXPECT_NEAR(fake->calls[0].widthCm, c.widthCm, 1e-6);
    }
}

TEST_F(WordPlay, HalfScaleShowsThePageAtHalfSize)
{
    const QString p = file(QStringLiteral("half.docx"));
    fake->docs[p].pagePx = QSize(200, 120);
    doc(QStringLiteral("05"), p, {{57, QStringLiteral("050")}});
    playing(true);
    call(0);
    const ColorRef red = ref(qm::test::pageColour(1));
    EXPECT_EQ(placed().point(99, 59), red);
    EXPECT_NE(placed().point(101, 61), red);
}

TEST_F(WordPlay, PlacementsKeepCentreAndTheLastPageKeepsItsTop)
{
    struct Case {
        const char *name;
        const char *placement;
        int pages;
        QPoint first; // page 1's top left
        QPoint last;  // the last page's
    };
    // A 100 x 60 page in the window, offsets (10, 20).
    const int cx = (320 - 100) / 2, cy = (180 - 60) / 2;
    const Case cases[] = {
        {"keep the offsets", "0", 2, {10, 20}, {10, 20}},
        {"centre, last keeps its top", "1", 2, {cx, cy}, {cx, 20}},
        {"centre both ways", "2", 2, {cx, cy}, {cx, cy}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(W(), 320);
        ASSERT_EQ(H(), 180);
        const QString p = file(QString::fromLatin1(c.name) + QStringLiteral(".docx"));
        fake->docs[p].pages = c.pages;
        fake->docs[p].pagePx = QSize(100, 60);
        doc(QStringLiteral("05"), p,
            {{45, QStringLiteral("010")},
             {48, QStringLiteral("020")},
             {60, QString::fromLatin1(c.placement)}});
        playing(true);
        call(0);
        EXPECT_EQ(find(ref(qm::test::pageColour(1))), c.first);
        turn();
        EXPECT_EQ(find(ref(qm::test::pageColour(c.pages))), c.last);
    }
}

TEST(DocColours, InvertTurnsTheTransparentColour)
{
    struct Case {
        const char *field;
        bool invert;
        ColorRef colour, bg;
    };
    const Case cases[] = {
        {"00000000", true, 0xFFFFFF, 0},
        {"FFFFFFFF", true, 0, -1},
        {"00102030", true, 0xFFFFFF - 0x102030, 0x102030},
        {"00102030", false, 0x102030, 0x102030},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        QString info = QString(200, u' ');
        setColumns(info, 4, 8, QString::fromLatin1(c.field));
        setColumns(info, 12, 1, c.invert ? QStringLiteral("1") : QStringLiteral("0"));
        ColorRef colour = 0, bg = 0;
        bool inv = false;
        Doc_Colours(info, colour, bg, inv);
        EXPECT_EQ(inv, c.invert);
        EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(bg, c.bg);
    }
}

TEST_F(WordPlay, EditorLabelsRendersIntoTheCacheThenShowsItWithoutTheBridge)
{
    const QString p = file(QStringLiteral("ed.docx"));
    doc(QStringLiteral("05"), p);
    playing(false);
    EXPECT_EQ(call(0), Host_Label); // no preview flag: only the name
    EXPECT_EQ(fake->count(QStringLiteral("word")), 0);

    setColumns(itemNow().FileInfo, 56, 1, QStringLiteral("1"));
    // The name while it converts; the page (into the cache) once it is converted.
    EXPECT_EQ(call(0), Host_Show);
    EXPECT_TRUE(itemNow().FileTitle.isEmpty()) << "the editor waited for the conversion";
    EXPECT_EQ(editorCall(0), Host_Show);
    const QString name = itemNow().FileTitle;
    EXPECT_TRUE(name.startsWith(u"~!") && name.endsWith(u".@#$")) << name.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("temp/") + name)));
    EXPECT_EQ(mainwin::exitState().Office_CacheUsed, 1);
    EXPECT_EQ(fake->count(QStringLiteral("word")), 1);

    // The next draw shows the cached picture: the bridge is not asked.
    Office_SetBridge(nullptr);
    EXPECT_EQ(call(0), Host_CachedPage);
    EXPECT_EQ(fake->count(QStringLiteral("word")), 1);
    EXPECT_FALSE(officeBridgeState().bridge) << "no LibreOffice was asked for";
    EXPECT_EQ(errorBoxes(), 0);
    EXPECT_EQ(Win_Controls(0, 1, 1).WinBox->point(play::Win_DrawLeft(0, 1, 1) + W() / 2,
                                                  play::Win_DrawTop(0, 1, 1) + H() / 2),
              ref(qm::test::pageColour(1)));

    // A cached picture that has gone is reported and the item closed.
    QFile::remove(dir.filePath(QStringLiteral("temp/") + name));
    EXPECT_EQ(call(0), Host_Close);
    EXPECT_EQ(errorBoxes(), 1);
}

TEST_F(WordPlay, TwoCacheNamesInOneSecondDiffer)
{
    officeCache().now = [] { return QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1)); };
    const QString a = Office_CacheName(), b = Office_CacheName();
    EXPECT_EQ(a, u"~!20260504030201.@#$");
    EXPECT_EQ(b, u"~!20260504030201_2.@#$");
    // One of an earlier run lying in temp/ is not given out again.
    QFile f(QDir(Office_TempFolder()).filePath(QStringLiteral("~!20260504030201_3.@#$")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(Office_CacheName(), u"~!20260504030201_4.@#$");
}

TEST_F(WordPlay, PdfsOfAnEarlierRunAreRemovedAndTheCapHolds)
{
    const QString folder = dir.filePath(QStringLiteral("temp/office"));
    QDir().mkpath(folder);
    QFile old(folder + QStringLiteral("/earlier.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    officeCache().sizeCap = 1; // one PDF at a time
    for (const char *name : {"one.docx", "two.docx"}) {
        doc(QStringLiteral("05"), file(QString::fromLatin1(name)));
        playing(true);
        EXPECT_EQ(call(0), Host_Show);
        EXPECT_EQ(centre(), ref(qm::test::pageColour(1)));
    }
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
}

TEST_F(WordPlay, BadDocumentsAreReportedOnceAndNotTriedAgain)
{
    struct Case {
        const char *name;
        bool missing, timesOut;
    };
    const Case cases[] = {{"unreadable", false, false}, {"timed out", false, true}, {"missing", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        fake->calls.clear();
        QString p = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".docx"));
        if (!c.missing) {
            p = file(QString::fromLatin1(c.name) + QStringLiteral(".docx"));
            fake->docs[p].error = QStringLiteral("cannot open");
            fake->docs[p].timesOut = c.timesOut;
        }
        doc(QStringLiteral("05"), p);
        for (int round = 0; round < 2; ++round) {
            playing(true);
            play::Item_LoadError() = 0;
            EXPECT_EQ(call(0), Host_Close);
            EXPECT_EQ(fileState(), -1);
            EXPECT_EQ(play::Item_LoadError(), 1);
        }
        EXPECT_EQ(errorBoxes(), 1);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(p)) << boxes[0].toStdString();
        EXPECT_EQ(fake->count(QStringLiteral("word")), c.missing ? 0 : 1);
    }
    // A change of the file tries again.
    const QString p = file(QStringLiteral("unreadable.docx"));
    fake->docs[p].error.clear();
    QFile f(p);
    f.open(QIODevice::Append);
    f.write("more");
    f.close();
    doc(QStringLiteral("05"), p);
    playing(true);
    EXPECT_EQ(call(0), Host_Show);
    EXPECT_EQ(fileState(), 2);
}

// LibreOffice ended while it converted: reported, and tried once more on
// the next round (not again within the round that reported it); a second
// loss is not reported again and not tried again.
TEST_F(WordPlay, ADocumentLostToLibreOfficesEndIsTriedOnceMoreOnTheNextRound)
{
    const QString p = file(QStringLiteral("lost.docx"));
    const QString q = file(QStringLiteral("lost-twice.docx"));
    fake->docs[p].lost = 1;
    fake->docs[q].lost = 5;
    for (const QString &path : {p, q}) {
        SCOPED_TRACE(path.toStdString());
        boxes.clear();
        doc(QStringLiteral("05"), path);
        playing(true);
        EXPECT_EQ(call(0), Host_Close);
        EXPECT_EQ(errorBoxes(), 1);
        for (int round = 0; round < 2; ++round) {
            playing(true);
            play::Item_LoadError() = 0;
            const int16_t m = call(0);
            if (path == p) {
                EXPECT_EQ(m, Host_Show);
                EXPECT_EQ(fileState(), 2);
            } else {
                EXPECT_EQ(m, Host_Close);
            }
        }
        EXPECT_EQ(errorBoxes(), 1);
    }
    EXPECT_EQ(fake->count(QStringLiteral("word")), 4); // each twice: the loss and the one retry
}

// A missing document stored by its bare name: the box names the whole path
// where it was looked for (the screen's folder).
TEST_F(WordPlay, AMissingDocumentsBoxNamesItsFullPath)
{
    doc(QStringLiteral("05"), QStringLiteral("nowhere.docx"));
    playing(true);
    EXPECT_EQ(call(0), Host_Close);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith(QDir(dir.path()).filePath(QStringLiteral("nowhere.docx"))))
        << boxes[0].toStdString();
}

TEST_F(WordPlay, AFirstShowQueuesTheScreensOtherDocumentsAhead)
{
    window(1, 1, 1);
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.WinWidth(1) = 320;
    rec.WinHeight(1) = 180;
    QM_Program_Screen_Controls(1, 0);
    int16_t frame = 3;
    QM_Program_Item_Draw(1, 1, 1, 0, frame);
    const QString other = file(QStringLiteral("other.docx"));
    ItemTexts &it = rec.item(itemSlot(0, 1));
    it.FileInfo = qm::test::cols(
        200, {{1, QStringLiteral("05")}, {4, QStringLiteral("FFFFFF  ")}, {57, QStringLiteral("100")}});
    it.FilePath = other;
    doc(QStringLiteral("05"), file(QStringLiteral("first.docx")));
    playing(true);
    call(0);
    // The other window's document is converted meanwhile, by the worker.
    for (int k = 0; k < 1000 && fake->count(QStringLiteral("word")) < 2; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(fake->count(QStringLiteral("word")), 2);
    EXPECT_EQ(fake->calls[1].path, other);
    // Its first show converts nothing more.
    play::Win_Kind(1, 1, 1) = QStringLiteral("05");
    QString &ws = play::Win_State(1, 1, 1);
    fillTo(ws, 100);
    setColumns(ws, 1, 4, QStringLiteral("0001"));
    play::Win_FileState(1, 1, 1) = 1;
    int16_t m = 0;
    QM_Program_Item_Word(1, 1, 1, 1, 0, m);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(play::Win_FileState(1, 1, 1), 2);
    EXPECT_EQ(fake->count(QStringLiteral("word")), 2);
}

// A framed window's show asks for the box inside its frame: the document
// queued ahead for it is converted at that size, so its first show converts
// nothing more.
TEST_F(WordPlay, AFramedWindowsDocumentIsQueuedAtTheSizeInsideItsFrame)
{
    struct Case {
        const char *name;
        const char *style; // WinInfo column 7
        const char *width; // WinInfo columns 32-33
    };
    const Case cases[] = {{"single, 1 pixel", "1", "01"},
                          {"single, 3 pixels", "1", "03"},
                          {"double", "2", "02"},
                          {"bold", "3", "02"},
                          {"dotted", "4", "05"}};
    int k = 0;
    for (const Case &cs : cases) {
        SCOPED_TRACE(cs.name);
        officeCache().screensQueued.clear();
        window(1, 1, 1);
        PageRecord &rec = layout().Page_Rec(1, 1);
        rec.WinWidth(1) = 320;
        rec.WinHeight(1) = 180;
        setColumns(rec.WinInfo(1), 7, 1, QString::fromLatin1(cs.style));
        setColumns(rec.WinInfo(1), 32, 2, QString::fromLatin1(cs.width));
        QM_Program_Screen_Controls(1, 0);
        int16_t frame = 3;
        QM_Program_Item_Draw(1, 1, 1, 0, frame);
        const QString other = file(QStringLiteral("other%1.docx").arg(k));
        ItemTexts &it = rec.item(itemSlot(0, 1));
        it.FileInfo = qm::test::cols(
            200, {{1, QStringLiteral("05")}, {4, QStringLiteral("FFFFFF  ")}, {57, QStringLiteral("100")}});
        it.FilePath = other;
        doc(QStringLiteral("05"), file(QStringLiteral("first%1.docx").arg(k)));
        playing(true);
        const int before = fake->count(QStringLiteral("word"));
        call(0);
        for (int n = 0; n < 1000 && fake->count(QStringLiteral("word")) < before + 2; ++n)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(fake->count(QStringLiteral("word")), before + 2);
        // The box inside the frame, as the frame's drawing left it.
        const int32_t w = play::Win_DrawWidth(1, 1, 1), h = play::Win_DrawHeight(1, 1, 1);
        ASSERT_LT(w, 320);
        ASSERT_LT(h, 180);
        ASSERT_EQ(320 - w, 180 - h);
        play::Win_Kind(1, 1, 1) = QStringLiteral("05");
        QString &ws = play::Win_State(1, 1, 1);
        fillTo(ws, 100);
        setColumns(ws, 1, 4, QStringLiteral("0001"));
        play::Win_FileState(1, 1, 1) = 1;
        int16_t m = 0;
        QM_Program_Item_Word(1, 1, 1, 1, 0, m);
        EXPECT_EQ(m, 0);
        EXPECT_EQ(fake->count(QStringLiteral("word")), before + 2) << "converted again at " << w << "x" << h;
        {
            std::lock_guard<std::mutex> lk(fake->m);
            const auto &c = fake->calls.back();
            EXPECT_EQ(c.path, other);
            EXPECT_NEAR(c.heightCm, h * 0.02645836, 1e-6);
        }
        ++k;
    }
}

// ---- Excel ---------------------------------------------------------------------

TEST(ExcelLetters, ColumnNumbersInA1Letters)
{
    const std::pair<int, const char *> cases[] = {{1, "A"},   {26, "Z"},  {27, "AA"},
                                                  {52, "AZ"}, {53, "BA"}, {703, "AAA"}};
    for (const auto &[n, s] : cases)
        EXPECT_EQ(Excel_Letters(n), QString::fromLatin1(s)) << n;
}

TEST(ExcelBlocks, RowsFillTheWindowBelowTheTitles)
{
    // Rows of 20, 20, 40, 30, 30, 50, 10 pixels; a window 100 high.
    const std::vector<int32_t> heights{qm::test::rowOf(20), qm::test::rowOf(20), qm::test::rowOf(40),
                                       qm::test::rowOf(30), qm::test::rowOf(30), qm::test::rowOf(50),
                                       qm::test::rowOf(10)};
    struct Case {
        const char *name;
        int titles, docH;
        std::vector<std::pair<int32_t, int32_t>> blocks;
    };
    const Case cases[] = {
        {"no titles", 0, 100, {{0, 2}, {3, 4}, {5, 6}}},
        {"two title rows", 2, 100, {{2, 2}, {3, 4}, {5, 6}}},
        {"all fits", 0, 1000, {{0, 6}}},
        {"a row taller than the window is a block of its own",
         0,
         35,
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExcelLayout l =
            Excel_Layout(qm::test::sheetOf(QStringLiteral("s"), heights, 3, 2000), c.titles, 500, c.docH, 1);
        EXPECT_EQ(l.blocks, c.blocks);
        EXPECT_EQ(l.titleLast - l.titleFirst + 1, c.titles);
    }
}

TEST(ExcelBlocks, ColumnsRunToTheFirstThatDoesNotFitWhole)
{
    // Columns of 1000 / 100 mm = 38.27 pixels at 1.35 a point.
    struct Case {
        const char *name;
        int docW, start;
        int first, last;
    };
    const Case cases[] = {
        {"two whole and a cut one", 100, 1, 0, 2},
        {"all fit", 1000, 1, 0, 4},
        {"from the third", 60, 3, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExcelLayout l = Excel_Layout(qm::test::sheetOf(QStringLiteral("s"), {500, 500}, 5, 1000), 0,
                                           c.docW, 100, c.start);
        EXPECT_EQ(l.firstColumn, c.first);
        EXPECT_EQ(l.lastColumn, c.last);
    }
}

TEST(ExcelBlocks, AUsedRangeAtC4IsLaidOutFromItsOrigin)
{
    // Used area C4:E9 (rows 3-8, columns 2-4); rows 0-2 are empty and high.
    std::vector<int32_t> heights(9, qm::test::rowOf(30));
    heights[0] = heights[1] = heights[2] = qm::test::rowOf(500);
    const ExcelLayout l =
        Excel_Layout(qm::test::sheetOf(QStringLiteral("s"), heights, 3, 1000, 3, 2), 1, 1000, 100, 1);
    EXPECT_EQ(l.titleFirst, 3);
    EXPECT_EQ(l.titleLast, 3);
    EXPECT_EQ(l.firstColumn, 2);
    // Below the 30-pixel title: 2 rows of 30 a block; the last row is measured.
    EXPECT_EQ(l.address(1), u"C5:E6");
    EXPECT_EQ(l.address(2), u"C7:E8");
    EXPECT_EQ(l.address(3), u"C9:E9");
    EXPECT_EQ(l.blocks.size(), 3u);
}

TEST(ExcelSheetNames, CountThenNamesEachEndedByCharacterOne)
{
    std::vector<ExcelSheet> sheets(2);
    sheets[0].name = QStringLiteral("One");
    sheets[1].name = QStringLiteral("T") + QChar(1) + QStringLiteral("wo");
    EXPECT_EQ(Excel_SheetNames(sheets),
              QStringLiteral("02One") + QChar(1) + QStringLiteral("T wo") + QChar(1));
    sheets.resize(120);
    EXPECT_TRUE(Excel_SheetNames(sheets).startsWith(u"99"));
}

class ExcelPlay : public qm::test::PlayTest {
protected:
    QString book;
    void SetUp() override
    {
        PlayTest::SetUp();
        book = file(QStringLiteral("b.xlsx"));
        ExcelInfo info;
        info.status = BridgeStatus::Ok;
        const int32_t r40 = qm::test::rowOf(40);
        // Sheet 1: one block; sheet 2: one; sheet 3: two title rows and rows
        // of 40 in a window 180 high: 80 of titles, then two rows a block.
        info.sheets.push_back(qm::test::sheetOf(QStringLiteral("A"), {r40, r40}, 2, 2000));
        info.sheets.push_back(qm::test::sheetOf(QStringLiteral("B"), {r40}, 2, 2000));
        info.sheets.push_back(qm::test::sheetOf(QStringLiteral("C"), std::vector<int32_t>(6, r40), 2, 2000));
        fake->books[book] = info;
    }
};

// Through the play engine: while the sheets are converted the window is not
// drawn and the values its show reads are left as they are; then the ticked
// sheets' blocks show in order, and only the sheets the show needs were
// converted.
TEST_F(ExcelPlay, ThePlayShowsTheFirstBlockOnceItsSheetIsConverted)
{
    ItemTexts &it =
        doc(QStringLiteral("06"), book, {{39, QStringLiteral("5     ")}, {51, QStringLiteral("02")}});
    qm::test::MoveParams m;
    m.seconds = 1;
    it.FileMove = qm::test::moveText(m);
    fake->delayMs = 200;
    std::vector<std::pair<int32_t, ColorRef>> shown; // (sub-part, the top left of the placed block)
    const size_t before = starts.size();
    driver.paced = true;
    driver.afterTick = [&](uint64_t) {
        if (starts.size() > before + shown.size())
            shown.emplace_back(play::Win_SubPart(0, 1, 1), placed().point(5, 85));
    };
    play();
    std::set<QString> waiting; // the values the show reads, at each step while it waits
    for (int k = 0; k < 500 && shown.empty(); ++k) {
        run(20);
        if (play::winValues(0, 1, 1).Win_Waiting == 1)
            waiting.insert(play::Win_State(0, 1, 1) + QString::number(play::Win_SubPart(0, 1, 1)) + u'|' +
                           QString::number(play::Win_FileState(0, 1, 1)) + u'|' + itemNow().FileInfo);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(shown.empty()) << "nothing showed";
    EXPECT_EQ(waiting.size(), 1u) << "the check changed the show's values";
    for (int k = 0; k < 300 && shown.size() < 3; ++k) {
        run(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_GE(shown.size(), 3u);
    // Sheet 1 (its titles alone), then sheet 3's two blocks (pages 2 and 3 of its PDF).
    EXPECT_EQ(shown[1].second, ref(qm::test::pageColour(2)));
    EXPECT_EQ(shown[2].second, ref(qm::test::pageColour(3)));
    EXPECT_EQ(fake->count(QStringLiteral("excel")), 2);
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(ExcelPlay, MaskZeroIsTheFirstSheetAndIsWrittenBack)
{
    doc(QStringLiteral("06"), book, {{39, QStringLiteral("0     ")}});
    playing(true);
    call(0);
    EXPECT_EQ(info(39, 6), u"1     ");
    EXPECT_EQ(info(37, 2), u"03");
    EXPECT_EQ(play::Win_SubPart(0, 1, 1), 1);
    EXPECT_EQ(fileState(), 3); // sheet 1 fits: the item ends after it
}

TEST_F(ExcelPlay, TickedOneAndThreePlayTheirBlocksUnderTheTitles)
{
    doc(QStringLiteral("06"), book, {{39, QStringLiteral("5     ")}, {51, QStringLiteral("02")}});
    playing(true);
    struct Step {
        int sheet; // Win_SubPart after the call
        int32_t fs;
        const char *next;
    };
    // Sheet 1 (two rows, both titles): one block; then sheet 3: 4 data rows, two a block.
    const Step steps[] = {{3, 1, "0001"}, {3, 2, "0002"}, {3, 3, "0001"}};
    call(0);
    for (size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(k);
        if (k > 0) {
            play::Win_FileState(0, 1, 1) = 1;
            call(1);
        }
        EXPECT_EQ(play::Win_SubPart(0, 1, 1), steps[k].sheet);
        EXPECT_EQ(fileState(), steps[k].fs);
        EXPECT_EQ(state(1, 4), QString::fromLatin1(steps[k].next));
    }
    // Sheet 2 was never exported; sheet 3 once, titles first then its blocks.
    std::vector<int> sheets;
    for (const auto &c : fake->calls)
        if (c.what == u"excel")
            sheets.push_back(c.sheet);
    EXPECT_EQ(sheets, (std::vector<int>{0, 2}));
    const auto &last = fake->calls.back();
    ASSERT_EQ(last.ranges.size(), 3u);
    EXPECT_EQ(last.ranges[0].firstRow, 0);
    EXPECT_EQ(last.ranges[0].lastRow, 1);
    EXPECT_EQ(last.ranges[1].firstRow, 2);
    EXPECT_EQ(last.ranges[2].lastRow, 5);
    // The titles (page 1's colour) on top, the block (page 3's) below them.
    EXPECT_EQ(placed().point(5, 5), ref(qm::test::pageColour(1)));
    EXPECT_EQ(placed().point(5, 85), ref(qm::test::pageColour(3)));
    EXPECT_EQ(errorBoxes(), 0);
}

// An Excel item in another window: its workbook is read and its ticked
// sheets are exported ahead, so that neither its first show nor its turn to
// the next sheet converts anything.
TEST_F(ExcelPlay, AnotherWindowsTickedSheetsAreExportedAhead)
{
    window(1, 1, 1);
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.WinWidth(1) = 320;
    rec.WinHeight(1) = 180;
    QM_Program_Screen_Controls(1, 0);
    int16_t frame = 3;
    QM_Program_Item_Draw(1, 1, 1, 0, frame);
    ItemTexts &it = rec.item(itemSlot(0, 1));
    it.FileInfo = qm::test::cols(200, {{1, QStringLiteral("06")},
                                       {4, QStringLiteral("FFFFFF  ")},
                                       {39, QStringLiteral("5     ")},
                                       {51, QStringLiteral("02")},
                                       {57, QStringLiteral("100")},
                                       {60, QStringLiteral("0")}});
    it.FilePath = book;
    doc(QStringLiteral("05"), file(QStringLiteral("first.docx")));
    playing(true);
    call(0);
    auto exported = [&] {
        std::vector<int> sheets;
        std::lock_guard<std::mutex> lk(fake->m);
        for (const auto &c : fake->calls)
            if (c.what == u"excel")
                sheets.push_back(c.sheet);
        std::sort(sheets.begin(), sheets.end());
        return sheets;
    };
    for (int k = 0; k < 1000 && exported().size() < 2; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(exported(), (std::vector<int>{0, 2}));
    EXPECT_EQ(fake->count(QStringLiteral("info")), 1);

    // Its shows: sheet 1, then sheet 3's two blocks, nothing converted.
    play::Win_Kind(1, 1, 1) = QStringLiteral("06");
    QString &ws = play::Win_State(1, 1, 1);
    fillTo(ws, 100);
    setColumns(ws, 1, 8, QStringLiteral("00010001"));
    play::Win_FileState(1, 1, 1) = 1;
    play::Win_SubPart(1, 1, 1) = 1;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        int16_t m = k == 0 ? 0 : 1;
        play::Win_FileState(1, 1, 1) = 1;
        QM_Program_Item_Excel(1, 1, 1, 1, 0, m);
        EXPECT_EQ(m, k == 0 ? 0 : 1);
        EXPECT_EQ(play::Win_SubPart(1, 1, 1), 3);
    }
    EXPECT_EQ(play::Win_FileState(1, 1, 1), 3);
    EXPECT_EQ(exported(), (std::vector<int>{0, 2}));
    EXPECT_EQ(fake->count(QStringLiteral("info")), 1);
    EXPECT_EQ(errorBoxes(), 0);
}

TEST_F(ExcelPlay, EditorWritesSheetNamesAndBlockCount)
{
    doc(QStringLiteral("06"), book,
        {{35, QStringLiteral("03")}, {51, QStringLiteral("02")}, {56, QStringLiteral("1")}});
    playing(false);
    EXPECT_EQ(editorCall(0), Host_Show);
    EXPECT_EQ(itemNow().FileText, QStringLiteral("03A") + QChar(1) + u'B' + QChar(1) + u'C' + QChar(1));
    EXPECT_EQ(info(31, 4), u"0002");
    EXPECT_FALSE(itemNow().FileTitle.isEmpty());
}

TEST_F(ExcelPlay, ANonWorkbookIsReportedOnce)
{
    const QString p = file(QStringLiteral("bad.xlsx"));
    doc(QStringLiteral("06"), p);
    for (int round = 0; round < 2; ++round) {
        playing(true);
        EXPECT_EQ(call(0), Host_Close);
        EXPECT_EQ(fileState(), -1);
    }
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_EQ(fake->count(QStringLiteral("info")), 1);
}

} // namespace
