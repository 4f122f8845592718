/*
 * Plays the video of a window through one media player and keeps the table that finds each graph
 * by screen, layer and window. Opening takes two steps: RenderFile starts it, and Opened, asked
 * again until it stops answering Pending, takes up the result and sets rendered_. Until then
 * running, seeking and placing do not reach the player, though the owner is remembered. The graphs
 * are shared pointers in HostedState, so one taken out of the table lives on while a caller still
 * holds it.
 */
#include "hosted/filtergraph.h"

#include "hosted/hoststate.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "platform/files.h"
#include "render/picturebox.h"

#include <QUrl>

#include <cmath>
#include <stdexcept>

namespace qm::hosted {

HostedState &hostedState()
{
    return ctx().get<HostedState>();
}

namespace {

// The screen is the highest part of the key, so dividing a key by LayerCount * WinTableSlots gives
// the screen back; Win_MediaControl_Redim relies on this. The range check keeps two different
// slots from sharing a key.
int32_t graphKey(int w, int layer, int s)
{
    if (s < 0 || s >= ScreenSlots || layer < 0 || layer >= LayerCount || w < 0 || w >= WinTableSlots)
        throw std::out_of_range("Subscript out of range");
    return (s * LayerCount + layer) * WinTableSlots + w;
}

} // namespace

FilterGraph::FilterGraph() : player_(media::mediaBackend().createPlayer()) {}

FilterGraph::~FilterGraph()
{
    // The picture goes with the graph, unless the next graph of the window
    // has taken the view over (the next file of a play list).
    ReleaseWindow();
    if (player_) {
        player_->close();
        player_->setVideoVisible(false);
    }
}

void FilterGraph::HoldWindow(HostHandle owner)
{
    // An earlier hold is let go first, since overwriting held_ would leave that view held. An
    // owner without a widget then leaves the graph holding nothing.
    ReleaseWindow();
    const HostWindow w = Host_ResolveWindow(owner);
    if (!w.widget)
        return;
    held_ = media::VideoView::of(w.widget);
    held_->holdWindow();
}

void FilterGraph::ReleaseWindow(bool onceShown)
{
    // held_ is a QPointer and turns null when the view is destroyed, so a late release does not
    // touch a dead view.
    if (held_)
        held_->releaseWindow(onceShown);
    held_ = nullptr;
}

bool FilterGraph::RenderFile(const QString &file, QString *error)
{
    // Cleared before any check, so that a failed call does not leave the previous file answering
    // as open.
    rendered_ = false;
    opening_ = false;
    why_.clear();
    const auto fail = [&](const QString &why) {
        why_ = why;
        if (error)
            *error = why;
        return false;
    };
    // rendered_ can only become true after this check has passed, which is why methods that test
    // rendered_ use player_ without a null test.
    if (!player_)
        return fail(QStringLiteral("no media player"));
    QUrl uri;
    if (file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        uri = QUrl(file, QUrl::StrictMode);
    else
        uri = QUrl::fromLocalFile(file);
    if (!uri.isValid() || !uri.isLocalFile() || !file::isRegular(uri.toLocalFile()))
        return fail(QStringLiteral("no such file: ") + file);
    if (!player_->startOpen(uri))
        return fail(player_->openError());
    opening_ = true;
    return true;
}

// Once done or failed, the answer stays the same until the next RenderFile: rendered_ or the kept
// why_ supplies it without asking the player again.
FilterGraph::Open FilterGraph::Opened(QString *error)
{
    if (rendered_)
        return Open::Done;
    if (opening_) {
        switch (player_->openState()) {
        case media::OpenState::Opening:
            return Open::Pending;
        case media::OpenState::Open: {
            opening_ = false;
            rendered_ = true;
            state_ = Graph_Stopped;
            const QSize own = player_->videoSize();
            // Replaces a place set while the file was opening, so SetWindowPosition has to follow
            // the open to last. Without a valid video size the place is empty.
            place_ = QRect(QPoint(0, 0), own.isValid() ? own : QSize(0, 0));
            placed_ = false;
            return Open::Done;
        }
        default:
            opening_ = false;
            why_ = player_->openError();
            if (why_.isEmpty())
                why_ = QStringLiteral("the file cannot be played");
            break;
        }
    }
    if (error)
        *error = why_;
    return Open::Failed;
}

void FilterGraph::Run()
{
    if (!rendered_)
        return;
    // A running graph at the end of its file stays there, as the old one did.
    if (state_ == Graph_Running && player_->atEnd())
        return;
    player_->play();
    state_ = Graph_Running;
}

void FilterGraph::Pause()
{
    if (!rendered_)
        return;
    player_->pause();
    state_ = Graph_Paused;
}

void FilterGraph::Stop()
{
    if (!rendered_)
        return;
    // The position is kept, not rewound; only state_ tells a stopped graph from a paused one.
    player_->pause();
    state_ = Graph_Stopped;
}

int32_t FilterGraph::GetState() const
{
    if (!rendered_)
        return Graph_Stopped;
    // Stopped and paused are answered as recorded, because the player is merely paused in both.
    // Only a running graph can have changed by itself and needs the player's word.
    if (state_ != Graph_Running)
        return state_;
    switch (player_->state()) {
    case media::PlayerState::Playing:
        return Graph_Running;
    case media::PlayerState::Paused:
        return Graph_Paused;
    default:
        return player_->atEnd() ? Graph_Running : Graph_Stopped;
    }
}

void FilterGraph::setOwner(HostHandle owner)
{
    owner_ = owner;
    if (rendered_)
        applyWindow();
}

void FilterGraph::SetWindowPosition(int32_t left, int32_t top, int32_t width, int32_t height)
{
    place_ = QRect(left, top, std::max(0, width), std::max(0, height));
    placed_ = true;
    if (rendered_)
        applyWindow();
}

QSize FilterGraph::VideoSize() const
{
    return rendered_ ? player_->videoSize() : QSize();
}

void FilterGraph::applyWindow()
{
    view_.apply(*player_, owner_, place_);
}

void FilterGraph::Resync()
{
    if (rendered_ && owner_ != 0)
        applyWindow();
}

void FilterGraph::setVolume(int32_t hundredthsDb)
{
    volume_ = std::clamp(hundredthsDb, -10000, 0);
    // -2000 gives 10^-1, an amplitude of 0.1. The lowest value would still give 0.00001, so it is
    // sent as exact silence.
    if (player_)
        player_->setVolume(volume_ <= -10000 ? 0.0 : std::pow(10.0, double(volume_) / 2000.0));
}

double FilterGraph::Duration() const
{
    if (!rendered_)
        return 0;
    const int64_t d = player_->duration();
    return d < 0 ? 0.0 : double(d) / 1000.0;
}

double FilterGraph::CurrentPosition() const
{
    if (!rendered_)
        return 0;
    // At the end the length is answered in place of the player's own position, unless the length
    // is unknown (negative).
    if (player_->atEnd() && player_->duration() >= 0)
        return double(player_->duration()) / 1000.0;
    return double(player_->position()) / 1000.0;
}

void FilterGraph::setCurrentPosition(double seconds)
{
    if (!rendered_ || !std::isfinite(seconds))
        return;
    // NaN and infinity are turned away above because the conversion to an integer needs a finite
    // value. The upper bound fits int64_t, and a negative time seeks to 0.
    const double ms = std::clamp(seconds * 1000.0, 0.0, 9.0e15);
    player_->seek(int64_t(nearestInt(ms)));
    // A running graph plays on from there, also after it had reached the end.
    if (state_ == Graph_Running)
        player_->play();
}

bool FilterGraph::setRate(double rate)
{
    if (!player_ || !std::isfinite(rate) || rate <= 0)
        return false;
    rate_ = rate;
    player_->setRate(rate);
    return true;
}

void FilterGraph::setRepeat(bool on)
{
    if (player_)
        player_->setLooping(on);
}

bool FilterGraph::AtEnd() const
{
    return rendered_ && player_->atEnd();
}

FilterGraph *Win_MediaControl(int w, int layer, int s)
{
    const int32_t key = graphKey(w, layer, s);
    HostedState &st = hostedState();
    const auto it = st.graphs.find(key);
    return it == st.graphs.end() ? nullptr : it->second.get();
}

std::shared_ptr<FilterGraph> Win_MediaControl_New(int w, int layer, int s)
{
    const int32_t key = graphKey(w, layer, s);
    // The old graph leaves the table before the new player is created, and is destroyed then
    // unless someone else holds it.
    Win_MediaControl_Release(w, layer, s);
    auto g = std::make_shared<FilterGraph>();
    hostedState().graphs[key] = g;
    return g;
}

std::shared_ptr<FilterGraph> Win_MediaControl_Take(int w, int layer, int s)
{
    const int32_t key = graphKey(w, layer, s);
    HostedState &st = hostedState();
    const auto it = st.graphs.find(key);
    if (it == st.graphs.end())
        return nullptr;
    // Moved out before the erase, so that removing the entry does not destroy the graph.
    std::shared_ptr<FilterGraph> g = std::move(it->second);
    st.graphs.erase(it);
    return g;
}

void Win_MediaControl_Release(int w, int layer, int s)
{
    // Taken out of the table first, then released.
    Win_MediaControl_Take(w, layer, s).reset();
}

void Win_MediaControl_Redim(int16_t n)
{
    HostedState &st = hostedState();
    for (auto it = st.graphs.begin(); it != st.graphs.end();) {
        // With n = 2, graphs of screens 3 and up go and those of 0 to 2 stay. erase returns the
        // next valid iterator, so only the other branch steps on.
        if (it->first / (LayerCount * WinTableSlots) > n)
            it = st.graphs.erase(it);
        else
            ++it;
    }
}

} // namespace qm::hosted
