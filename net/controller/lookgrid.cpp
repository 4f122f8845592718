/*
 * Lays out the monitoring grid and puts players' frames into its cells. LIST_Init_Draw turns the
 * cell setting into a grid, chooses the picture, stores the cell count and cell size in the
 * monitoring state, draws the lines and repaints. Look_DrawFrame then draws one frame into a given
 * picture but does not repaint, so its caller follows it with Look_Paint. Net_LookFull decides for
 * Look_Target and Look_Paint whether the picture is the controller's or the play-out window's.
 */
#include "net/controller/lookgrid.h"

#include "layout/layoutmodel.h"
#include "net/controller/ctlstate.h"
#include "net/controller/remote.h"
#include "platform/files.h"
#include "screens/playwindow.h"
#include "screens/screens.h"
#include "services/filemsg.h"
#include "services/lang.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qm::netctl {

// The argument is the number of a choice, not a count of cells: 2 gives 6 cells in 3 columns and 2
// rows. Columns and rows are at least 1, which the divisions in Look_CellPos and Look_CellSize
// rely on.
LookGrid Look_GridOf(int16_t lookCells)
{
    switch (lookCells) {
    case 1:
        return {4, 2, 2};
    case 2:
        return {6, 3, 2};
    case 3:
        return {9, 3, 3};
    case 4:
        return {16, 4, 4};
    case 5:
        return {25, 5, 5};
    default:
        return {1, 1, 1};
    }
}

QPoint Look_CellPos(const LookGrid &g, int32_t cell, int32_t w, int32_t h)
{
    if (g.cells <= 1)
        return {1, 1};
    if (cell < 1 || cell > g.cells)
        return {0, 0};
    // Cells count from 1, so 1 is taken off first, and both terms divide by the columns. In a 3 x
    // 3 grid of 200 x 150 cells, cell 5 gives 4 mod 3 = 1 and 4 div 3 = 1, thus (200, 150).
    return {((cell - 1) % g.cols) * w, ((cell - 1) / g.cols) * h};
}

QSize Look_CellSize(const LookGrid &g, const QSize &picture)
{
    // Rounding can leave the cells a little short of the picture or past it: 640 pixels in 3
    // columns give 213 each, 639 in all.
    return {int(std::lround(double(picture.width()) / g.cols)), int(std::lround(double(picture.height()) / g.rows))};
}

void Look_DrawGrid(QImage &picture, const LookGrid &g, const QSize &cell)
{
    if (picture.isNull())
        return;
    picture.fill(Qt::black);
    QPainter p(&picture);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    // Taken from the cell size and not from the picture, so the lines fall where Look_CellPos
    // starts the cells: at 213 and 426 for three columns of 213.
    const int W = cell.width() * g.cols;
    const int H = cell.height() * g.rows;
    // Starts at 1 and stops before the last, so only inner lines are drawn and a one-cell grid has
    // none.
    for (int j = 1; j < g.rows; ++j) {
        const int y = int(std::lround(double(H) * j / g.rows));
        p.drawLine(0, y, W, y);
    }
    for (int i = 1; i < g.cols; ++i) {
        const int x = int(std::lround(double(W) * i / g.cols));
        p.drawLine(x, 0, x, H);
    }
}

bool Look_DrawFrame(QImage &picture, const LookGrid &g, int32_t cell, const QSize &cellSize, const QString &path,
                    bool grey, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (picture.isNull() || cellSize.width() < 1 || cellSize.height() < 1)
        return fail(QM_ProPlay_Lang_Text(2807));
    // A received frame: a regular file of at most the cells' worth of bytes.
    QFile in;
    // Four bytes a pixel plus 1 MiB for the rest of the file: a 213 x 160 cell allows 136320 +
    // 1048576 = 1184896 bytes. The widening to qint64 comes first, so the product cannot overflow
    // an int.
    const qint64 cap = qint64(cellSize.width()) * cellSize.height() * 4 + (1 << 20);
    if (const qm::file::Result opened = qm::file::openRegular(path, cap, in); !opened.ok())
        return fail(QM_ProPlay_Lang_Text(2807) + u' ' + QM_File_ErrorText(opened, cap));
    QImageReader reader(&in);
    const QSize size = reader.size();
    // The frame's own size is read first: a frame larger than its cell (or
    // without a size) is never decoded, so a hostile file cannot make the
    // controller allocate more than one cell.
    if (!size.isValid() || size.width() > cellSize.width() || size.height() > cellSize.height())
        return fail(QM_ProPlay_Lang_Text(2807) + QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height()));
    QImage frame = reader.read();
    if (frame.isNull())
        return fail(QM_ProPlay_Lang_Text(2807) + u' ' + reader.errorString());
    // The grey loop reads each scan line as QRgb values, which needs this 32-bit format whatever
    // the file held.
    frame = frame.convertToFormat(QImage::Format_RGB32);
    if (grey) {
        for (int y = 0; y < frame.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                // Integer division drops the fraction: 200, 100 and 50 become 350 / 3 = 116.
                const int v = (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3;
                line[x] = qRgb(v, v, v);
            }
        }
    }
    const QPoint at = Look_CellPos(g, cell, cellSize.width(), cellSize.height());
    // Crops, never scales. A full frame leaves the last row and column of its cell free: at most
    // 212 x 159 pixels go into a 213 x 160 cell. In a one-cell grid the start at (1, 1) makes the
    // same crop end exactly at the picture's edge.
    const QRect part(0, 0, std::min(frame.width(), cellSize.width() - 1),
                     std::min(frame.height(), cellSize.height() - 1));
    QPainter p(&picture);
    p.drawImage(at, frame, part);
    return true;
}

namespace {

screens::Form_Playing *fullWindow(bool create)
{
    const int16_t s = layout().Cur_Screen;
    return create ? screens::Screen_FormPlaying(s) : screens::Screen_FormPlaying_Find(s);
}

} // namespace

// The result is borrowed and may point to a null image until LIST_Init_Draw has made one;
// Look_DrawFrame refuses such a picture.
QImage *Look_Target()
{
    if (netCtl().Net_LookFull == 1) {
        screens::Form_Playing *w = fullWindow(false);
        return w && w->PicLook() ? &w->PicLook()->picture() : nullptr;
    }
    return &netCtl().PicLook;
}

void Look_Paint()
{
    if (netCtl().Net_LookFull == 1) {
        if (screens::Form_Playing *w = fullWindow(false); w && w->PicLook()) {
            w->LabLook()->setText(netCtl().LabLook);
            w->LabLook()->adjustSize();
            w->PicLook()->update();
        }
    }
    if (netCtlHooks().Look_Paint)
        netCtlHooks().Look_Paint();
    // The Painted hook comes last and gets the target picture itself, in both modes, but is left
    // out when there is no target.
    const RemoteState &r = netRemote();
    if (r.hooks.Painted)
        if (const QImage *picture = Look_Target())
            r.hooks.Painted(*picture);
}

// The argument picks the picture drawn here, while Look_Paint goes by Net_LookFull, so the two
// should agree or the repaint is of the other picture. Without a picture the cell count is already
// set, but the cell size keeps its former value.
void LIST_Init_Draw(int16_t target)
{
    NetCtlState &c = netCtl();
    RemoteState &r = netRemote();
    const LookGrid g = Look_GridOf(c.Net_LookCells);
    r.Look_CellCount = g.cells;
    QImage *picture = nullptr;
    if (target == 1) {
        screens::Form_Playing *w = fullWindow(true);
        if (w && w->PicLook()) {
            screens::PlayingCover *view = w->PicLook();
            view->setGeometry(0, 0, w->width(), w->height());
            // A new image is made only when the window's size changed. At least 1 x 1 is asked
            // for, because a QImage of no size is null and could not be drawn on.
            if (view->picture().size() != view->size() || view->picture().isNull())
                view->picture() = QImage(view->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            view->show();
            view->raise();
            picture = &view->picture();
        }
    } else {
        if (c.Net_LookFull == 0)
            if (screens::Form_Playing *w = fullWindow(false); w && w->PicLook())
                w->PicLook()->hide();
        // Only a missing picture gets the default size; one that the window has already sized is
        // kept.
        if (c.PicLook.isNull())
            c.PicLook = QImage(Look_DefaultWidth, Look_DefaultHeight, QImage::Format_RGB32);
        picture = &c.PicLook;
    }
    if (!picture)
        return;
    const QSize cell = Look_CellSize(g, picture->size());
    r.Look_CellWidth = cell.width();
    r.Look_CellHeight = cell.height();
    Look_DrawGrid(*picture, g, cell);
    Look_Paint();
}

} // namespace qm::netctl
