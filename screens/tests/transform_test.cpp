#include "screens/transform.h"

#include "screens/screens.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using namespace qm;
using namespace qm::screens;

namespace {

constexpr ColorRef Magenta = 0xFF00FF; // the usual key colour
constexpr ColorRef Red = 0x0000FF;     // red + 256 × green + 65536 × blue
constexpr ColorRef NearKey = 0xFF00FE; // magenta with red one less
constexpr ColorRef Blue = 0xFF0000;

// A picture drawn as rows of letters: K magenta, . red, n nearly magenta,
// 1 colour 1 (red 1, green 0, blue 0), b blue.
QImage picture(const std::vector<const char *> &rows)
{
    const int h = int(rows.size()), w = h ? int(qstrlen(rows[0])) : 0;
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ColorRef c = Red;
            switch (rows[size_t(y)][x]) {
            case 'K':
                c = Magenta;
                break;
            case 'n':
                c = NearKey;
                break;
            case '1':
                c = Color_None;
                break;
            case 'b':
                c = Blue;
                break;
            default:
                break;
            }
            img.setPixel(x, y, rgbFromColorRef(c));
        }
    }
    return img;
}

// The region as the runs are cut one by one out of the full rectangle:
// the reference for the banded region that ShapeMe_Region builds.
QRegion cutOneByOne(const QImage &img, ColorRef key)
{
    QRegion r(0, 0, img.width(), img.height());
    for (const TransRun &run : ShapeMe_Runs(img, key, true))
        r -= QRegion(run.first, run.line, run.last - run.first + 1, 1);
    return r;
}

std::vector<QRect> rectsOf(const QRegion &r)
{
    return std::vector<QRect>(r.begin(), r.end());
}

// Every pixel of the picture is in the region exactly when it is not of the key colour.
void expectPixelExact(const QImage &img, ColorRef key, const QRegion &r)
{
    const QRgb want = rgbFromColorRef(key) & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(r.contains(QPoint(x, y)), (img.pixel(x, y) & 0xFFFFFF) != want) << x << "," << y;
    EXPECT_TRUE(r.subtracted(QRegion(img.rect())).isEmpty()) << "nothing outside the picture";
}

struct ShapeCase {
    const char *name;
    std::vector<const char *> rows;
    ColorRef key;
    std::vector<QRect> rects; // the region, in QRegion's banded order
};

const std::vector<ShapeCase> &shapeCases()
{
    static const std::vector<ShapeCase> cases = {
        {"no key colour keeps the full rectangle", {"...", "..."}, Magenta, {QRect(0, 0, 3, 2)}},
        {"all key colour leaves nothing", {"KK", "KK"}, Magenta, {}},
        {"a run touching the right edge is cut to the last column",
         {"..KK", "...K"},
         Magenta,
         {QRect(0, 0, 2, 1), QRect(0, 1, 3, 1)}},
        {"a hole in the middle",
         {"...", ".K.", "..."},
         Magenta,
         {QRect(0, 0, 3, 1), QRect(0, 1, 1, 1), QRect(2, 1, 1, 1), QRect(0, 2, 3, 1)}},
        {"equal rows make one band", {"K..", "K..", "K.."}, Magenta, {QRect(1, 0, 2, 3)}},
        {"a run touching the left edge and one at the right",
         {"KK.bK", ".....", "K...K"},
         Magenta,
         {QRect(2, 0, 2, 1), QRect(0, 1, 5, 1), QRect(1, 2, 3, 1)}},
        {"only exactly the key colour is cut", {"nKn"}, Magenta, {QRect(0, 0, 1, 1), QRect(2, 0, 1, 1)}},
        {"colour 1 (no colour) as the key",
         {".1.", "111"},
         Color_None,
         {QRect(0, 0, 1, 1), QRect(2, 0, 1, 1)}},
        {"another key colour leaves magenta", {"KbK"}, Blue, {QRect(0, 0, 1, 1), QRect(2, 0, 1, 1)}},
        {"a single column picture", {"K", ".", "K"}, Magenta, {QRect(0, 1, 1, 1)}},
    };
    return cases;
}

} // namespace

TEST(TransForm, RegionsOfPictures)
{
    for (const ShapeCase &c : shapeCases()) {
        SCOPED_TRACE(c.name);
        const QImage img = picture(c.rows);
        const QRegion rows = ShapeMe_Region(img, c.key, true);
        EXPECT_EQ(rectsOf(rows), c.rects);
        expectPixelExact(img, c.key, rows);
        // The runs cut one by one give the same region, and so does the column scan.
        EXPECT_EQ(rows, cutOneByOne(img, c.key));
        EXPECT_EQ(ShapeMe_Region(img, c.key, false), rows);
    }
}

TEST(TransForm, RunsOfRowsAndColumns)
{
    const QImage img = picture({"KK.K", "K..K"});
    EXPECT_EQ(ShapeMe_Runs(img, Magenta, true), (TransRuns{{0, 0, 1}, {0, 3, 3}, {1, 0, 0}, {1, 3, 3}}));
    EXPECT_EQ(ShapeMe_Runs(img, Magenta, false), (TransRuns{{0, 0, 1}, {1, 0, 0}, {3, 0, 1}}));
    EXPECT_TRUE(ShapeMe_Runs(picture({"..", ".."}), Magenta, true).empty());
    EXPECT_TRUE(ShapeMe_Runs(QImage(), Magenta, true).empty());
    EXPECT_TRUE(ShapeMe_Region(QImage(), Magenta, true).isEmpty());
}

TEST(TransForm, MixedPicturesMatchTheCutOneByOne)
{
    // Pictures of three colours in patches, wide and tall (both scans).
    QRandomGenerator rnd(1234);
    for (const QSize size : {QSize(41, 17), QSize(13, 37), QSize(64, 64)}) {
        QImage img(size, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const quint32 v = rnd.bounded(10u);
                img.setPixel(x, y, rgbFromColorRef(v < 5 ? Magenta : v < 8 ? Red : NearKey));
            }
        SCOPED_TRACE(size.width());
        const QRegion r = ShapeMe_Region(img, Magenta, true);
        expectPixelExact(img, Magenta, r);
        EXPECT_EQ(r, cutOneByOne(img, Magenta));
        EXPECT_EQ(ShapeMe_Region(img, Magenta, false), r);
    }
}

namespace {

// A borderless form that paints a picture over its client area.
class PictureForm : public QWidget {
public:
    explicit PictureForm(const QImage &img) : img_(img)
    {
        setWindowFlags(Qt::FramelessWindowHint);
        resize(img.size());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, img_);
    }

private:
    QImage img_;
};

} // namespace

TEST(TransForm, ShapesAFormByItsMask)
{
    const QImage img = picture({"KK....", "K....K", "......"});
    PictureForm form(img);
    QM_TransForm tf;
    ASSERT_TRUE(tf.ShapeMe(Magenta, true, &form, nullptr));
    EXPECT_EQ(form.mask(), ShapeMe_Region(img, Magenta, true));
    EXPECT_EQ(tf.lastRegion(), form.mask());
    EXPECT_EQ(tf.lastRuns(), ShapeMe_Runs(img, Magenta, true));
    expectPixelExact(img, Magenta, form.mask());

    // All of the key colour: the mask keeps none of the window's pixels
    // (an empty mask would show the whole window).
    PictureForm gone(picture({"KKK", "KKK"}));
    ASSERT_TRUE(tf.ShapeMe(Magenta, true, &gone, nullptr));
    EXPECT_TRUE(tf.lastRegion().isEmpty());
    EXPECT_FALSE(gone.mask().isEmpty());
    EXPECT_TRUE(gone.mask().intersected(gone.rect()).isEmpty());
}

TEST(TransForm, ShapesAPictureBoxByItsWindowRegion)
{
    const QImage img = picture({"..K", "KKK", "K.."});
    PictureBox box;
    box.setImage(img);
    QM_TransForm tf;
    ASSERT_TRUE(tf.ShapeMe(Magenta, false, nullptr, &box));
    ASSERT_TRUE(box.hasWindowRegion());
    EXPECT_EQ(box.windowRegion(), ShapeMe_Region(img, Magenta, true));
    EXPECT_EQ(rectsOf(box.shownRegion()), (std::vector<QRect>{QRect(0, 0, 2, 1), QRect(1, 2, 2, 1)}));
}

TEST(TransForm, BothOrNeitherTargetIsRefusedWithTheBox)
{
    std::vector<std::pair<QString, QString>> shown;
    qm::screens::screens().plainWarning = [&](const QString &text, const QString &title) {
        shown.emplace_back(text, title);
    };
    PictureBox box;
    box.setImage(picture({"K."}));
    PictureForm form(picture({"K."}));
    QM_TransForm tf;
    EXPECT_FALSE(tf.ShapeMe(Magenta, true, nullptr, nullptr));
    EXPECT_FALSE(tf.ShapeMe(Magenta, true, &form, &box));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first,
              QStringLiteral("Must pass in the name of either a Form OR a PictureBox.  TransForm "
                             "received NONE or BOTH.  Function failed."));
    EXPECT_EQ(shown[0].second, QStringLiteral("ShapeMe Subroutine"));
    EXPECT_FALSE(box.hasWindowRegion());
    EXPECT_TRUE(form.mask().isEmpty());
}

TEST(TransForm, DragFormOnlyForTheLeftButton)
{
    PictureForm form(picture({".."}));
    QM_TransForm tf;
    EXPECT_FALSE(tf.DragForm(&form, 2));
    EXPECT_FALSE(tf.DragForm(nullptr, 1));
    // The offscreen platform moves no window: the failure is only reported.
    EXPECT_FALSE(tf.DragForm(&form, 1));
}
