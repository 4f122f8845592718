// The monitoring grid: its cells for every cell count, its red lines, and
// frames drawn into their cells (grey at colour 2; a frame larger than its
// cell or one that cannot be read is refused and draws nothing).
#include "net/controller/ctlstate.h"
#include "net/controller/lookgrid.h"
#include "net/controller/remote.h"

#include "platform/context.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::netctl;

namespace {

// Saves a picture of one colour and returns its path. It uses EXPECT because ASSERT works only in
// functions returning void, so the path comes back even when saving failed.
QString writeFrame(const QTemporaryDir &dir, const char *name, const QSize &size, const QColor &colour,
                   const char *format = "PNG")
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = dir.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(img.save(path, format));
    return path;
}

} // namespace

TEST(LookGrid, EveryCellCountPlacesCellKByColumnAndRow)
{
    struct Case {
        int16_t setting;
        int32_t cells, cols, rows;
    };
    // The last two settings, 6 and -1, lie outside 0 to 5 and must fall back to a single cell.
    const Case cases[] = {{0, 1, 1, 1}, {1, 4, 2, 2}, {2, 6, 3, 2}, {3, 9, 3, 3},
                          {4, 16, 4, 4}, {5, 25, 5, 5}, {6, 1, 1, 1}, {-1, 1, 1, 1}};
    // Different on purpose: with square cells, a mix-up of width and height would go unseen.
    const int w = 40, h = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        const LookGrid g = Look_GridOf(c.setting);
        EXPECT_EQ(g.cells, c.cells);
        EXPECT_EQ(g.cols, c.cols);
        EXPECT_EQ(g.rows, c.rows);
        if (g.cells == 1) {
            EXPECT_EQ(Look_CellPos(g, 1, w, h), QPoint(1, 1)) << "one cell leaves the edge free";
            continue;
        }
        // Every cell its own place, row by row; none outside the grid.
        for (int k = 1; k <= g.cells; ++k)
            EXPECT_EQ(Look_CellPos(g, k, w, h), QPoint(((k - 1) % c.cols) * w, ((k - 1) / c.cols) * h)) << k;
        // In the 3 x 2 grid cell 6 lands at (80, 30): column 5 % 3 = 2 and row 5 / 3 = 1.
        EXPECT_EQ(Look_CellPos(g, g.cells, w, h), QPoint((c.cols - 1) * w, (c.rows - 1) * h));
        // A number outside the grid gives the same place as cell 1, so the position alone does not
        // tell a caller that the number was wrong.
        EXPECT_EQ(Look_CellPos(g, 0, w, h), QPoint(0, 0));
        EXPECT_EQ(Look_CellPos(g, g.cells + 1, w, h), QPoint(0, 0));
    }
    // 640 / 3 = 213.3 goes down to 213, and 481 / 2 = 240.5 goes up to 241.
    EXPECT_EQ(Look_CellSize(Look_GridOf(2), QSize(640, 481)), QSize(213, 241)) << "rounded";
}

TEST(LookGrid, RedLinesBetweenTheCellsOnly)
{
    QImage pic(300, 200, QImage::Format_RGB32);
    // White, so that the black pixels below prove that drawing the grid also clears the old
    // picture.
    pic.fill(Qt::white);
    const LookGrid g = Look_GridOf(2); // 3 x 2
    const QSize cell = Look_CellSize(g, pic.size());
    Look_DrawGrid(pic, g, cell);
    const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
    // Cells of 100 x 100 put the lines at x = 100 and 200 and at y = 100.
    EXPECT_EQ(pic.pixel(100, 50), red);
    EXPECT_EQ(pic.pixel(200, 150), red);
    EXPECT_EQ(pic.pixel(50, 100), red);
    EXPECT_EQ(pic.pixel(50, 50), black);
    EXPECT_EQ(pic.pixel(0, 0), black) << "no frame round the picture";

    QImage one(100, 100, QImage::Format_RGB32);
    Look_DrawGrid(one, Look_GridOf(0), QSize(100, 100));
    EXPECT_EQ(one.pixel(50, 50), black) << "one cell draws no line";
}

TEST(LookGrid, FramesLandInTheirCellsAndOversizeOrBadOnesAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const LookGrid g = Look_GridOf(1); // 2 x 2
    const QSize cell(80, 60);
    QImage pic(160, 120, QImage::Format_RGB32);
    // A new QImage has undefined pixels; the grid blackens them, which the later checks for black
    // depend on.
    Look_DrawGrid(pic, g, cell);
    struct Case {
        const char *name;
        int32_t cell;
        QColor colour;
        QPoint probe;
    };
    // Each probe is the centre of its cell: cell 3 starts at (0, 60), so its centre is (40, 90).
    const Case cases[] = {{"a.png", 1, QColor(200, 0, 0), {40, 30}},
                          {"b.png", 2, QColor(0, 200, 0), {120, 30}},
                          {"c.png", 3, QColor(0, 0, 200), {40, 90}},
                          {"d.png", 4, QColor(200, 200, 0), {120, 90}}};
    // All four frames are drawn before any is checked, so one that spills over an earlier
    // neighbour is caught.
    for (const Case &c : cases) {
        QString error;
        ASSERT_TRUE(Look_DrawFrame(pic, g, c.cell, cell, writeFrame(dir, c.name, cell, c.colour), false, &error))
            << error.toStdString();
    }
    for (const Case &c : cases)
        EXPECT_EQ(pic.pixel(c.probe), c.colour.rgb()) << c.name;
    // The top-left (w - 1) x (h - 1) of each frame: the last column and row
    // of a cell stay as the grid left them.
    EXPECT_EQ(pic.pixel(79, 30), qRgb(0, 0, 0));
    // Cell 1 covers rows 0 to 59 and its frame fills only 0 to 58, so row 59 is still black.
    EXPECT_EQ(pic.pixel(40, 59), qRgb(0, 0, 0));

    // QImage copies share their pixels until one is written to, so this keeps the state from
    // before the refused frames.
    const QImage before = pic;
    QString error;
    // One pixel too wide for the cell of 80 is already enough to be refused.
    EXPECT_FALSE(Look_DrawFrame(pic, g, 1, cell, writeFrame(dir, "big.png", QSize(81, 60), Qt::white), false, &error));
    EXPECT_FALSE(error.isEmpty());
    const QString junk = dir.filePath(QStringLiteral("junk.jpg"));
    {
        // The bytes begin like a JPEG, so the file fails on its contents and not on an unknown
        // type. The inner scope closes it, which writes the data out before it is read.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xff\xd8\xff\xe0 not a picture at all");
    }
    EXPECT_FALSE(Look_DrawFrame(pic, g, 2, cell, junk, false, &error));
    EXPECT_FALSE(Look_DrawFrame(pic, g, 2, cell, dir.filePath(QStringLiteral("none.jpg")), false, &error));
    EXPECT_EQ(pic, before) << "a refused frame draws nothing";

    // Colour 2: grey, whatever the player sent.
    ASSERT_TRUE(Look_DrawFrame(pic, g, 4, cell, writeFrame(dir, "e.png", cell, QColor(210, 30, 60)), true, &error));
    // The plain mean, (210 + 30 + 60) / 3 = 100. Qt's weighted qGray() would give 96.
    EXPECT_EQ(pic.pixel(120, 90), qRgb(100, 100, 100));
}

TEST(LookGrid, TheLayoutSizesTheCellsOfThePicture)
{
    ctx().reset();
    NetCtlState &c = netCtl();
    c.PicLook = QImage(400, 300, QImage::Format_RGB32);
    int paints = 0;
    netCtlHooks().Look_Paint = [&] { ++paints; };
    for (int16_t setting : {0, 1, 2, 3, 4, 5}) {
        c.Net_LookCells = setting;
        LIST_Init_Draw(0);
        const LookGrid g = Look_GridOf(setting);
        EXPECT_EQ(netRemote().Look_CellCount, g.cells);
        // Setting 2 on 400 x 300 gives 133 x 150, since 400 / 3 is rounded.
        EXPECT_EQ(netRemote().Look_CellWidth, int(std::lround(400.0 / g.cols)));
        EXPECT_EQ(netRemote().Look_CellHeight, int(std::lround(300.0 / g.rows)));
    }
    // One paint for each of the six layouts.
    EXPECT_EQ(paints, 6);
    ctx().reset();
}
