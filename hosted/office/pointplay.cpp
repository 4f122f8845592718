/*
 * Shows a presentation as a looping slide page in a window's browser control. The entry function
 * fills a PointCall and hands it to Host_RunShown with firstShow, close and label as the steps to
 * run. firstShow waits for the PDF, slidePage turns its pages into PNGs with an index.html beside
 * them, and the loopback server supplies the URL the control opens. Point_Ready is the check that
 * doesn't wait: it queues the same request beforehand. Win_FileState ties the steps together: 0
 * before a first show, 3 once shown, -1 after close.
 */
#include "hosted/office/pointplay.h"

#include "engine/playstate.h"
#include "hosted/hostframe.h"
#include "hosted/office/officecache.h"
#include "hosted/office/wordplay.h"
#include "hosted/web/webitem.h"
#include "hosted/web/webserver.h"
#include "layout/layoutmodel.h"
#include "mainwin/shutdown.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace qm;
using namespace qm::play;

namespace qm::hosted::office {

namespace {

constexpr int32_t Text_NoControl = 30730; // the browser control is not available
constexpr int32_t Text_NoServer = 30732;  // the loopback server cannot listen
// Used when a page of the PDF gives no picture.
constexpr int32_t Text_NoSlides = 30790;
// Used when the folder, a picture or the page cannot be written; firstShow puts the folder in
// place of %1.
constexpr int32_t Text_NoSlideSave = 30791;

// One day. In milliseconds that is 86,400,000, which fits int32_t and the 32-bit delay of a
// browser's setTimeout.
constexpr int32_t Longest_Seconds = 24 * 3600;

// full is the resolved path that is converted and reported, while label takes the file name from
// the inherited path. browser can be null, so its users test it first.
struct PointCall : HostCall {
    QString full;
    HostSlot *browser = nullptr;
};

const QString &infoOf(const PointCall &c)
{
    return std::as_const(layout()).Page_Rec(c.page, c.screen).FileInfo(c.slot);
}

// Column 37 of FileInfo set to "1" keeps the window's input off even while the slides show.
bool locked(const PointCall &c)
{
    return columns(infoOf(c), 37, 1) == u"1";
}

void setInput(const PointCall &c, bool on)
{
    if (c.container)
        c.container->enabled = on;
    if (c.browser)
        if (auto *w = dynamic_cast<web::WebControl *>(c.browser->existing()))
            w->resync();
}

// The keyboard focus onto the screen's canvas (editor) or play-out window.
void focusScreen(int16_t screen)
{
    // While the play-out is showing its form takes the focus, otherwise the canvas does.
    ControlForm &form = Screen_Form(screen, sys().Play_Showing ? Form_PlayOut : Form_Canvas);
    auto *w = qobject_cast<QWidget *>(form.widget);
    if (!w)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // setFocus alone only picks the widget inside its window; keys arrive once that window is
    // active. A hidden window is left alone.
    if (w->window()->isVisible() && !w->window()->isActiveWindow())
        w->window()->activateWindow();
}

// The slide pictures and the slide page beside the PDF, the pictures drawn
// at the browser's size (the page stretches them to it); the page's path, or
// empty (text says why).
QString slidePage(const DocEntry &e, const QSize &size, int32_t &text, QString &where)
{
    const QFileInfo pdf(e.pdf);
    // The size is part of the name, so windows of different sizes keep separate pictures: ab.pdf
    // at 800 by 600 gives slides_ab_800x600.
    const QString folder = pdf.absolutePath() + QStringLiteral("/slides_") + pdf.completeBaseName() +
                           QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
    const QString page = folder + QStringLiteral("/index.html");
    where = folder;
    // The slides of PDFs that the cache let go (or an earlier run left) go too.
    const QDir cache(pdf.absolutePath());
    // mid(7) drops "slides_" and section keeps what stands before the next underscore, so
    // slides_ab_800x600 is checked against ab.pdf. This relies on PDF base names without an
    // underscore.
    for (const QString &d : cache.entryList({QStringLiteral("slides_*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (!QFileInfo::exists(cache.filePath(d.mid(7).section(u'_', 0, 0) + QStringLiteral(".pdf"))))
            QDir(cache.filePath(d)).removeRecursively();
    if (!QDir().mkpath(folder)) {
        text = Text_NoSlideSave;
        return {};
    }
    std::vector<QString> files;
    for (int32_t n = 1; n <= e.pages; ++n) {
        // The pictures stay for the PDF's life; the page follows SlideSeconds.
        const QString name = QStringLiteral("slide%1.png").arg(n);
        files.push_back(name);
        if (QFileInfo::exists(folder + u'/' + name))
            continue;
        const QImage img = Office_RenderPdf(e.pdf, n, size);
        if (img.isNull()) {
            text = Text_NoSlides;
            return {};
        }
        // QSaveFile puts the file under its final name only at commit, so a failed write leaves no
        // half picture for the exists test above to accept later.
        QSaveFile png(folder + u'/' + name); // not from outside: the slides' own cache folder
        if (!png.open(QIODevice::WriteOnly) || !img.save(&png, "PNG") || !png.commit()) {
            text = Text_NoSlideSave;
            return {};
        }
    }
    QSaveFile out(page); // not from outside: the slides' own cache folder
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(Point_PageHtml(files, Point_SlideTimes(e.advance, e.pages, Point_SlideSeconds())).toUtf8()) < 0 ||
        !out.commit()) {
        text = Text_NoSlideSave;
        return {};
    }
    return page;
}

// Without report no message is raised again, only the load error flag is set. The mode becomes
// Host_Close either way.
void fail(PointCall &c, const QString &text, bool report)
{
    if (report)
        Host_Trap(c, text, c.full);
    else
        Item_LoadError() = 1;
    *c.mode = Host_Close;
}

// The first show; false when the item cannot be shown (the mode is then -1).
bool firstShow(PointCall &c)
{
    int16_t frame = 3;
    QM_Program_Item_Draw(c.screen, c.page, c.window, c.item, frame);
    Host_ReadRect(c);
    const int32_t extra = Point_Extra(infoOf(c), c.L);
    mainwin::exitState().Office_Started[0] = -1; // the exit ends our LibreOffice
    Office_QueueScreen(c.screen, qm::Screen_Playing(c.screen) != 0);
    const DocRequest req = Point_Request(c.full);
    // Read before the wait, so that a change to -1 during it can be told from a state that was -1
    // already.
    const int32_t stateBefore = Win_FileState(c.window, c.layer, c.screen);
    const DocEntry e = Office_Wait(req);
    if (stateBefore != -1 && Win_FileState(c.window, c.layer, c.screen) == -1)
        return true; // the window let go of the item while it was converted
    if (e.state != DocEntry::Ready) {
        fail(c, e.error, Office_Report(req.key()));
        return false;
    }
    int32_t text = 0;
    QString where;
    // The same width, W plus extra, is given to the browser below, so the pictures need no
    // stretching. The lower bound of 1 keeps the size valid for an empty rectangle.
    const QString page = slidePage(e, QSize(std::max(1, c.W + extra), std::max(1, c.H)), text, where);
    if (page.isEmpty()) {
        fail(c, QM_ProPlay_Lang_Text(text).replace(QStringLiteral("%1"), where), true);
        return false;
    }
    web::WebServer *server = web::Web_Server();
    if (!server) {
        fail(c, QM_ProPlay_Lang_Text(Text_NoServer), true);
        return false;
    }
    // The folder is made a root before a URL for a file in it is asked for.
    server->addRoot(where);
    const QUrl url = server->urlFor(QFileInfo(page).canonicalFilePath());
    if (url.isEmpty()) {
        fail(c, QM_ProPlay_Lang_Text(Text_NoServer), true);
        return false;
    }
    auto *control = c.browser ? dynamic_cast<web::WebControl *>(c.browser->control()) : nullptr;
    if (!control) {
        fail(c, QM_ProPlay_Lang_Text(Text_NoControl), true);
        return false;
    }
    c.browser->move(c.L, c.T, c.W + extra, c.H);
    c.browser->setVisible(true);
    c.browser->setTabStop(false);
    // Set before navigate so that the first load is not missed. The handler outlives this call, so
    // it captures the screen number and not c.
    control->onLoaded([screen = c.screen] { focusScreen(screen); });
    control->navigate(url);
    focusScreen(c.screen);
    Win_TimeStart(c.window, c.layer, c.screen) = 0;
    Host_Shown(c, c.full);
    Win_FileState(c.window, c.layer, c.screen) = 3;
    setInput(c, !locked(c));
    return true;
}

void close(PointCall &c)
{
    Host_Ended(c);
    Win_FileState(c.window, c.layer, c.screen) = -1;
    Win_TimeStart(c.window, c.layer, c.screen) = -1;
    if (c.browser) {
        c.browser->setVisible(false);
        if (auto *w = dynamic_cast<web::WebControl *>(c.browser->existing())) {
            // The handler goes first, or the end of loading about:blank would pull the focus to
            // this screen. The blank page also ends the slide timer.
            w->onLoaded({});
            w->navigate(QUrl(QStringLiteral("about:blank")));
        }
    }
    setInput(c, false);
}

void label(PointCall &c)
{
    // With no separator both searches give -1, so mid(0) keeps the whole name.
    const qsizetype cut = std::max(c.path.lastIndexOf(u'/'), c.path.lastIndexOf(u'\\'));
    Host_PrintLabel(c, Host_KindColour(QStringLiteral("15")), c.path.mid(cut + 1));
    if (c.browser && c.browser->visible())
        setInput(c, !locked(c));
}

void act(PointCall &c)
{
    Host_RunShown(c, c.full, firstShow, close, label);
}

} // namespace

// Point_Ready and firstShow both build their request here, so the show finds the conversion that
// the check queued.
DocRequest Point_Request(const QString &full)
{
    DocRequest req;
    req.kind = DocKind::PowerPoint;
    req.file = Doc_File(full);
    req.layout = QStringLiteral("slides");
    return req;
}

bool Point_Ready(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)
{
    if (qm::Screen_Playing(screen) == 0 || Win_FileState(window, layer, screen) != 0)
        return true; // only a first show in the play converts
    try {
        checkWin(window);
        if (item < 0 || item >= ItemsPerWin)
            return true;
        const QString stored =
            std::as_const(layout()).Page_Rec(page, screen).FilePath(itemSlot(item, window));
        // An item without a file has nothing to convert, so the play must not be held up for it.
        if (stored.trimmed().isEmpty())
            return true;
        Office_QueueScreen(screen, true);
        // A failed conversion also has a value: the play goes on and firstShow reports the error.
        return Office_Ready(Point_Request(Doc_FullPath(stored, screen))).has_value();
    } catch (const std::exception &) {
        return true; // the show reports it
    }
}

int32_t Point_Extra(const QString &fileInfo, int32_t L)
{
    // With the flag set and L = 10 the browser is 26 pixels wider than the window.
    return columns(fileInfo, 38, 1) == u"1" ? L + 16 : 0;
}

int32_t Point_SlideSeconds()
{
    const int s = ini::getInt(Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("SlideSeconds"), 5);
    // 0 or a negative value gives 5, and 100000 is cut to 86400.
    return s > 0 ? std::min(s, Longest_Seconds) : 5;
}

// Advance times {2.5, 0} for three slides with slideSeconds 5 give 2500, 5000 and 5000. A missing,
// infinite or NaN time takes the fallback too.
std::vector<int32_t> Point_SlideTimes(const std::vector<double> &advance, int32_t slides, int32_t slideSeconds)
{
    std::vector<int32_t> out;
    const int32_t fallback = std::clamp(slideSeconds, 1, Longest_Seconds) * 1000;
    for (int32_t i = 0; i < std::max(0, slides); ++i) {
        const double a = size_t(i) < advance.size() ? advance[size_t(i)] : 0.0;
        if (std::isfinite(a) && a > 0.0)
            out.push_back(int32_t(std::lround(std::min(a, double(Longest_Seconds)) * 1000.0)));
        else
            out.push_back(fallback);
        // A tiny advance time such as 0.0004 s rounds to 0 ms; at least 1 keeps the round's length
        // above zero.
        out.back() = std::max(out.back(), 1);
    }
    return out;
}

// With times {2000, 3000} a round is 5000 ms, so 7000 ms leaves 2000. That is not below the first
// slide's 2000, so slide 1 is shown: a slide's end belongs to the next one.
int32_t Point_SlideAt(const std::vector<int32_t> &times, int64_t elapsedMs)
{
    int64_t round = 0;
    for (int32_t t : times)
        round += t;
    // An empty list would otherwise divide by zero in the remainder below.
    if (round <= 0)
        return 0;
    int64_t at = std::max<int64_t>(0, elapsedMs) % round;
    for (size_t i = 0; i < times.size(); ++i) {
        if (at < times[i])
            return int32_t(i);
        at -= times[i];
    }
    return 0;
}

QString Point_PageHtml(const std::vector<QString> &files, const std::vector<int32_t> &times)
{
    QString list;
    for (size_t i = 0; i < files.size(); ++i) {
        QString name = files[i];
        // Backslashes are doubled first; the other way round, those added before the quotes would
        // be doubled as well.
        name.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        // The comma after the last entry is harmless, since JavaScript does not count it in
        // l.length.
        list += QStringLiteral("[\"%1\",%2],").arg(name).arg(i < times.size() ? times[i] : 5000);
    }
    // arg replaces a per cent sign followed by a digit, so those in the CSS and in %l.length stay.
    // Any text added here must keep to that. With an empty list show() returns at once and the
    // page stays black.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
               "html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#000}"
               "img{display:block;width:100%;height:100%;object-fit:fill}"
               "</style></head><body><img id=\"s\" alt=\"\"><script>"
               "var l=[%1],i=0,s=document.getElementById('s');"
               "function show(){if(!l.length)return;s.src=l[i][0];var t=l[i][1];i=(i+1)%l.length;"
               "setTimeout(show,t);}show();"
               "</script></body></html>")
        .arg(list);
}

} // namespace qm::hosted::office

using namespace qm::hosted;
using namespace qm::hosted::office;

void QM_Program_Item_PowerPoint(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                                int16_t &mode)
{
    PointCall c;
    try {
        // Assigns the HostCall part only; full and browser are filled by the next two lines. If
        // any of them throws, act is not reached.
        static_cast<HostCall &>(c) = Host_Entry(screen, layer, page, window, item, mode);
        c.full = Doc_FullPath(c.path, screen);
        c.browser = Win_Controls(window, layer, screen).WinIEWebBox;
    } catch (const std::exception &e) {
        Host_EntryTrap(c, window, mode, e, c.path);
        return;
    }
    act(c);
}
