/*
 * Paints the pictures of tool bar buttons as vector shapes whenever Qt asks for them, so no image
 * files or stored sizes are involved. Tool_Face wraps a face in an icon engine, which maps a 16 x
 * 16 grid onto the target rectangle and lets paintFace pick the shapes, many of them from small
 * shared helpers. The helpers change pen, brush and font freely, because the engine saves the
 * painter before and restores it after. Tool_BarCompact sizes only buttons whose action already
 * has an icon, so faces must be set before it runs.
 */
#include "screens/toolfaces.h"

#include <QAction>
#include <QFont>
#include <QIconEngine>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace qm {

namespace {

// Every face is drawn on a grid of 16 x 16 units, scaled to the rectangle.
const QColor Ink(40, 40, 40);
const QColor Blue(30, 90, 190);
const QColor Green(20, 150, 50);
const QColor Red(200, 30, 30);
const QColor Paper(255, 255, 255);
const QColor FolderYellow(235, 190, 60);
const QColor FolderEdge(160, 120, 20);

// Draws the frame and the inner lines only. With top 2.5, height 10 and 3 rows, the inner lines
// fall at y 5.83 and 9.17; a count of 1 gives no inner line in that direction.
void cells(QPainter &p, const QRectF &r, int rows, int cols, const QColor &line)
{
    p.setPen(QPen(line, 1.0));
    // Keeps drawRect from filling, so a ground painted beforehand stays visible between the lines.
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    for (int i = 1; i < rows; ++i) {
        const double y = r.top() + r.height() * i / rows;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    for (int i = 1; i < cols; ++i) {
        const double x = r.left() + r.width() * i / cols;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
}

void letter(QPainter &p, const QString &s, bool bold, bool italic, bool underline)
{
    QFont f(QStringLiteral("Liberation Serif"));
    // The size is in grid units, since the painter is already scaled: on a 32-pixel button the
    // letter is 28 pixels high.
    f.setPixelSize(14);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Ink);
    p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, s);
}

void lines(QPainter &p, Qt::Alignment a)
{
    p.setPen(QPen(Ink, 1.4, Qt::SolidLine, Qt::FlatCap));
    const double lengths[4] = {12, 8, 12, 6};
    for (int i = 0; i < 4; ++i) {
        const double len = lengths[i];
        // Keeps each line between x 2 and 14. A length of 8 starts at 2 when flush left, at 6 when
        // flush right and at 4 when centred; an alignment other than left or right is centred.
        const double x = a == Qt::AlignLeft ? 2 : a == Qt::AlignRight ? 14 - len : 8 - len / 2;
        const double y = 3.5 + 3 * i;
        p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

// Lists the outline from the tip round the shaft. The down arrow is the up arrow with each y
// turned into 16 - y, so a change to one needs the same change in the other.
void arrow(QPainter &p, bool up)
{
    QPolygonF head;
    if (up)
        head << QPointF(8, 1.5) << QPointF(14, 8) << QPointF(10.5, 8) << QPointF(10.5, 14.5)
             << QPointF(5.5, 14.5) << QPointF(5.5, 8) << QPointF(2, 8);
    else
        head << QPointF(8, 14.5) << QPointF(14, 8) << QPointF(10.5, 8) << QPointF(10.5, 1.5)
             << QPointF(5.5, 1.5) << QPointF(5.5, 8) << QPointF(2, 8);
    p.setPen(QPen(Blue.darker(140), 0.8));
    p.setBrush(Blue);
    p.drawPolygon(head);
}

void chevrons(QPainter &p, bool right)
{
    p.setPen(QPen(Ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Each chevron is 5 units wide, so the pair fills x 3 to 13 and stays centred on the grid.
    for (double x0 : {3.0, 8.0}) {
        QPolygonF v;
        if (right)
            v << QPointF(x0, 3) << QPointF(x0 + 5, 8) << QPointF(x0, 13);
        else
            v << QPointF(x0 + 5, 3) << QPointF(x0, 8) << QPointF(x0 + 5, 13);
        p.drawPolyline(v);
    }
}

// The plus is the minus stroke with a second one across it, so both signs share centre and length.
void sign(QPainter &p, const QPointF &centre, bool plus)
{
    const QColor c = plus ? Green : Red;
    p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(centre + QPointF(-3, 0), centre + QPointF(3, 0));
    if (plus)
        p.drawLine(centre + QPointF(0, -3), centre + QPointF(0, 3));
}

void folder(QPainter &p, bool open)
{
    p.setPen(QPen(FolderEdge, 0.9));
    p.setBrush(FolderYellow.darker(110));
    QPolygonF back;
    back << QPointF(1.5, 3.5) << QPointF(6, 3.5) << QPointF(7.5, 5) << QPointF(14.5, 5) << QPointF(14.5, 13.5)
         << QPointF(1.5, 13.5);
    // The back goes down first, because the front painted next must cover its lower part.
    p.drawPolygon(back);
    p.setBrush(FolderYellow);
    if (open) {
        QPolygonF front;
        front << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
        p.drawPolygon(front);
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

void page(QPainter &p)
{
    QPolygonF sheet;
    sheet << QPointF(3.5, 1.5) << QPointF(10, 1.5) << QPointF(13.5, 5) << QPointF(13.5, 14.5)
          << QPointF(3.5, 14.5);
    p.setPen(QPen(Ink, 0.9));
    p.setBrush(Paper);
    p.drawPolygon(sheet);
    // The sheet's outline cuts its corner from (10, 1.5) to (13.5, 5); these two strokes add the
    // inner edges of the fold.
    p.drawPolyline(QPolygonF() << QPointF(10, 1.5) << QPointF(10, 5) << QPointF(13.5, 5));
}

// Expects a painter already scaled to the 16 x 16 grid and leaves its pen, brush and font changed.
// There is no default branch, so a compiler that warns about switches can point out a new face
// without a picture.
void paintFace(QPainter &p, ToolFace face)
{
    switch (face) {
    case ToolFace::Disc: {
        QRadialGradient g(QPointF(6, 6), 9);
        g.setColorAt(0, QColor(250, 250, 255));
        g.setColorAt(1, QColor(160, 170, 190));
        p.setPen(QPen(QColor(90, 90, 110), 0.9));
        p.setBrush(g);
        p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
        p.setBrush(Paper);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        break;
    }
    case ToolFace::Folder:
        folder(p, false);
        break;
    case ToolFace::OpenFiles:
        folder(p, true);
        break;
    case ToolFace::New:
        page(p);
        break;
    case ToolFace::Delete:
        p.setPen(QPen(Red, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case ToolFace::MoveUp:
        arrow(p, true);
        break;
    case ToolFace::MoveDown:
        arrow(p, false);
        break;
    case ToolFace::Help: {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(QPointF(8, 8), 7, 7);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        // Text is drawn with the pen, which was switched off for the disc, so it has to be set
        // again here.
        p.setPen(Paper);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ToolFace::Preview: {
        QPolygonF t;
        t << QPointF(4, 2.5) << QPointF(13.5, 8) << QPointF(4, 13.5);
        p.setPen(QPen(Green.darker(140), 0.8));
        p.setBrush(Green);
        p.drawPolygon(t);
        break;
    }
    case ToolFace::Stop:
        p.setPen(QPen(Red.darker(150), 0.8));
        p.setBrush(Red.darker(115));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case ToolFace::Widen:
        chevrons(p, true);
        break;
    case ToolFace::Narrow:
        chevrons(p, false);
        break;
    case ToolFace::TableMenu: {
        // The ground comes before the grid, since a fill painted later would cover its lines.
        p.fillRect(QRectF(1.5, 2.5, 11, 3), QColor(170, 190, 225));
        cells(p, QRectF(1.5, 2.5, 11, 10), 3, 3, Ink);
        QPolygonF t;
        t << QPointF(10.5, 12.5) << QPointF(15.5, 12.5) << QPointF(13, 15.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawPolygon(t);
        break;
    }
    case ToolFace::TableBack:
        p.fillRect(QRectF(1.5, 2.5, 13, 11), QColor(250, 215, 80));
        cells(p, QRectF(1.5, 2.5, 13, 11), 3, 3, Ink);
        break;
    case ToolFace::TableLines:
        cells(p, QRectF(1.5, 2.5, 13, 11), 3, 3, Red);
        break;
    case ToolFace::Bold:
        letter(p, QStringLiteral("B"), true, false, false);
        break;
    case ToolFace::Italic:
        letter(p, QStringLiteral("I"), false, true, false);
        break;
    case ToolFace::Underline:
        letter(p, QStringLiteral("U"), false, false, true);
        break;
    case ToolFace::AlignLeft:
        lines(p, Qt::AlignLeft);
        break;
    case ToolFace::AlignCentre:
        lines(p, Qt::AlignHCenter);
        break;
    case ToolFace::AlignRight:
        lines(p, Qt::AlignRight);
        break;
    case ToolFace::Picture: {
        p.setPen(QPen(Ink, 0.9));
        p.setBrush(QColor(190, 225, 250));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 200, 40));
        p.drawEllipse(QPointF(11, 5.5), 1.6, 1.6);
        QPolygonF hills;
        hills << QPointF(1.5, 13.5) << QPointF(6, 7) << QPointF(9, 10.5) << QPointF(11, 8.5)
              << QPointF(14.5, 13.5);
        // The hills are painted last, so they lie over the sky and the lower edge of the frame.
        p.setBrush(Green);
        p.drawPolygon(hills);
        break;
    }
    case ToolFace::Merge: {
        // Two cells 6.5 wide put the divider at x 8. The arrows below stop at 6.5 and 9.5, leaving
        // an equal gap on each side of it.
        cells(p, QRectF(1.5, 3.5, 13, 9), 1, 2, Ink);
        p.setPen(QPen(Blue, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(3, 8), QPointF(6.5, 8));
        p.drawPolyline(QPolygonF() << QPointF(5, 6.5) << QPointF(6.5, 8) << QPointF(5, 9.5));
        p.drawLine(QPointF(13, 8), QPointF(9.5, 8));
        p.drawPolyline(QPolygonF() << QPointF(11, 6.5) << QPointF(9.5, 8) << QPointF(11, 9.5));
        break;
    }
    case ToolFace::RowInsert:
    case ToolFace::RowDelete:
        // The grid ends at x 10.5, so the sign can stand at the right; the column faces leave room
        // above theirs instead.
        cells(p, QRectF(1.5, 1.5, 9, 13), 3, 1, Ink);
        sign(p, QPointF(12.5, 8), face == ToolFace::RowInsert);
        break;
    case ToolFace::ColumnInsert:
    case ToolFace::ColumnDelete:
        cells(p, QRectF(1.5, 5.5, 13, 9), 1, 3, Ink);
        sign(p, QPointF(8, 2.5), face == ToolFace::ColumnInsert);
        break;
    case ToolFace::PageBack:
    case ToolFace::PageNext: {
        // The page leaves its own pen and brush set, so the triangle sets both again.
        page(p);
        QPolygonF t;
        if (face == ToolFace::PageNext)
            t << QPointF(6, 6) << QPointF(11, 9.5) << QPointF(6, 13);
        else
            t << QPointF(11, 6) << QPointF(6, 9.5) << QPointF(11, 13);
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawPolygon(t);
        break;
    }
    // Marks the end of the list and has no picture, so an icon made from it stays transparent.
    case ToolFace::Count:
        break;
    }
}

// Holds nothing but the face, and paints afresh on each request instead of keeping pixmaps.
class FaceEngine : public QIconEngine {
public:
    explicit FaceEngine(ToolFace face) : face_(face) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The painter belongs to the caller, so the shift, scale, opacity and pens set here must
        // not outlive this call.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        // Fits the grid into the largest centred square. A 24 x 16 rectangle gives side 16, a
        // shift of 4 to the right and scale 1, so the picture is never stretched.
        const double side = std::min(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 16.0, side / 16.0);
        // Only the disabled mode looks different; the other modes and the on/off state share one
        // picture.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.35);
        paintFace(*painter, face_);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // A size of 16 x 16 at scale 2 gives 32 x 32 real pixels, which the ratio set below
        // presents as 16 x 16 again.
        QPixmap pm((QSizeF(size) * scale).toSize());
        // A new pixmap starts with undefined contents, and the shapes leave much of it uncovered.
        pm.fill(Qt::transparent);
        {
            // Lives in its own block so that it has finished with the pixmap before the ratio is
            // changed and the pixmap returned.
            QPainter p(&pm);
            paint(&p, pm.rect(), mode, state);
        }
        // Set after painting: pm.rect() counts real pixels, and a painter opened with the ratio in
        // place would scale the drawing a second time.
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // The caller owns the copy; the face is all there is to carry over.
    QIconEngine *clone() const override { return new FaceEngine(face_); }
    QString key() const override { return QStringLiteral("qm.toolface"); }

private:
    ToolFace face_;
};

} // namespace

QIcon Tool_Face(ToolFace face)
{
    // The icon takes ownership of the engine and deletes it.
    return QIcon(new FaceEngine(face));
}

void Tool_BarCompact(QToolBar *bar)
{
    if (!bar)
        return;
    bar->setIconSize(QSize(16, 16));
    bar->setContentsMargins(0, 0, 0, 0);
    if (QLayout *l = bar->layout()) {
        l->setSpacing(0);
        l->setContentsMargins(0, 0, 0, 0);
    }
    // Separators, embedded widgets and actions without an icon are passed over, since a caption
    // might not fit into 22 pixels. Buttons added after this call keep their own size.
    for (QAction *a : bar->actions())
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)); b && !a->icon().isNull())
            b->setFixedSize(22, 22);
}

void Tool_FaceSet(QAction *action, ToolFace face)
{
    // A null action is ignored; calling again for the same action simply replaces its picture.
    if (!action)
        return;
    action->setIcon(Tool_Face(face));
}

} // namespace qm
