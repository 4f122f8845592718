#include "mainwin/playclock.h"

#include "engine/playstart.h"
#include "engine/playstate.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "mainwin/shutdown.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/paths.h"
#include "render/controls.h"
#include "services/cmdrecord.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/netblock.h"
#include "services/playlog.h"
#include "services/textproc.h"

#include <algorithm>
#include <exception>

namespace qm::mainwin {

PlayClockHooks &playClockHooks()
{
    return ctx().get<PlayClockHooks>();
}

PlayClockState &playClock()
{
    return ctx().get<PlayClockState>();
}

namespace {

namespace nb = netblock;

constexpr int RecordWidth = 150;

template <class F, class... A> void call(const F &f, A &&...args)
{
    if (f)
        f(std::forward<A>(args)...);
}

uint8_t byteAt(const QByteArray &image, int i)
{
    return i >= 0 && i < image.size() ? uint8_t(image.at(i)) : uint8_t(0);
}

QString digits(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

// The bytes of a field as text of plain characters: one character a byte,
// anything but printable ASCII a blank (the columns hold digits and flags).
QString plainColumns(const QByteArray &image, int offset, int len)
{
    QString s(len, u' ');
    for (int i = 0; i < len; ++i) {
        const uint8_t b = byteAt(image, offset + i);
        if (b >= 0x20 && b < 0x7F)
            s[i] = QChar(b);
    }
    return s;
}

// A whole number of up to six characters, blanks around it allowed, a minus
// in front allowed; false when it is not one.
bool rectNumber(const QString &field, int32_t &value)
{
    const QString t = field.trimmed();
    if (t.isEmpty())
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t.at(i).unicode();
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && c == u'-'))
            return false;
    }
    bool ok = false;
    value = t.toInt(&ok);
    return ok;
}

// The file of bytes 100-199 as a path of this machine: native separators,
// a bare name in the copy folder.
QString entryPath(const QString &raw, const QString &copyFolder)
{
    if (raw.isEmpty())
        return raw;
    if (path::lastSeparator(raw) < 0)
        return copyFolder + raw;
    return path::toNative(raw);
}

void setState(ClockDecision &d, int16_t next)
{
    d.write = true;
    d.next = next;
    d.image[nb::State] = char(next);
}

ClockDecision &refuse(ClockDecision &d, int32_t text, const QString &arg)
{
    d.act = ClockAct::Refuse;
    d.status = text;
    d.statusArg = arg;
    setState(d, 0);
    return d;
}

ClockDecision &entry(ClockDecision &d, const ClockInput &in)
{
    const QByteArray &img = d.image;
    d.command = byteAt(img, nb::Kind) == 1;
    d.record = PlayClock_Record(img);
    d.code = CommandRecord_Code(d.record);
    d.mode = byteAt(img, nb::Mode);
    if (d.command) {
        // A command keeps no limit, whatever its play mode says.
        d.count = 1;
        d.closeFirst = d.code >= 14 && d.code <= 16;
        d.act = ClockAct::Entry;
        setState(d, 0);
        return d;
    }
    d.path = entryPath(NetBlock_Text(img, nb::Path, nb::PathLen), in.Sys_PathCopy);
    int16_t next = 0;
    if (d.mode == 1) {
        const QString text = NetBlock_Text(img, nb::Duration, nb::TimeLen);
        const int32_t seconds = PlayClock_TimeText(text);
        if (seconds < 0)
            return refuse(d, 30041, text);
        if (seconds == 0) {
            d.mode = 0;
            d.count = 1;
        } else {
            d.durationMs = uint64_t(seconds) * 1000;
            next = 41;
        }
    } else if (d.mode == 2) {
        d.count = -1;
    } else {
        d.count = std::max<int32_t>(byteAt(img, nb::Count), 1);
    }
    if (d.mode != 1 && d.mode != 2)
        next = in.Queue_Running == 1 ? int16_t(40) : int16_t(0);
    // The layout to come back to after a limited play: the one kept by a
    // limited play that still runs, else the addressed screen's own, else
    // the current document.
    const int16_t s = byteAt(img, nb::Screen);
    if (in.limitOn && !in.savedLayout.isEmpty())
        d.saved = in.savedLayout;
    else if (s >= 1 && s <= in.Screen_Count && size_t(s) < in.Screen_File.size() &&
             !in.Screen_File[size_t(s)].isEmpty())
        d.saved = in.Screen_File[size_t(s)];
    else
        d.saved = in.Sys_FileName;
    NetBlock_SetText(d.image, nb::Saved, nb::SavedLen, d.saved);
    d.act = ClockAct::Entry;
    setState(d, next);
    return d;
}

ClockDecision &limitEnd(ClockDecision &d)
{
    const QByteArray &img = d.image;
    const QString saved = NetBlock_Text(img, nb::Saved, nb::SavedLen);
    QString r(RecordWidth, u' ');
    r.replace(64, 3, digits(byteAt(img, nb::Screen), 3));
    r.replace(67, 3, digits(byteAt(img, nb::Extra), 3));
    if (saved.isEmpty()) {
        // Nothing to come back to: the screens stop.
        r[32] = u'1';
        r.replace(61, 2, QStringLiteral("02"));
        d.command = true;
        d.code = 2;
    } else {
        r[32] = u'0';
        r[33] = u'0';
        d.path = path::toNative(saved);
    }
    d.record = r;
    d.act = ClockAct::LimitEnd;
    setState(d, 0);
    return d;
}

ClockDecision &screenTable(ClockDecision &d)
{
    const QByteArray &img = d.image;
    const int count = byteAt(img, nb::ScreenCount);
    if (count == 0) {
        d.act = ClockAct::ScreenTable;
        setState(d, 0);
        return d;
    }
    if (count > nb::MaxScreens)
        return refuse(d, 30042, QString::number(count));
    std::vector<ClockScreen> screens;
    for (int s = 1; s <= count; ++s) {
        const QString info = plainColumns(img, nb::Screens + nb::ScreenCols * (s - 1), nb::ScreenCols);
        int32_t v[4] = {};
        for (int k = 0; k < 4; ++k) {
            if (!rectNumber(info.mid(k * 6, 6), v[k]))
                return refuse(d, 30043, QString::number(s));
        }
        if (v[2] < 1 || v[3] < 1)
            return refuse(d, 30043, QString::number(s));
        screens.push_back({info, QRect(v[0], v[1], v[2], v[3])});
    }
    d.screens = std::move(screens);
    d.act = ClockAct::ScreenTable;
    setState(d, 0);
    return d;
}

} // namespace

// ---- the decision -------------------------------------------------------------------

int32_t PlayClock_TimeText(const QString &text)
{
    if (text.size() != 8 || text.at(2) != u':' || text.at(5) != u':')
        return -1;
    int32_t part[3] = {};
    for (int k = 0; k < 3; ++k) {
        const char16_t a = text.at(k * 3).unicode(), b = text.at(k * 3 + 1).unicode();
        if (a < u'0' || a > u'9' || b < u'0' || b > u'9')
            return -1;
        part[k] = (a - u'0') * 10 + (b - u'0');
    }
    if (part[0] > 23 || part[1] > 59 || part[2] > 59)
        return -1;
    return part[0] * 3600 + part[1] * 60 + part[2];
}

QString PlayClock_Record(const QByteArray &image)
{
    QString r(RecordWidth, u' ');
    const uint8_t kind = byteAt(image, nb::Kind);
    r[32] = kind == 1 ? u'1' : u'0';
    if (kind != 1) {
        const uint8_t fileKind = byteAt(image, nb::FileKind);
        r[33] = fileKind <= 9 ? QChar(u'0' + fileKind) : QChar(u'0');
    }
    // Codes above two digits are no code of the records: 99 is none.
    r.replace(61, 2, digits(std::min<int>(byteAt(image, nb::Code), 99), 2));
    r.replace(64, 3, digits(byteAt(image, nb::Screen), 3));
    r.replace(67, 3, digits(byteAt(image, nb::Extra), 3));
    return r;
}

QString PlayClock_StatusText(const ClockDecision &d)
{
    if (d.status == 0)
        return QString();
    return QM_ProPlay_Lang_Text(d.status).arg(d.statusArg);
}

ClockDecision PlayClock_Decide(const QByteArray &raw, const ClockInput &in)
{
    ClockDecision d;
    d.image = raw.left(kNetBlockSize);
    if (d.image.size() < kNetBlockSize)
        d.image.append(QByteArray(kNetBlockSize - d.image.size(), '\0'));
    d.state = byteAt(d.image, nb::State);
    d.next = d.state;
    switch (d.state) {
    case 20:
    case 21:
        return entry(d, in);
    case 30:
    case 31: {
        const QString text = NetBlock_Text(d.image, nb::StartTime, nb::TimeLen);
        const int32_t start = PlayClock_TimeText(text);
        if (start < 0)
            return refuse(d, 30040, text);
        d.startTime = text;
        if (d.state == 30) {
            // Nothing is carried out in this tick, even at the start time.
            d.act = ClockAct::Answer;
            setState(d, 31);
            return d;
        }
        const QTime &t = in.time;
        const int32_t now = t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -1;
        if (now >= start && now / 60 == start / 60)
            return entry(d, in);
        return d;
    }
    case 40:
        // A limit that this player does not keep (it started after the
        // limited play) is over.
        if (!in.limitOn || in.passesUsedUp)
            return limitEnd(d);
        return d;
    case 41:
        if (!in.limitOn || in.tick >= in.endTime)
            return limitEnd(d);
        return d;
    case 60:
        return screenTable(d);
    default:
        return d;
    }
}

// ---- the player's side -------------------------------------------------------------------

namespace {

int16_t screenCount()
{
    return std::clamp<int16_t>(layout().Screen_Count, 0, Max_Screen);
}

QString copyFolder()
{
    const QString &c = startup().Sys_PathCopy;
    return c.isEmpty() ? path::appPath() + QStringLiteral("copy/") : c;
}

bool passesUsedUp()
{
    for (int32_t left : playClock().Net_PassesLeft) {
        if (left > 0)
            return false;
    }
    return true;
}

ClockInput clockInput()
{
    const PlayClockState &c = playClock();
    const LayoutState &lay = layout();
    ClockInput in;
    in.time = clock::wallNow().time();
    in.tick = clock::tick64();
    in.Screen_Count = screenCount();
    in.Queue_Running = timers().Queue_Running;
    in.Sys_PathCopy = copyFolder();
    in.Sys_FileName = lay.Sys_FileName;
    const auto &recs = cfg().Screen_Rec;
    in.Screen_File.resize(size_t(in.Screen_Count) + 1);
    for (int16_t s = 1; s <= in.Screen_Count && s < recs.size(); ++s)
        in.Screen_File[size_t(s)] = recs.at(s).File1;
    in.limitOn = c.Net_LimitOn == 1;
    in.passesUsedUp = passesUsedUp();
    in.endTime = c.Net_EndTime;
    in.savedLayout = c.Net_SavedLayout;
    return in;
}

// Writes back byte 10 (and bytes 200-299 of the decision's image when
// given); a refusal means that a new entry came meanwhile.
bool writeBack(int16_t next, const QByteArray *saved = nullptr)
{
    NetBlockState &b = netBlock();
    if (b.Net_Block.size() < kNetBlockSize)
        b.Net_Block.append(QByteArray(kNetBlockSize - b.Net_Block.size(), '\0'));
    b.Net_Block[nb::State] = char(next);
    if (saved)
        b.Net_Block.replace(nb::Saved, nb::SavedLen, saved->mid(nb::Saved, nb::SavedLen));
    b.Net_BlockState = next;
    return QM_ProPlay_ShareNet_WriteBack();
}

void mainExit()
{
    if (const auto &exit = view().IDD_EXIT_Click)
        exit();
    else
        IDD_EXIT_Click();
}

// The queue player writes its configuration and goes on.
void queuePlayerSave()
{
    ExitState &ex = exitState();
    if (Sys_EditMode() != 3 || ex.Exit_Ended == 1)
        return;
    ex.Sys_ExitAction = 3;
    call(playClockHooks().Queue_Exit);
    mainExit();
    ex.Sys_ExitAction = 0;
}

void status(const ClockDecision &d)
{
    if (d.status != 0)
        QM_ProPlay_MsgBox_Info(PlayClock_StatusText(d), MB_Warning, QM_ProPlay_Lang_Text(1));
}

// The screens the limited entry plays on count their passes.
void countPasses(int16_t screen, int32_t passes)
{
    PlayClockState &c = playClock();
    const int16_t n = screenCount();
    c.Net_PassesLeft.assign(size_t(n) + 1, -1);
    const int16_t first = screen >= 1 && screen <= n ? screen : int16_t(1);
    const int16_t last = screen >= 1 && screen <= n ? screen : n;
    for (int16_t s = first; s <= last; ++s) {
        if (!Screen_Disabled(s))
            c.Net_PassesLeft[size_t(s)] = passes;
    }
}

void carryOut(const ClockDecision &d)
{
    PlayClockState &c = playClock();
    NetBlockState &b = netBlock();
    c.Net_EntryKind = byteAt(d.image, nb::Kind);
    b.Net_PeerInfo[0] = NetBlock_Text(d.image, nb::Peer, nb::PeerLen);
    // The command may end the program: the block is answered first.
    if (d.closeFirst)
        writeBack(0);
    if (!d.command)
        playLog().Play_LogText = d.record;
    c.Net_LimitOn = 0;
    c.Net_PassesLeft.clear();
    const bool done = QM_ProPlay_Play_Command_Do(1, d.path, d.record);
    c.Net_PlayMode = d.mode;
    c.Net_PlayCount = d.count;
    int16_t next = d.next;
    if (!d.command && !done)
        next = 0; // the file did not play: no limit to keep
    const int16_t screen = byteAt(d.image, nb::Screen);
    if (next == 40) {
        countPasses(screen, d.count);
    } else if (next == 41) {
        // The deadline counts from the start of the play.
        c.Net_EndTime = clock::tick64() + d.durationMs;
    }
    if (next == 40 || next == 41) {
        c.Net_LimitOn = 1;
        c.Net_LimitScreen = screen;
        c.Net_SavedLayout = d.saved;
    }
    writeBack(next, d.command ? nullptr : &d.image);
}

void limitOver(const ClockDecision &d)
{
    PlayClockState &c = playClock();
    netBlock().Net_PeerInfo[0] = NetBlock_Text(d.image, nb::Peer, nb::PeerLen);
    c.Net_LimitOn = 0;
    c.Net_PassesLeft.clear();
    c.Net_SavedLayout.clear();
    if (!d.command)
        playLog().Play_LogText = d.record;
    QM_ProPlay_Play_Command_Do(1, d.path, d.record);
    writeBack(0);
}

// How long the screens have to carry their stops out before the screen
// table is replaced.
constexpr uint64_t TableStopMs = 2000;

void replaceTable(const std::vector<ClockScreen> &table)
{
    LayoutState &lay = layout();
    ConfigState &cf = cfg();
    // Every screen stopped first (told so TableStopMs before): the tables of
    // a screen are made anew.
    for (int16_t s = 1; s <= screenCount(); ++s) {
        if (play::Screen_Playing(s) != 0)
            QM_ZPlaying_Play_Stop(s, 0);
    }
    const int16_t n = int16_t(table.size());
    const int16_t old = lay.Screen_Count;
    const bool changed = n != old;
    if (changed) {
        screenTables().Screen_CountTimer = old;
        lay.Screen_Count = n;
        if (lay.Cur_Screen > n)
            lay.Cur_Screen = n;
    }
    for (int16_t s = 1; s <= n; ++s) {
        const ClockScreen &row = table[size_t(s - 1)];
        ScreenRecord &r = cf.Screen_Rec[s];
        r.ScreenInfo = r.ScreenInfo.leftJustified(ScreenInfo_Width, u' ');
        r.ScreenInfo.replace(0, nb::ScreenCols, row.info);
        r.Name = QM_ProPlay_Lang_Text(1516) + QString::number(s);
        r.Left = row.rect.left();
        r.Top = row.rect.top();
        r.Width = row.rect.width();
        r.Height = row.rect.height();
    }
    if (const auto &add = startupHooks().Screen_Add)
        add(changed ? 0 : 1);
    else if (changed)
        QM_Global_Screen_Redim();
    playControl().Play_PlaceKept = 0;
    Screen_Playing();
    call(startupHooks().Screen_List);
    lay.Sys_LoadShow = -1;
    playClock().Net_LimitOn = 0;
    playClock().Net_PassesLeft.clear();
}

// The engine's pass end: a screen that the limited entry plays on has played
// its last page once more.
bool passEnd(int16_t s)
{
    PlayClockState &c = playClock();
    if (c.Net_LimitOn != 1 || netBlock().Net_BlockState != 40)
        return false;
    if (s < 0 || size_t(s) >= c.Net_PassesLeft.size())
        return false;
    int32_t &left = c.Net_PassesLeft[size_t(s)];
    if (left < 0)
        return false;
    if (left > 0)
        --left;
    return left == 0;
}

} // namespace

void QM__MDI_Play_Clock()
{
    PlayClockState &c = playClock();
    if (c.Clock_Running == 1)
        return;
    c.Clock_Running = 1;
    SysGlobals &g = sys();
    // Play_CmdSource goes back to 0 once the call ends, also after an error,
    // when this call set it (a queue entry of the queue manager's may be
    // running under this tick with its own mark).
    struct Done {
        bool marked = false;
        ~Done()
        {
            playClock().Clock_Running = 0;
            if (marked)
                sys().Play_CmdSource = 0;
        }
    } done;
    const auto mark = [&] {
        done.marked = true;
        g.Play_CmdSource = 1;
    };
    ClockAct act = ClockAct::None;
    try {
        if (c.Table_Waiting) {
            if (clock::tick64() < c.Table_Due)
                return;
            mark();
            act = ClockAct::ScreenTable;
            c.Table_Waiting = false;
            const std::vector<ClockScreen> table = std::move(c.Table_Pending);
            c.Table_Pending.clear();
            replaceTable(table);
            writeBack(0);
            queuePlayerSave();
            return;
        }
        if (!QM_ProPlay_ShareNet_Read(0))
            return;
        const ClockDecision d = PlayClock_Decide(netBlock().Net_Block, clockInput());
        act = d.act;
        switch (d.act) {
        case ClockAct::None:
            return;
        case ClockAct::Answer:
            c.Net_StartTime = d.startTime;
            writeBack(31);
            return;
        case ClockAct::Refuse:
            mark();
            status(d);
            writeBack(0);
            return;
        case ClockAct::Entry:
            mark();
            if (d.state == 31)
                c.Net_StartTime = d.startTime;
            carryOut(d);
            break;
        case ClockAct::LimitEnd:
            mark();
            limitOver(d);
            break;
        case ClockAct::ScreenTable:
            mark();
            if (!d.screens.empty() && g.Play_State > 0) {
                // The screens stop, and the table is taken once they have
                // (a later tick): nothing waits here.
                QM_ProPlay_Screen_Play_Key(2, 0);
                c.Table_Pending = d.screens;
                c.Table_Due = clock::tick64() + TableStopMs;
                c.Table_Waiting = true;
                return;
            }
            if (!d.screens.empty())
                replaceTable(d.screens);
            writeBack(0);
            break;
        }
        queuePlayerSave();
    } catch (const std::exception &e) {
        g.Net_Message = QString::fromLocal8Bit(e.what());
        if (done.marked)
            g.Play_CmdSource = 0;
        if (g.Sys_WorkMode != 5)
            QM_ProPlay_MsgBox_Info(g.Net_Message, MB_Warning, QM_ProPlay_Lang_Text(1));
        // The entry is not tried again at every tick.
        if (act != ClockAct::None) {
            try {
                writeBack(0);
            } catch (const std::exception &) {
            }
        }
    }
}

// ---- installation ----------------------------------------------------------------------

void PlayClock_Install()
{
    TimerHooks &th = timerHooks();
    th.QM__MDI_Play_Clock = [] { QM__MDI_Play_Clock(); };
    th.PlayLog_Add = [](int16_t code, const QString &, const QString &entry) {
        QM_ProPlay_PlayLog_Add(code, entry);
    };
    playControlHooks().PlayLog_End = [] { QM_ProPlay_PlayLog_Add(2, playLog().Play_LogText); };

    play::PlayHooks &ph = play::playState().hooks;
    // A pass end of the queue manager's (installed before) is kept; a second
    // installation does not count each pass twice.
    if (!playClock().Clock_Installed) {
        playClock().Clock_Installed = true;
        ph.Run_PassEnd = [before = ph.Run_PassEnd](int16_t s) {
            const bool ends = before && before(s);
            return passEnd(s) || ends;
        };
    }

    PlayLogHooks &lh = playLogHooks();
    lh.Screen_Count = [] { return screenCount(); };
    lh.Screen_Disabled = [](int16_t s) { return Screen_Disabled(s); };
    lh.Screen_Name = [](int16_t s) {
        const auto &recs = cfg().Screen_Rec;
        return s >= 0 && s < recs.size() ? recs.at(s).Name : QString();
    };
    lh.Sys_FileName = [] { return layout().Sys_FileName; };
    // The operator (User_Name, Cur_User) comes from the users module.

    CommandHooks &ch = commandHooks();
    ch.Screen_Count = [] { return screenCount(); };
    ch.Screen_Disabled = [](int16_t s) { return Screen_Disabled(s); };
    ch.Screen_Playing = [](int16_t s) { return play::Screen_Playing(s); };
    ch.Play_Request = [](int16_t s, int32_t request, int32_t mark) {
        play::Play_Request(s, request, mark);
        TimerPlayRun_Wake(s);
    };
    ch.Playing_Front = [](int16_t s) {
        call(playControlHooks().Playing_Create, s);
        call(playClockHooks().Playing_Raise, s);
    };
    ch.Cover_Hide = [](int16_t s) {
        const PlayControlHooks &h = playControlHooks();
        call(h.Playing_Create, s);
        call(h.Cover_Hide, s);
    };
    ch.Screen_Start = [](int16_t s) {
        play::Screen_Playing(s) = 1;
        // Its controls made for the layout it plays now, as every start of
        // play makes them: a document read meanwhile (the file list, a queue
        // entry) gets its three notice windows again.
        QM_Program_Screen_Controls(s, 0);
        QM_ZPlaying_Play_Start(s);
        play::Play_Timer(s, true);
    };
    ch.Screen_Stop = [](int16_t s) { QM_ZPlaying_Play_Stop(s, 0); };
    ch.Screen_Black = [](int16_t s) { Screen_Black(s); };
    ch.Page_Back = [](int16_t s) { QM_ProPlay_Screen_Play_Key(4, s); };
    ch.Page_Forward = [](int16_t s) { QM_ProPlay_Screen_Play_Key(5, s); };
    ch.Layout_Read = [](int16_t s, const QString &file) {
        // A document that did not read leaves the screen's record and the
        // current document's name as they were.
        const QString before = layout().Sys_FileName;
        if (!QM__MDI_Document_Read(s, file, before))
            return false;
        layout().Sys_FileName = file;
        cfg().Screen_Rec[s].File1 = file;
        return true;
    };
    ch.QM_Playing = [](int16_t mode, int16_t screen) { QM_Playing(mode, screen); };
    ch.Monitor_On = [](int16_t s) { call(play::playState().hooks.Monitor_On, s); };
    ch.Monitor_LowPower = [](int16_t s) { call(play::playState().hooks.Monitor_LowPower, s); };
    ch.Exit_Cause = [](int16_t cause) { exitState().Sys_ExitAction = cause; };
    ch.Queue_Exit = [] {
        if (const auto &q = playClockHooks().Queue_Exit)
            q();
        else
            mainExit();
    };
    ch.Main_Exit = [] { mainExit(); };
    ch.Opt_Log = [] { return cfg().Opt_Log == 1; };
}

} // namespace qm::mainwin
