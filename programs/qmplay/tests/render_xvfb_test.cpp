// The editor program on a virtual X display draws page 1 of the document it
// was started with on its canvas: a picture of the display, taken where the
// program reports its canvas, shows every window at its place in its
// background colour (the item's own, else the window's), the frames in their
// colours and styles, the text, text-field and clock items drawn inside, the
// stacking of the windows, the canvas colour around them and the current
// window's mark.

#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "render/picturebox.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// The screen is a little larger than its windows: a strip of canvas shows.
const QSize ScreenSize(660, 380);
const QRect MainPlace(0, 0, 1200, 900);

QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

struct Frame {
    int style = 0; // 0 none, 1 single, 2 double, 3 bold, 4 dashed
    ColorRef colour = 0;
    int width = 1;
};

// A window of page 1 with its background colour and frame.
void window(PageRecord &rec, int w, const QRect &r, ColorRef back, const Frame &f)
{
    QString info(50, u' ');
    setColumns(info, 7, 1, QString::number(f.style));
    setColumns(info, 8, 8, hex8(f.colour));
    setColumns(info, 16, 8, hex8(back));
    setColumns(info, 29, 3, QStringLiteral("000"));
    setColumns(info, 32, 2, digits(f.width, 2));
    setColumns(info, 34, 1, QStringLiteral("0"));
    rec.WinInfo(w) = info;
    rec.WinLeft(w) = r.x();
    rec.WinTop(w) = r.y();
    rec.WinWidth(w) = r.width();
    rec.WinHeight(w) = r.height();
}

// Item 0 of window w: kind, the item's own background colour (1 = none),
// text, font size and colour, centred in the window.
ItemTexts &item(PageRecord &rec, int w, const char *kind, ColorRef back, const QString &text, int size,
                ColorRef colour)
{
    ItemTexts &it = rec.item(itemSlot(0, w));
    it.FileInfo = QString(200, u' ');
    setColumns(it.FileInfo, 1, 2, QString::fromLatin1(kind));
    setColumns(it.FileInfo, 4, 8, hex8(back));
    it.FileMove = QString(50, u' ');
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    QString ff(100, u' ');
    setColumns(ff, 1, 20, fixedWidth(QStringLiteral("Arial"), 20));
    setColumns(ff, 21, 3, digits(size, 3));
    setColumns(ff, 24, 3, QStringLiteral("100")); // bold
    setColumns(ff, 28, 8, hex8(colour));
    setColumns(ff, 36, 8, hex8(Color_None));
    setColumns(ff, 44, 1, QStringLiteral("0"));
    setColumns(ff, 45, 2, QStringLiteral("22")); // centred, middle
    setColumns(ff, 47, 8, QStringLiteral("00000000"));
    setColumns(ff, 55, 5, QStringLiteral("00000"));
    it.FileFont = ff;
    it.FileText = text;
    return it;
}

// Colours of the page (Windows values 0x00BBGGRR).
constexpr ColorRef DarkRed = 0x000080, Navy = 0x800000, Black = 0, White = 0xFFFFFF, DarkGreen = 0x008000,
                   Green = 0x00FF00, Yellow = 0x00FFFF, Cyan = 0xFFFF00, Red = 0x0000FF, Magenta = 0xFF00FF;

const QRect W0(0, 0, 320, 180), W1(320, 0, 320, 180), W2(0, 180, 320, 180), W3(320, 180, 320, 180),
    W4(280, 150, 80, 60);

// One page of five windows: a text, a text field, a clock and a text with a
// colour of its own in four quarters, and a window without items above
// their common corner.
QByteArray document()
{
    ScreenLayout l;
    l.Screen_PageCount = 1;
    for (int p = 0; p <= 5; ++p) {
        PageRecord &rec = l.page(p);
        rec.PageInfo = QString(100, u' ');
        rec.PageInfo1 = QString(50, u' ');
    }
    PageRecord &rec = l.page(1);
    l.Page_WinCount[1] = 5;
    window(rec, 0, W0, DarkRed, {1, Green, 1});
    item(rec, 0, "01", Color_None, QStringLiteral("HELLO"), 36, Yellow);
    window(rec, 1, W1, Navy, {3, Yellow, 2});
    item(rec, 1, "18", Navy, QStringLiteral("#YYY-#M-#D"), 28, White);
    window(rec, 2, W2, Black, {});
    ItemTexts &clock = item(rec, 2, "10", Color_None, QStringLiteral("#H:#N:#S"), 20, White);
    setColumns(clock.FileInfo, 31, 1, QStringLiteral("2")); // circular face
    for (int col : {32, 40, 48, 56, 64})                    // hands and marks
        setColumns(clock.FileInfo, col, 8, hex8(Red));
    setColumns(clock.FileInfo, 72, 8, hex8(Cyan)); // the face disc
    window(rec, 3, W3, White, {4, White, 1});
    item(rec, 3, "01", DarkGreen, QStringLiteral("ABC"), 36, Black);
    window(rec, 4, W4, Magenta, {});
    for (int w = 0; w < 4; ++w)
        l.Win_FileCount[1][w] = 1;
    DocScreenFields f;
    doc::putScreenSize(f.Doc_ScreenText, ScreenSize);
    return doc::writeDocument(l, f, doc::WriteOptions{});
}

QRgb rgb(ColorRef c)
{
    return rgbFromColorRef(c) | 0xFF000000u;
}

// Pixels of exactly colour c in r.
int count(const QImage &img, const QRect &r, QRgb c)
{
    int n = 0;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += (img.pixel(x, y) | 0xFF000000u) == c;
    return n;
}

// The bounding rectangle of the pixels of colour c in r.
QRect extent(const QImage &img, const QRect &r, QRgb c)
{
    QRect out;
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            if ((img.pixel(x, y) | 0xFF000000u) == c)
                out |= QRect(x, y, 1, 1);
    return out;
}

bool all(const QImage &img, const QRect &r, QRgb c)
{
    return count(img, r, c) == r.width() * r.height();
}

} // namespace

TEST(QmplayOnXvfb, DrawsPageOneOfTheDocumentOnTheCanvas)
{
    test::VirtualDisplay x;
    if (!x.start())
        FAIL() << "Xvfb did not start";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    QProcess qmplay;
    QString why;
    const QStringList lines =
        test::startOnDocument(qmplay, x, folder, QStringLiteral("doc.zpp"), document(),
                              test::screensConfig({QRect(QPoint(1240, 0), ScreenSize)}, MainPlace), &why);
    ASSERT_FALSE(lines.isEmpty()) << why.toStdString();
    const QProcessEnvironment env = test::reportingEnvironment(x, folder);
    const QStringList canvas = lines.filter(QStringLiteral("canvas 1 ")).value(0).split(u' ');
    ASSERT_EQ(canvas.size(), 7) << lines.join(u'\n').toStdString();
    EXPECT_EQ(canvas.value(6), QStringLiteral("visible=1"));
    const QPoint at(canvas.value(2).toInt(), canvas.value(3).toInt());
    ASSERT_EQ(QSize(canvas.value(4).toInt(), canvas.value(5).toInt()), ScreenSize); // zoom 1

    // The display's picture once the canvas shows the page (the top window
    // is the last drawn).
    const QString shot = QStringLiteral(QM_XVFB_SHOT_DIR "/qmplay-render-page1.png");
    QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
    QImage full;
    QElapsedTimer t;
    t.start();
    do {
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(QStringLiteral(QM_XSHOT), {shot});
        ASSERT_TRUE(grab.waitForFinished(20000));
        ASSERT_EQ(grab.exitCode(), 0);
        full = QImage(shot);
        ASSERT_FALSE(full.isNull());
        if (all(full, QRect(281, 151, 38, 28).translated(at), rgb(Magenta)))
            break;
        QThread::msleep(200);
    } while (t.elapsed() < 10000);
    const QImage img = full.copy(QRect(at, ScreenSize));
    ASSERT_EQ(img.size(), ScreenSize);

    struct Region {
        const char *what;
        QRect area;
        ColorRef colour;
        int atLeast, atMost; // pixels of the colour; -1: every pixel
    };
    const Region regions[] = {
        // Window 0: a text without a colour of its own on the window's dark
        // red, a single green frame on its outermost pixels, which the
        // current window's mark covers (the page tree's click on the loaded
        // page makes window 0 current).
        {"w0 background", QRect(10, 150, 20, 20), DarkRed, -1, -1},
        {"w0 current window mark left", QRect(0, 20, 1, 120), Red, -1, -1},
        {"w0 current window mark top", QRect(20, 0, 240, 1), Red, -1, -1},
        {"w0 current window mark bottom", QRect(20, 179, 240, 1), Red, -1, -1},
        {"w0 inside the frame", QRect(1, 20, 1, 120), DarkRed, -1, -1},
        {"w0 text", W0.adjusted(1, 1, -1, -1), Yellow, 150, 20000},
        // Window 1: a text field on navy, a bold yellow frame within its
        // inset; no current window's mark on its outermost pixels.
        {"w1 background", QRect(400, 150, 20, 20), Navy, -1, -1},
        {"w1 frame left band", QRect(321, 60, 8, 1), Yellow, 2, 8},
        {"w1 frame right band", QRect(631, 60, 8, 1), Yellow, 2, 8},
        {"w1 text", W1.adjusted(9, 9, -9, -9), White, 100, 20000},
        {"w1 without the mark", QRect(320, 20, 1, 120), Red, 0, 0},
        // Window 2: a clock with a cyan face disc, red hands and marks and
        // white figures on black; no frame.
        {"w2 background", QRect(2, 182, 20, 20), Black, -1, -1},
        {"w2 face disc", W2, Cyan, 15000, 26000},
        {"w2 hands and marks", W2, Red, 50, 10000},
        {"w2 figures", W2, White, 20, 10000},
        // Window 3: the item's own dark green hides the window's white; a
        // dashed white frame; black text.
        {"w3 background", QRect(340, 330, 20, 20), DarkGreen, -1, -1},
        {"w3 dashed frame", QRect(320, 220, 1, 120), White, 20, 100},
        {"w3 text", W3.adjusted(1, 1, -1, -1), Black, 100, 20000},
        // Window 4 lies above the four others (the mark of window 1 crosses it).
        {"w4 above windows 0 and 2", QRect(281, 151, 38, 28), Magenta, -1, -1},
        {"w4 above windows 1 and 3", QRect(321, 180, 38, 29), Magenta, -1, -1},
        // The canvas around the windows.
        {"canvas right", QRect(641, 0, 19, 380), 0x400000, -1, -1},
        {"canvas bottom", QRect(0, 361, 660, 19), 0x400000, -1, -1},
    };
    for (const Region &r : regions) {
        SCOPED_TRACE(r.what);
        const int n = count(img, r.area, rgb(r.colour));
        if (r.atLeast < 0) {
            EXPECT_EQ(n, r.area.width() * r.area.height());
        } else {
            EXPECT_GE(n, r.atLeast);
            EXPECT_LE(n, r.atMost);
        }
    }
    // The face disc is centred on the window's middle column and fills its
    // height but for a pixel or two.
    const QRect disc = extent(img, W2, rgb(Cyan));
    EXPECT_NEAR(disc.center().x(), W2.left() + 159, 3);
    EXPECT_NEAR(disc.height(), 179, 4);
    EXPECT_NEAR(disc.width(), 179, 4);

    qmplay.terminate();
    ASSERT_TRUE(qmplay.waitForFinished(15000));
    EXPECT_EQ(qmplay.exitCode(), 0);
}
