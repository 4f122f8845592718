/*
 * Carries out media commands given as text, such as open, put, play, status and close, on media
 * players. mciSendString hands a command to send, which splits it into words and picks a do
 * function by the first one; the outcome is a result code, with any answer in the reply text.
 * Devices live in MciState under their lower-case alias, and an open must have entered one before
 * the other verbs can find it. A device keeps its window and place, and applyWindow passes them to
 * the player, again for each device on Mci_Resync.
 */
#include "hosted/mci.h"

#include "platform/context.h"
#include "platform/files.h"

#include <optional>

namespace qm::hosted {

namespace {

// The words of a command: blanks (and tabs) separate them; a word in double
// quotes may hold blanks.
QStringList words(const QString &command)
{
    QStringList out;
    const qsizetype n = command.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = command.at(i);
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0)) {
            ++i;
            continue;
        }
        // Quotes count only at the start of a word. An empty pair gives an empty word, which still
        // takes a position, and an unclosed quote takes the rest of the command. So open "C:\My
        // Film.avi" alias A gives four words.
        if (c == u'"') {
            const qsizetype end = command.indexOf(u'"', i + 1);
            if (end < 0) {
                out << command.mid(i + 1);
                break;
            }
            out << command.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        qsizetype j = i;
        while (j < n) {
            const QChar d = command.at(j);
            if (d == u' ' || d == u'\t' || d == u'\r' || d == u'\n' || d == QChar(0))
                break;
            ++j;
        }
        out << command.mid(i, j - i);
        i = j;
    }
    return out;
}

// The whole word must be a decimal number. "12ms", an empty word or a value beyond 64 bits gives
// no value, which lets callers tell a bad number from 0.
std::optional<int64_t> number(const QString &word)
{
    bool ok = false;
    const qlonglong v = word.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int64_t(v);
}

bool is(const QString &word, const char *keyword)
{
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

// The file an open names: a file URI, or a local path.
std::optional<QUrl> fileUri(const QString &element)
{
    if (element.isEmpty())
        return std::nullopt;
    // Strict parsing refuses a malformed URI instead of letting Qt mend it. An element without
    // this prefix is taken as a local path, even when it looks like another kind of address.
    if (element.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl u(element, QUrl::StrictMode);
        if (!u.isValid() || !u.isLocalFile())
            return std::nullopt;
        return u;
    }
    return QUrl::fromLocalFile(element);
}

// Shows the device's picture where its window and place say.
void applyWindow(MciDevice &d)
{
    if (!d.player)
        return;
    QRect place = d.place;
    // Until a put window gives a place, the picture stands at the container's top left in its own
    // size. While no valid size is known the place is empty; a later Mci_Resync asks for the size
    // again.
    if (!d.placed) {
        const QSize own = d.player->videoSize();
        place = QRect(QPoint(0, 0), own.isValid() ? own : QSize(0, 0));
    }
    d.view.apply(*d.player, d.parent, place);
}

QString modeText(media::PlayerState s)
{
    switch (s) {
    case media::PlayerState::Playing:
        return QStringLiteral("playing");
    case media::PlayerState::Paused:
        return QStringLiteral("paused");
    default:
        return QStringLiteral("stopped");
    }
}

// Reads the whole command before it looks at the table or makes a player, so errors of syntax come
// first. The device enters the table only after its open has succeeded or started, so an open that
// fails here leaves no alias behind.
int32_t doOpen(const QStringList &w)
{
    // open <element> type <device> alias <A> [wait] [shareable] [style child] [parent <h>]
    if (w.size() < 2)
        return Mci_Err_MissingValue;
    const std::optional<QUrl> uri = fileUri(w[1]);
    QString device, alias;
    HostHandle parent = 0;
    bool wait = false;
    for (qsizetype i = 2; i < w.size(); ++i) {
        const QString &k = w[i];
        // Takes the word after a keyword and moves i onto it, so that the loop does not read the
        // value as the next keyword. False means that the command ended too early.
        auto value = [&](QString &out) {
            if (i + 1 >= w.size())
                return false;
            out = w[++i];
            return true;
        };
        if (is(k, "type")) {
            if (!value(device))
                return Mci_Err_MissingValue;
        } else if (is(k, "alias")) {
            if (!value(alias))
                return Mci_Err_MissingValue;
        } else if (is(k, "wait")) {
            wait = true;
        } else if (is(k, "shareable")) {
        } else if (is(k, "style")) {
            QString style;
            if (!value(style))
                return Mci_Err_MissingValue;
            // The style is checked but not kept; it has no effect on the device.
            if (!is(style, "child") && !is(style, "popup") && !is(style, "overlapped"))
                return Mci_Err_BadKeyword;
        } else if (is(k, "parent")) {
            QString h;
            if (!value(h))
                return Mci_Err_MissingValue;
            const std::optional<int64_t> v = number(h);
            if (!v)
                return Mci_Err_BadNumber;
            // Not looked up here: applyWindow resolves the handle at each use, so a handle that
            // names nothing does not fail the open.
            parent = *v;
        } else {
            return Mci_Err_BadKeyword;
        }
    }
    // Without an alias no later command could name the device, not even to close it.
    if (alias.isEmpty())
        return Mci_Err_MissingValue;
    if (!device.isEmpty() && !is(device, "MPEGVideo") && !is(device, "Sequencer"))
        return Mci_Err_Unsupported;
    MciState &st = mciState();
    // Lower case here and in every lookup makes aliases independent of case: Moving1050 and
    // moving1050 are one device.
    const QString key = alias.toLower();
    if (st.devices.contains(key))
        return Mci_Err_AliasInUse;
    // Tested before a player is made, so a missing file or a directory fails with a text that
    // names the element as it was given.
    if (!uri || !file::isRegular(uri->toLocalFile())) {
        st.Mci_LastError = QStringLiteral("no such file: ") + w[1];
        return Mci_Err_CannotOpen;
    }
    auto d = std::make_shared<MciDevice>();
    d->alias = alias;
    d->device = device.isEmpty() ? QStringLiteral("MPEGVideo") : device;
    d->uri = *uri;
    d->parent = parent;
    d->player = media::mediaBackend().createPlayer();
    if (!d->player)
        return Mci_Err_CannotOpen;
    if (!wait) {
        // Ready later: nothing waits here (status A ready tells).
        applyWindow(*d);
        if (!d->player->startOpen(*uri)) {
            st.Mci_LastError = d->player->openError();
            return Mci_Err_CannotOpen;
        }
        // The device is entered while its open may still be running. Should that fail later, the
        // entry stays, and send answers further commands with the open's error until the alias is
        // closed.
        st.devices.insert(key, d);
        return Mci_Ok;
    }
    QString error;
    // The open waits and lets the event loop run: the table is looked at
    // again afterwards.
    if (!d->player->open(*uri, &error)) {
        st.Mci_LastError = error;
        return Mci_Err_CannotOpen;
    }
    MciState &after = mciState();
    // A command run by the event loop during the wait may have taken the alias. The device already
    // in the table stays, and this open closes its own player and gives way.
    if (after.devices.contains(key)) {
        d->player->close();
        return Mci_Err_AliasInUse;
    }
    applyWindow(*d);
    after.devices.insert(key, d);
    return Mci_Ok;
}

int32_t doClose(const QStringList &w)
{
    if (w.size() < 2)
        return Mci_Err_MissingValue;
    if (is(w[1], "all")) {
        Mci_CloseAll();
        return Mci_Ok;
    }
    MciState &st = mciState();
    const auto it = st.devices.find(w[1].toLower());
    if (it == st.devices.end())
        return Mci_Err_UnknownDevice;
    // This reference keeps the device alive once erase drops the table's own. Erasing before the
    // close means that code run by the close no longer finds the alias.
    const std::shared_ptr<MciDevice> d = it.value();
    st.devices.erase(it);
    if (d->player)
        d->player->close();
    return Mci_Ok;
}

int32_t doStatus(MciDevice &d, const QStringList &w, QString &reply)
{
    if (w.size() < 3)
        return Mci_Err_MissingValue;
    const QString &what = w[2];
    if (is(what, "ready")) {
        reply = d.player->openState() == media::OpenState::Open ? QStringLiteral("true") : QStringLiteral("false");
        return Mci_Ok;
    }
    // While the open runs the player is not asked for its values: the mode is "not ready", length
    // and position are 0. Other words fall through to the keyword error below.
    if (d.player->openState() == media::OpenState::Opening) {
        if (is(what, "mode")) {
            reply = QStringLiteral("not ready");
            return Mci_Ok;
        }
        if (is(what, "length") || is(what, "position")) {
            reply = QStringLiteral("0");
            return Mci_Ok;
        }
    }
    if (is(what, "mode")) {
        reply = modeText(d.player->state());
    } else if (is(what, "length")) {
        const int64_t len = d.player->duration();
        // A negative duration is answered as 0, so callers can compute with the reply.
        reply = QString::number(len < 0 ? 0 : len);
    } else if (is(what, "position")) {
        reply = QString::number(d.player->position());
    } else {
        return Mci_Err_BadKeyword;
    }
    return Mci_Ok;
}

int32_t doWhere(MciDevice &d, const QStringList &w, QString &reply)
{
    if (w.size() < 3)
        return Mci_Err_MissingValue;
    // Both words answer the picture's own size from 0 0, not its place in the window: a 320 x 240
    // video gives "0 0 320 240", and one without a size "0 0 0 0".
    if (is(w[2], "destination") || is(w[2], "source")) {
        const QSize s = d.player->videoSize();
        const int vw = s.isValid() ? s.width() : 0, vh = s.isValid() ? s.height() : 0;
        reply = QStringLiteral("0 0 %1 %2").arg(vw).arg(vh);
        return Mci_Ok;
    }
    if (is(w[2], "window")) {
        // A device without a put window answers "0 0 0 0", although applyWindow shows it in its
        // own size.
        const QRect r = d.placed ? d.place : QRect();
        reply = QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
        return Mci_Ok;
    }
    return Mci_Err_BadKeyword;
}

int32_t doPut(MciDevice &d, const QStringList &w)
{
    // put A window at l t w h
    if (w.size() < 3)
        return Mci_Err_MissingValue;
    if (!is(w[2], "window") && !is(w[2], "destination"))
        return Mci_Err_BadKeyword;
    // A put without a place is accepted and changes nothing.
    if (w.size() == 3)
        return Mci_Ok;
    if (!is(w[3], "at"))
        return Mci_Err_BadKeyword;
    // Eight words make a full command, as in put A window at 10 20 320 240: the verb, the alias,
    // two keywords and four numbers.
    if (w.size() != 8)
        return Mci_Err_MissingValue;
    int64_t v[4];
    for (int k = 0; k < 4; ++k) {
        const std::optional<int64_t> n = number(w[4 + k]);
        // The limit keeps the casts to int and the later shift by the container's origin far from
        // overflow.
        if (!n || *n < -1000000 || *n > 1000000)
            return Mci_Err_BadNumber;
        v[k] = *n;
    }
    // Left and top may be negative, since an overflowing picture starts outside its container; a
    // size may not.
    if (v[2] < 0 || v[3] < 0)
        return Mci_Err_BadNumber;
    // For destination the numbers are checked but not stored, so the picture stays where it was.
    if (is(w[2], "window")) {
        d.place = QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
        d.placed = true;
        applyWindow(d);
    }
    return Mci_Ok;
}

int32_t doSet(MciDevice &d, const QStringList &w)
{
    if (w.size() < 4)
        return Mci_Err_MissingValue;
    if (is(w[2], "time")) {
        if (w.size() != 5 || !is(w[3], "format"))
            return Mci_Err_BadKeyword;
        // Milliseconds are the one unit here, so there is nothing to store; other formats are
        // refused.
        if (is(w[4], "ms") || is(w[4], "milliseconds"))
            return Mci_Ok;
        return Mci_Err_Unsupported;
    }
    if (is(w[2], "speed")) {
        const std::optional<int64_t> n = number(w[3]);
        if (!n)
            return Mci_Err_BadNumber;
        if (*n <= 0 || *n > 100000)
            return Mci_Err_Unsupported;
        // The speed is given in thousandths: 1000 is rate 1.0, 500 is 0.5, and the upper limit of
        // 100000 is rate 100.
        d.player->setRate(double(*n) / 1000.0);
        return Mci_Ok;
    }
    if (is(w[2], "audio")) {
        // set A audio all on | off
        const QString &last = w.back();
        // The last word alone decides, so "audio all off" and "audio off" both mute the whole
        // device.
        if (is(last, "on") || is(last, "off")) {
            d.player->setMuted(is(last, "off"));
            return Mci_Ok;
        }
        return Mci_Err_BadKeyword;
    }
    return Mci_Err_BadKeyword;
}

int32_t doSetAudio(MciDevice &d, const QStringList &w)
{
    if (w.size() < 3)
        return Mci_Err_MissingValue;
    if (is(w[2], "on") || is(w[2], "off")) {
        if (w.size() != 3)
            return Mci_Err_BadKeyword;
        d.player->setMuted(is(w[2], "off"));
        return Mci_Ok;
    }
    if (is(w[2], "volume")) {
        if (w.size() != 5 || !is(w[3], "to"))
            return Mci_Err_MissingValue;
        const std::optional<int64_t> n = number(w[4]);
        if (!n)
            return Mci_Err_BadNumber;
        if (*n < 0 || *n > 1000)
            return Mci_Err_Unsupported;
        // Volume runs from 0 to 1000 and reaches the player as 0.0 to 1.0: "setaudio A volume to
        // 250" sets 0.25.
        d.player->setVolume(double(*n) / 1000.0);
        return Mci_Ok;
    }
    return Mci_Err_BadKeyword;
}

// Reads all its words before it touches the player, so a bad word leaves the playback as it was.
int32_t doPlay(MciDevice &d, const QStringList &w)
{
    std::optional<int64_t> from;
    bool repeat = false;
    for (qsizetype i = 2; i < w.size(); ++i) {
        if (is(w[i], "from")) {
            if (i + 1 >= w.size())
                return Mci_Err_MissingValue;
            from = number(w[++i]);
            if (!from)
                return Mci_Err_BadNumber;
            if (*from < 0)
                return Mci_Err_Unsupported;
        } else if (is(w[i], "repeat")) {
            repeat = true;
        } else {
            return Mci_Err_BadKeyword;
        }
    }
    // A plain play keeps the looping chosen earlier, as it may only continue a paused device. A
    // play with from but without repeat turns looping off.
    if (repeat || from) {
        d.repeat = repeat;
        d.player->setLooping(repeat);
    }
    // The seek comes before play, so that playback begins at the new position.
    if (from)
        d.player->seek(*from);
    d.player->play();
    return Mci_Ok;
}

int32_t doSeek(MciDevice &d, const QStringList &w)
{
    if (w.size() < 4 || !is(w[2], "to"))
        return Mci_Err_MissingValue;
    if (is(w[3], "start")) {
        d.player->seek(0);
        return Mci_Ok;
    }
    if (is(w[3], "end")) {
        const int64_t len = d.player->duration();
        // With a negative duration the end is not known, and the seek goes to 0.
        d.player->seek(len < 0 ? 0 : len);
        return Mci_Ok;
    }
    const std::optional<int64_t> n = number(w[3]);
    if (!n)
        return Mci_Err_BadNumber;
    if (*n < 0)
        return Mci_Err_Unsupported;
    d.player->seek(*n);
    return Mci_Ok;
}

int32_t send(const QString &command, QString &reply)
{
    const QStringList w = words(command);
    if (w.isEmpty())
        return Mci_Err_UnknownCommand;
    const QString &verb = w[0];
    // Open and close are handled before the device lookup: an open has no device yet, and a close
    // must still work on a device whose open failed.
    if (is(verb, "open"))
        return doOpen(w);
    if (is(verb, "close"))
        return doClose(w);
    // Checked before the alias, so a misspelt verb is answered as an unknown command and not as an
    // unknown device.
    static const char *const deviceVerbs[] = {"status", "where", "put",  "set",    "setaudio",
                                              "play",   "pause", "stop", "resume", "seek"};
    bool known = false;
    for (const char *v : deviceVerbs)
        known = known || is(verb, v);
    if (!known)
        return Mci_Err_UnknownCommand;
    if (w.size() < 2)
        return Mci_Err_MissingValue;
    // A copy: a command never removes the device it acts on, but keeps it
    // alive in any case.
    const std::shared_ptr<MciDevice> dev = mciState().devices.value(w[1].toLower());
    if (!dev || !dev->player)
        return Mci_Err_UnknownDevice;
    MciDevice &d = *dev;
    if (d.player->openState() == media::OpenState::Failed) {
        // Its open (started without waiting) failed: only a close is taken.
        mciState().Mci_LastError = d.player->openError();
        return Mci_Err_CannotOpen;
    }
    if (is(verb, "status"))
        return doStatus(d, w, reply);
    if (is(verb, "where"))
        return doWhere(d, w, reply);
    if (is(verb, "put"))
        return doPut(d, w);
    if (is(verb, "set"))
        return doSet(d, w);
    if (is(verb, "setaudio"))
        return doSetAudio(d, w);
    if (is(verb, "play"))
        return doPlay(d, w);
    if (is(verb, "seek"))
        return doSeek(d, w);
    // The verbs left are pause, resume and stop, which take the alias and nothing more.
    if (w.size() != 2)
        return Mci_Err_BadKeyword;
    if (is(verb, "pause")) {
        d.player->pause();
    } else if (is(verb, "resume")) {
        d.player->play();
    } else { // stop: holds where it stands
        d.player->pause();
    }
    return Mci_Ok;
}

} // namespace

MciState &mciState()
{
    return ctx().get<MciState>();
}

int32_t mciSendString(const QString &command, QString *reply)
{
    QString out;
    const int32_t rc = send(command, out);
    // The reply is overwritten on errors too, usually with an empty text, so a caller does not
    // read the answer of an earlier command.
    if (reply) {
        if (out.size() > Mci_ReplyMax)
            out.truncate(Mci_ReplyMax);
        *reply = out;
    }
    return rc;
}

// Also keeps the code in Mci_Result for later readers; a direct mciSendString leaves that value
// alone.
int32_t Mci_Send(const QString &command, QString *reply)
{
    const int32_t rc = mciSendString(command, reply);
    mciState().Mci_Result = rc;
    return rc;
}

QString Mci_AliasOf(int16_t screen, int16_t layer, int16_t window)
{
    QString a = QStringLiteral("Moving") + QString::number(screen);
    // From screen 10 on the dash keeps aliases apart. Without it screen 10, layer 1, window 5 and
    // screen 1, layer 0, window 15 would both be Moving10150; with it the first is Moving10-150.
    if (screen >= 10)
        a += u'-';
    return a + QString::number(layer) + QString::number(window) + u'0';
}

// The table keeps the ownership: the pointer must not be held beyond a close of the alias or any
// call that may run one. Null means that no such device is open.
MciDevice *Mci_Device(const QString &alias)
{
    return mciState().devices.value(alias.toLower()).get();
}

void Mci_Resync()
{
    // A copy: nothing here closes a device, but the table is not walked
    // while players are called.
    const auto all = mciState().devices;
    // Repeating this is cheap, because the device's view passes on only what changed since the
    // last time.
    for (const auto &d : all)
        applyWindow(*d);
}

void Mci_CloseAll()
{
    MciState &st = mciState();
    // The table is emptied before the first player closes, so a command that runs during a close
    // finds no devices and cannot change the list being walked. The moved list keeps the devices
    // alive until the end.
    const auto all = std::move(st.devices);
    st.devices.clear();
    for (const auto &d : all) {
        if (d->player)
            d->player->close();
    }
}

} // namespace qm::hosted
