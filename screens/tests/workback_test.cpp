// The workspace background painters on pictures: the settings read from the
// colour text, the picture chosen by the countdown, the five placements with
// their cut tiles and raised frames, the key colour, and pictures that
// cannot be read.
#include "screens/workback.h"

#include "layout/layoutmodel.h"
#include "render/background.h"
#include "render/picturebox.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::screens;

namespace {

constexpr ColorRef kWhite = 0xFFFFFF;
constexpr ColorRef kBlack = 0;
constexpr ColorRef kGreen = 0x00FF00;

// A colour text: mode, colour (eight columns), gradient "SSCCR", pictures.
QString colourText(int mode, const QString &colour, const QString &gradient, const QString &pictures = {})
{
    QString t(50, u' ');
    setColumns(t, 3, 1, QString::number(mode));
    setColumns(t, 4, 4, QStringLiteral("0010"));
    setColumns(t, 16, 8, fixedWidth(colour, 8));
    setColumns(t, 24, 5, gradient);
    return t + pictures;
}

// A picture whose pixel (x, y) has a colour of its own: red x, green y.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(10 + x % 240, 10 + y % 240, 200));
    return img;
}

ColorRef patternAt(int x, int y)
{
    return colorRefFromRgb(qRgb(10 + x % 240, 10 + y % 240, 200));
}

QImage solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

class WorkBack : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString save(const QString &name, const QImage &img)
    {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(img.save(p, "PNG"));
        return p;
    }

    // The box painted with colour and gradient only.
    static PictureBox colourOnly(const QString &text, int w, int h)
    {
        PictureBox b(w, h);
        FormBack_Print_Color(text, b);
        return b;
    }

    QTemporaryDir dir;
};

TEST_F(WorkBack, SettingsReadTheirColumns)
{
    const QString t =
        colourText(3, QStringLiteral("FF"), QStringLiteral("04021"), QStringLiteral("001a.jpg"));
    const WorkBackSettings s = WorkBack_Settings(t);
    EXPECT_EQ(s.mode, 3);
    EXPECT_EQ(s.switchTime, 10);
    EXPECT_EQ(s.colour, 0xFF); // "FF" and six blanks: red
    EXPECT_EQ(s.gradShape, 4);
    EXPECT_EQ(s.gradColors, 2);
    EXPECT_EQ(s.gradReverse, 1);
    EXPECT_EQ(s.pictures, QStringLiteral("001a.jpg"));
    // The start-up's default: blue, horizontal bands to black.
    EXPECT_EQ(WorkBack_Settings(colourText(0, QStringLiteral("FF0000"), QStringLiteral("01000"))).colour,
              0xFF0000);
    // A short or empty text reads zeros and no pictures.
    const WorkBackSettings e = WorkBack_Settings(QString());
    EXPECT_EQ(e.colour, 0);
    EXPECT_EQ(e.mode, 0);
    EXPECT_TRUE(e.pictures.isEmpty());
}

TEST_F(WorkBack, RedWrittenAsFFAndBlanksPaintsRed)
{
    const PictureBox b =
        colourOnly(colourText(0, QStringLiteral("FF      "), QStringLiteral("00000")), 40, 30);
    for (const QPoint p : {QPoint(0, 0), QPoint(39, 29), QPoint(20, 15)})
        EXPECT_EQ(b.point(p.x(), p.y()), 0xFF) << p.x() << "," << p.y();
}

TEST_F(WorkBack, ColourPainterLeavesTheSharedGradientValues)
{
    WindowBackState &wb = windowBack();
    wb.Back_Color = 0x123456;
    wb.Back_GradShape = 3;
    wb.Win_BorderStyle = 2;
    const PictureBox b = colourOnly(colourText(0, QStringLiteral("FF0000"), QStringLiteral("01000")), 50, 40);
    EXPECT_EQ(wb.Back_Color, 0x123456);
    EXPECT_EQ(wb.Back_GradShape, 3);
    EXPECT_EQ(wb.Win_BorderStyle, 2);
    // Bands from the colour to black without inset: the top row is blue, the
    // bottom row near black.
    EXPECT_EQ(b.point(0, 0), 0xFF0000);
    EXPECT_EQ(b.point(49, 0), 0xFF0000);
    EXPECT_LT(colorBlue(b.point(25, 39)), 10);
}

// The picture of the counted list for each countdown value: k mod n, 0
// being n, and the first picture at 0 and 1.
TEST_F(WorkBack, CountdownChoosesThePicture)
{
    const QString list = QStringLiteral("003a.png\x01"
                                        "b.png\x01"
                                        "c.png");
    const std::vector<std::pair<int, int>> rows = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 1},
                                                   {5, 2}, {6, 3}, {7, 1}, {-4, 1}};
    for (const auto &[k, want] : rows)
        EXPECT_EQ(WorkBack_PictureNumber(list, k), want) << "countdown " << k;
    EXPECT_EQ(WorkBack_PictureNumber(QStringLiteral("/x/one.png"), 6), 0); // one path, no count
    EXPECT_EQ(WorkBack_PictureNumber(QString(), 6), 0);
    // A bare name lies in the program folder; a single path is itself.
    EXPECT_EQ(WorkBack_PictureFile(list, 6, QStringLiteral("/prog/")), QStringLiteral("/prog/c.png"));
    EXPECT_EQ(WorkBack_PictureFile(QStringLiteral("001/pics/one.png"), 9, QStringLiteral("/prog/")),
              QStringLiteral("/pics/one.png"));
    EXPECT_TRUE(WorkBack_PictureFile(QString(), 3, QStringLiteral("/prog/")).isEmpty());
}

TEST_F(WorkBack, CountdownSixOfThreePicturesPaintsPictureThree)
{
    const QString a = save(QStringLiteral("a.png"), solid(10, 10, qRgb(255, 0, 0)));
    const QString b = save(QStringLiteral("b.png"), solid(10, 10, qRgb(0, 255, 0)));
    const QString c = save(QStringLiteral("c.png"), solid(10, 10, qRgb(0, 0, 255)));
    const QString t = colourText(1, QStringLiteral("0"), QStringLiteral("00000"),
                                 QStringLiteral("003") + a + u'\x01' + b + u'\x01' + c);
    PictureBox box(30, 20);
    const WorkBackResult r = FormBack_Print_Picture(t, 6, box, dir.path() + u'/');
    EXPECT_TRUE(r.shown);
    EXPECT_EQ(r.file, c);
    EXPECT_EQ(box.point(15, 10), 0xFF0000); // blue, picture 3 stretched over the box
    // Countdown 1: the first picture.
    FormBack_Print_Picture(t, 1, box, dir.path() + u'/');
    EXPECT_EQ(box.point(15, 10), 0x0000FF);
}

TEST_F(WorkBack, PlansByMode)
{
    struct Case {
        const char *name;
        int mode, Pw, Ph, Bw, Bh;
        std::vector<WorkBackCopy> copies;
        bool framed;
        QRect frame;
    };
    const std::vector<Case> cases = {
        {"stretch", 1, 50, 20, 200, 100, {{QRect(0, 0, 200, 100), QRect(0, 0, 50, 20)}}, false, {}},
        {"centre smaller",
         2,
         50,
         20,
         200,
         100,
         {{QRect(75, 40, 50, 20), QRect(0, 0, 50, 20)}},
         true,
         QRect(75, 40, 50, 20)},
        {"centre larger: its middle",
         2,
         300,
         150,
         200,
         100,
         {{QRect(0, 0, 200, 100), QRect(50, 25, 200, 100)}},
         true,
         QRect(0, 0, 200, 100)},
        {"actual size smaller",
         4,
         50,
         20,
         200,
         100,
         {{QRect(0, 0, 50, 20), QRect(0, 0, 50, 20)}},
         true,
         QRect(0, 0, 50, 20)},
        {"actual size larger: its left part",
         4,
         300,
         150,
         200,
         100,
         {{QRect(0, 0, 200, 100), QRect(0, 0, 200, 100)}},
         true,
         QRect(0, 0, 200, 100)},
        {"auto smaller: centred",
         0,
         50,
         20,
         200,
         100,
         {{QRect(75, 40, 50, 20), QRect(0, 0, 50, 20)}},
         true,
         QRect(75, 40, 50, 20)},
        {"auto wider: squeezed across, centred down",
         0,
         400,
         50,
         200,
         100,
         {{QRect(0, 25, 200, 50), QRect(0, 0, 400, 50)}},
         true,
         QRect(0, 25, 200, 50)},
        {"unknown mode acts as auto",
         7,
         50,
         20,
         200,
         100,
         {{QRect(75, 40, 50, 20), QRect(0, 0, 50, 20)}},
         true,
         QRect(75, 40, 50, 20)},
        {"halves to even",
         2,
         51,
         21,
         200,
         100,
         {{QRect(74, 40, 51, 21), QRect(0, 0, 51, 21)}},
         true,
         QRect(74, 40, 51, 21)},
        {"tile 100x40 in 250x90",
         3,
         100,
         40,
         250,
         90,
         {
             {QRect(0, 0, 100, 40), QRect(0, 0, 100, 40)},
             {QRect(100, 0, 100, 40), QRect(0, 0, 100, 40)},
             {QRect(200, 0, 50, 40), QRect(0, 0, 50, 40)},
             {QRect(0, 40, 100, 40), QRect(0, 0, 100, 40)},
             {QRect(100, 40, 100, 40), QRect(0, 0, 100, 40)},
             {QRect(200, 40, 50, 40), QRect(0, 0, 50, 40)},
             {QRect(0, 80, 100, 10), QRect(0, 0, 100, 10)},
             {QRect(100, 80, 100, 10), QRect(0, 0, 100, 10)},
             {QRect(200, 80, 50, 10), QRect(0, 0, 50, 10)},
         },
         false,
         {}},
        {"tile wider than the box: squeezed",
         3,
         300,
         40,
         250,
         50,
         {{QRect(0, 0, 250, 40), QRect(0, 0, 300, 40)}, {QRect(0, 40, 250, 10), QRect(0, 0, 300, 10)}},
         false,
         {}},
        {"no picture", 2, 0, 0, 200, 100, {}, false, {}},
        {"no box", 3, 10, 10, 0, 0, {}, false, {}},
    };
    for (const Case &c : cases) {
        const WorkBackPlan p = WorkBack_Plan(c.mode, c.Pw, c.Ph, c.Bw, c.Bh);
        EXPECT_EQ(p.copies, c.copies) << c.name;
        EXPECT_EQ(p.framed, c.framed) << c.name;
        if (c.framed) {
            EXPECT_EQ(p.frame, c.frame) << c.name;
        }
    }
}

TEST_F(WorkBack, TilesCutAtTheEdgesOnPixels)
{
    const QString f = save(QStringLiteral("tile.png"), pattern(100, 40));
    const QString t =
        colourText(3, QStringLiteral("00FF00"), QStringLiteral("00000"), QStringLiteral("001") + f);
    PictureBox box(250, 90);
    ASSERT_TRUE(FormBack_Print_Picture(t, 0, box, QString()).shown);
    int wrong = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 250; ++x)
            if (box.point(x, y) != patternAt(x % 100, y % 40))
                ++wrong;
    EXPECT_EQ(wrong, 0); // every pixel is the tile's, cut (not scaled) at the edges; no frame
}

TEST_F(WorkBack, AutoSqueezesAndFramesAlongTheBoxEdge)
{
    // 400 x 50 into 200 x 100: squeezed to 200 across, centred down at 25.
    const QString f = save(QStringLiteral("wide.png"), solid(400, 50, qRgb(0, 0, 255)));
    const QString t =
        colourText(0, QStringLiteral("00FF00"), QStringLiteral("00000"), QStringLiteral("001") + f);
    PictureBox box(200, 100);
    ASSERT_TRUE(FormBack_Print_Picture(t, 0, box, QString()).shown);
    EXPECT_EQ(box.point(100, 10), kGreen);   // above the picture: the colour
    EXPECT_EQ(box.point(100, 90), kGreen);   // below it
    EXPECT_EQ(box.point(100, 25), kWhite);   // top edge of the frame
    EXPECT_EQ(box.point(0, 50), kWhite);     // left edge, along the box edge
    EXPECT_EQ(box.point(100, 75), kBlack);   // bottom edge
    EXPECT_EQ(box.point(199, 50), 0xFF0000); // the right edge lies past the box
    EXPECT_EQ(box.point(1, 26), 0xFF0000);   // inside: the picture
    EXPECT_EQ(box.point(100, 74), 0xFF0000);
}

TEST_F(WorkBack, CentreWithItsRaisedFrame)
{
    const QString f = save(QStringLiteral("small.png"), pattern(50, 20));
    const QString t =
        colourText(2, QStringLiteral("00FF00"), QStringLiteral("00000"), QStringLiteral("001") + f);
    PictureBox box(200, 100);
    ASSERT_TRUE(FormBack_Print_Picture(t, 0, box, QString()).shown);
    // The picture at (75, 40), 50 x 20; white top and left, black right and
    // bottom, one pixel wide, the end points left out.
    EXPECT_EQ(box.point(90, 40), kWhite);
    EXPECT_EQ(box.point(75, 50), kWhite);
    EXPECT_EQ(box.point(125, 50), kBlack);
    EXPECT_EQ(box.point(90, 60), kBlack);
    EXPECT_EQ(box.point(124, 60), kBlack);
    EXPECT_EQ(box.point(125, 60), kGreen); // the corner no edge reaches
    EXPECT_EQ(box.point(74, 50), kGreen);
    EXPECT_EQ(box.point(126, 50), kGreen);
    EXPECT_EQ(box.point(90, 39), kGreen);
    EXPECT_EQ(box.point(90, 61), kGreen);
    for (const QPoint p : {QPoint(76, 41), QPoint(124, 59), QPoint(100, 50)})
        EXPECT_EQ(box.point(p.x(), p.y()), patternAt(p.x() - 75, p.y() - 40)) << p.x() << "," << p.y();

    // A picture larger than the box: its middle part at its own size, the
    // frame along the whole box edge.
    const QString big = save(QStringLiteral("big.png"), pattern(300, 150));
    const QString t2 =
        colourText(2, QStringLiteral("00FF00"), QStringLiteral("00000"), QStringLiteral("001") + big);
    ASSERT_TRUE(FormBack_Print_Picture(t2, 0, box, QString()).shown);
    EXPECT_EQ(box.point(100, 0), kWhite);
    EXPECT_EQ(box.point(0, 50), kWhite);
    EXPECT_EQ(box.point(100, 50), patternAt(150, 75));
    EXPECT_EQ(box.point(199, 99), patternAt(249, 124));
}

TEST_F(WorkBack, StretchDrawsNoFrame)
{
    const QString f = save(QStringLiteral("s.png"), solid(10, 10, qRgb(0, 0, 255)));
    const QString t =
        colourText(1, QStringLiteral("00FF00"), QStringLiteral("00000"), QStringLiteral("001") + f);
    PictureBox box(60, 40);
    ASSERT_TRUE(FormBack_Print_Picture(t, 0, box, QString()).shown);
    for (const QPoint p : {QPoint(0, 0), QPoint(30, 0), QPoint(0, 20), QPoint(59, 39)})
        EXPECT_EQ(box.point(p.x(), p.y()), 0xFF0000) << p.x() << "," << p.y();
}

TEST_F(WorkBack, KeyColourAndTransparentPixelsShowTheGradient)
{
    // A blue picture with one pixel of colour 1 (none) and one transparent
    // pixel, stretched 1:1 over a box with horizontal bands.
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(qRgb(0, 0, 255));
    img.setPixel(10, 12, rgbFromColorRef(Color_None));
    img.setPixel(20, 20, qRgba(0, 0, 0, 0));
    const QString f = save(QStringLiteral("key.png"), img);
    const QString t = colourText(1, QStringLiteral("FF"), QStringLiteral("01000"), QStringLiteral("001") + f);
    const PictureBox under = colourOnly(t, 40, 30);
    PictureBox box(40, 30);
    ASSERT_TRUE(FormBack_Print_Picture(t, 0, box, QString()).shown);
    EXPECT_EQ(box.point(10, 12), under.point(10, 12));
    EXPECT_EQ(box.point(20, 20), under.point(20, 20));
    EXPECT_NE(under.point(10, 12), under.point(10, 0)); // a gradient, not the plain colour
    EXPECT_EQ(box.point(11, 12), 0xFF0000);
}

// A missing picture, a file that is not a picture and an empty one: each is
// handed back with its reason, and the colour and gradient stay painted.
TEST_F(WorkBack, UnreadablePicturesLeaveColourAndGradient)
{
    QFile junk(dir.filePath(QStringLiteral("junk.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a picture at all");
    junk.close();
    QFile empty(dir.filePath(QStringLiteral("empty.png")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const QString &name :
         {QStringLiteral("missing.png"), QStringLiteral("junk.jpg"), QStringLiteral("empty.png")}) {
        const QString t = colourText(0, QStringLiteral("FF"), QStringLiteral("02000"),
                                     QStringLiteral("001") + dir.filePath(name));
        const PictureBox under = colourOnly(t, 64, 48);
        PictureBox box(64, 48);
        const WorkBackResult r = FormBack_Print_Picture(t, 0, box, QString());
        EXPECT_FALSE(r.shown) << name.toStdString();
        EXPECT_EQ(r.file, dir.filePath(name));
        EXPECT_FALSE(r.error.isEmpty()) << name.toStdString();
        EXPECT_TRUE(r.error.contains(dir.filePath(name))) << r.error.toStdString();
        EXPECT_EQ(box.image(), under.image()) << name.toStdString();
    }
    // No list: nothing to report.
    PictureBox box(10, 10);
    const WorkBackResult none = FormBack_Print_Picture(
        colourText(0, QStringLiteral("FF"), QStringLiteral("00000")), 5, box, QString());
    EXPECT_TRUE(none.file.isEmpty());
    EXPECT_TRUE(none.error.isEmpty());
    EXPECT_FALSE(none.shown);
}

// Colour texts as a damaged or hand-edited configuration may hold them:
// each paints the whole box without failing.
TEST_F(WorkBack, WildColourTextsNeverFail)
{
    const QString folder = dir.path();
    const std::vector<std::pair<const char *, QString>> rows = {
        {"all ones colour", colourText(0, QStringLiteral("FFFFFFFF"), QStringLiteral("03041"))},
        {"not hexadecimal", colourText(0, QStringLiteral("ZZ#&H"), QStringLiteral("0x-1z"))},
        {"unknown shape and scheme", colourText(9, QStringLiteral("80000005"), QStringLiteral("99-57"))},
        {"a count without paths",
         colourText(0, QStringLiteral("FF"), QStringLiteral("01000"), QStringLiteral("999"))},
        {"count zero", colourText(2, QStringLiteral("FF"), QStringLiteral("01000"), QStringLiteral("000"))},
        {"separators only",
         colourText(3, QStringLiteral("FF"), QStringLiteral("01000"), QStringLiteral("003\x01\x01"))},
        {"a folder",
         colourText(3, QStringLiteral("FF"), QStringLiteral("02000"), QStringLiteral("001") + folder)},
        {"a Windows path", colourText(4, QStringLiteral("FF"), QStringLiteral("04000"),
                                      QStringLiteral("002C:\\pics\\a.jpg\x01\\\\server\\b.bmp"))},
        {"short text", QStringLiteral("  3")},
        {"empty", QString()},
    };
    for (const auto &[name, text] : rows) {
        for (const int k : {0, 1, 7, -3, 2147483647}) {
            PictureBox box(37, 23);
            const WorkBackResult r = FormBack_Print_Picture(text, k, box, folder + u'/');
            EXPECT_EQ(box.image().size(), QSize(37, 23)) << name;
            EXPECT_FALSE(r.shown) << name;
        }
    }
}

} // namespace
