/*
 * Paints what lies behind a window's content: a colour or gradient, then a picture from a list.
 * The colour step has to come first, because it leaves its result in the paint call, where both
 * the fill and the picture step read it, and in the shared windowBack() state. An item's own
 * settings go before those of the window. The picture step also keeps the list position in
 * Win_State, so that play draws move from picture to picture.
 */
#include "render/winback.h"

#include "layout/attrcols.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "render/background.h"
#include "render/pictureitem.h"
#include "render/transblt.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/textproc.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <stdexcept>

namespace qm {

// Rounds to the nearest whole number, halves to even in the default rounding mode (2.5 gives 2,
// 3.5 gives 4). The range test is written in the negative so that a NaN fails it too and throws
// instead of reaching the cast.
int32_t fieldInt(const QString &text)
{
    const double v = std::nearbyint(textValue(text));
    if (!(v >= -2147483648.0 && v <= 2147483647.0))
        throw std::overflow_error("Overflow");
    return int32_t(v);
}

} // namespace qm

using namespace qm;

namespace {

bool windowHasItems(const WinPaintCall &c)
{
    return layout().Win_FileCount(c.window, c.page, c.screen) >= 1;
}

const QString &winKindOf(const WinPaintCall &c)
{
    return screenTables().Win_Kind.at(size_t(c.screen)).at(size_t(c.layer)).at(size_t(c.window));
}

} // namespace

// Settles two colours. clearColor is the item's own and stays Color_None when it has none;
// backColor is the one in effect, taken from the window in that case. The later steps tell the two
// cases apart by clearColor, so the window's colour must not be written into it.
void QM_Program_Window_BackColor(WinPaintCall &c)
{
    WindowBackState &back = windowBack();
    const PageRecord &rec = layout().Page_Rec(c.page, c.screen);
    const int slot = itemSlot(c.item, c.window);
    const QString &fileInfo = rec.FileInfo(slot);
    const QString &winInfo = rec.WinInfo(c.window);

    back.Back_GradShape = 0;
    back.Back_GradColors = 0;
    back.Back_GradReverse = 0;
    ColorRef clear = Color_None;
    if (windowHasItems(c)) {
        clear = colourValue(columns(fileInfo, 4, 8));
        back.Back_GradShape = fieldInt(columns(fileInfo, 13, 2));
        back.Back_GradColors = fieldInt(columns(fileInfo, 15, 2));
        back.Back_GradReverse = fieldInt(columns(fileInfo, 17, 1));
    }
    if (winKindOf(c) == QLatin1String("05") && clear == Color_None)
        clear = 0xFFFFFF; // a Word page is white without a colour of its own
    // Inverts the colour: 0x0000FF becomes 0xFFFF00, and a negative value becomes black. This
    // comes after the white default of kind "05", which therefore turns black as well, and before
    // the window fallback, whose colour is not inverted.
    if (columns(fileInfo, 12, 1) == QLatin1String("1"))
        clear = clear < 0 ? 0 : 0xFFFFFF - clear;
    ColorRef effective = clear;
    // The gradient fields are replaced along with the colour, so an item without a colour does not
    // keep its own gradient either.
    if (clear == Color_None) {
        effective = readField(winInfo, WinInfoCol::BackColour);
        back.Back_GradShape = fieldInt(fieldText(winInfo, WinInfoCol::GradientShape));
        back.Back_GradColors = fieldInt(fieldText(winInfo, WinInfoCol::GradientSequence));
        back.Back_GradReverse = fieldInt(fieldText(winInfo, WinInfoCol::GradientReverse));
    }
    back.Back_Color = effective;
    c.clearColor = clear;
    c.backColor = effective;
}

void QM_Program_Window_BackFill(WinPaintCall &c)
{
    if (!c.target)
        return;
    if (c.clearColor == Color_None && c.backColor == Color_None)
        c.target->setBackColor(Color_None); // left empty for the transparent copies
    else
        QM_Program_Window_Back(*c.target);
}

// Chooses a list, picks one file from it, loads that into the work box and copies it to the target
// by the placement mode. A missing target or work box, an empty list or a missing file ends it
// quietly, while a file that cannot be opened for another reason or decoded throws.
void QM_Program_Window_BackPicture(WinPaintCall &c)
{
    if (!c.target || !c.work)
        return;
    LayoutState &lay = layout();
    const SysGlobals &g = sys();
    PageRecord &rec = lay.Page_Rec(c.page, c.screen);
    const int slot = itemSlot(c.item, c.window);

    // 1. The list in use and its placement mode.
    QString list, placement;
    const bool hasItems = windowHasItems(c);
    const QString itemList = hasItems ? rec.FilePic(slot) : QString();
    if (hasItems && !itemList.isEmpty()) {
        // A picture held back here leaves the list empty, so nothing is drawn; the window's own
        // picture does not step in for it.
        const bool pictureWaits =
            winKindOf(c) == QLatin1String("03") && g.Play_State != 0 && g.Play_StopMode != 2 && c.winRun == 0;
        if (!pictureWaits) {
            list = itemList;
            placement = columns(rec.FileInfo(slot), 3, 1);
        }
    } else if (c.clearColor == Color_None) {
        list = rec.WinPic(c.window);
        placement = fieldText(rec.WinInfo(c.window), WinInfoCol::PictureMode);
    }
    if (list.isEmpty())
        return;

    // 2.-4. The picture to show.
    QString &state = screenTables().Win_State.at(size_t(c.screen)).at(size_t(c.layer)).at(size_t(c.window));
    // A list starts with its count in three characters. Without a positive count the whole text is
    // taken as one file name.
    int32_t count = fieldInt(list.left(3));
    const int32_t stored = fieldInt(columns(state, 9, 3));
    int32_t index = stored;
    // Wraps a position beyond the list: with 3 pictures, 7 becomes 1 and 6 becomes 3. Positions 0
    // and 1 pass unchanged.
    if (count > 0 && index > 1) {
        index %= count;
        if (index == 0)
            index = count;
    }
    QString file;
    if (count > 0) {
        file = QM_Program_List_Item(list, index);
    } else {
        file = list;
        count = 1;
    }
    const QString folder = lay.Screen_Path.at(size_t(c.screen));
    // Only a bare name gets the screen's folder in front; a relative name that holds a backslash
    // goes to resolve as it is.
    if (!file.contains(QLatin1Char('\\')) && !path::isAbsolute(file))
        file = folder + file;
    file = path::resolve(file, folder.isEmpty() ? QStringList() : QStringList{folder});

    // 5. A play draw advances the list.
    if (c.mode == 1) {
        // Counts on from the stored position, not the wrapped one. With 3 pictures a stored 2
        // becomes 3, and a stored 3 goes back to 1 and sets column 12 to mark the end of a round.
        // As this precedes loading, a missing file does not hold the list up.
        int32_t next = stored;
        if (next < count) {
            ++next;
        } else {
            next = 1;
            setColumns(state, 12, 1, QStringLiteral("1"));
        }
        setColumns(state, 9, 3, zeroPadded(next, 3));
    }
    // 6.
    c.picCount = count;

    // 7. Load the picture into the work box.
    PictureBox &work = *c.work;
    work.setBackColor(c.clearColor);
    if (c.loadPicture) {
        QImage img;
        if (!c.loadPicture(file, img) || img.isNull())
            return;
        work.setImage(img);
    } else {
        // Only a regular file, within the picture cap.
        QFile f;
        const file::Result opened = file::openRegular(file, Picture_MaxFileBytes, f);
        if (opened.status == file::Status::Missing || opened.status == file::Status::NotRegular)
            return; // an empty picture in the work box: nothing is drawn
        if (!opened.ok())
            throw std::runtime_error(QM_File_ErrorText(opened, Picture_MaxFileBytes).toStdString());
        QImageReader reader(&f);
        // Orientation data in the file is ignored; the pixels are shown as stored.
        reader.setAutoTransform(false);
        const QImage img = reader.read();
        if (img.isNull())
            throw std::runtime_error("Invalid picture");
        work.setImage(img);
    }

    // 8. Sizes.
    const ScreenTables &t = screenTables();
    const double zoom = g.Play_Zoom;
    const int picW = work.width(), picH = work.height();
    // Pw and Ph are the picture's size on the target at the play zoom; Sw and Sh stay in source
    // pixels.
    const int Pw = nearestInt(picW * zoom), Ph = nearestInt(picH * zoom);
    const int Sw = picW, Sh = picH;
    const int dl = t.Win_DrawLeft.at(size_t(c.screen)).at(size_t(c.layer)).at(size_t(c.window));
    const int dt = t.Win_DrawTop.at(size_t(c.screen)).at(size_t(c.layer)).at(size_t(c.window));
    const int dw = t.Win_DrawWidth.at(size_t(c.screen)).at(size_t(c.layer)).at(size_t(c.window));
    const int dh = t.Win_DrawHeight.at(size_t(c.screen)).at(size_t(c.layer)).at(size_t(c.window));
    const int layoutW = rec.WinWidth(c.window), layoutH = rec.WinHeight(c.window);
    const ColorRef key = c.clearColor;
    PictureBox &target = *c.target;

    // 9. Placement.
    if (placement == QLatin1String("3")) {
        // Tiles from the drawing area's top left corner.
        const int tileW = Pw < dw ? Pw : c.W;
        const int tileH = Ph < dh ? Ph : c.H;
        if (tileW < 1 || tileH < 1)
            return; // tiles of no size would never reach the end of the area
        // Both loops include the end value. When the tiles fit exactly, the last step has size 0
        // and the transfer drops it.
        for (int y = 0; y <= dh; y += tileH) {
            int th = tileH, sh = Sh;
            if (y > 0 && y + tileH > dh) {
                th = dh - y;
                sh = nearestInt((dh - y) / zoom);
            }
            for (int x = 0; x <= dw; x += tileW) {
                int tw = tileW, sw = Sw;
                // The last tile is cut, not squeezed: its source shrinks by the same share. At
                // zoom 2 with dw 250, a picture 50 wide gives tiles at 0, 100 and 200, the last
                // one 50 wide from 25 source pixels.
                if (x > 0 && x + tileW > dw) {
                    tw = dw - x;
                    sw = nearestInt((dw - x) / zoom);
                }
                QM_Cap_TransparentBlt(target, dl + x, dt + y, tw, th, work, 0, 0, sw, sh, key);
            }
        }
        return;
    }

    struct Axis {
        int dst = 0, dstLen = 0, src = 0, srcLen = 0;
    };
    // Works out one axis at a time, so width and height may be treated differently. It starts from
    // the full source stretched over the whole window, and each mode changes only what differs. In
    // automatic mode a smaller picture is centred at its zoomed size, and a larger one keeps the
    // stretch and is fitted to the window.
    auto place = [&](int shown, int source, int picLen, int drawStart, int drawLen, int whole, int layoutLen,
                     int inset) {
        Axis a{0, whole, 0, source};
        if (placement == QLatin1String("1"))
            return a;                          // stretch
        if (placement == QLatin1String("2")) { // centre
            if (shown < drawLen) {
                a.dst = nearestInt((drawLen - shown) * 0.5 + drawStart);
                a.dstLen = shown;
            } else {
                // Too large to centre, the picture fills the window with its middle part: picLen
                // 500, layoutLen 320 and inset 10 show 300 source pixels from 100 on.
                a.srcLen = layoutLen - 2 * inset;
                a.src = nearestInt((picLen - a.srcLen) / 2.0);
            }
            return a;
        }
        if (placement == QLatin1String("4")) { // top left
            if (shown < drawLen) {
                a.dst = drawStart;
                a.dstLen = shown;
            } else {
                // Here the source start stays 0, so the part beyond the window is cut off at the
                // right or bottom.
                a.srcLen = layoutLen - 2 * inset;
            }
            return a;
        }
        // automatic
        if (shown < drawLen) {
            a.dst = nearestInt((drawLen - shown) * 0.5 + drawStart);
            a.dstLen = shown;
        }
        return a;
    };
    const Axis ax = place(Pw, Sw, picW, dl, dw, c.W, layoutW, c.startLeft);
    const Axis ay = place(Ph, Sh, picH, dt, dh, c.H, layoutH, c.startTop);
    QM_Cap_TransparentBlt(target, ax.dst, ay.dst, ax.dstLen, ay.dstLen, work, ax.src, ay.src, ax.srcLen,
                          ay.srcLen, key);
}
