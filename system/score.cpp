/*
 * Polls up to three serial devices and passes on what they send: scores to items of the current
 * page, meter readings or plain text to Job_Value, counts to Counter_Text. Each timer tick enters
 * QM_Program_Score_Com with mode 0, which runs pollPass under the Score_Busy flag; pollPass walks
 * the slots that are in use and due, opens a closed port and picks the handling by work mode
 * first, then by variant. Mode 1 touches no port and only returns what earlier passes left in
 * Job_Value. Buffers, poll times and countdowns live in ScoreState, so they carry over from pass
 * to pass. Sys_Score_Install has to run before the timer reaches any of this.
 */
#include "system/score.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"
#include "services/textproc.h"
#include "system/serialport.h"
#include "system/shift.h"

#include <QTimer>

namespace qm::system {

namespace {

bool digitOrBlank(char c)
{
    return c == ' ' || (c >= '0' && c <= '9');
}

// Leading blanks, then digits up to the first other character.
int scoreValue(const char *p)
{
    int i = 0, v = 0;
    // " 12" gives 12, "1 2" gives 1 because the inner blank ends the number, and three blanks give
    // 0.
    while (i < 3 && p[i] == ' ')
        ++i;
    for (; i < 3 && p[i] >= '0' && p[i] <= '9'; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// Reads p[0] to p[9], so the caller must have ten bytes left. p[8] may hold any value and is not
// looked at.
bool validFrame(const char *p)
{
    return p[0] == 0 && p[9] == 0x0D && digitOrBlank(p[1]) && digitOrBlank(p[2]) && digitOrBlank(p[3]) &&
           p[4] >= '0' && p[4] <= '9' && digitOrBlank(p[5]) && digitOrBlank(p[6]) && digitOrBlank(p[7]);
}

QString meterReading(uint8_t high, uint8_t low, uint8_t tenths)
{
    // The top bit of high is the sign, the other 15 bits are the size: 81 02 with tenths 5 is 1 *
    // 256 + 2 = 258, shown as "-258.5".
    const int whole = (high & 0x7F) * 256 + low;
    return (high & 0x80 ? QStringLiteral("-") : QString()) + QString::number(whole) + u'.' +
           QString::number(tenths);
}

// Item 0 of window w on the current page, when it exists as a text item
// (kind "01" or blank).
QString *scoreItem(int window)
{
    LayoutState &lay = layout();
    PageRecord &rec = lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen);
    const int k = itemSlot(0, window);
    // Asked before FileInfo and FileText, so an empty slot is never read as an item.
    if (!rec.hasItem(k))
        return nullptr;
    const QString kind = rec.FileInfo(k).left(2).trimmed();
    if (!kind.isEmpty() && kind != u"01")
        return nullptr;
    return &rec.FileText(k);
}

struct Block {
    int interval = 0, port = 1, baud = 19200, parity = 0;
    bool inUse = false;
};

Block blockOf(int n)
{
    const QString &m = mainwin::cfg().Opt_ModeString;
    // Blocks start at columns 201, 211 and 221. Within the first, 201-202 are the interval,
    // 203-204 the port, 205-206 the baud index, 207 the parity and 208 the in-use mark.
    const int c = 201 + 10 * n;
    Block b;
    b.interval = col::num(m, c, 2);
    b.port = col::num(m, c + 2, 2);
    if (b.port < 1)
        b.port = 1;
    b.baud = Score_BaudOfIndex(col::num(m, c + 4, 2));
    b.parity = col::num(m, c + 6, 1);
    b.inUse = col::get(m, c + 7, 1) == u"1";
    return b;
}

void scorePass(int n, QByteArray bytes)
{
    ScoreState &s = scoreState();
    QByteArray &buf = s.Job_Pending[size_t(n)];
    // New bytes go behind the rest of the last pass, so a frame split over two reads becomes whole
    // here.
    buf.append(bytes);
    ScoreFrame f;
    bool any = false;
    // Several frames may have piled up since the last poll. Each is acknowledged, and the later
    // ones overwrite the earlier, so the items end with the newest score.
    while (Score_TakeFrame(buf, f)) {
        any = true;
        if (QString *home = scoreItem(1))
            *home = QString::number(f.home);
        if (QString *guest = scoreItem(2))
            *guest = QString::number(f.guest);
        if (QString *set = scoreItem(11))
            *set = QStringLiteral("第") + f.set + QStringLiteral("局");
        // The set character becomes a number of two columns: '3' is written as "03" at columns 3
        // and 4.
        col::put(scoreClock().Score_Text, 3, 2, col::digits(f.set.unicode() - u'0', 2));
        QM_ProPlay_Com_Write(n + 1, QByteArray("\x0C\x31\x3D\x0D", 4));
    }
    // Without a complete frame the page is neither redrawn nor marked as modified.
    if (!any)
        return;
    LayoutState &lay = layout();
    if (sys().Play_State == 0 && mainwin::view().QM_Program_Screen_Show)
        mainwin::view().QM_Program_Screen_Show(lay.Cur_Screen);
    lay.Screen_Modified[size_t(lay.Cur_Screen)] = 1;
}

// One exchange with a counting device; false when the pass must end (stop).
bool counterAsk(ComDevice &dev, uint8_t d, bool clear, QByteArray &reply)
{
    // Emptied first, so that an answer from the device before can't be parsed as this one's.
    reply.clear();
    dev.exchange(Counter_Request(d, clear), clear ? 5 : 15, uint32_t(scoreState().Counter_WaitMs), reply, 64);
    // Looked at after the exchange, so a stop that arrives during the wait also ends the pass, and
    // the reply just read is dropped.
    return mainwin::playControl().Score_StopFlag != 1;
}

void counterPass(int n)
{
    ComState &cs = comState();
    ComDevice *dev = cs.Com_Handle[size_t(n + 1)].get();
    if (!dev || !dev->isOpen())
        return;
    mainwin::TimersState &t = mainwin::timers();
    // Counter_Miss has 101 entries, so device 100 is the highest number that may be used as an
    // index.
    const int last = std::min<int>(mainwin::startup().Com_SlotMax, 100);
    const int16_t screen = layout().Cur_Screen;
    bool changed = false;
    QByteArray reply;
    // A pending shift clears the devices before their counts are read. The flag falls only after
    // the whole round; a stop halfway leaves it set, and the next pass starts again at device 0.
    if (t.Shift_Pending >= 1) {
        for (int d = 0; d <= last; ++d) {
            if (!counterAsk(*dev, uint8_t(d), true, reply))
                return;
        }
        t.Shift_Pending = 0;
        changed = true;
    }
    ScoreState &s = scoreState();
    int polled = 0, answered = 0;
    QString missing;
    for (int d = 0; d <= last; ++d) {
        ++polled;
        bool ok = false;
        if (s.Counter_Miss[size_t(d)] < 3) {
            if (!counterAsk(*dev, uint8_t(d), false, reply))
                return;
            int32_t count = 0;
            if (Counter_Parse(reply, count)) {
                ok = true;
                ++answered;
                QString &cell = textFields().Counter_Text(d, screen);
                const QString v = QString::number(count);
                // Only a text that differs counts as a change, so steady counts don't reach the
                // shift counters on every poll.
                if (cell != v) {
                    cell = v;
                    changed = true;
                }
            }
        }
        if (ok)
            s.Counter_Miss[size_t(d)] = 0;
        else
            missing += QString::number(d) + u' ';
    }
    // With devices 0 to 3 and no valid reply from 1 and 3 the panel reads "(2/4) 1 3 ". The cut at
    // 30 characters shortens a long list of missing devices.
    if (sys().Play_Showing == 0 && s.Status_Show)
        s.Status_Show((u'(' + QString::number(answered) + u'/' + QString::number(polled) + QStringLiteral(") ") +
                       missing)
                          .left(30));
    if (changed) {
        QM_ProPlay_LogDay_Count_Add(screen);
        QM_ProPlay_LogDay_Check();
    }
}

// A device of slot n + 1 that went away while it was open: reported once,
// from the event loop (the pass goes on), and tried again at its next due
// poll.
void reportVanished(int n)
{
    ComDevice *d = comState().Com_Handle[size_t(n + 1)].get();
    if (!d || !d->takeVanished())
        return;
    // The text is finished here and captured by value, so the later call doesn't need the device
    // object any more.
    const QString text = QM_ProPlay_Lang_Text(34702).arg(n + 1).arg(d->path());
    QTimer::singleShot(0, [text] { QM_ProPlay_MsgBox_Info(text, MB_Warning, QM_ProPlay_Lang_Text(1)); });
}

void pollPass()
{
    ScoreState &s = scoreState();
    const int32_t variant = sys().Sys_Variant;
    const bool console = sys().Sys_WorkMode == 7;
    for (int n = 0; n < 3; ++n) {
        const Block b = blockOf(n);
        if (!b.inUse)
            continue;
        const uint64_t now = clock::tick64();
        // The interval is in seconds: 5 makes the slot due again 5000 ms after the last poll.
        // Job_Polled lets the first poll through whatever the clock reads.
        if (s.Job_Polled[size_t(n)] && now < s.Job_LastPoll[size_t(n)] + uint64_t(b.interval) * 1000)
            continue;
        s.Job_Polled[size_t(n)] = true;
        // Stamped before the port is opened, so a port that fails to open is also retried only
        // after a full interval.
        s.Job_LastPoll[size_t(n)] = now;
        const ComDevice *h = comState().Com_Handle[size_t(n + 1)].get();
        // h serves this test only. Opening may change the slot's device, so later steps look it up
        // again by slot number.
        if (!h || !h->isOpen()) {
            if (QM_ProPlay_Com_Open(n + 1, b.port, b.baud, b.parity) == 1)
                continue;
        }
        if (!console && variant == 24) {
            counterPass(n);
            reportVanished(n);
            // A stop ends the pass for the remaining slots too, not just for this one.
            if (mainwin::playControl().Score_StopFlag == 1)
                return;
            continue;
        }
        // A meter frame needs its 19 bytes in one read. Console bytes may come in pieces, since
        // scorePass joins them.
        const int least = console ? 1 : (variant == 23 ? 19 : 1);
        // A valid meter frame sets the countdown to 30. The thirtieth later poll that gets here
        // without another one empties this device's entries, so old readings don't stay on show.
        if (s.Job_Stale[size_t(n)] > 0 && --s.Job_Stale[size_t(n)] == 0) {
            for (auto &row : textFields().Job_Value)
                row[size_t(n)].clear();
        }
        const int32_t waiting = QM_ProPlay_Com_InCount(n + 1);
        reportVanished(n);
        if (waiting < least)
            continue;
        const QByteArray bytes = QM_ProPlay_Com_Read(n + 1);
        reportVanished(n);
        if (bytes.size() < least)
            continue;
        if (console) {
            scorePass(n, bytes);
        } else if (variant == 23) {
            std::array<QString, 3> r;
            // A bad frame leaves the old readings in place and the countdown running.
            if (!Meter_Parse(bytes, r))
                continue;
            for (size_t k = 0; k < 3; ++k)
                textFields().Job_Value[k][size_t(n)] = r[k];
            s.Job_Stale[size_t(n)] = 30;
        } else {
            textFields().Job_Value[0][size_t(n)] = QM_Program_Dbcs_To_Text(bytes);
        }
    }
}

} // namespace

ScoreState &scoreState()
{
    return ctx().get<ScoreState>();
}

bool Score_TakeFrame(QByteArray &bytes, ScoreFrame &frame)
{
    const qsizetype n = bytes.size();
    for (qsizetype k = 0; k + Score_FrameLen <= n; ++k) {
        const char *p = bytes.constData() + k;
        if (!validFrame(p))
            continue;
        frame.home = scoreValue(p + 1);
        frame.guest = scoreValue(p + 5);
        frame.set = QChar(char16_t(p[4]));
        // Bytes in front of the frame go with it: with 3 stray bytes, a frame and 2 more bytes, 13
        // are removed and 2 stay.
        bytes.remove(0, k + Score_FrameLen);
        return true;
    }
    // Keep only a tail that may still become a frame: from its 00 byte on.
    qsizetype keep = n;
    // Starts up to n - 10 were already tried above, so only the last 9 positions can begin a cut
    // frame. With 25 bytes the search starts at 16; without a 00 byte there, the buffer ends
    // empty.
    for (qsizetype k = std::max<qsizetype>(0, n - Score_KeepMax); k < n; ++k) {
        if (bytes.at(k) == 0) {
            keep = k;
            break;
        }
    }
    bytes.remove(0, keep);
    return false;
}

bool Meter_Parse(const QByteArray &b, std::array<QString, 3> &r)
{
    if (b.size() < 19 || (uint8_t(b.at(0)) != 0x7E && uint8_t(b.at(1)) != 0xE7))
        return false;
    for (int k = 0; k < 3; ++k) {
        // The readings start at bytes 10, 13 and 16. The last one ends at byte 18, hence the
        // minimum of 19.
        const int at = 10 + 3 * k;
        r[size_t(k)] = meterReading(uint8_t(b.at(at)), uint8_t(b.at(at + 1)), uint8_t(b.at(at + 2)));
    }
    return true;
}

QByteArray Counter_Request(uint8_t device, bool clear)
{
    // Bytes not set below stay zero.
    QByteArray r(15, '\0');
    r[0] = char(0xA0);
    r[1] = char(0xA1);
    r[2] = char(device);
    r[3] = 0x01;
    r[4] = 0x05;
    r[10] = char(clear ? 0xF2 : 0xF5);
    r[9] = r[10];
    return r;
}

bool Counter_Parse(const QByteArray &b, int32_t &count)
{
    if (b.size() < 15 || uint8_t(b.at(0)) != 0xAF || uint8_t(b.at(1)) != 0x01)
        return false;
    // Three bytes, highest first: 01 02 03 is 65536 + 512 + 3 = 66051. The largest value,
    // 16777215, fits an int32_t. On failure count is left as it was.
    count = int32_t(uint8_t(b.at(6))) * 65536 + int32_t(uint8_t(b.at(7))) * 256 + uint8_t(b.at(8));
    return true;
}

int32_t Score_BaudOfIndex(int index)
{
    static constexpr int32_t list[] = {2400, 4800, 9600, 19200, 28800, 38400, 57600, 115200, 128000, 256000};
    return index >= 0 && index < 10 ? list[index] : 19200;
}

QString QM_Program_Score_Com(int16_t mode, const QString &tag)
{
    if (mode == 1) {
        // "2C" means device 1, entry 2. A missing or out-of-range character falls back to device 0
        // or entry 0, so both indexes stay inside Job_Value.
        int device = tag.isEmpty() ? 0 : tag.at(0).unicode() - u'1';
        if (device < 0 || device > 2)
            device = 0;
        int entry = tag.size() < 2 ? 0 : tag.at(1).unicode() - 65;
        if (entry < 0 || entry > JobValue_MaxEntry)
            entry = 0;
        const QString v = textFields().Job_Value[size_t(entry)][size_t(device)];
        if (v.isEmpty() && sys().Sys_Variant == 23)
            return QStringLiteral("0.0");
        return v;
    }
    ScoreState &s = scoreState();
    if (s.Score_Busy)
        return QString();
    s.Score_Busy = true;
    // A std::exception is caught here so that the flag below is still reset; otherwise each later
    // pass would return at once.
    try {
        pollPass();
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Info(QString::fromLocal8Bit(e.what()), 48, QM_ProPlay_Lang_Text(1));
    }
    s.Score_Busy = false;
    return QString();
}

void Sys_Score_Install()
{
    mainwin::timerHooks().Score_Com = [] { QM_Program_Score_Com(0, QString()); };
    mainwin::PlayControlHooks &h = mainwin::playControlHooks();
    h.Score_Stop = [later = h.Score_Stop] {
        if (later)
            later();
    };
    // The hook found at install time is kept and called last, so a handler set earlier still runs.
    // One assigned afterwards without such a chain would replace this one.
    h.Serial_PlayInit = [later = h.Serial_PlayInit] {
        ScoreState &s = scoreState();
        // The same upper limit as in counterPass, so each device that can be polled gets its entry
        // reset.
        const int last = std::min<int>(mainwin::startup().Com_SlotMax, 100);
        for (int d = 0; d <= last; ++d)
            s.Counter_Miss[size_t(d)] = 0;
        if (later)
            later();
    };
}

} // namespace qm::system
