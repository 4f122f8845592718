#include "consoles/mediawin.h"

#include "hosted/media/mediaplayer.h"
#include "platform/context.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QWidget>

#include <QDir>
#include <QUrl>

namespace qm::consoles {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

} // namespace

MediaWinState &mediaWin()
{
    return ctx().get<MediaWinState>();
}

void MediaWin_Error(const QString &message)
{
    if (auto box = mediaWin().hooks.Error_Box)
        box(message);
    else
        QM_ProPlay_MsgBox_Info(message, MB_Warning, text(1));
}

QString MediaWin_Filter()
{
    const QString dvd = QStringLiteral("*.dat;*.vob;*.avi;*.rm;*.rmvb;*.ram;*.mpg;*.mpeg;*.mpe;*.m1v;*.m2v;"
                                       "*.mpv2;*.mp2v;*.ogm;*.divx;");
    const QString wmv = QStringLiteral("*.wmv;*.wmp;*.wm;*.asf;*.asx;*.wma;*.rpm;*.ra;*.rt;*.rp;*.smi;*.smil;"
                                       "*.mov;*.qt");
    const QString mp3 = QStringLiteral("*.mp3;*.mpa;*.mp2;*.m1a;*.m2a");
    const QString mid = QStringLiteral("*.mid;*.rmi;*.mp4;*.aac;*.ogg;*.cda");
    const QString wav = QStringLiteral("*.wav;*.ape;*.ac3;*.dts");
    const QString file = text(429);
    // The first entry lists every kind (".mp4" comes twice: the dialog takes it).
    return text(423) + u'|' + dvd + wmv + QStringLiteral(";*.gif;") + mp3 + u';' + mid + u';' + wav +
           QStringLiteral(";*.mp4|") + text(424) + u'(' + dvd + QStringLiteral("*.mp4;)|") + dvd +
           QStringLiteral("*.mp4;|") + text(425) + u'(' + wmv + QStringLiteral(")|") + wmv + u'|' +
           text(426) + QStringLiteral("(*.gif)|*.gif;|") + QStringLiteral("mp3") + file + u'(' + mp3 +
           QStringLiteral(")|") + mp3 + u'|' + QStringLiteral("mid") + file + u'(' + mid +
           QStringLiteral(")|") + mid + QStringLiteral(";|") + QStringLiteral("wav") + file + u'(' + wav +
           QStringLiteral(")|") + wav + QStringLiteral(";|") + text(432) + QStringLiteral("(*.*)|*.*|");
}

MediaPlayList::MediaPlayList() = default;

MediaPlayList::~MediaPlayList()
{
    drop();
}

void MediaPlayList::setVideoWindow(QWidget *parent, const QRect &place)
{
    parent_ = parent;
    place_ = place;
    if (player_)
        player_->setVideoWindow(parent, place);
}

void MediaPlayList::setVideoPlace(const QRect &place)
{
    place_ = place;
    if (player_)
        player_->setVideoPlace(place);
}

void MediaPlayList::drop()
{
    if (!player_)
        return;
    player_->close();
    // A player waiting for its file is let go by the wait that holds it.
    if (!opening_)
        player_.reset();
}

void MediaPlayList::Play(const QStringList &files)
{
    ++generation_;
    files_ = files;
    failures_.clear();
    index_ = -1;
    if (opening_) {
        // The open under way fails at once; its wait then starts this list.
        player_->close();
        return;
    }
    drop();
    advance();
}

void MediaPlayList::Close()
{
    ++generation_;
    files_.clear();
    index_ = -1;
    drop();
    if (changed)
        changed();
}

void MediaPlayList::Poll()
{
    // A file that stopped on its own (at its end, or broken on the way) makes
    // way for the next one.
    if (opening_ || !player_ || player_->state() != media::PlayerState::Stopped ||
        index_ + 1 >= files_.size())
        return;
    advance();
}

void MediaPlayList::advance()
{
    opening_ = true;
    while (index_ + 1 < files_.size()) {
        ++index_;
        const uint64_t generation = generation_;
        const QString file = files_.at(index_);
        // The new player takes the picture over from the one before: made
        // first, then the old one goes.
        std::unique_ptr<media::MediaPlayer> next = media::mediaBackend().createPlayer();
        next->setVideoWindow(parent_, place_);
        if (player_)
            player_->close();
        player_ = std::move(next);
        QString why;
        const bool opened = player_->open(QUrl::fromLocalFile(QDir::cleanPath(file)), &why);
        if (generation != generation_) {
            // Play or Close ran during the wait: index_ and files_ are theirs.
            player_->close();
            continue;
        }
        if (opened) {
            player_->play();
            break;
        }
        failures_ << file + QStringLiteral(": ") + why;
    }
    opening_ = false;
    // Nothing open (every file failed, or closed during the wait): no player.
    if (player_ && player_->state() == media::PlayerState::Stopped && !player_->atEnd())
        player_.reset();
    if (changed)
        changed();
}

MediaWinAfter MediaWin_Menu(MediaPlayList &list, int16_t entry)
{
    switch (entry) {
    case 0: {
        // Built at each open, so that it follows the language in force.
        const MediaOpenAsk ask{MediaWin_Filter(), text(423)};
        auto choose = mediaWin().hooks.Files_Choose;
        const std::optional<QStringList> chosen = choose ? choose(ask) : std::nullopt;
        if (chosen && !chosen->isEmpty())
            list.Play(*chosen);
        return MediaWinAfter::Stay;
    }
    case 1:
        list.Close();
        return MediaWinAfter::Stay;
    case 3:
        return MediaWinAfter::Unload;
    default:
        return MediaWinAfter::Stay;
    }
}

} // namespace qm::consoles
