#include "hosted/flash/flashitem.h"

#include "engine/playstate.h"
#include "engine/playstep.h"
#include "hosted/hostframe.h"
#include "hosted/mediaitem.h"
#include "hosted/refresh.h"
#include "hosted/web/webaddress.h"
#include "hosted/web/webitem.h"
#include "hosted/web/webserver.h"
#include "layout/layoutmodel.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "render/itemdraw.h"
#include "services/textproc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrlQuery>

#include <exception>
#include <utility>

using namespace qm;
using namespace qm::play;

namespace qm::hosted::flash {

namespace {

// Texts of the Flash item's own failures.
constexpr int32_t Text_Refused = 30810;  // a movie that is not played
constexpr int32_t Text_NoPlayer = 30811; // the emulator or its control is not available
constexpr int32_t Text_NoLoad = 30812;   // the movie did not load in time
constexpr int LoadPollMs = 20;           // how often the movies being loaded are looked at

using Key = std::tuple<int16_t, int16_t, int16_t>;

struct FlashCall : HostCall {
    int32_t count = 1;
    int32_t n = 1;  // number of the movie of the list, from 1
    QString stored; // movie n as the list holds it
    HostSlot *flash = nullptr;
    Key key() const { return {screen, layer, window}; }
};

FlashControl *controlOf(HostSlot *slot)
{
    return slot ? dynamic_cast<FlashControl *>(slot->control()) : nullptr;
}
FlashControl *existingOf(HostSlot *slot)
{
    return slot ? dynamic_cast<FlashControl *>(slot->existing()) : nullptr;
}

QString &fileInfo(const FlashCall &c)
{
    QString &info = layout().Page_Rec(c.page, c.screen).FileInfo(c.slot);
    fillTo(info, layout().File_InfoWidth[0]);
    return info;
}

QString &winState(const FlashCall &c)
{
    QString &s = Win_State(c.window, c.layer, c.screen);
    fillTo(s, 100);
    return s;
}

void setInput(const FlashCall &c, bool on)
{
    if (c.container)
        c.container->enabled = on;
    if (FlashControl *f = existingOf(c.flash))
        f->resync();
}

// The emulator shows the first frame of a movie it has just loaded for one
// frame longer than the others: the count starts after that.
uint64_t leadMs(const FlashRun &run)
{
    const double rate = run.clock.rate();
    return rate > 0 ? uint64_t(1000.0 / rate + 0.5) : 0;
}

// When the control is to pause a movie that stops at its last frame: half
// a frame after the counter gets there, so that the emulator, a little
// ahead of or behind the count, pauses on that frame and not on the one
// before it or (looping by itself) on the first. -1: never.
int64_t stopDelay(const FlashRun &run, uint64_t now)
{
    if (run.stepped)
        return -1;
    const int64_t ms = run.clock.msToStop(now);
    if (ms < 0 || run.clock.rate() <= 0)
        return ms;
    return ms + int64_t(500.0 / run.clock.rate());
}

FlashRun *runOf(const Key &k)
{
    auto &runs = flashState().runs;
    const auto it = runs.find(k);
    return it == runs.end() ? nullptr : &it->second;
}

// The movie's address (and the file shown), or why there is none (a text).
int32_t movieOf(const FlashCall &c, web::WebServer *&server, QUrl &movie, QString &shown)
{
    const QString folder = layout().Screen_Path.at(size_t(c.screen));
    const web::WebAddress a = web::Web_Classify(c.stored, folder);
    if (a.target == web::WebTarget::Refused)
        return Text_Refused;
    // Only files of the data folder: the page reaches nothing outside the
    // loopback server.
    if (a.target != web::WebTarget::Local)
        return Text_Refused;
    server = web::Web_Server();
    if (!server)
        return Text_NoPlayer;
    server->addRoot(a.root);
    movie = server->urlFor(a.file);
    shown = a.file;
    return movie.isEmpty() ? Text_NoPlayer : 0;
}

// The first show; false when the movie cannot be shown (the mode is then -1).
bool firstShow(FlashCall &c)
{
    int16_t frame = 3;
    QM_Program_Item_Draw(c.screen, c.page, c.window, c.item, frame);
    Host_ReadRect(c);
    auto fail = [&](int32_t text) {
        Host_Fail(c, text, c.stored);
        *c.mode = Host_Close;
        return false;
    };

    web::WebServer *server = nullptr;
    QUrl movie;
    QString shown;
    if (const int32_t text = movieOf(c, server, movie, shown))
        return fail(text);
    const QString dir = Flash_RuffleDir();
    if (dir.isEmpty())
        return fail(Text_NoPlayer);
    server->addRoot(dir);
    const QUrl page = server->urlFor(dir + QStringLiteral("/flash.html"));
    FlashControl *control = controlOf(c.flash);
    if (page.isEmpty() || !control)
        return fail(Text_NoPlayer);

    // Nothing of the window is live until the movie plays: the timers, which
    // run while the movie loads, leave the window alone meanwhile.
    flashState().runs.erase(c.key());
    Win_TimeStart(c.window, c.layer, c.screen) = -1;

    const QString info = fileInfo(c);
    const int32_t speed = std::max<int32_t>(0, Column_Number(info, 62, 3));
    control->load(Flash_PageUrl(page, movie, Flash_Background(info), Flash_SpeedRate(speed)));
    c.flash->setVisible(true);
    control->resync();

    // The movie's values come later: nothing waits for them. The show goes
    // on (Flash_Settle) once they are there, or fails when they are not in
    // time; the timers leave the window alone meanwhile.
    FlashState &st = flashState();
    st.loading[c.key()] = FlashLoad{c.page, c.item, c.n, clock::tick64(), shown};
    // The window's item goes on while the next movie of its list loads (the
    // refresh checks marked it finished before they asked for the next).
    int32_t &fs = Win_FileState(c.window, c.layer, c.screen);
    if (fs == -1)
        fs = 1;
    if (!st.poll && QCoreApplication::instance()) {
        st.poll = std::make_unique<QTimer>();
        st.poll->setInterval(LoadPollMs);
        QObject::connect(st.poll.get(), &QTimer::timeout, [] { Flash_Settle(); });
    }
    if (st.poll && !st.poll->isActive())
        st.poll->start();
    return true;
}

// The second half of a first show, once the movie's values are there:
// the movie placed by its stage size, its frames counted from now, and the
// item shown. False when the movie cannot be shown (the mode is then -1).
bool loadedShow(FlashCall &c, const FlashLoad &load)
{
    auto fail = [&](int32_t text) {
        Host_Fail(c, text, c.stored);
        *c.mode = Host_Close;
        return false;
    };
    const QString shown = load.shown;
    const QString info = fileInfo(c);
    const int32_t speed = std::max<int32_t>(0, Column_Number(info, 62, 3));
    FlashControl *control = existingOf(Win_Controls(c.window, c.layer, c.screen).WinFlashBox);
    if (!control || !c.flash)
        return fail(Text_NoPlayer);
    const FlashMeta meta = control->meta();
    const QRect place = Host_PlaceFor(c, QSize(meta.width, meta.height));
    c.flash->setPlace(place);

    const bool loop = columns(info, 61, 1) == u"1";
    const int32_t total = std::max<int32_t>(1, meta.frames);
    int32_t start = 0, end = total;
    if (c.n == 1) {
        QString &fi = fileInfo(c);
        setColumns(fi, 31, 8, zeroPadded(total, 8));
        end = Column_Number(fi, 47, 8);
        if (end < 1 || end > total) {
            end = total;
            setColumns(fi, 47, 8, zeroPadded(end, 8));
        }
        start = Column_Number(fi, 39, 8);
        if (start > total) {
            start = 0;
            setColumns(fi, 39, 8, zeroPadded(start, 8));
        }
    }
    QString &ws = winState(c);
    setColumns(ws, 31, 8, zeroPadded(total, 8));
    setColumns(ws, 39, 8, zeroPadded(std::max<int32_t>(0, start), 8));
    setColumns(ws, 47, 8, zeroPadded(end, 8));

    // The emulator cannot jump: a start frame above 0 plays from the first
    // frame like any other.
    FlashRun &run = flashState().runs[c.key()];
    run = FlashRun();
    run.end = end;
    run.stepped = speed > 0;
    run.clock.load(speed > 0 ? Flash_SpeedRate(speed) : meta.rate, total, loop,
                   run.stepped ? std::max<int32_t>(0, end - 1) : -1);
    const uint64_t now = clock::tick64();
    run.clock.play(now + leadMs(run));
    control->stopIn(stopDelay(run, now));
    Win_TimeStart(c.window, c.layer, c.screen) = run.clock.frameAt(now);

    Host_Shown(c, shown);
    setInput(c, columns(info, 59, 1) != u"1");
    return true;
}

// Closes the window's movie. True when the next movie of the list is to be
// shown (the mode is then 0).
bool closeStep(FlashCall &c)
{
    flashState().runs.erase(c.key());
    flashState().loading.erase(c.key());
    if (FlashControl *f = existingOf(c.flash)) {
        f->stopIn(-1);
        f->unload();
    }
    if (qm::Screen_Playing(c.screen) > 0 && c.n < c.count) {
        c.n += 1;
        setColumns(winState(c), 28, 3, zeroPadded(c.n, 3));
        c.stored = QM_Program_List_Item(c.path, c.n);
        // The window's file state stays while the next movie loads (at 0
        // the engine, stepping the window meanwhile, would load the item
        // anew from its first movie).
        *c.mode = Host_Show;
        return true;
    }
    Host_Ended(c);
    if (c.flash)
        c.flash->setVisible(false);
    setInput(c, false);
    return false;
}

void resume(FlashCall &c)
{
    const uint64_t now = clock::tick64();
    FlashRun *run = runOf(c.key());
    FlashControl *f = existingOf(c.flash);
    if (f)
        f->play();
    if (run) {
        run->clock.play(now);
        if (f)
            f->stopIn(stopDelay(*run, now));
        Win_TimeStart(c.window, c.layer, c.screen) = run->clock.frameAt(now);
    }
    Win_HostPaused(c.window, c.layer, c.screen) = 0;
}

void pause(FlashCall &c)
{
    FlashControl *f = existingOf(c.flash);
    if (f && f->meta().ready) {
        f->stopIn(-1);
        f->pause();
        if (FlashRun *run = runOf(c.key()))
            run->clock.pause(clock::tick64());
    }
    Win_HostPaused(c.window, c.layer, c.screen) = 1;
}

void playAgain(FlashCall &c)
{
    // The movie's own start, end and frame count, as its first show left them.
    const QString &ws = winState(c);
    const int32_t start = Column_Number(ws, 39, 8);
    const int32_t end = Column_Number(ws, 47, 8);
    const int32_t total = Column_Number(ws, 31, 8);
    const bool loop = columns(fileInfo(c), 61, 1) == u"1";
    const uint64_t now = clock::tick64();
    FlashRun *run = runOf(c.key());
    FlashControl *f = existingOf(c.flash);
    if (!(start <= 0 && end >= total && loop)) {
        // A jump: to the first frame by a reload (the emulator has no jump).
        if (f)
            f->reload();
        if (run)
            run->clock.restart(now + leadMs(*run));
    } else {
        if (f)
            f->play();
        if (run)
            run->clock.play(now);
    }
    if (run) {
        if (f)
            f->stopIn(stopDelay(*run, now));
        // The frame it plays from: what the next reading goes on from.
        Win_TimeStart(c.window, c.layer, c.screen) = run->clock.frameAt(now);
    } else {
        Win_TimeStart(c.window, c.layer, c.screen) = 0;
    }
}

void label(FlashCall &c)
{
    Host_PrintLabel(c, Host_KindColour(QStringLiteral("08")), Media_LabelText(c.path, c.n));
}

// Runs the call's mode; with loaded, a first show goes on from its movie's
// values (the second half) instead of loading it.
void act(FlashCall &c, const FlashLoad *loaded = nullptr)
{
    Host_Run(c, c.stored, [&] {
        switch (*c.mode) {
        case Host_Show:
            if (const FlashLoad *l = std::exchange(loaded, nullptr))
                return !loadedShow(c, *l);
            return !firstShow(c);
        case Host_Close:
            return closeStep(c);
        case Host_Resume:
            resume(c);
            return false;
        case Host_Pause:
            pause(c);
            return false;
        case Host_Again:
            playAgain(c);
            return false;
        case Host_Label:
            label(c);
            return false;
        default:
            return false;
        }
    });
}

} // namespace

FlashState &flashState()
{
    return ctx().get<FlashState>();
}

QString Flash_RuffleDir()
{
    auto holds = [](const QString &dir) {
        return QFileInfo::exists(dir + QStringLiteral("/ruffle.js")) &&
               QFileInfo::exists(dir + QStringLiteral("/flash.html"));
    };
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/ruffle");
        if (holds(beside))
            return QDir(beside).canonicalPath();
    }
#ifdef QM_RUFFLE_BUILD_DIR
    const QString built = QStringLiteral(QM_RUFFLE_BUILD_DIR);
    if (holds(built))
        return QDir(built).canonicalPath();
#endif
    return {};
}

QUrl Flash_PageUrl(const QUrl &page, const QUrl &movie, const QString &background, double rate)
{
    QUrl url = page;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("movie"),
                   QString::fromUtf8(QUrl::toPercentEncoding(movie.toString(QUrl::FullyEncoded))));
    if (!background.isEmpty())
        q.addQueryItem(QStringLiteral("bg"), QString::fromUtf8(QUrl::toPercentEncoding(background)));
    if (rate > 0)
        q.addQueryItem(QStringLiteral("rate"), QString::number(rate, 'g', 10));
    url.setQuery(q);
    return url;
}

QString Flash_Background(const QString &fileInfo)
{
    bool ok = false;
    const QString digits = columns(fileInfo, 4, 8).trimmed();
    const uint32_t v = digits.toUInt(&ok, 16);
    if (!ok || digits.isEmpty() || v == 1) // 1: no colour of the item's own
        return {};
    const uint32_t r = v & 0xFF, g = (v >> 8) & 0xFF, b = (v >> 16) & 0xFF;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'));
}

namespace {

// The handler's entry; false when nothing more is to be done.
bool enter(FlashCall &c, int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
           int16_t &mode)
{
    try {
        static_cast<HostCall &>(c) = Host_Entry(screen, layer, page, window, item, mode);
        c.flash = Win_Controls(window, layer, screen).WinFlashBox;
        c.count = std::max<int32_t>(1, QM_Program_List_Count(c.path));
        c.n = Column_Number(Win_State(window, layer, screen), 28, 3);
        if (c.n < 1 || c.n > c.count)
            c.n = 1;
        c.stored = QM_Program_List_Item(c.path, c.n);
    } catch (const std::exception &e) {
        return Host_EntryTrap(c, window, mode, e, c.stored);
    }
    return true;
}

} // namespace

void QM_Program_Item_Flash(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode)
{
    FlashCall c;
    if (enter(c, screen, layer, page, window, item, mode))
        act(c);
}

int Flash_Loading()
{
    return int(flashState().loading.size());
}

void Flash_Settle()
{
    // The rest of a first show is part of the play: it never runs the event loop.
    const play::PlayPath path("a Flash movie's first show");
    FlashState &st = flashState();
    const uint64_t now = clock::tick64();
    const auto wait = uint64_t(std::max<int32_t>(0, st.loadWaitMs));
    // A copy: a show that goes on may load the next movie of its list.
    const std::map<Key, FlashLoad> loading = st.loading;
    for (const auto &[key, load] : loading) {
        auto it = st.loading.find(key);
        if (it == st.loading.end() || it->second.from != load.from || it->second.n != load.n)
            continue; // let go meanwhile
        const auto [screen, layer, window] = key;
        const FlashControl *control = existingOf(Win_Controls(window, layer, screen).WinFlashBox);
        const bool ready = control && control->meta().ready;
        if (!ready && control && now - load.from < wait)
            continue;
        st.loading.erase(it);
        int16_t mode = Host_Show;
        FlashCall c;
        if (!enter(c, screen, layer, load.page, window, load.item, mode))
            continue;
        if (mode != Host_Show || c.n != load.n) {
            act(c);
            continue;
        }
        if (ready) {
            act(c, &load);
            continue;
        }
        // Not in time (or the control went): the movie fails, the list goes on.
        Host_Fail(c, control ? Text_NoLoad : Text_NoPlayer, c.stored);
        mode = Host_Close;
        act(c);
    }
    if (st.loading.empty() && st.poll)
        st.poll->stop();
}

void Flash_Step(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item)
{
    (void)page;
    (void)item;
    FlashRun *run = runOf({screen, layer, window});
    if (!run || !run->stepped || !run->clock.playing())
        return;
    FlashControl *f = existingOf(Win_Controls(window, layer, screen).WinFlashBox);
    const uint64_t now = clock::tick64();
    if (f && f->meta().ready && run->clock.atStop(now)) {
        run->clock.pause(now);
        f->pause();
    }
}

FlashProgress Flash_Progress(int16_t screen, int16_t layer, int16_t window)
{
    FlashProgress p;
    const FlashRun *run = runOf({screen, layer, window});
    if (!run)
        return p;
    const FlashControl *f = existingOf(Win_Controls(window, layer, screen).WinFlashBox);
    p.running = f && f->meta().ready;
    p.frame = run->clock.frameAt(clock::tick64());
    return p;
}

void Flash_Install()
{
    refreshState().Probe_Flash = [](int16_t s, int16_t L, int16_t w) {
        const FlashProgress p = Flash_Progress(s, L, w);
        return HostedProgress{p.running, double(p.frame)};
    };
    mainwin::timerHooks().Flash_Step = Flash_Step;
}

void Flash_Resync()
{
    for (auto &screen : renderState().screens) {
        if (!screen)
            continue;
        for (auto &form : screen->forms) {
            if (!form)
                continue;
            for (const auto &container : form->containers())
                if (auto *f = dynamic_cast<FlashControl *>(container->WinFlashBox.existing()))
                    f->resync();
        }
    }
}

} // namespace qm::hosted::flash
