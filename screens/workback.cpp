/*
 * Turns the colour text into painting in two stages: the text is split into settings, and from
 * these a background is painted and, where a picture is chosen, laid over it. The choice of
 * picture and the geometry are worked out apart from the drawing, as a plan of rectangle copies
 * that the picture painter then carries out in order. The background has to come first, because
 * keyed-out picture pixels leave it visible and a failed picture leaves it as the whole result.
 * The gradient renderer takes its input from shared state, which is borrowed for one call and put
 * back.
 */
#include "screens/workback.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "platform/paths.h"
#include "render/background.h"
#include "render/pictureitem.h"
#include "render/transblt.h"
#include "services/lang.h"
#include "services/textproc.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace qm::screens {

namespace {

int32_t numberAt(const QString &text, int col, int width)
{
    return readField(text, NumField{col, width});
}

// One dimension of a copy: destination start and length, source start and
// length.
struct Axis {
    int d = 0, dl = 0, s = 0, sl = 0;
};

// Starts from the whole picture onto the whole box, and each mode changes only what differs. Width
// and height are worked out separately, so in auto mode a wide but low picture is squeezed across
// and centred down.
Axis axisOf(int32_t mode, int P, int B)
{
    Axis a{0, B, 0, P};
    switch (mode) {
    case 1: // stretch: the whole picture onto the whole box
        break;
    // With P 100 and B 300 the copy goes to 100 with length 100; with P 300 and B 100 the source
    // starts at 100 and gives its middle 100 pixels, unscaled.
    case 2: // centre: a narrower picture in the middle, else its middle part
        if (P < B) {
            a.d = nearestInt((B - P) / 2.0);
            a.dl = P;
        } else {
            a.sl = B;
            a.s = nearestInt((P - B) / 2.0);
        }
        break;
    case 4: // actual size from the top left
        if (P < B)
            a.dl = P;
        else
            a.sl = B;
        break;
    // Unknown mode numbers land here too and behave as auto.
    default: // auto: a narrower picture centred, a wider one squeezed
        if (P < B) {
            a.d = nearestInt((B - P) / 2.0);
            a.dl = P;
        }
        break;
    }
    return a;
}

} // namespace

WorkBackSettings WorkBack_Settings(const QString &t)
{
    WorkBackSettings s;
    s.mode = numberAt(t, WorkBack_ColMode, 1);
    s.switchTime = numberAt(t, WorkBack_ColSwitch, 4);
    s.colour = readField(t, ColourField{WorkBack_ColColour});
    s.gradShape = numberAt(t, 24, 2);
    s.gradColors = numberAt(t, 26, 2);
    s.gradReverse = numberAt(t, 28, 1);
    // Columns count from 1 and string positions from 0, so column 51 is position 50. A shorter
    // text gives an empty list, meaning no picture.
    s.pictures = t.mid(WorkBack_ColPictures - 1);
    return s;
}

int32_t WorkBack_PictureNumber(const QString &pictures, int32_t k)
{
    if (pictures.isEmpty())
        return 0;
    const double counted = textValue(pictures.left(3));
    if (!(counted > 0))
        return 0;
    // Capped before the conversion, since a double outside the range of int32_t has no defined
    // result there.
    const int32_t n = counted > 999 ? 999 : int32_t(counted);
    // Wraps the countdown round the list: with 3 pictures, 7 gives 1, while 6 leaves remainder 0
    // and so gives 3.
    if (k > 1) {
        k %= n;
        if (k == 0)
            k = n;
    }
    // The list's own rule: a number outside 1 .. n gives the first picture.
    return k < 1 || k > QM_Program_List_Count(pictures) ? 1 : k;
}

QString WorkBack_PictureFile(const QString &pictures, int32_t switchCount, const QString &appFolder)
{
    if (pictures.isEmpty())
        return QString();
    const int32_t k = WorkBack_PictureNumber(pictures, switchCount);
    // Number 0 means the text has no count, so the whole of it is taken as one path.
    const QString stored = k > 0 ? QM_Program_List_Item(pictures, k) : pictures;
    if (stored.trimmed().isEmpty())
        return QString();
    // Nothing is put between the two parts, so the separator has to come from one of them.
    if (!path::isAbsolute(stored) && !appFolder.isEmpty())
        return appFolder + path::toNative(stored);
    return path::resolve(stored, appFolder.isEmpty() ? QStringList() : QStringList{appFolder});
}

WorkBackPlan WorkBack_Plan(int32_t mode, int32_t Pw, int32_t Ph, int32_t Bw, int32_t Bh)
{
    WorkBackPlan plan;
    // Empty sizes give a plan with no copies and no frame. The tile loops rely on this: a step of
    // 0 would never end.
    if (Pw < 1 || Ph < 1 || Bw < 1 || Bh < 1)
        return plan;
    if (mode == 3) {
        // Tiles of the picture's size (squeezed to the box where the picture
        // is larger), the last ones of a row and column cut.
        const int tw = Pw < Bw ? Pw : Bw;
        const int th = Ph < Bh ? Ph : Bh;
        for (int y = 0; y <= Bh; y += th) {
            int h = th, sh = Ph;
            // The last tile is cut in source and destination alike, so it keeps its scale: height
            // 100 in a box of 250 gives tiles at 0 and 100, then 50 rows at 200. When the tiles
            // fit exactly, the remainder is 0 and the loop stops below.
            if (y > 0 && y + th > Bh)
                h = sh = Bh - y;
            if (h < 1)
                break;
            for (int x = 0; x <= Bw; x += tw) {
                int w = tw, sw = Pw;
                if (x > 0 && x + tw > Bw)
                    w = sw = Bw - x;
                if (w < 1)
                    break;
                plan.copies.push_back({QRect(x, y, w, h), QRect(0, 0, sw, sh)});
            }
        }
        return plan;
    }
    const Axis ax = axisOf(mode, Pw, Bw), ay = axisOf(mode, Ph, Bh);
    const QRect dst(ax.d, ay.d, ax.dl, ay.dl);
    plan.copies.push_back({dst, QRect(ax.s, ay.s, ax.sl, ay.sl)});
    if (mode != 1) {
        plan.framed = true;
        plan.frame = dst;
    }
    return plan;
}

} // namespace qm::screens

using namespace qm;
using namespace qm::screens;

void FormBack_Print_Color(const QString &optColorText, PictureBox &box)
{
    const WorkBackSettings s = WorkBack_Settings(optColorText);
    WindowBackState &wb = windowBack();
    // A full copy, restored on both the normal and the throwing path, so that later users of the
    // shared state don't see these values.
    const WindowBackState saved = wb;
    wb.Back_Color = s.colour;
    wb.Back_GradShape = s.gradShape;
    wb.Back_GradColors = s.gradColors;
    wb.Back_GradReverse = s.gradReverse;
    wb.Win_BorderStyle = 0;
    try {
        QM_Program_Window_Back(box);
    } catch (...) {
        wb = saved;
        throw;
    }
    wb = saved;
}

WorkBackResult FormBack_Print_Picture(const QString &optColorText, int32_t switchCount, PictureBox &box,
                                      const QString &appFolder)
{
    WorkBackResult r;
    // Painted before anything can fail, so every early return below still leaves a finished
    // background.
    FormBack_Print_Color(optColorText, box);
    const WorkBackSettings s = WorkBack_Settings(optColorText);
    r.file = WorkBack_PictureFile(s.pictures, switchCount, appFolder);
    if (r.file.isEmpty())
        return r;

    QImage img;
    switch (QM_Picture_Read(r.file, img)) {
    case PictureRead::Loaded:
        break;
    case PictureRead::Missing:
        r.error = QM_ProPlay_Lang_Text(30240).arg(r.file);
        return r;
    case PictureRead::TooLarge:
        r.error = QM_ProPlay_Lang_Text(30242).arg(r.file);
        return r;
    case PictureRead::Damaged:
        r.error = QM_ProPlay_Lang_Text(30241).arg(r.file);
        return r;
    }
    // A read reported as loaded can still bring no image; that has its own message.
    if (img.isNull()) {
        r.error = QM_ProPlay_Lang_Text(30243).arg(r.file);
        return r;
    }

    // The work picture: the picture over the key colour, so that what the
    // picture leaves transparent is keyed out as well.
    const ColorRef key = Color_None;
    QImage work(img.size(), QImage::Format_RGB32);
    // QImage is null when its memory can't be allocated, which is reported with the same text as a
    // picture that is too large.
    if (work.isNull()) {
        r.error = QM_ProPlay_Lang_Text(30242).arg(r.file);
        return r;
    }
    work.fill(rgbFromColorRef(key));
    {
        // The painter lives in its own block so that it has finished with the work picture before
        // that is read.
        QPainter p(&work);
        p.drawImage(0, 0, img);
    }

    const WorkBackPlan plan = WorkBack_Plan(s.mode, work.width(), work.height(), box.width(), box.height());
    for (const WorkBackCopy &c : plan.copies)
        QM_Cap_TransparentBlt(box, c.dst.x(), c.dst.y(), c.dst.width(), c.dst.height(), work, c.src.x(),
                              c.src.y(), c.src.width(), c.src.height(), key);
    // Drawn after the copies so that they can't cover it. The right and bottom lines lie just past
    // the picture: from x 100 with width 100 it fills 100 to 199 and the line is at 200.
    if (plan.framed) {
        const int x = plan.frame.x(), y = plan.frame.y(), w = plan.frame.width(), h = plan.frame.height();
        box.setDrawWidth(1);
        box.setDrawStyle(PictureBox::Solid);
        box.line(x, y, x + w, y, 0xFFFFFF);
        box.line(x, y, x, y + h, 0xFFFFFF);
        box.line(x + w, y, x + w, y + h, 0);
        box.line(x, y + h, x + w, y + h, 0);
    }
    r.shown = true;
    return r;
}
