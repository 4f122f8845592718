/*
 * Keeps the settings, scores and clock of the match console and carries out what its controls ask
 * for, without any window code. Most settings live in one fixed-width string, Score_Text: handlers
 * write their columns into it, Match_View reads them back, and Match_Load and IDD_EXIT_Click move
 * it from and to qmscore.cfg. Score and round handlers also change item texts on the current page
 * and redraw them. TimerList_Timer advances the clock that QM__PlayScore_Clock_Do starts, pauses
 * and stops. Match_Load has to run first, since it fills the round list and resets the clock.
 * Hooks in MatchState, where set, replace the real drawing, playing and message calls.
 */
#include "consoles/matchmodel.h"

#include "consoles/playbar.h"
#include "consoles/warnbox.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/fieldfile.h"
#include "mainwin/filecmds.h"
#include "mainwin/menus.h"
#include "mainwin/playcmd.h"
#include "mainwin/playcontrol.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "render/itemdraw.h"
#include "render/layers.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace qm::consoles {

MatchState &match()
{
    return ctx().get<MatchState>();
}

namespace {

// The settings' own columns (1-based), as in the header.
constexpr int Col_Kind = 1, Col_Round = 3, Col_Lock = 5, Col_Down = 6, Col_Console = 7;
// The window place takes five columns each (11 to 15, 16 to 20) and the three times eight each (21
// to 28, 29 to 36, 37 to 44). The two scores follow at 45 to 47 and 48 to 50. The ranges touch, so
// a wider value would run into its neighbour.
constexpr int Col_Left = 11, Col_Top = 16, Col_Match = 21, Col_Restart = 29, Col_Auto = 37;
constexpr int Kind_Count = 4;
// Windows on the current page that the console writes to: the two scores and the name of the
// round.
constexpr int16_t Slot_A = 1, Slot_B = 2, Slot_Round = 11;

// Returns the shared settings string itself, so a col::put through the reference changes the
// settings at once. The width is restored first, because all column access counts on a string of
// exactly Score_TextWidth characters.
QString &scoreText()
{
    QString &t = scoreClock().Score_Text;
    if (t.size() != Score_TextWidth)
        t = col::fixed(t, Score_TextWidth);
    return t;
}

// Zero means that loading is still going on. The setting handlers return early then, so that
// filling the controls from the settings does not write back into them.
bool loading()
{
    return sys().Sys_Loading == 0;
}

void errorBox(const QString &text)
{
    Console_WarningBox(match().hooks.Error_Box, text, QM_ProPlay_Lang_Text(1));
}

// Runs a handler, its errors into the warning box.
template <class F>
void trapped(F &&f)
{
    // A return inside the passed lambda ends just that handler. Exceptions not derived from
    // std::exception pass through.
    try {
        f();
    } catch (const std::exception &e) {
        errorBox(QString::fromLocal8Bit(e.what()));
    }
}

// Redraws one window of the current page, through the hook if one is set. The text has to be
// stored before this call, since only the window number is passed on.
void itemDraw(int16_t window, int16_t mode)
{
    const LayoutState &lay = layout();
    const MatchHooks &h = match().hooks;
    if (h.Item_Draw) {
        h.Item_Draw(lay.Cur_Screen, lay.Cur_Page, window, mode);
        return;
    }
    int16_t m = mode;
    QM_Program_Item_Draw(lay.Cur_Screen, lay.Cur_Page, window, 0, m);
}

// The draw mode for a changed item: 2 while Play_State is 1, otherwise 0.
int16_t playingMode()
{
    return sys().Play_State == 1 ? 2 : 0;
}

void screenKey(int16_t code, int16_t screen)
{
    const MatchHooks &h = match().hooks;
    if (h.Screen_Key)
        h.Screen_Key(code, screen);
    else
        QM_ProPlay_Screen_Play_Key(code, screen);
}

// The window slot exists on the current page.
bool windowThere(int16_t w)
{
    // The window count includes window 0, so a page needs at least three windows before slot 2
    // exists.
    const LayoutState &lay = layout();
    return w >= 0 && w < WinSlots && w < lay.Page_WinCount(lay.Cur_Page, lay.Cur_Screen);
}

// Gives the stored text of the window's first item by reference, so assigning to it changes the
// page. Callers check windowThere first; there is no range check here.
QString &itemText(int16_t w)
{
    LayoutState &lay = layout();
    return lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen).FileText(itemSlot(0, w));
}

const QString &itemInfo(int16_t w)
{
    const LayoutState &lay = layout();
    return lay.Page_Rec(lay.Cur_Page, lay.Cur_Screen).FileInfo(itemSlot(0, w));
}

// A score item is a text: kind "01" or none. Table cells ("14") and every
// other kind are left alone.
bool textItem(int16_t w)
{
    const QString kind = itemInfo(w).left(2);
    return kind.isEmpty() || kind == QLatin1String("  ") || kind == QLatin1String("01");
}

// Whole numbers are written without decimals: 3.0 gives "3", 2.5 gives "2.5". The 1e15 limit keeps
// the cast to qint64 within range.
QString numberText(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v);
}

// A window that is not on the page counts as 0, so the panel can still show the other side's
// score.
double windowValue(int16_t w)
{
    return windowThere(w) ? Score_Value(itemText(w)) : 0.0;
}

QString panelOf(double a, double b)
{
    return numberText(a) + u':' + numberText(b);
}

// Builds the panel text from the score columns instead of the windows. swapSides relies on this,
// as it sets the panel before the windows have changed places.
QString columnsPanel()
{
    const QString &t = scoreText();
    return QString::number(col::num(t, 45, 3)) + u':' + QString::number(col::num(t, 48, 3));
}

// Wraps after 24 hours, and negative input counts as zero: 90061 seconds leave 3661 after the
// modulo and give "01:01:01".
QString timeOfDay(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    seconds %= 86400;
    return QTime(0, 0).addSecs(static_cast<int>(seconds)).toString(QStringLiteral("HH:mm:ss"));
}

// A stored "HH:MM:SS" (nothing else) as a time of day.
std::optional<QTime> storedTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern alone would accept "24:00:00" or "12:75:00"; QTime rejects them here. Eight
    // blanks already fail the pattern, which is how an unset time is recognised.
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// Has to run after each change of Score_Rounds, because the round index is checked against
// Round_Entries. The choice goes back to -1, none, as an old index may now point to another name.
void roundsList()
{
    MatchState &st = match();
    st.Round_Entries = QM__PlayScore_Round_List(st.Score_Rounds);
    st.Round_Choice = -1;
}

} // namespace

// ---- the settings file ------------------------------------------------------------

QString Score_Rounds_Cap(const QString &rounds)
{
    qsizetype from = 0;
    for (int line = 1;; ++line) {
        const qsizetype at = rounds.indexOf(QLatin1String("\r\n"), from);
        if (at < 0)
            return rounds;
        // Cuts before the line break that ends the last allowed line. With a limit of 3, "A", "B",
        // "C", "D" would be cut at the third break, leaving "A", "B", "C" without a trailing
        // break.
        if (line == Score_RoundsMax)
            return rounds.left(at);
        from = at + 2;
    }
}

ScoreCfgRead ScoreCfg_Parse(const QByteArray &bytes)
{
    ScoreCfgRead r;
    const fieldfile::Parsed p = fieldfile::parse(bytes);
    const auto &lines = p.lines;
    // Three lines with at least 3, 2 and 2 fields are required before anything is taken over, so a
    // damaged file never yields some settings and not others. The first line is only counted, its
    // content is not used.
    const bool whole = lines.size() >= 3 && lines.at(0).size() >= 3 && lines.at(1).size() >= 2 &&
                       lines.at(2).size() >= 2;
    if (!whole) {
        r.errText = QM_ProPlay_Lang_Text(31881);
        return r;
    }
    // Shorter or longer stored text is brought to the fixed width, so that later column reads stay
    // in range.
    r.cfg.scoreText = col::fixed(lines.at(1).at(0), Score_TextWidth);
    r.cfg.fileName = lines.at(1).at(1);
    r.cfg.rounds = Score_Rounds_Cap(lines.at(2).at(0));
    r.ok = true;
    return r;
}

QByteArray ScoreCfg_Write(const ScoreCfg &cfg, const QString &productLine, const QString &versionText,
                          const QDateTime &when)
{
    QByteArray out = fieldfile::line({productLine + QStringLiteral(", PlayScore"), versionText, doc::generalDate(when)});
    out += fieldfile::line({col::fixed(cfg.scoreText, Score_TextWidth), cfg.fileName});
    // The empty second field is needed: ScoreCfg_Parse refuses a third line with fewer than two
    // fields.
    out += fieldfile::line({Score_Rounds_Cap(cfg.rounds), QString()});
    return out;
}

// Fails in two ways, both with ok unset and errText filled: the file could not be read, where
// missing tells an absent file from other errors, or its content was refused by ScoreCfg_Parse.
ScoreCfgRead ScoreCfg_Read(const QString &path)
{
    QByteArray bytes;
    const file::Result fr = file::readRegular(path, ScoreCfg_MaxBytes, bytes);
    if (!fr.ok()) {
        ScoreCfgRead r;
        r.missing = fr.status == file::Status::Missing;
        r.errText = QM_File_ErrorText(fr, ScoreCfg_MaxBytes);
        return r;
    }
    return ScoreCfg_Parse(bytes);
}

QString ScoreCfg_Save(const QString &path, const ScoreCfg &cfg, const QDateTime &when)
{
    const LayoutState &lay = layout();
    const file::SaveResult sr =
        file::saveWhole(path, ScoreCfg_Write(cfg, lay.Sys_ProductLine, lay.Sys_VersionText, when));
    if (sr.ok)
        return QString();
    // An empty result means success to the caller, so a failure without its own text gets a
    // general message instead.
    return sr.error.isEmpty() ? QM_ProPlay_Lang_Text(31882) : sr.error;
}

QString ScoreCfg_Path()
{
    return path::appPath() + QStringLiteral("qmscore.cfg");
}

// ---- values -------------------------------------------------------------------------

double Score_Value(const QString &text)
{
    // Takes the number at the start of the text and ignores what follows: " 12 pts" gives 12, ".5"
    // gives 0.5, and "pts 12" gives 0.
    static const QRegularExpression re(QStringLiteral("^\\s*([-+]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return 0.0;
    const double v = m.captured(1).toDouble();
    return std::isfinite(v) ? v : 0.0;
}

QPoint Match_Place(QPoint stored, QSize display, QSize window)
{
    QPoint p = stored;
    // Each axis is judged alone: a stored value from 1 up to the display size is kept, anything
    // else centres the window on that axis. For a 467 x 212 window on 1920 x 1080, a stored 0,300
    // becomes 726,300.
    if (p.x() < 1 || p.x() > display.width())
        p.setX((display.width() - window.width()) / 2);
    if (p.y() < 1 || p.y() > display.height())
        p.setY((display.height() - window.height()) / 2);
    return p;
}

// Turns the settings string into values for the controls, with a default for each column that does
// not hold a usable value. It is not a pure read: Score_Kind is set to the checked kind as well.
MatchView Match_View()
{
    MatchState &st = match();
    const QString &t = scoreText();
    MatchView v;
    const int32_t kind = col::num(t, Col_Kind, 2);
    v.kind = kind < 0 || kind >= Kind_Count ? int16_t(0) : int16_t(kind);
    st.Score_Kind = v.kind;
    v.plusShown = v.kind == 2 || v.kind == 3;
    v.matchTime = storedTime(col::get(t, Col_Match, 8)).value_or(QTime(0, 0, 0));
    v.restartTime = storedTime(col::get(t, Col_Restart, 8)).value_or(QTime(0, 0, 0));
    v.autoStart = storedTime(col::get(t, Col_Auto, 8));
    const int32_t round = col::num(t, Col_Round, 2);
    // Depends on Round_Entries being filled; with an empty list every stored round would fall back
    // to 0.
    v.round = round < 0 || round >= st.Round_Entries.size() ? int16_t(0) : int16_t(round);
    v.lock = col::get(t, Col_Lock, 1) == QLatin1String("1");
    v.countDown = col::get(t, Col_Down, 1) == QLatin1String("1");
    v.useConsole = col::get(t, Col_Console, 1) == QLatin1String("1");
    return v;
}

// Score_ClockState is 0 when stopped, 1 when running and 2 when paused. Start is offered only when
// stopped, and the score buttons only while the clock runs.
MatchButtons Match_Buttons()
{
    const int16_t state = scoreClock().Score_ClockState;
    MatchButtons b;
    b.start = state == 0;
    b.pause = state != 0;
    b.stop = state != 0;
    b.paused = state == 2;
    b.scores = state == 1;
    return b;
}

// ---- load and exit -----------------------------------------------------------------

bool Match_Load()
{
    MatchState &st = match();
    ScoreClockState &sc = scoreClock();
    const QString path = ScoreCfg_Path();
    const ScoreCfgRead r = ScoreCfg_Read(path);
    // A file that was not read gives blank settings, never half of one.
    sc.Score_Text = r.cfg.scoreText;
    st.Score_Rounds = r.cfg.rounds;
    st.Score_Document = r.ok ? r.cfg.fileName : QString();
    if (!r.ok) {
        const QString text = r.errText + u'\n' + path;
        const QString title = QM_ProPlay_Lang_Text(223);
        if (st.hooks.Cfg_Box)
            st.hooks.Cfg_Box(text, title);
        else
            QM_ProPlay_MsgBox_Info(text, MB_Stop, title);
    }
    // Comes before Match_View, which checks the stored round against this list.
    roundsList();
    st.Score_Kind = Match_View().kind;
    // The clock at load: stopped, frozen, nothing elapsed.
    sc.Score_ClockState = 0;
    sc.Score_ClockEnded = 1;
    sc.Score_ClockValue = 0;
    st.Icon_Phase = 0;
    st.Settings_Shown = false;
    // An invalid time keeps the first tick from treating a start time that passed before loading
    // as just reached.
    st.Tick_Last = QDateTime();
    st.Panel_Score = QStringLiteral("0:0");
    st.Panel_Last = QStringLiteral("0:0");
    st.Match_Loaded = true;
    return r.ok;
}

// Writes the window's place into the settings and saves them with the name of the current layout
// file. A failure is shown here and also returned; an empty string means saved.
QString IDD_EXIT_Click(QPoint place)
{
    MatchState &st = match();
    QString &t = scoreText();
    col::put(t, Col_Left, 5, col::digits(place.x(), 5));
    col::put(t, Col_Top, 5, col::digits(place.y(), 5));
    ScoreCfg cfg;
    cfg.scoreText = t;
    cfg.fileName = layout().Sys_FileName;
    cfg.rounds = st.Score_Rounds;
    const QString err = ScoreCfg_Save(ScoreCfg_Path(), cfg, QDateTime::currentDateTime());
    if (!err.isEmpty())
        errorBox(err + QStringLiteral("\r\n") + ScoreCfg_Path());
    return err;
}

// ---- settings --------------------------------------------------------------------------

void ComboSet_Click(int16_t index)
{
    if (loading())
        return;
    MatchState &st = match();
    // Choosing the current kind again changes nothing, and a kind outside 0 to 3 is never stored.
    if (index < 0 || index >= Kind_Count || index == st.Score_Kind)
        return;
    col::put(scoreText(), Col_Kind, 2, col::digits(index, 2));
    st.Score_Kind = index;
}

void CheckSet_Click(int16_t box, bool on)
{
    if (loading())
        return;
    trapped([&] {
        if (box == 0) {
            col::put(scoreText(), Col_Lock, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (box == 1) {
            col::put(scoreText(), Col_Console, 1, on ? QStringLiteral("1") : QStringLiteral("0"));
            // Runs after either change, on or off, once the new value is stored.
            if (match().hooks.Com_Close)
                match().hooks.Com_Close();
        }
    });
}

void OptSet_Click(int16_t index)
{
    if (loading() || index < 0 || index > 1)
        return;
    // The index itself is stored; Match_View reads "1" as counting down.
    col::put(scoreText(), Col_Down, 1, QString::number(index));
}

void DTPickerNo_Change(int16_t picker, std::optional<QTime> value)
{
    if (loading() || picker < 0 || picker > 2)
        return;
    const int cols[] = {Col_Match, Col_Restart, Col_Auto};
    // No value is stored as eight blanks, which storedTime refuses. For the automatic start this
    // means that the clock waits for the start button.
    const QString text = value && value->isValid() ? value->toString(QStringLiteral("HH:mm:ss")) : QString(8, u' ');
    col::put(scoreText(), cols[picker], 8, text);
}

// Returns whether the panel is shown afterwards. Hiding never asks; showing asks for the password
// if the lock column is "1", and any answer other than 1 leaves the panel hidden. Without a
// password dialog, PassUser_NoPassword decides.
bool Settings_Toggle()
{
    MatchState &st = match();
    if (st.Settings_Shown) {
        st.Settings_Shown = false;
        return false;
    }
    if (col::get(scoreText(), Col_Lock, 1) == QLatin1String("1")) {
        const MsgBoxState &mb = msgBox();
        const int16_t answer = mb.PassUser_Ask ? mb.PassUser_Ask(1, 0) : int16_t(mb.PassUser_NoPassword ? 1 : 0);
        if (answer != 1)
            return false;
    }
    st.Settings_Shown = true;
    return true;
}

void Help_Click()
{
    if (const auto &help = match().hooks.Help_Info)
        help(QM_ProPlay_Lang_Text(10068));
}

void SSpPageNo_Click()
{
    trapped([] {
        // The first entry is the program and the rest are its arguments; an empty list means there
        // is nothing to start.
        const QStringList tool = mainwin::Menu_DateTimeTool();
        if (tool.isEmpty())
            return;
        const auto &start = mainwin::menuHooks().Program_Start;
        const QString program = tool.first();
        const QStringList args = tool.mid(1);
        const int64_t pid = start ? start(program, args) : process::start(program, args);
        if (pid <= 0)
            errorBox(QM_ProPlay_Lang_Text(30072).arg(program));
    });
}

// ---- scores ------------------------------------------------------------------------------

void CmdMode_Click(int16_t index)
{
    if (index < 0 || index > 7)
        return;
    trapped([&] {
        MatchState &st = match();
        // Buttons 0 to 3 belong to the first score and 4 to 7 to the second. In each group the
        // order is minus one, plus one, plus two, plus three, so index 6 adds two to window 2.
        const int16_t w = index < 4 ? Slot_A : Slot_B;
        if (!windowThere(w) || !textItem(w))
            return;
        // Taken before the change, so that the second panel shows the score as it was.
        st.Panel_Last = panelOf(windowValue(Slot_A), windowValue(Slot_B));
        // Works on whole points: a text such as "4.6" counts as 5 before the step is added.
        double v = std::nearbyint(Score_Value(itemText(w)));
        switch (index % 4) {
        case 0:
            if (v <= 0)
                return;
            v -= 1;
            break;
        case 1:
            v += 1;
            break;
        case 2:
            v += 2;
            break;
        default:
            v += 3;
            break;
        }
        v = std::min<double>(v, Score_Max);
        itemText(w) = numberText(v);
        // The column follows from the window: 3 * 1 + 42 is 45 and 3 * 2 + 42 is 48. A second
        // score going from 5 to 7 is stored in three digits at 48 to 50.
        col::put(scoreText(), 3 * w + 42, 3, col::digits(static_cast<int64_t>(v), 3));
        st.Panel_Score = panelOf(windowValue(Slot_A), windowValue(Slot_B));
        itemDraw(w, playingMode());
    });
}

namespace {

// Exchanges the two sides: first the stored scores, then the window pairs 1 and 2, 3 and 4, up to
// 9 and 10. Window 11, the round, stays as it is. The whole screen is shown again at the end,
// because several windows have changed.
void swapSides()
{
    MatchState &st = match();
    LayoutState &lay = layout();
    const int16_t s = lay.Cur_Screen;
    const int16_t page = lay.Cur_Page;
    // Sent before the page records are touched, so that the playing screen gets the key while its
    // windows are still in their old state.
    if (sys().Play_State == 1)
        screenKey(2, s);
    QString &t = scoreText();
    const QString a = col::get(t, 45, 3);
    const QString b = col::get(t, 48, 3);
    col::put(t, 45, 3, b);
    col::put(t, 48, 3, a);
    st.Panel_Score = columnsPanel();
    st.Panel_Last = st.Panel_Score;
    PageRecord &rec = lay.Page_Rec(page, s);
    for (int16_t wa = 1; wa <= 9; wa += 2) {
        const int16_t wb = int16_t(wa + 1);
        // A window without its partner on the page keeps its place.
        if (!windowThere(wa) || !windowThere(wb))
            continue;
        // Both left edges are kept and put back after the swap, so contents change sides while
        // each window number stays in place. With window 1 at 100 and window 2 at 500, window 1
        // then holds the other side's content, still at 100.
        const int32_t leftA = rec.WinLeft(wa);
        const int32_t leftB = rec.WinLeft(wb);
        std::swap(rec.win(wa), rec.win(wb));
        // The item counts are held in the layout, apart from the window records, so they have to
        // be swapped along with them.
        std::swap(lay.Win_FileCount(wa, page, s), lay.Win_FileCount(wb, page, s));
        rec.WinLeft(wa) = leftA;
        rec.WinLeft(wb) = leftB;
    }
    lay.Screen_Modified.at(static_cast<size_t>(s)) = 1;
    if (st.hooks.Screen_Show)
        st.hooks.Screen_Show(s);
    else if (const auto &show = mainwin::view().QM_Program_Screen_Show)
        show(s);
    else
        QM_Program_Screen_Show(s);
}

void clearScores()
{
    MatchState &st = match();
    const QString text = QM_ProPlay_Lang_Text(1452);
    const QString title = QM_ProPlay_Lang_Text(7);
    bool yes = false;
    if (st.hooks.Ask_YesNo) {
        yes = st.hooks.Ask_YesNo(text, title);
    } else {
        mainwin::Question q;
        q.text = text;
        q.title = title;
        q.buttons = mainwin::Buttons::YesNo;
        // No is the default, so an accidental confirmation does not wipe the scores.
        q.defaultAnswer = mainwin::Answer::No;
        yes = mainwin::Ask(q) == mainwin::Answer::Yes;
    }
    if (!yes)
        return;
    // Six zeros cover both three-digit scores, columns 45 to 50, in one write.
    col::put(scoreText(), 45, 6, QStringLiteral("000000"));
    st.Panel_Score = QStringLiteral("0:0");
    for (int16_t w : {Slot_A, Slot_B}) {
        if (!windowThere(w) || !textItem(w))
            continue;
        itemText(w) = QStringLiteral("0");
        itemDraw(w, 0);
    }
    scoreClock().Score_ClockValue = 0;
}

// Sets the clock as if it had started the restart time ago, by moving Score_ClockStart back.
// Without a usable restart time it reports the stored text and leaves the clock alone.
void restartTiming()
{
    ScoreClockState &sc = scoreClock();
    const std::optional<QTime> restart = storedTime(col::get(scoreText(), Col_Restart, 8));
    if (!restart) {
        errorBox(QM_ProPlay_Lang_Text(31880).arg(col::get(scoreText(), Col_Restart, 8)));
        return;
    }
    const QDateTime now = fieldNow();
    qint64 t = restart->msecsSinceStartOfDay() / 1000;
    // Resuming later shifts the start by the whole pause, so the part already passed is added
    // here. Paused at 10:00, restart 00:45:00, pressed at 10:05: 50 minutes go back to 09:15.
    // Resuming at 10:10 adds 10 minutes, giving 09:25, and the clock continues from 45 minutes.
    if (sc.Score_ClockState == 2 && sc.Score_ClockPause.isValid())
        t += sc.Score_ClockPause.secsTo(now);
    sc.Score_ClockStart = now.addSecs(-t);
    sc.Score_ClockValue = t;
}

} // namespace

void CmdNoNo_Click(int16_t index)
{
    trapped([&] {
        switch (index) {
        case 1:
            swapSides();
            break;
        case 2:
            clearScores();
            break;
        case 3:
            restartTiming();
            break;
        default:
            break;
        }
    });
}

// ---- rounds ------------------------------------------------------------------------------

QStringList QM__PlayScore_Round_List(QString &rounds)
{
    // The five default names are written into the caller's string, not just returned, so they
    // become part of the settings and are saved with them.
    if (rounds.isEmpty()) {
        QStringList lines;
        for (int n = 1; n <= 5; ++n)
            lines << QM_ProPlay_Lang_Text(1317) + QString::number(n);
        rounds = lines.join(QLatin1String("\r\n"));
    }
    return Score_Rounds_Cap(rounds).split(QLatin1String("\r\n"));
}

void Rounds_Save(const QString &text)
{
    MatchState &st = match();
    st.Score_Rounds = Score_Rounds_Cap(text);
    roundsList();
}

void ComboNo_Click(int16_t index)
{
    if (loading())
        return;
    trapped([&] {
        MatchState &st = match();
        // With fewer than two rounds there is nothing to choose, so neither the settings nor the
        // page are touched.
        if (st.Round_Entries.size() < 2 || index < 0 || index >= st.Round_Entries.size())
            return;
        st.Round_Choice = index;
        // Stored before the window check, so the choice is kept even on a page without a round
        // window.
        col::put(scoreText(), Col_Round, 2, col::digits(index, 2));
        if (!windowThere(Slot_Round))
            return;
        itemText(Slot_Round) = st.Round_Entries.at(index);
        itemDraw(Slot_Round, playingMode());
    });
}

// ---- the clock -----------------------------------------------------------------------------

void QM__PlayScore_Clock_Do(int16_t command)
{
    ScoreClockState &sc = scoreClock();
    const QDateTime now = fieldNow();
    switch (command) {
    case 1:
        sc.Score_ClockState = 1;
        sc.Score_ClockStart = now;
        sc.Score_ClockEnded = 0;
        break;
    case 2:
        if (sc.Score_ClockState == 2) {
            sc.Score_ClockState = 1;
            if (sc.Score_ClockPause.isValid())
                sc.Score_ClockStart = sc.Score_ClockStart.addSecs(sc.Score_ClockPause.secsTo(now));
        } else if (sc.Score_ClockState == 1) {
            sc.Score_ClockState = 2;
            sc.Score_ClockPause = now;
        }
        break;
    case 3:
        // Stop freezes the last elapsed time of a running or paused clock.
        if (sc.Score_ClockEnded == 0) {
            try {
                Score_Clock_Text(u'2', now);
            } catch (const std::exception &) {
            }
        }
        sc.Score_ClockState = 0;
        sc.Score_ClockEnded = 1;
        break;
    default:
        break;
    }
}

// Does one timer step and returns what the window has to show: the caption, the icon and whether
// the clock was started by itself. It updates the clock first, so the caption holds the current
// elapsed time.
MatchTick TimerList_Timer()
{
    MatchState &st = match();
    ScoreClockState &sc = scoreClock();
    const QDateTime now = fieldNow();
    MatchTick tick;
    // The clock counts and freezes at its end even where no field draws it.
    if (sc.Score_ClockEnded == 0 && sc.Score_ClockState != 0) {
        try {
            Score_Clock_Text(u'2', now);
        } catch (const std::exception &) {
            // A match time that is no time: the fields report it when drawn.
        }
    }
    tick.caption = QM_ProPlay_Lang_Text(3340) + u'(' + now.time().toString(QStringLiteral("HH:mm:ss")) +
                   QStringLiteral(") ") + timeOfDay(sc.Score_ClockValue);
    // The automatic start: its time of day was passed since the previous tick.
    if (sc.Score_ClockState == 0) {
        const std::optional<QTime> at = storedTime(col::get(scoreText(), Col_Auto, 8));
        if (at) {
            // Comparing whole seconds also catches the start time on the first tick, when there is
            // no previous tick to measure from.
            bool due = now.time().toString(QStringLiteral("HH:mm:ss")) == at->toString(QStringLiteral("HH:mm:ss"));
            if (!due && st.Tick_Last.isValid() && st.Tick_Last < now && st.Tick_Last.secsTo(now) <= 86400) {
                // Yesterday's date is tried too, for ticks on both sides of midnight. With a start
                // at 23:59:59, a last tick at 23:59:58.9 and now 00:00:00.1, only yesterday's
                // 23:59:59 lies between them.
                for (const QDate &d : {now.date(), now.date().addDays(-1)}) {
                    const QDateTime when(d, *at);
                    if (st.Tick_Last < when && when <= now)
                        due = true;
                }
            }
            if (due) {
                QM__PlayScore_Clock_Do(1);
                tick.started = true;
            }
        }
    }
    // Set after the check above, which needs the time of the previous tick.
    st.Tick_Last = now;
    if (sc.Score_ClockState == 1) {
        // Alternates between icon 1 and 2 while the clock runs, beginning on the same tick as an
        // automatic start.
        tick.icon = int16_t(st.Icon_Phase + 1);
        st.Icon_Phase = st.Icon_Phase == 0 ? int16_t(1) : int16_t(0);
    }
    return tick;
}

// ---- the play toggle -----------------------------------------------------------------------

void QM_Playing_Score()
{
    trapped([] {
        MatchState &st = match();
        // What plays decides, not the console's own flag: after a stop by other
        // means the next toggle starts again.
        if (sys().Play_State == 0) {
            st.Score_Playing = 1;
            if (st.hooks.Play_All)
                st.hooks.Play_All();
            else
                mainwin::QM_Playing(0);
            return;
        }
        // Only stopping is guarded by the lock; starting never asks. Any answer other than 1
        // leaves the playing and Score_Playing as they are.
        if (col::get(scoreText(), Col_Lock, 1) == QLatin1String("1")) {
            const MsgBoxState &mb = msgBox();
            const int16_t answer = mb.PassUser_Ask ? mb.PassUser_Ask(1, 0) : int16_t(mb.PassUser_NoPassword ? 1 : 0);
            if (answer != 1)
                return;
        }
        st.Score_Playing = 0;
        if (st.hooks.Play_Close)
            st.hooks.Play_Close();
        else
            ImageKey_Click(5);
    });
}

} // namespace qm::consoles
