#include "engine/tests/engine_fixture.h"
#include "hosted/tests/onewindow_fixture.h"

#include "hosted/web/webitem.h"
#include "hosted/web/webserver.h"
#include "layout/docfile.h"
#include "services/lang.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace qm::test {

using namespace qm::hosted::web;

namespace {

// The browser control's stand-in: what it was told.
class FakeWeb : public WebControl {
public:
    QObject obj;
    // Addresses in the order they were opened, fully encoded. A close adds about:blank, so the
    // last entry tells what the control holds now.
    QStringList opened;
    QRect place;
    bool visible = false;
    int resyncs = 0;
    void setVisible(bool on) override { visible = on; }
    void setPlace(const QRect &r) override { place = r; }
    void setMenu(bool) override {}
    void setTabStop(bool) override {}
    void setBackColor(ColorRef) override {}
    QObject *object() override { return &obj; }
    void navigate(const QUrl &url) override { opened << url.toString(QUrl::FullyEncoded); }
    void resync() override { ++resyncs; }
};

// With column 51 at 1 the browser fills the drawing rectangle: it moves left and up by the offsets
// in columns 53 and 58 and grows by them plus 20. Offsets 100 and 50 give left 10 - 100 = -90, top
// 20 - 50 = -30, width 300 + 100 + 20 = 420 and height 200 + 50 + 20 = 270.
TEST(WebPlace, FillingAndRegion)
{
    struct Case {
        const char *name;
        QString info;
        QRect browser;
    };
    // The drawing rectangle is (10, 20, 300, 200).
    const Case cases[] = {
        {"filling_no_offsets", cols(80, {{51, QStringLiteral("1")}}), QRect(10, 20, 320, 220)},
        {"filling_offsets_100_50",
         cols(80, {{51, QStringLiteral("1")}, {53, QStringLiteral("00100")}, {58, QStringLiteral("00050")}}),
         QRect(-90, -30, 420, 270)},
        {"region",
         cols(80, {{31, QStringLiteral("00005")},
                   {36, QStringLiteral("00006")},
                   {41, QStringLiteral("00100")},
                   {46, QStringLiteral("00050")},
                   {53, QStringLiteral("00100")}}),
         QRect(5, 6, 120, 70)},
        {"region_left_negative",
         cols(80, {{31, QStringLiteral("-0040")},
                   {36, QStringLiteral("00000")},
                   {41, QStringLiteral("00300")},
                   {46, QStringLiteral("00100")}}),
         QRect(-40, 0, 360, 120)},
        {"region_top_negative",
         cols(80, {{31, QStringLiteral("00000")},
                   {36, QStringLiteral("-0010")},
                   {41, QStringLiteral("00300")},
                   {46, QStringLiteral("00100")}}),
         QRect(0, -10, 320, 130)},
    };
    // Without the 1 in column 51, the region in columns 31, 36, 41 and 46 counts and the offset in
    // 53 is ignored: 5, 6, 100, 50 gives 5, 6, 120, 70. A negative left or top is added to the
    // size as well, so left -40 with width 300 gives 300 + 20 + 40 = 360.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Web_Place(c.info, 10, 20, 300, 200).browser(), c.browser);
    }
}

// One screen with one play page whose window 0 holds a web item, its
// controls on the play-out form with the stand-in browser control.
class WebItemTest : public OneWindowTest {
protected:
    QTemporaryDir dir;
    // Not owned here: the hook's caller gets the control in a unique_ptr. It stays null until the
    // hook has made one, so tests assert it before use.
    FakeWeb *web = nullptr;
    // Read by the hook at each creation, so a test may clear it after SetUp; the hook then returns
    // an empty pointer.
    bool makeControl = true;

    void SetUp() override
    {
        EngineTest::SetUp();
        renderState().hooks.Host_Create = [this](HostKind kind, ControlForm &, const QString &) {
            std::unique_ptr<HostedControl> out;
            if (kind == HostKind::WebBrowser && makeControl) {
                web = new FakeWeb;
                out.reset(web);
            }
            return out;
        };
        oneWindow(dir.path() + u'/');
        play::Screen_Playing(1) = 1;
        QFile page(dir.path() + QStringLiteral("/index.html"));
        page.open(QIODevice::WriteOnly);
        page.write("<p>here</p>");
    }

    // The base text sets the kind, 13, and a 1 in column 51 for filling; `fields` brings the
    // test's own columns, such as 52 for the lock.
    ItemTexts &item(const QString &path, std::initializer_list<std::pair<int, QString>> fields = {},
                    int stay = 0)
    {
        return windowItem(QStringLiteral("13"), cols(200, {{1, QStringLiteral("13")}, {51, QStringLiteral("1")}}),
                          fields, path, stay);
    }

    // The handler takes the mode by reference and leaves its outcome there: the same mode when it
    // was carried out, -1 when the item failed or closed.
    int16_t call(int16_t mode)
    {
        int16_t m = mode;
        QM_Program_Item_Web(1, 1, 1, 0, 0, m);
        return m;
    }

    WinContainer &box() { return *Win_Controls(0, 1, 1).WinBox; }
    HostSlot &slot() { return *Win_Controls(0, 1, 1).WinIEWebBox; }
    QRect drawRect() const
    {
        return QRect(play::Win_DrawLeft(0, 1, 1), play::Win_DrawTop(0, 1, 1), play::Win_DrawWidth(0, 1, 1),
                     play::Win_DrawHeight(0, 1, 1));
    }
};

TEST_F(WebItemTest, LocalPageIsServedThroughTheLoopbackServer)
{
    item(QStringLiteral("index.html"), {{52, QStringLiteral("0")}}, 5);
    EXPECT_EQ(call(0), 0);
    ASSERT_TRUE(web);
    ASSERT_EQ(web->opened.size(), 1);
    const QUrl url(web->opened.first());
    EXPECT_EQ(url.scheme(), u"http");
    EXPECT_EQ(url.host(), u"127.0.0.1");
    EXPECT_TRUE(url.path().endsWith(u"/index.html"));
    const QRect d = drawRect();
    // Filling without offsets: the browser starts at the drawing rectangle's corner and is 20
    // larger each way.
    EXPECT_EQ(web->place, QRect(d.left(), d.top(), d.width() + 20, d.height() + 20));
    EXPECT_TRUE(web->visible);
    EXPECT_TRUE(box().enabled);
    EXPECT_EQ(layout().Page_Rec(1, 1).FileTitle(itemSlot(0, 0)), u"index.html");
    EXPECT_EQ(play::Win_FileState(0, 1, 1), 3);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), 0);
    // A stay of 5 reads back as 10.0 left; the stay of 0 in the next test reads back as -1,
    // endless.
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), 10.0f);
    EXPECT_TRUE(boxes.isEmpty());

    // The address answers with the page.
    QTcpSocket s;
    s.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(url.port()));
    // Written before the connection is up; the socket keeps the bytes and sends them once the
    // event loop has connected it.
    s.write("GET " + url.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\n\r\n");
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Events must run for the request to go out and the answer to come in. The loop ends when the
    // connection closes, or after ten seconds if it does not.
    while (s.state() != QAbstractSocket::UnconnectedState && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        got += s.readAll();
    }
    got += s.readAll();
    EXPECT_TRUE(got.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(got.endsWith("<p>here</p>"));

    // The close empties and hides the control and switches the input off.
    EXPECT_EQ(call(-1), -1);
    EXPECT_EQ(web->opened.last(), u"about:blank");
    EXPECT_FALSE(web->visible);
    EXPECT_FALSE(box().enabled);
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
    EXPECT_EQ(play::Win_TimeStart(0, 1, 1), -1);
}

TEST_F(WebItemTest, RemoteAddressLockedAndEndless)
{
    // A 1 in column 52 locks the page: it shows, but the container takes no input.
    item(QStringLiteral("www.example.com/news"), {{52, QStringLiteral("1")}}, 0);
    EXPECT_EQ(call(0), 0);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->opened, QStringList{QStringLiteral("http://www.example.com/news")});
    EXPECT_FALSE(box().enabled);
    EXPECT_GT(web->resyncs, 0);
    EXPECT_EQ(play::Win_StayLeft(0, 1, 1), -1.0f);
    // Pause, resume and play again leave the page as it is.
    for (int16_t m : {1, 3, 4}) {
        EXPECT_EQ(call(m), m);
        EXPECT_EQ(web->opened.size(), 1);
        EXPECT_TRUE(web->visible);
    }
}

TEST_F(WebItemTest, RefusedAddressesGetTheTrapAndClose)
{
    const char *const addresses[] = {"file:///etc/passwd", "javascript:alert(1)", "missing.html",
                                     "/etc/hostname"};
    // Each address differs from the one before it. The same one twice in a row would bring no
    // second message, and the count of 1 below would fail.
    for (const char *a : addresses) {
        SCOPED_TRACE(a);
        boxes.clear();
        // Cleared with the messages for each address, as a value left by the previous one would
        // satisfy the check below.
        play::Item_LoadError() = 0;
        item(QString::fromLatin1(a));
        EXPECT_EQ(call(0), -1);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().contains(QM_ProPlay_Lang_Text(30731)));
        EXPECT_TRUE(boxes.first().endsWith(QString::fromLatin1(a)));
        EXPECT_EQ(play::Item_LoadError(), 1);
        EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
        // A refusal may come before a control exists. If there is one, the refused address must
        // not be what it holds.
        EXPECT_TRUE(!web || web->opened.isEmpty() || web->opened.last() == u"about:blank");
        EXPECT_FALSE(slot().visible());
    }
}

// A page that comes round again does not bring the same refusal up again:
// the item still fails each round, but the message comes once, and again
// only for another address, after the item showed, or when the document
// was read again.
TEST_F(WebItemTest, RefusedAddressIsReportedOnceAcrossRounds)
{
    // One round of the page: the item's first show; the number of messages.
    auto round = [&] {
        // Clears what the round before left, so the count returned is this round's alone. The item
        // itself is not set again, so the address stays the same from round to round.
        boxes.clear();
        play::Item_LoadError() = 0;
        const int16_t m = call(0);
        EXPECT_EQ(m, -1);
        EXPECT_EQ(play::Item_LoadError(), 1) << "the item fails each round";
        EXPECT_FALSE(slot().visible());
        return boxes.size();
    };
    const QString passwd = QStringLiteral("file:///etc/passwd");
    item(passwd);
    EXPECT_EQ(round(), 1);
    EXPECT_EQ(round(), 0);
    EXPECT_EQ(round(), 0);

    // Another address of the same item is reported, and so is the first
    // one when it comes back.
    item(QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(round(), 1);
    EXPECT_EQ(round(), 0);
    item(passwd);
    EXPECT_EQ(round(), 1);

    // The document read again: reported again, once.
    const QString doc = dir.filePath(QStringLiteral("web.zpp"));
    QMF_Write_File(10, doc, 1);
    QMF_Read_File(doc, 1);
    // The read must have happened and given back the same address; otherwise the message that
    // follows could come from a changed address and not from the reading.
    ASSERT_EQ(layout().Doc_LastRead, DocRead::Read);
    ASSERT_EQ(layout().Page_Rec(1, 1).FilePath(itemSlot(0, 0)), passwd);
    EXPECT_EQ(round(), 1);
    EXPECT_EQ(round(), 0);

    // A missing page refused, then present and shown, then missing again:
    // the second refusal is news and is reported.
    const QString page = dir.filePath(QStringLiteral("later.html"));
    item(QStringLiteral("later.html"));
    EXPECT_EQ(round(), 1);
    {
        // The inner block closes the file, so its text is on disk before the page is shown.
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<p>now</p>");
    }
    boxes.clear();
    EXPECT_EQ(call(0), 0);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(call(-1), -1);
    ASSERT_TRUE(QFile::remove(page));
    // The same address as before; the successful show in between is what makes this refusal count
    // as new.
    item(QStringLiteral("later.html"));
    EXPECT_EQ(round(), 1);
    EXPECT_EQ(round(), 0);
}

TEST_F(WebItemTest, WithoutAControlTheItemFailsOnce)
{
    makeControl = false;
    // A valid remote address, so the failure can only come from the missing control, and the
    // message is 30730 where a refused address gets 30731.
    item(QStringLiteral("http://example.com/"));
    EXPECT_EQ(call(0), -1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(QM_ProPlay_Lang_Text(30730)));
    EXPECT_FALSE(slot().visible());
}

TEST_F(WebItemTest, EditorLabelFollowsTheLock)
{
    item(QStringLiteral("http://example.com/"), {{52, QStringLiteral("0")}});
    call(0);
    ASSERT_TRUE(web);
    // Only the lock column changes, in place. Mode 2 then switches the input off without opening
    // the page a second time.
    setColumns(layout().Page_Rec(1, 1).item(itemSlot(0, 0)).FileInfo, 52, 1, QStringLiteral("1"));
    EXPECT_EQ(call(2), 2);
    EXPECT_FALSE(box().enabled);
    EXPECT_EQ(web->opened.size(), 1);
}

TEST_F(WebItemTest, EditorLabelOutlinesTheRegionInRed)
{
    // SetUp marked the screen as playing. With both play flags cleared the handler draws its label
    // and opens no page.
    play::Screen_Playing(1) = 0;
    sys().Play_Showing = 0;
    // Column 51 at 0 selects the region: left 10, top 20, width 100, height 50. Its top edge runs
    // along y 20 from x 10 to 110, and its middle is at (60, 45), the two places checked below.
    ItemTexts &it = item(QStringLiteral("http://example.com/"), {{31, QStringLiteral("00010")},
                                                                 {36, QStringLiteral("00020")},
                                                                 {41, QStringLiteral("00100")},
                                                                 {46, QStringLiteral("00050")},
                                                                 {51, QStringLiteral("0")}});
    it.FileTitle = QStringLiteral("http://example.com/");
    // The item drawing places the container before the label.
    int16_t frame = 3;
    QM_Program_Item_Draw(1, 1, 0, 0, frame);
    EXPECT_EQ(call(0), 2); // the editor shows the label of a shown item
    EXPECT_TRUE(!web || web->opened.isEmpty());
    const QImage &img = box().image();
    // Dotted: some pixels of the outline are red, not all of them.
    int red = 0;
    for (int x = 10; x <= 110; ++x)
        red += img.pixel(x, 20) == qRgb(255, 0, 0);
    EXPECT_GT(red, 10);
    EXPECT_LT(red, 100);
    EXPECT_NE(img.pixel(60, 45), qRgb(255, 0, 0)); // inside stays as it was
}

// An item without a path is no error: it closes with -1 like a refused address, but brings no
// message.
TEST_F(WebItemTest, EmptyPathCloses)
{
    item(QString());
    EXPECT_EQ(call(0), -1);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(play::Win_FileState(0, 1, 1), -1);
}

} // namespace
} // namespace qm::test
