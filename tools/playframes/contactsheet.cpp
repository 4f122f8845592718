/*
 * Plays a two-item document in a single small window, without a display, and tiles the pictures of
 * its steps into one image. Effect_ContactSheet goes through the codes and calls Effect_Frames for
 * each, then picks the frames that fit its columns. Effect_Frames resets the shared play context,
 * builds the page, settles the old item and steps the new one in until its phase changes. The
 * order matters: tables are sized before they are filled, and controls are built before anything
 * is drawn. The context and the virtual clock are left as the last code set them, so this cannot
 * run beside a real play.
 */
#include "contactsheet.h"

#include "engine/effectframe.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm::tools {

using namespace qm::play;

namespace {

// The window index starts at 0, while screen, layer and page start at 1. Gap is the strip of
// pixels to the right of and below each cell.
constexpr int16_t Scr = 1, Lyr = 1, Pg = 1, Wn = 0;
constexpr int Gap = 2, LabelWidth = 40;

QString columnsText(int width, std::initializer_list<std::pair<int, QString>> fields)
{
    // Starts from blanks so that columns no field covers hold spaces. Columns count from 1.
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(text.size()), text);
    return s;
}

// A text item: its text, background and text colours (BGR hex) and code.
void putItem(PageRecord &rec, int item, const QString &text, const char *back, const char *fore, int32_t code)
{
    // The record texts have fixed columns. The code takes four digits, so 1 is stored as 0001 and
    // 700 as 0700. The fields after it ask for no wait between steps, a stay of 1 second and 1
    // pixel per step.
    const int k = itemSlot(item, Wn);
    rec.FileInfo(k) = columnsText(200, {{1, QStringLiteral("01")}, {4, QString::fromLatin1(back)}});
    rec.FileMove(k) = columnsText(50, {{1, QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0'))},
                                       {13, QStringLiteral("0000")},
                                       {21, QStringLiteral("000001")},
                                       {27, QStringLiteral("0001")}});
    rec.FileText(k) = text;
    // The name is padded to 20 so that the size lands in columns 21 to 23. In the colours the last
    // six digits are blue, green, red: 0000FFFF has blue 00 and green and red FF, which is yellow.
    QString font = fixedWidth(QStringLiteral("Arial"), 20) + QStringLiteral("014");
    font = fixedWidth(font, 100);
    setColumns(font, 28, 8, QString::fromLatin1(fore));
    setColumns(font, 36, 8, QString::fromLatin1(back));
    setColumns(font, 45, 2, QStringLiteral("00"));
    setColumns(font, 47, 8, QStringLiteral("00000000"));
    rec.FileFont(k) = font;
}

// What the play step does when it loads a window's item.
void loadItem(int16_t item)
{
    const PageRecord &rec = layout().Page_Rec(Pg, Scr);
    // Clears what the previous item left behind. The phase in particular must be 0 again, or the
    // step loop in Effect_Frames would not run at all.
    Win_FileState(Wn, Lyr, Scr) = 0;
    Win_EffectMode(Wn, Lyr, Scr) = 0;
    Win_Phase(Wn, Lyr, Scr) = 0;
    Win_Step(Wn, Lyr, Scr) = 0;
    Win_Kind(Wn, Lyr, Scr) = columns(rec.FileInfo(itemSlot(item, Wn)), 1, 2);
    Win_State(Wn, Lyr, Scr) = fixedWidth(QStringLiteral("00010001001"), 100);
    Win_CurFile(Wn, Lyr, Scr) = item;
}

} // namespace

std::vector<QImage> Effect_Frames(int32_t code, QSize cell, int maxSteps)
{
    ctx().reset();
    clock::useVirtualClock(1000000);
    LayoutState &lay = layout();
    // The count goes in before the redim, and the per-screen entries are written only after it.
    lay.Screen_Count = 1;
    QM_Global_Screen_Redim();
    lay.Screen_PageCount(Scr) = 1;
    lay.Screen_CurPage[Scr] = Pg;
    lay.Page_WinCount(Pg, Scr) = 1;
    sys().Play_State = 1;
    sys().Play_Showing = 1;
    play::Screen_Playing(Scr) = 1;
    Layer_PageLeft(Lyr, Scr) = 1;
    PageRecord &rec = lay.Page_Rec(Pg, Scr);
    rec.WinWidth(Wn) = cell.width();
    rec.WinHeight(Wn) = cell.height();
    // The old item: white on blue, shown at once; the new one: yellow on dark red.
    putItem(rec, 0, QStringLiteral("OLD"), "00C04000", "00FFFFFF", 1);
    putItem(rec, 1, QString::number(code), "000000A0", "0000FFFF", code);
    lay.Win_FileCount(Wn, Pg, Scr) = 2;
    QM_Program_Screen_Controls(Scr, 0);
    int16_t mode = 0;
    QM_Program_Item_Draw(Scr, Pg, Wn, 0, mode);
    WinContainer *box = Win_Controls(Wn, Lyr, Scr).WinBox;
    std::vector<QImage> frames;
    // Without a window box there is nothing to picture; the empty result leaves the sheet's row
    // with just its label.
    if (!box)
        return frames;
    loadItem(0);
    QM_ZPlaying_Window_Effect(Scr, Lyr, Pg, Wn, 0);
    // The new item enters over the old one's picture, as a further part does.
    loadItem(1);
    // Has to follow loadItem, which sets the mode to 0.
    Win_EffectMode(Wn, Lyr, Scr) = 2;
    // The picture is taken after each step, so the step that changes the phase still adds its
    // frame, the end picture. If maxSteps runs out first, the last frame is an unfinished one.
    for (int n = 0; n < maxSteps && Win_Phase(Wn, Lyr, Scr) == 0; ++n) {
        QM_ZPlaying_Window_Effect(Scr, Lyr, Pg, Wn, 1);
        // copy makes an image of its own, so later steps cannot alter frames already collected.
        frames.push_back(box->image().copy(0, 0, cell.width(), cell.height()));
        clock::advance(1);
    }
    return frames;
}

QImage Effect_ContactSheet(const ContactSheetOptions &o)
{
    // The limit of 9999 keeps every code within the four columns putItem gives it.
    if (o.firstCode < 0 || o.lastCode > 9999 || o.firstCode > o.lastCode || o.columns < 1 ||
        o.columns > 100 || o.cell.width() < 1 || o.cell.height() < 1 || o.cell.width() > 512 ||
        o.cell.height() > 512)
        return QImage();
    const int rows = o.lastCode - o.firstCode + 1;
    const int cw = o.cell.width() + Gap, ch = o.cell.height() + Gap;
    // With the default options a cell takes 66 x 42 pixels and there are 504 rows, so the sheet is
    // 40 + 10 * 66 = 700 wide and 504 * 42 = 21168 high.
    QImage sheet(LabelWidth + o.columns * cw, rows * ch, QImage::Format_RGB32);
    if (sheet.isNull())
        return sheet;
    sheet.fill(QColor(48, 48, 48));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(std::clamp(o.cell.height() / 3, 8, 14));
    p.setFont(font);
    for (int r = 0; r < rows; ++r) {
        const int32_t code = o.firstCode + r;
        const int y = r * ch;
        p.setPen(Qt::white);
        p.drawText(QRect(0, y, LabelWidth - 4, o.cell.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(code));
        const std::vector<QImage> frames = Effect_Frames(code, o.cell);
        const int n = int(frames.size());
        // With 64 frames and 10 columns, column c shows frame c * 63 / 9, that is 0, 7, 14 up to
        // 63. With fewer frames than columns each appears once and the rest of the row stays grey.
        // A single column shows the end picture, which also avoids dividing by zero.
        const int shown = std::min(n, o.columns);
        for (int c = 0; c < shown; ++c) {
            // Evenly from the first step to the end picture.
            const int i = shown == 1 ? n - 1 : int(std::nearbyint(double(c) * (n - 1) / (shown - 1)));
            p.drawImage(LabelWidth + c * cw, y, frames[size_t(i)]);
        }
    }
    p.end();
    return sheet;
}

} // namespace qm::tools
