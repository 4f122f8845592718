/*
 * Paints a form from its controls in nested steps: the form's back colour, then each container's
 * own picture, then the container's children on top of it. Each step narrows the region it
 * received and passes the rest down, so a child never paints outside its container's shape or the
 * requested area. The entry points for screens only pick the form and end in QM_Render_Paint_Form.
 */
#include "render/paint.h"

#include <QPainter>
#include <QRegion>

namespace qm {

namespace {

// The part of a picture box that shows, in the coordinates of its parent
// (its place, cut to its window region when it has one).
QRegion shownRegion(const PictureBox &b)
{
    const QRect place = b.place();
    // An empty region means the box has no special shape, not that nothing of it shows.
    if (b.windowRegion().isEmpty())
        return QRegion(place);
    return b.windowRegion().translated(place.topLeft()).intersected(place);
}

void paintPicture(QPainter &p, const PictureBox &b, const QRegion &clip)
{
    if (!b.visible() || b.image().isNull())
        return;
    const QRegion shown = shownRegion(b).intersected(clip);
    if (shown.isEmpty())
        return;
    p.save();
    // setClipRegion replaces the painter's clip instead of narrowing it, so the region must
    // already include the container's limits.
    p.setClipRegion(shown);
    p.drawImage(b.place().topLeft(), b.image());
    p.restore();
}

// The rectangle and the clip must be in the painter's current coordinates; paintContainer has
// already shifted the painter and so passes a zero origin.
void paintLabel(QPainter &p, const LabelControl &l, const QPoint &origin, const QRegion &clip)
{
    if (!l.visible || l.place.isEmpty())
        return;
    const QRect r = l.place.translated(origin);
    p.save();
    p.setClipRegion(clip.intersected(r));
    if (!l.transparent)
        p.fillRect(r, QColor(rgbFromColorRef(l.backColor)));
    if (!l.caption.isEmpty()) {
        p.setFont(l.font);
        p.setPen(QColor(rgbFromColorRef(l.foreColor)));
        const Qt::Alignment h = l.alignment == 1   ? Qt::AlignRight
                                : l.alignment == 2 ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
        p.drawText(r, int(h | Qt::AlignTop | Qt::TextWordWrap), l.caption);
    }
    p.restore();
}

void paintContainer(QPainter &p, const WinContainer &c, const QRegion &area)
{
    if (!c.visible())
        return;
    const QRegion clip = shownRegion(c).intersected(area);
    if (clip.isEmpty())
        return;
    paintPicture(p, c, clip);
    const QPoint origin = c.place().topLeft();
    p.save();
    p.translate(origin);
    // The clip moves with the painter: for a container at (100, 50), a clip starting at (120, 60)
    // starts at (20, 10) for the children.
    const QRegion inner = clip.translated(-origin);
    for (int child : c.childOrder) {
        if (child == Child_PicBox)
            paintPicture(p, c.WinPicBox, inner);
        else if (child >= Child_PicPlay0 && child < Child_PicPlay0 + 4)
            paintPicture(p, c.WinPicPlay[size_t(child - Child_PicPlay0)], inner);
        else if (child == Child_Label)
            paintLabel(p, c.WinLabelBox, QPoint(), inner);
        // Flash, web browser and video grabber are real widgets.
    }
    p.restore();
}

} // namespace

void QM_Render_Paint_Form(QPainter &p, const ControlForm &form, const QRect &area)
{
    p.fillRect(area, QColor(rgbFromColorRef(form.backColor)));
    const QRegion region(area);
    for (const auto &c : form.containers())
        paintContainer(p, *c, region);
}

void QM_Render_Paint_Screen(QPainter &p, int16_t screen, int16_t kind, const QRect &area)
{
    RenderState &st = renderState();
    if (screen < 0 || size_t(screen) >= st.screens.size() || !st.screens[size_t(screen)])
        return;
    // Any kind other than Form_Canvas selects the second form.
    const auto &form = st.screens[size_t(screen)]->forms[kind == Form_Canvas ? 0 : 1];
    if (form)
        QM_Render_Paint_Form(p, *form, area);
}

void QM_Render_Paint_PlayOut(int16_t screen, QPainter &p, const QRect &exposed)
{
    QM_Render_Paint_Screen(p, screen, Form_PlayOut, exposed);
}

void QM_Render_Paint_Canvas(int16_t screen, QPainter &p, const QRect &exposed)
{
    QM_Render_Paint_Screen(p, screen, Form_Canvas, exposed);
}

QImage QM_Render_Form_Image(const ControlForm &form, const QSize &size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    QM_Render_Paint_Form(p, form, QRect(QPoint(0, 0), size));
    return img;
}

} // namespace qm
