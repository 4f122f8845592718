/*
 * Shows one page of a Word document in a window, during play and in the editor, with steps shared
 * with the Excel handler. Doc_Enter settles sizes, colours and mode, and Doc_Answered deals with
 * the modes that need no document. Otherwise the conversion is awaited, a page picture fetched,
 * and Doc_Draw and Doc_Finish carry it through PicWinPic, PicWord(0) and PicWord(1) to the
 * container. Other windows use those buffers too, so no wait may come between draw and finish.
 */
#include "hosted/office/wordplay.h"

#include "hosted/office/excelplay.h"
#include "hosted/office/pointplay.h"

#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "mainwin/shutdown.h"
#include "platform/paths.h"
#include "render/controls.h"
#include "render/frame.h"
#include "render/itemdraw.h"
#include "render/transblt.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QDir>
#include <QFileInfo>

#include <map>

#include <exception>

namespace qm::hosted::office {

using namespace qm::play;

namespace {

constexpr int32_t Text_NoPicture = 30713;
constexpr int32_t Text_NoCached = 30714;
constexpr int32_t Text_NoCacheSave = 30715;

// One pixel at 96 pixels per inch, and the lowest page height set.
constexpr double Cm_PerPixel = 0.02645836;
constexpr double Cm_LeastHeight = 0.26;

PictureBox &picWord(int n)
{
    return renderState().PicWord[size_t(n)];
}

QString fileName(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// The show and the queue ahead both build their Word request here, so equal sizes give equal
// layout texts: 800 by 600 becomes 800x600w with the flag in column 51, else 800x600-.
DocRequest wordRequest(const QString &full, const QString &info, int32_t docW, int32_t docH)
{
    DocRequest r;
    r.kind = DocKind::Word;
    r.file = Doc_File(full);
    const bool byWidth = columns(info, 51, 1) == u"1";
    r.heightCm = Word_PageHeightCm(docH);
    r.widthCm = Word_PageWidthCm(docW, byWidth);
    r.layout = QStringLiteral("%1x%2%3").arg(docW).arg(docH).arg(byWidth ? u'w' : u'-');
    return r;
}

DocRequest wordRequest(const DocCall &c)
{
    return wordRequest(c.full, Doc_Info(c), c.docW, c.docH);
}

} // namespace

const PageRecord &Doc_Record(const DocCall &c)
{
    return std::as_const(layout()).Page_Rec(c.page, c.screen);
}

PageRecord &Doc_RecordW(const DocCall &c)
{
    return layout().Page_Rec(c.page, c.screen);
}

// Hands out the stored text itself, filled in place, so a setColumns on the result changes the
// layout's record.
QString &Doc_Info(const DocCall &c)
{
    QString &info = Doc_RecordW(c).FileInfo(c.slot);
    fillTo(info, layout().File_InfoWidth[0]);
    return info;
}

QString &Doc_State(const DocCall &c)
{
    QString &s = Win_State(c.window, c.layer, c.screen);
    fillTo(s, 100);
    return s;
}

// bg is what the page is drawn on, colour what is left out on the way to the container. An
// inverted page has its background complemented, so colour must follow: 0x0000FF gives 0xFFFF00,
// and a negative value becomes 0.
void Doc_Colours(const QString &info, ColorRef &colour, ColorRef &bg, bool &invert)
{
    colour = colourValue(columns(info, 4, 8));
    bg = colour;
    invert = columns(info, 12, 1) == u"1";
    if (invert)
        colour = colour < 0 ? 0 : 0xFFFFFF - colour;
}

// A height of 9 pixels would be about 0.238 cm and is raised to 0.26; from 10 pixels on the real
// height counts.
double Word_PageHeightCm(int32_t docH)
{
    return std::max(Cm_LeastHeight, double(docH) * Cm_PerPixel);
}

double Word_PageWidthCm(int32_t docW, bool byWidth)
{
    return byWidth ? double(docW) * Cm_PerPixel : 0.0;
}

// A close gets the paths but leaves sizes and colours at their defaults, so nothing after a close
// may rely on them.
DocCall Doc_Enter(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item, int16_t &mode)
{
    DocCall c;
    static_cast<HostCall &>(c) = Host_Entry(screen, layer, page, window, item, mode);
    c.full = Doc_FullPath(c.path, screen);
    c.name = fileName(c.path);
    if (mode == Host_Close)
        return c;
    c.playing = qm::Screen_Playing(screen) != 0;
    const QString &info = Doc_Info(c);
    int32_t scale = Column_Number(info, 57, 3);
    if (scale <= 0)
        scale = 100;
    // The inverse of the scale: at scale 50 it is 2, so a 400 pixel box at zoom 1 is laid out 800
    // document pixels wide, and Doc_Scaled brings the picture back to 400.
    c.factor = 100.0f / float(scale);
    const double zoom = double(sys().Play_Zoom);
    c.docW = nearestInt(double(c.factor) * double(c.W) / zoom);
    c.docH = nearestInt(double(c.factor) * double(c.H) / zoom);
    c.offX = Column_Number(info, 45, 3);
    c.offY = Column_Number(info, 48, 3);
    c.placement = Column_Number(info, 60, 1);
    Doc_Colours(info, c.colour, c.bg, c.invert);
    if (!c.playing) {
        if (columns(info, 56, 1) != u"1")
            mode = Host_Label;
        else
            mode = Doc_Record(c).FileTitle(c.slot).isEmpty() ? Host_Show : Host_CachedPage;
    }
    return c;
}

// A relative result is cut to its file name and placed in the screen's folder, so docs/a.doc is
// looked for there as a.doc.
QString Doc_FullPath(const QString &stored, int16_t screen)
{
    const QString folder = std::as_const(layout()).Screen_Path.at(size_t(screen));
    const QString found = path::resolve(stored, {folder});
    if (found.isEmpty() || QFileInfo(found).isAbsolute() || folder.isEmpty())
        return found;
    return QDir(path::toNative(folder)).filePath(QFileInfo(found).fileName());
}

DocCall Doc_Upcoming(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item, int16_t &mode)
{
    mode = play::Win_FileState(window, layer, screen) == 0 ? Host_Show : Host_Resume;
    return Doc_Enter(screen, layer, page, window, item, mode);
}

// True means that the handler need not wait, not that there is a document: waiting would not help
// a close or an error.
bool Word_Ready(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)
{
    if (qm::Screen_Playing(screen) == 0)
        return true;
    try {
        int16_t mode = Host_Show;
        const DocCall c = Doc_Upcoming(screen, layer, page, window, item, mode);
        if (mode == Host_Close)
            return true;
        if (mode == Host_Show)
            Office_QueueScreen(screen, true);
        return Office_Ready(wordRequest(c)).has_value();
    } catch (const std::exception &) {
        return true; // the show reports it
    }
}

QSize Doc_Scaled(const DocCall &c, const QSize &src)
{
    const double zoom = double(sys().Play_Zoom);
    return QSize(nearestInt(double(src.width()) * zoom / double(c.factor)),
                 nearestInt(double(src.height()) * zoom / double(c.factor)));
}

void Doc_Draw(const DocCall &c, const QImage &picture, int32_t x, int32_t y, const QSize &scaled, bool clear)
{
    PictureBox &src = renderState().PicWinPic;
    src.setBackColor(c.bg);
    src.setImage(picture);
    PictureBox &dst = picWord(0);
    if (clear) {
        // Sized here, after any wait: a show of another window may have
        // used the buffers meanwhile.
        picWord(0).resize(std::max(1, c.W), std::max(1, c.H));
        picWord(1).resize(std::max(1, c.W), std::max(1, c.H));
        dst.setBackColor(c.bg);
    }
    if (scaled == picture.size())
        dst.bitBlt(x, y, scaled.width(), scaled.height(), src, 0, 0);
    else
        dst.stretchBlt(x, y, scaled.width(), scaled.height(), src, 0, 0, picture.width(), picture.height(),
                       rop::SRCCOPY, true);
}

// Relies on Doc_Draw with clear having sized both buffers. Without a container the page stays in
// PicWord(1), which counts as success.
bool Doc_Finish(DocCall &c)
{
    PictureBox &p1 = picWord(1);
    // SRCINVERT is an exclusive or with the target, so the target must be white first: white with
    // 0x0000FF gives 0xFFFF00, the transparent colour that Doc_Colours worked out.
    if (c.invert)
        p1.setBackColor(0xFFFFFF);
    p1.bitBlt(0, 0, c.W, c.H, picWord(0), 0, 0, c.invert ? rop::SRCINVERT : rop::SRCCOPY);
    if (!c.container)
        return true;
    if (c.playing) {
        QM_Cap_TransparentBlt(c.container->WinPicBox, c.L, c.T, c.W, c.H, p1, 0, 0, c.W, c.H, c.colour);
        Form_Changed(c.container->form);
        return true;
    }
    QString &title = Doc_RecordW(c).FileTitle(c.slot);
    if (title.isEmpty())
        title = Office_CacheName();
    const QString folder = Office_TempFolder();
    // Saved before the container is drawn on, so a failed save closes the item without showing the
    // page.
    if (!p1.image().save(QDir(folder).filePath(title), "BMP")) {
        Doc_Fail(c, QM_ProPlay_Lang_Text(Text_NoCacheSave).replace(QStringLiteral("%1"), folder));
        return false;
    }
    mainwin::exitState().Office_CacheUsed = 1;
    QM_Cap_TransparentBlt(*c.container, c.L, c.T, c.W, c.H, p1, 0, 0, c.W, c.H, c.colour);
    Form_Changed(c.container->form);
    return true;
}

void Doc_Cached(DocCall &c)
{
    const QString title = Doc_Record(c).FileTitle(c.slot);
    QImage img;
    // not from outside: the page picture that the conversion wrote
    if (title.isEmpty() || !img.load(QDir(Office_TempFolder()).filePath(title), "BMP")) {
        Doc_Fail(c, QM_ProPlay_Lang_Text(Text_NoCached));
        return;
    }
    PictureBox &src = renderState().PicWinPic;
    src.setImage(img);
    PictureBox &p1 = picWord(1);
    p1.resize(std::max(1, c.W), std::max(1, c.H));
    // The cached page is already inverted where asked and is copied unscaled. A 300 by 200 picture
    // in a 400 by 300 box leaves the rest in the transparent colour; a larger one is cut off.
    p1.setBackColor(c.colour);
    p1.bitBlt(0, 0, img.width(), img.height(), src, 0, 0);
    if (!c.container)
        return;
    QM_Cap_TransparentBlt(*c.container, c.L, c.T, c.W, c.H, p1, 0, 0, c.W, c.H, c.colour);
    Form_Changed(c.container->form);
}

void Doc_Fail(DocCall &c, const QString &text, bool report)
{
    if (report)
        Host_Trap(c, text, c.full);
    else
        Item_LoadError() = 1;
    *c.mode = Host_Close;
    Win_FileState(c.window, c.layer, c.screen) = -1;
}

bool Doc_Answered(DocCall &c, const QString &kind)
{
    switch (*c.mode) {
    case Host_Close:
        // A show of this window still inside Office_Wait finds this -1 when it returns, and gives
        // up.
        Win_FileState(c.window, c.layer, c.screen) = -1;
        return true;
    case Host_Label:
        Host_PrintLabel(c, Host_KindColour(kind), c.name);
        return true;
    case Host_CachedPage:
        Doc_Cached(c);
        return true;
    default:
        return false;
    }
}

void Doc_Later(DocCall &c, const QString &kind, const QString &key, bool book)
{
    Host_PrintLabel(c, Host_KindColour(kind), c.name);
    if (c.container)
        Form_Changed(c.container->form);
    const int16_t s = c.screen, p = c.page, w = c.window, i = c.item;
    const QString path = c.path;
    // The callback runs after this call may have ended, so it holds copies of the indices and the
    // path, not c with its pointer to the caller's mode.
    Office_WhenDone(key, book, [s, p, w, i, path] {
        const LayoutState &lay = std::as_const(layout());
        if (qm::Screen_Playing(s) != 0 || lay.Screen_CurPage.at(size_t(s)) != p ||
            lay.Page_Rec(p, s).FilePath(itemSlot(i, w)) != path)
            return;
        int16_t m = 0;
        QM_Program_Item_Draw(s, p, w, i, m);
    });
}

void Doc_Trap(DocCall &c, const std::exception &e)
{
    if (*c.mode != Host_Close)
        Doc_Fail(c, QString::fromUtf8(e.what()));
    else
        Host_Trap(c, QString::fromUtf8(e.what()), c.full);
}

void Office_QueueScreen(int16_t screen, bool playing)
{
    std::map<int16_t, bool> &queued = officeCache().screensQueued;
    if (!playing) {
        queued.erase(screen);
        return;
    }
    if (queued[screen])
        return;
    // Marked before the walk, so an error part way does not make the next show start it again.
    queued[screen] = true;
    const LayoutState &lay = std::as_const(layout());
    const double zoom = double(sys().Play_Zoom);
    const QStringList folder{lay.Screen_Path.at(size_t(screen))};
    for (int16_t p = 1; p <= lay.Screen_PageCount(screen); ++p) {
        const PageRecord &rec = lay.Page_Rec(p, screen);
        for (int w = 0; w < std::min<int>(lay.Page_WinCount(p, screen), WinSlots); ++w) {
            const int items = std::min<int>(layout().Win_FileCount(w, p, screen), ItemsPerWin);
            for (int i = 0; i < items; ++i) {
                const int slot = itemSlot(i, w);
                const QString kind = itemKind(rec.FileInfo(slot));
                if ((kind != u"05" && kind != u"06" && kind != u"15") ||
                    rec.FilePath(slot).trimmed().isEmpty())
                    continue;
                const QString full = path::resolve(rec.FilePath(slot), folder);
                if (kind == u"15") {
                    Office_Queue(Point_Request(full));
                    continue;
                }
                // A copy is filled, unlike in Doc_Info, so the record stays as stored.
                QString info = rec.FileInfo(slot);
                fillTo(info, 200);
                int32_t scale = Column_Number(info, 57, 3);
                if (scale <= 0)
                    scale = 100;
                // Divided as float and then widened, just as in Doc_Enter. A size that differs by
                // one pixel would make another request, and the conversion queued here would not
                // serve the show.
                const double factor = double(100.0f / float(scale));
                // The size the window's show will ask for: the box inside
                // its frame.
                int32_t W = nearestInt(double(float(rec.WinWidth(w)) * float(zoom)));
                int32_t H = nearestInt(double(float(rec.WinHeight(w)) * float(zoom)));
                const int32_t inset = QM_Window_FrameInset(rec.WinInfo(w), zoom);
                // The inset comes off both sides: a 400 by 300 window with inset 5 leaves 390 by
                // 290, which at scale 50 and zoom 1 asks for 780 by 580.
                if (inset > 0) {
                    W -= 2 * inset;
                    H -= 2 * inset;
                }
                const int32_t docW = nearestInt(factor * W / zoom), docH = nearestInt(factor * H / zoom);
                if (kind == u"06") {
                    const DocFile file = Doc_File(full);
                    Office_QueueBook(file, false, Excel_Ahead(file, info, docW, docH));
                    continue;
                }
                Office_Queue(wordRequest(full, info, docW, docH));
            }
        }
    }
}

} // namespace qm::hosted::office

using namespace qm;
using namespace qm::hosted;
using namespace qm::hosted::office;

void QM_Program_Item_Word(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                          int16_t &mode)
{
    DocCall c;
    try {
        c = Doc_Enter(screen, layer, page, window, item, mode);
        if (Doc_Answered(c, QStringLiteral("05")))
            return;
        const DocRequest req = wordRequest(c);
        if (mode == Host_Show) {
            mainwin::exitState().Office_Started[0] = -1; // the exit ends our LibreOffice
            // In the editor playing is false, which clears the screen's mark, so the next play
            // queues its documents afresh.
            Office_QueueScreen(screen, c.playing);
        }
        // The editor does not wait for a conversion: the name meanwhile.
        if (!c.playing && !Office_Ready(req)) {
            Doc_Later(c, QStringLiteral("05"), req.key(), false);
            return;
        }
        // The window can be closed during Office_Wait, so the state is read before and after. A
        // change to -1 ends this show before it draws; a state that was -1 already does not count.
        const int32_t stateBefore = play::Win_FileState(window, layer, screen);
        const DocEntry e = Office_Wait(req);
        if (stateBefore != -1 && play::Win_FileState(window, layer, screen) == -1)
            return; // the window let go of the item while it was converted
        if (e.state != DocEntry::Ready) {
            Doc_Fail(c, e.error, Office_Report(req.key()));
            return;
        }
        QString &info = Doc_Info(c);
        if (mode == Host_Show) {
            setColumns(info, 31, 4, zeroPadded(e.pages, 4));
            setColumns(info, 45, 3, zeroPadded(c.offX, 3));
            setColumns(info, 48, 3, zeroPadded(c.offY, 3));
        }
        const int32_t pages = Column_Number(info, 31, 4);
        int32_t cur = Column_Number(Doc_State(c), 1, 4);
        if (c.playing) {
            int32_t &fs = play::Win_FileState(window, layer, screen);
            // The file state becomes 2 while pages remain and 3 on the last. From state 1 the
            // status text also moves on, but cur does not: with 3 pages and cur 1 the text becomes
            // 0002 while page 1 is drawn.
            if (cur < pages) {
                if (fs == 1)
                    setColumns(Doc_State(c), 1, 4, zeroPadded(cur + 1, 4));
                fs = 2;
            } else {
                fs = 3;
            }
        } else if (cur < 1 || cur > pages) {
            cur = 1;
        }
        // Limited by the pages converted now, not by the count stored at the first show: with 12
        // stored and 10 converted, page 12 becomes 10. A cur of 0 gives page 1.
        const int32_t shown = std::clamp(cur, 1, std::max(1, e.pages));
        const QImage picture = Office_Page(req.key(), shown, c.playing && shown < e.pages ? shown + 1 : 0);
        if (picture.isNull()) {
            Doc_Fail(c, QM_ProPlay_Lang_Text(Text_NoPicture));
            return;
        }
        const QSize s = Doc_Scaled(c, picture.size());
        int32_t x = c.offX, y = c.offY;
        // Placement 1 centres across, and also down until the last page, which keeps offY;
        // placement 2 centres both ways. In a 400 pixel box a 300 pixel picture gets x 50 and a
        // 500 pixel one -50, cut alike on both sides.
        if (c.placement == 1 || c.placement == 2)
            x = nearestInt((double(c.W) - s.width()) / 2.0);
        if (c.placement == 2 || (c.placement == 1 && cur < pages))
            y = nearestInt((double(c.H) - s.height()) / 2.0);
        Doc_Draw(c, picture, x, y, s, true);
        Doc_Finish(c);
    } catch (const std::exception &ex) {
        // An error inside Doc_Enter leaves c unassigned, with no mode to close through, so it goes
        // on to the caller.
        if (!c.mode)
            throw;
        Doc_Trap(c, ex);
    }
}
