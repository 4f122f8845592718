#include "hosted/mediaitem.h"

#include "engine/playstate.h"
#include "engine/playstep.h"
#include "hosted/filtergraph.h"
#include "hosted/hostframe.h"
#include "hosted/mci.h"
#include "layout/layoutmodel.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "render/itemdraw.h"
#include "services/globals.h"
#include "services/textproc.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::hosted;
using namespace qm::play;

namespace {

// Text of the message for a file that cannot be played.
constexpr int32_t Text_NoDecoder = 439;

struct MediaCall : HostCall {
    bool music = false;
    bool repeat = false;
    int32_t count = 1;
    int32_t n = 1; // number of the file of the list, from 1
    QString file;  // file n, found on this machine
    QString alias;
    // The graph of the file before, kept until the next file of the list
    // shows, so that its last picture stays in between.
    std::shared_ptr<FilterGraph> previous;
};

QString &fileInfo(const MediaCall &c)
{
    QString &info = layout().Page_Rec(c.page, c.screen).FileInfo(c.slot);
    fillTo(info, layout().File_InfoWidth[0]);
    return info;
}

QString &winState(const MediaCall &c)
{
    QString &s = Win_State(c.window, c.layer, c.screen);
    fillTo(s, 100);
    return s;
}

QString fileOf(const MediaCall &c)
{
    const QString stored = QM_Program_List_Item(c.path, c.n);
    return path::resolve(stored, {layout().Screen_Path.at(size_t(c.screen))});
}

// A device is open under the window's alias (also one still opening, or
// whose open failed).
bool aliasOpen(const MediaCall &c)
{
    return Mci_Device(c.alias) != nullptr;
}

// The window plays the screen's timed music (the system timer marked it
// when it started the music, and clears the mark when the music's time is over).
bool ownsMusic(const MediaCall &c)
{
    return Win_MusicOwner(c.window, c.layer, c.screen) == 1;
}

void setContainerVisible(const MediaCall &c, bool on)
{
    if (c.container)
        c.container->setVisible(on);
}

// The numbers of a "where" reply: the third is the width, the fourth the height.
QSize whereSize(const QString &reply)
{
    const QString text = reply.left(reply.indexOf(QChar(0)) < 0 ? reply.size() : reply.indexOf(QChar(0)));
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return QSize();
    return QSize(int(textValue(parts[2])), int(textValue(parts[3])));
}

using Key = std::tuple<int16_t, int16_t, int16_t>; // screen, layer, window
constexpr int OpenPollMs = 20; // how often the files being opened are looked at

Key keyOf(const MediaCall &c)
{
    return {c.screen, c.layer, c.window};
}

// The open of o is done (ready or failed): no longer Pending.
bool openDone(const MediaCall &c, MediaOpen &o)
{
    if (o.graph)
        return o.graph->Opened() != FilterGraph::Open::Pending;
    QString reply;
    return Mci_Send(QStringLiteral("status ") + c.alias + QStringLiteral(" ready"), &reply) != Mci_Ok ||
           reply == u"true";
}

// The file cannot be played: its box, and the item is closed.
bool cannotPlay(MediaCall &c, FilterGraph *graph)
{
    if (graph)
        graph->ReleaseWindow();
    Host_Fail(c, Text_NoDecoder, c.file);
    *c.mode = Host_Close;
    return false;
}

bool openedShow(MediaCall &c, MediaOpen &o);

// The first half of a first show: the host frame, and the open of file n
// started; the show goes on once the file is ready (at once when it is so
// already). False when the file cannot be opened (the mode is then -1 and
// the caller closes).
bool firstShow(MediaCall &c)
{
    const int16_t s = c.screen, L = c.layer, w = c.window;
    MediaOpen o{c.page, c.item, c.n, clock::tick64(), c.file, nullptr, std::move(c.previous)};
    // Nothing is live in the window while the file opens.
    Win_TimeStart(w, L, s) = -1;
    int16_t frame = 3;
    QM_Program_Item_Draw(s, c.page, w, c.item, frame);
    Host_ReadRect(c);
    const HostHandle handle = Host_WindowHandle(c.container);

    bool started = false;
    if (!c.music) {
        o.graph = Win_MediaControl_New(w, L, s);
        o.graph->HoldWindow(handle);
        started = o.graph->RenderFile(c.file);
    } else {
        setContainerVisible(c, false);
        if (aliasOpen(c))
            Mci_Send(QStringLiteral("Close ") + c.alias);
        const QString device =
            c.file.right(3).toLower() == u"cda" ? QStringLiteral("Sequencer") : QStringLiteral("MPEGVideo");
        MciState &st = mciState();
        st.Mci_Command = QStringLiteral("open ") + QUrl::fromLocalFile(c.file).toString(QUrl::FullyEncoded) +
                         QStringLiteral(" type ") + device + QStringLiteral(" Alias ") + c.alias +
                         QStringLiteral(" shareable style child parent ") + QString::number(handle);
        started = Mci_Send(st.Mci_Command) == Mci_Ok;
    }
    if (!started)
        return cannotPlay(c, o.graph.get());

    // The window's item goes on while the next file of its list opens (the
    // refresh checks marked it finished before they asked for the next).
    int32_t &fs = Win_FileState(w, L, s);
    if (fs == -1)
        fs = 1;
    if (openDone(c, o))
        return openedShow(c, o);
    // The file is ready later: nothing waits for it. The show goes on
    // (Media_Settle) once it is.
    MediaItemState &st = mediaItemState();
    st.opening[keyOf(c)] = std::move(o);
    if (!st.poll && QCoreApplication::instance()) {
        st.poll = std::make_unique<QTimer>();
        st.poll->setInterval(OpenPollMs);
        QObject::connect(st.poll.get(), &QTimer::timeout, [] { Media_Settle(); });
    }
    if (st.poll && !st.poll->isActive())
        st.poll->start();
    return true;
}

// The second half of a first show, once the open of o is done: the file
// placed and started. False when it cannot be played (the mode is then -1
// and the caller closes).
bool openedShow(MediaCall &c, MediaOpen &o)
{
    struct Drop {
        MediaOpen &o;
        ~Drop() { o.previous.reset(); }
    } drop{o};
    const int16_t s = c.screen, L = c.layer, w = c.window;
    const HostHandle handle = Host_WindowHandle(c.container);
    const std::shared_ptr<FilterGraph> graph = o.graph;
    QSize content;
    if (graph) {
        if (graph->Opened() != FilterGraph::Open::Done)
            return cannotPlay(c, graph.get());
        content = QSize(graph->Width(), graph->Height());
    } else {
        QString ready;
        if (Mci_Send(QStringLiteral("status ") + c.alias + QStringLiteral(" ready"), &ready) != Mci_Ok ||
            ready != u"true")
            return cannotPlay(c, nullptr);
        Mci_Send(QStringLiteral("where ") + c.alias + QStringLiteral(" destination"), &mciState().Mci_Return);
        content = whereSize(mciState().Mci_Return);
    }

    // Place.
    const QRect place = Host_PlaceFor(c, content);
    if (graph) {
        graph->setWindowStyle(WS_CHILD | WS_CLIPCHILDREN);
        graph->setOwner(handle);
        graph->SetWindowPosition(place.left(), place.top(), place.width(), place.height());
    } else {
        MciState &st = mciState();
        st.Mci_Command = QStringLiteral("put %1 window at %2 %3 %4 %5")
                             .arg(c.alias)
                             .arg(place.left())
                             .arg(place.top())
                             .arg(place.width())
                             .arg(place.height());
        Mci_Send(st.Mci_Command);
    }

    // Length in hundredths of a second.
    int32_t length = 0;
    if (graph) {
        length = nearestInt(graph->Duration() * 100.0);
    } else {
        Mci_Send(QStringLiteral("set ") + c.alias + QStringLiteral(" time format ms"));
        Mci_Send(QStringLiteral("status ") + c.alias + QStringLiteral(" length"), &mciState().Mci_Return);
        length = nearestInt(textValue(mciState().Mci_Return) / 10.0);
    }

    // Volume.
    QString &info = fileInfo(c);
    const int32_t v = columns(info, 58, 1) == u"1" ? 0 : Column_Number(info, 55, 3);
    if (graph) {
        graph->setVolume(v != 0 ? -(100 - v) * 50 : -10000);
    } else if (v != 0) {
        Mci_Send(QStringLiteral("setaudio ") + c.alias + QStringLiteral(" on "));
        Mci_Send(QStringLiteral("setaudio ") + c.alias + QStringLiteral(" volume to ") +
                 QString::number(v * 10));
    } else {
        Mci_Send(QStringLiteral("setaudio ") + c.alias + QStringLiteral(" off "));
    }

    // Start and end: those of the item for the first file, the whole file
    // for the others.
    int32_t start = 0, end = length;
    if (c.n == 1) {
        setColumns(info, 31, 8, zeroPadded(length, 8));
        end = Column_Number(info, 47, 8);
        if (end < 1 || end > length) {
            end = length;
            setColumns(info, 47, 8, zeroPadded(end, 8));
        }
        start = Column_Number(info, 39, 8);
        if (start > length) {
            start = 0;
            setColumns(info, 39, 8, zeroPadded(0, 8));
        }
    }
    QString &ws = winState(c);
    setColumns(ws, 31, 8, zeroPadded(length, 8));
    setColumns(ws, 39, 8, zeroPadded(start, 8));
    setColumns(ws, 47, 8, zeroPadded(end, 8));

    // Play.
    if (graph) {
        graph->setRepeat(c.repeat && start <= 0 && end >= length);
        graph->Run();
        graph->setCurrentPosition(double(start) / 100.0);
    } else {
        Mci_Send(QStringLiteral("play ") + c.alias + QStringLiteral(" from ") +
                 QString::number(int64_t(start) * 10) + (c.repeat ? QStringLiteral(" Repeat") : QString()));
    }

    // Speed: 16 is about the normal speed, 1 twice as fast; 0 and anything
    // outside 1 .. 30 (a document written elsewhere) play at the file's own
    // rate rather than at a rate of nought or below.
    const int32_t speed = Column_Number(info, 62, 3);
    if (speed >= 1 && speed <= 30) {
        if (graph)
            graph->setRate(double(31 - speed) / 15.0);
        else
            Mci_Send(QStringLiteral("set ") + c.alias + QStringLiteral(" speed ") +
                     QString::number((31 - speed) * 66));
    }

    Win_TimeStart(w, L, s) = start;
    Host_Shown(c, c.file);
    if (graph)
        graph->ReleaseWindow(true); // once its first picture shows
    return true;
}

// Closes the window's file. True when the next file of the list is to be
// shown (the mode is then 0).
bool closeStep(MediaCall &c)
{
    const int16_t s = c.screen, L = c.layer, w = c.window;
    std::shared_ptr<FilterGraph> graph = Win_MediaControl_Take(w, L, s);
    mediaItemState().opening.erase(keyOf(c)); // an open under way is let go
    if (graph)
        graph->Stop();
    if (aliasOpen(c))
        Mci_Send(QStringLiteral("Close ") + c.alias);
    if (qm::Screen_Playing(s) == 0) {
        Host_Ended(c);
        return false;
    }
    if (c.n < c.count) {
        c.n += 1;
        setColumns(winState(c), 28, 3, zeroPadded(c.n, 3));
        // The window's file state stays as it is while the next file opens:
        // at 0 the engine, stepping the window while the file opens, would
        // load the item anew from its first file.
        *c.mode = Host_Show;
        c.file = fileOf(c);
        c.previous = std::move(graph);
        return true;
    }
    if (Screen_MusicItem(s) != -1 && ownsMusic(c)) {
        Screen_MusicItem(s) = -1;
        return false;
    }
    if (c.music)
        setContainerVisible(c, true);
    Host_Ended(c);
    return false;
}

void playAgain(MediaCall &c)
{
    const int16_t s = c.screen, L = c.layer, w = c.window;
    // The current file's own start, end and length (the item's for the first).
    const QString &from = c.n == 1 ? fileInfo(c) : winState(c);
    const int32_t start = Column_Number(from, 39, 8);
    const int32_t end = Column_Number(from, 47, 8);
    const int32_t length = Column_Number(from, 31, 8);
    // Without a seek the file repeats by itself from its beginning.
    const bool seek = !(start <= 0 && end >= length && c.repeat);
    if (!c.music) {
        if (FilterGraph *g = Win_MediaControl(w, L, s)) {
            if (seek) {
                g->setCurrentPosition(double(start) / 100.0);
            } else {
                if (g->AtEnd())
                    g->setCurrentPosition(0);
                g->Run();
            }
        }
    } else {
        QString cmd = QStringLiteral("play ") + c.alias;
        if (seek)
            cmd += QStringLiteral(" from ") + QString::number(int64_t(start) * 10);
        if (c.repeat)
            cmd += QStringLiteral(" Repeat");
        Mci_Send(cmd);
    }
    Win_TimeStart(w, L, s) = start;
}

void label(MediaCall &c)
{
    Host_PrintLabel(c, Host_KindColour(c.music ? QStringLiteral("09") : QStringLiteral("07")),
                    Media_LabelText(c.path, c.n));
}

// Runs the call's mode; with opened, a first show goes on from its file's
// open (the second half) instead of starting it.
void act(MediaCall &c, MediaOpen *opened = nullptr)
{
    const int16_t s = c.screen, L = c.layer, w = c.window;
    Host_Run(c, c.file, [&] {
        switch (*c.mode) {
        case Host_Show:
            if (MediaOpen *o = std::exchange(opened, nullptr))
                return !openedShow(c, *o); // could not play: close
            return !firstShow(c); // could not open: close
        case Host_Close:
            return closeStep(c); // true: the next file of the list
        case Host_Resume:
            if (!c.music) {
                if (FilterGraph *g = Win_MediaControl(w, L, s))
                    g->Run();
            } else {
                Mci_Send(QStringLiteral("play ") + c.alias);
            }
            Win_HostPaused(w, L, s) = 0;
            return false;
        case Host_Pause:
            if (!c.music) {
                if (FilterGraph *g = Win_MediaControl(w, L, s))
                    g->Pause();
            } else {
                Mci_Send(QStringLiteral("pause ") + c.alias);
            }
            Win_HostPaused(w, L, s) = 1;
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

QString Media_LabelText(const QString &list, int32_t n)
{
    QString text = path::fileName(QM_Program_List_Item(list, n));
    const int32_t count = QM_Program_List_Count(list);
    if (count > 1)
        text += u'(' + QString::number(count) + u')';
    return text;
}

namespace {

// The handler's entry; false when nothing more is to be done.
bool enter(MediaCall &c, int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item, int16_t &mode)
{
    try {
        static_cast<HostCall &>(c) = Host_Entry(screen, layer, page, window, item, mode);
        c.alias = Mci_AliasOf(screen, layer, window);
        const QString &info = std::as_const(layout()).Page_Rec(page, screen).FileInfo(c.slot);
        const QString &kind = Win_Kind(window, layer, screen);
        c.music = kind == u"09" || (kind != u"07" && columns(info, 1, 2) == u"09");
        c.repeat = columns(info, 61, 1) == u"1";
        if (page == layout().Screen_PageCount(screen) + 2 && sys().Play_State == 1 &&
            columns(info, 30, 1) == u"1") {
            c.repeat = true;
            if (c.music && Screen_MusicItem(screen) == -1) {
                setContainerVisible(c, false);
                Win_FileState(window, layer, screen) = -1;
                return false;
            }
        }
        c.count = std::max<int32_t>(1, QM_Program_List_Count(c.path));
        c.n = Column_Number(Win_State(window, layer, screen), 28, 3);
        if (c.n < 1 || c.n > c.count)
            c.n = 1;
        if (mode != Host_Close)
            c.file = fileOf(c);
        else
            c.file = QM_Program_List_Item(c.path, c.n);
    } catch (const std::exception &e) {
        // Bad indices: nothing of the window can be reached to close it.
        return Host_EntryTrap(c, window, mode, e, c.file);
    }
    return true;
}

} // namespace

void QM_Program_Item_Media(int16_t screen, int16_t layer, int16_t page, int16_t window, int16_t item,
                           int16_t &mode)
{
    MediaCall c;
    if (enter(c, screen, layer, page, window, item, mode))
        act(c);
}

namespace qm::hosted {

MediaItemState &mediaItemState()
{
    return ctx().get<MediaItemState>();
}

int Media_Opening()
{
    return int(mediaItemState().opening.size());
}

void Media_Settle()
{
    // The rest of a first show is part of the play: it never runs the event loop.
    const play::PlayPath path("a media file's first show");
    MediaItemState &st = mediaItemState();
    // A copy of the keys: a show that goes on may open the next file of its list.
    std::vector<std::pair<Key, uint64_t>> opens;
    for (const auto &[key, o] : st.opening)
        opens.emplace_back(key, o.from);
    for (const auto &[key, from] : opens) {
        auto it = st.opening.find(key);
        if (it == st.opening.end() || it->second.from != from)
            continue; // let go meanwhile
        const auto [screen, layer, window] = key;
        MediaOpen &o = it->second;
        // The window let go of the file (its graph or its device went).
        const bool gone = o.graph ? Win_MediaControl(window, layer, screen) != o.graph.get()
                                  : Mci_Device(Mci_AliasOf(screen, layer, window)) == nullptr;
        if (gone) {
            st.opening.erase(it);
            continue;
        }
        MediaCall probe;
        probe.alias = Mci_AliasOf(screen, layer, window);
        if (!openDone(probe, o))
            continue;
        MediaOpen done = std::move(o);
        st.opening.erase(it);
        int16_t mode = Host_Show;
        MediaCall c;
        try {
            if (!enter(c, screen, layer, done.page, window, done.item, mode))
                continue;
            if (mode != Host_Show || c.n != done.n) {
                act(c);
                continue;
            }
            act(c, &done);
        } catch (const std::exception &e) {
            Host_EntryTrap(c, window, mode, e, done.file);
        }
    }
    if (st.opening.empty() && st.poll)
        st.poll->stop();
}

} // namespace qm::hosted
