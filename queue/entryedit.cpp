/*
 * Turns queue entries, each a fixed-column text plus a separate path, into panel values and grid
 * cells, and writes edits back into the same columns. QM__PlayFile_Queue_Row_Show reads the
 * selected entry into an EntryPanel, while the Entry_Edit overloads, Entry_EditDate and
 * Entry_Screen overwrite fields of that entry and then report the change. Sys_Loading separates
 * the two directions: while it is 0, Entry_Edit and Entry_EditDate write nothing. Adding and
 * moving let the selection follow the entry concerned, and deleting keeps it within the queue. The
 * remaining functions serve the name list, the play options, the grid widths and the layout file
 * pattern.
 */
#include "queue/entryedit.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "platform/context.h"
#include "queue/playfile_entries.h"
#include "services/globals.h"
#include "services/lang.h"

#include <cmath>

namespace qm::queue {

PlayFileState &playFile()
{
    return ctx().get<PlayFileState>();
}

namespace {

// Val of a column field: its leading number (blanks skipped), rounded half
// to even; text reads as 0.
double valueOf(const QString &text)
{
    QString s;
    bool point = false;
    for (const QChar c : text) {
        if (c == u' ')
            continue;
        // A sign counts only at the front: "5-3" stops at the minus and reads as 5.
        if ((c == u'-' || c == u'+') && s.isEmpty()) {
            s += c;
            continue;
        }
        // A second point ends the number, so "1.2.3" reads as 1.2.
        if (c == u'.' && !point) {
            point = true;
            s += c;
            continue;
        }
        if (!c.isDigit() || c.unicode() > 127)
            break;
        s += c;
    }
    bool ok = false;
    // An empty text or a lone sign fails to convert and becomes 0.
    const double v = s.toDouble(&ok);
    return ok ? v : 0.0;
}

// Non-finite values give 0 and large ones are held at 1e15 either way, because converting a double
// outside the int64_t range is undefined. Ties go to the even neighbour under the default rounding
// mode: 2.5 gives 2 and 3.5 gives 4.
int64_t roundEven(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v > 1e15)
        return int64_t(1e15);
    if (v < -1e15)
        return int64_t(-1e15);
    return int64_t(std::nearbyint(v));
}

int64_t numberAt(const QString &text, int col, int width)
{
    return roundEven(valueOf(entry::get(text, col, width)));
}

// No time, or an invalid one, becomes eight blanks, the same width as "HH:mm:ss", so the field is
// blanked completely.
QString timeText(const std::optional<QTime> &t)
{
    return t && t->isValid() ? t->toString(QStringLiteral("HH:mm:ss")) : QString(8, u' ');
}

// A stored time as the pickers take it: empty (00:00:00) when it sorts after "24".
QTime timeOf(const QString &stored)
{
    // This is text order: "24:00:00" sorts after its own prefix "24", while "23:59:59" sorts
    // before it and goes on to be parsed.
    if (stored > QStringLiteral("24"))
        return QTime(0, 0);
    const QTime t = QTime::fromString(stored, QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t : QTime(0, 0);
}

// Values outside 0 .. items - 1 fall back to the first item, so the result can index a list of
// that length.
int itemOf(int64_t value, int items)
{
    return value >= 0 && value < items ? int(value) : 0;
}

int16_t screenCount()
{
    return layout().Screen_Count;
}

} // namespace

QString Entry_TypedText(const QString &text)
{
    QString s = text;
    s.remove(u'"');
    return s;
}

QString Entry_CountText(const QString &text)
{
    const int64_t n = roundEven(valueOf(Entry_TypedText(text)));
    // Text without a number reads as 0 and is therefore stored as "001"; "2.5" is stored as "002".
    const int64_t held = n < 1 ? 1 : (n > 999 ? 999 : n);
    return QStringLiteral("%1").arg(held, 3, 10, QLatin1Char('0'));
}

void Entry_Enables(EntryPanel &p)
{
    p.command = p.kind == 1;
    p.countEnabled = !p.command;
    switch (p.playMode) {
    case 0:
        p.countEnabled = true;
        p.playTimeEnabled = false;
        break;
    case 1:
        p.countEnabled = false;
        p.playTimeEnabled = true;
        break;
    // Loop playing, like an unknown mode, uses neither a count nor a play time.
    default:
        p.countEnabled = false;
        p.playTimeEnabled = false;
        break;
    }
}

// Blank or textual columns read as 0 and so become "001" as well. The correction goes straight
// into the entry's text, without a call to changed().
void Entry_ScreenCheck(int32_t n)
{
    if (!entry::valid(n))
        return;
    QString &text = entry::text(n);
    const int64_t s = numberAt(text, 65, 3);
    if (s < 1 || s > screenCount())
        entry::put(text, 65, QStringLiteral("001"), 3);
}

EntryPanel QM__PlayFile_Queue_Row_Show()
{
    EntryPanel p;
    auto &g = sys();
    // From here until the -1 below, editable() is false, so an edit arriving through Entry_Edit
    // cannot overwrite the entry being shown.
    g.Sys_Loading = 0;
    const int32_t n = entry::current();
    if (entry::valid(n)) {
        const QString &text = entry::text(n);
        p.state = itemOf(numberAt(text, 4, 1), 3);
        p.timeShown = p.state == 2;
        const QString date = entry::get(text, 5, 10);
        // Comparing as text is enough, since yyyy-MM-dd sorts in date order and a blank field
        // sorts before any digit.
        if (date >= QStringLiteral("2004-01-01")) {
            const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                p.date = d;
        }
        p.timeOfDay = timeOf(entry::get(text, 15, 8));
        p.name = entry::get(text, 23, 10).trimmed();
        p.kind = entry::get(text, 33, 1) == u"1" ? 1 : 0;
        p.path = entry::path(n);
        p.fileType = 0;
        p.commandCode = itemOf(numberAt(text, 62, 2), 6);
        p.playMode = itemOf(numberAt(text, 64, 1), 3);
        const int64_t count = numberAt(text, 35, 3);
        // A count of "000", which Entry_Edit stores when the kind becomes 1, is shown as 1.
        p.count = QString::number(count < 1 ? 1 : count);
        p.playTime = timeOf(entry::get(text, 46, 8));
        p.clipLength = timeOf(entry::get(text, 54, 8));
        // This has to come before the screen is read, so that the panel gets the corrected number
        // and not the stored one.
        Entry_ScreenCheck(n);
        p.screen = int16_t(numberAt(entry::text(n), 65, 3));
        Entry_Enables(p);
    }
    // Set even when no entry was valid, so editing is not left locked; editable() then still
    // refuses through its entry check.
    g.Sys_Loading = -1;
    return p;
}

namespace {

bool editable()
{
    return sys().Sys_Loading != 0 && entry::valid(entry::current());
}

void changed()
{
    entry::modified();
}

} // namespace

// Handles the fields chosen by list index. A field that belongs to another overload returns false
// before anything is written or reported. The remainder operations limit an index to the digits
// its field can hold: a command of 3 is stored as "03".
bool Entry_Edit(EditField field, int index)
{
    if (!editable())
        return false;
    QString &text = entry::text(entry::current());
    switch (field) {
    case EditField::State:
        // The state is kept in two columns, 4 and 1, which must be written together; the panel and
        // the grid texts read column 4.
        entry::put(text, 4, QString::number(index % 10), 1);
        entry::put(text, 1, QString::number(index % 10), 1);
        break;
    case EditField::Kind:
        entry::put(text, 33, QString::number(index % 10), 1);
        // Kind 1 does not play a file, so its repeat count is zeroed. Changing back to another
        // kind leaves the "000" in place, and readers show it as 1.
        if (index == 1)
            entry::put(text, 35, QStringLiteral("000"), 3);
        break;
    case EditField::Command:
        entry::put(text, 62, QStringLiteral("%1").arg(index % 100, 2, 10, QLatin1Char('0')), 2);
        break;
    case EditField::PlayMode:
        entry::put(text, 64, QString::number(index % 10), 1);
        break;
    default:
        return false;
    }
    changed();
    // Play mode skips gridClear(), as the time and date edits do; the other index edits and the
    // text edits call it.
    if (field != EditField::PlayMode)
        entry::gridClear();
    return true;
}

bool Entry_Edit(EditField field, const QString &typed)
{
    if (!editable())
        return false;
    const int32_t n = entry::current();
    QString &text = entry::text(n);
    const QString value = Entry_TypedText(typed);
    switch (field) {
    case EditField::Name:
        // The name has ten columns, 23 to 32, with the kind right behind it in column 33, so a
        // longer name is cut.
        entry::put(text, 23, value.left(10), 10);
        break;
    case EditField::Path:
        // The path is held outside the fixed columns and so is not cut to a width.
        entry::path(n) = value;
        break;
    case EditField::Count:
        entry::put(text, 35, Entry_CountText(value), 3);
        break;
    default:
        return false;
    }
    changed();
    entry::gridClear();
    return true;
}

// The three times are eight columns wide each. Play time starts at 46 and clip length at 54, so
// they adjoin, and a text of any other width would not fit the layout.
bool Entry_Edit(EditField field, const std::optional<QTime> &time)
{
    if (!editable())
        return false;
    QString &text = entry::text(entry::current());
    int col = 0;
    switch (field) {
    case EditField::TimeOfDay:
        col = 15;
        break;
    case EditField::PlayTime:
        col = 46;
        break;
    case EditField::ClipLength:
        col = 54;
        break;
    default:
        return false;
    }
    entry::put(text, col, timeText(time), 8);
    changed();
    return true;
}

bool Entry_EditDate(const std::optional<QDate> &date)
{
    if (!editable())
        return false;
    QString &text = entry::text(entry::current());
    // Ten blanks stand for no date. QM__PlayFile_Queue_Grid_Texts compares against the same ten
    // blanks to decide whether to show its "+".
    entry::put(text, 5,
               date && date->isValid() ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString(10, u' '),
               10);
    changed();
    return true;
}

// Needs only a valid entry and does not look at Sys_Loading, unlike the Entry_Edit functions.
bool Entry_Screen(int16_t s)
{
    if (!entry::valid(entry::current()))
        return false;
    const int32_t n = entry::current();
    entry::put(entry::text(n), 65, QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0')), 3);
    entry::path(n).clear();
    changed();
    return true;
}

// The position of an item is the command code stored in columns 62 and 63. Callers limit the code
// with itemOf(..., 6), so that 6 has to change together with the number of items here.
QStringList Entry_CommandItems()
{
    return {
        QStringLiteral("0.") + QM_ProPlay_Lang_Text(2793), QStringLiteral("1.") + QM_ProPlay_Lang_Text(2786),
        QStringLiteral("2.") + QM_ProPlay_Lang_Text(2794), QStringLiteral("3.") + QM_ProPlay_Lang_Text(2795),
        QStringLiteral("4.") + QM_ProPlay_Lang_Text(110),  QStringLiteral("5.") + QM_ProPlay_Lang_Text(111)};
}

QStringList Entry_CountItems()
{
    QStringList items;
    for (int i = 1; i <= 50; ++i)
        items << QString::number(i);
    // 999 is the largest count that Entry_CountText lets through.
    items << QStringLiteral("999");
    return items;
}

// Builds the cells from the stored columns, and may first correct the entry's screen in place. An
// invalid n gives ten empty cells, so a caller can index the result either way.
QStringList QM__PlayFile_Queue_Grid_Texts(int32_t n)
{
    QStringList cells(10);
    if (!entry::valid(n))
        return cells;
    Entry_ScreenCheck(n);
    const QString &text = entry::text(n);
    cells[0] = QString::number(n);

    const QString state = entry::get(text, 4, 1);
    if (state == u"1") {
        cells[2] = QM_ProPlay_Lang_Text(2776);
    } else if (state == u"2") {
        const bool dated = entry::get(text, 5, 10) > QString(10, u' ');
        const QString stored = entry::get(text, 15, 8);
        const QTime t = QTime::fromString(stored, QStringLiteral("HH:mm:ss"));
        // A dated entry at half past eight shows as "+08:30:00", an undated one with a leading
        // blank. A stored time that does not parse is shown as it stands.
        cells[2] = (dated ? QStringLiteral("+") : QStringLiteral(" ")) +
                   (t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : stored);
    } else {
        cells[2] = QString(4, u' ');
    }
    cells[3] = entry::get(text, 23, 10).trimmed();
    cells[4] = mainwin::Screen_EntryText(int16_t(numberAt(text, 65, 3)));

    const QString kind = entry::get(text, 33, 1);
    if (kind == u"1") {
        // Codes 10 to 16 come from the network and the consoles; they carry
        // their own names rather than the editor's "play".
        const int64_t code = numberAt(text, 62, 2);
        // The seven codes map onto consecutive language texts, 2798 to 2804: code 12 gives 2800.
        // Other codes outside 0 .. 5 fall back to item 0.
        if (code >= 10 && code <= 16)
            cells[5] = QM_ProPlay_Lang_Text(int32_t(2798 + code - 10));
        else
            cells[5] = Entry_CommandItems().at(itemOf(code, 6));
        cells[6] = QM_ProPlay_Lang_Text(2779);
    } else {
        const QString &path = entry::path(n);
        // Either separator may occur in a path. Without one both searches give -1 and the whole
        // path is shown.
        const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
        cells[5] = cut < 0 ? path : path.mid(cut + 1);
        if (kind == u"2")
            cells[6] = QM_ProPlay_Lang_Text(2778);
    }
    const QString start = entry::get(text, 38, 8);
    // A blank sorts before "0", so an unset start time leaves the cell empty while "00:00:00"
    // itself is shown.
    if (!(start < QStringLiteral("00:00:00")))
        cells[7] = start;

    const QString mode = entry::get(text, 64, 1);
    if (mode == u"1") {
        const QString play = entry::get(text, 46, 8);
        // In time mode a blank or zero play time is shown as "1". Mode "2" leaves the cell empty,
        // and the other modes show the count.
        cells[8] = play <= QStringLiteral("00:00:00") ? QStringLiteral("1") : play;
    } else if (mode != u"2") {
        const int64_t count = numberAt(text, 35, 3);
        cells[8] = QString::number(count < 1 ? 1 : count);
    }
    const QString clip = entry::get(text, 54, 8);
    if (clip > QStringLiteral("00:00:00"))
        cells[9] = clip;
    return cells;
}

AddResult QM__PlayFile_Queue_Add()
{
    if (entry::count() >= entry::maxQueue())
        return AddResult::Full;
    // The new entry is modelled on the selected one, or on the last one without a valid selection;
    // an empty queue gives 0 here and so the blank entry.
    const int32_t from = entry::valid(entry::current()) ? entry::current() : entry::count();
    QString text = from >= 1 ? entry::text(from) : entry::blank();
    // The path starts out empty, so the clip length copied from the model entry would describe the
    // wrong file.
    entry::put(text, 54, QString(8, u' '), 8);
    const int32_t n = entry::append(text, QString());
    entry::setCurrent(n);
    changed();
    return AddResult::Added;
}

// The last remaining entry is never deleted, so a queue with entries does not become empty this
// way.
bool QM__PlayFile_Queue_Delete()
{
    const int32_t cur = entry::current();
    if (entry::count() <= 1 || !entry::valid(cur))
        return false;
    entry::remove(cur);
    // Removing the last entry can leave the selection past the end: with three entries and the
    // third deleted, 3 is above the count of 2 and becomes 2.
    if (entry::current() > entry::count())
        entry::setCurrent(entry::count());
    changed();
    return true;
}

bool QM__PlayFile_Queue_Move(int direction)
{
    const int32_t cur = entry::current();
    if (!entry::valid(cur))
        return false;
    // Any direction other than 0 means down.
    const int32_t other = direction == 0 ? cur - 1 : cur + 1;
    if (!entry::valid(other))
        return false;
    entry::swap(cur, other);
    // The selection follows the entry that was moved, so repeated calls carry the same entry
    // further.
    entry::setCurrent(other);
    changed();
    return true;
}

QStringList QM__PlayFile_Name_List_Fill()
{
    // A reference to the stored list: the defaults made below are written into it, and later calls
    // split them like any other list.
    QString &list = entry::nameList();
    if (list.isEmpty()) {
        QStringList five;
        for (int i = 1; i <= 5; ++i)
            five << QM_ProPlay_Lang_Text(2771) + QString::number(i);
        list = five.join(QStringLiteral("\r\n"));
    }
    return list.split(QStringLiteral("\r\n"));
}

QList<int> QM__PlayFile_Option_Marks()
{
    QList<int> marks;
    QString &opt = entry::optString();
    // The two tables are read in pairs: column 8 belongs to entry 5 and column 9 to entry 7.
    static constexpr int cols[] = {4, 5, 6, 7, 8, 9};
    static constexpr int items[] = {0, 1, 2, 3, 5, 7};
    for (int i = 0; i < 6; ++i)
        if (entry::get(opt, cols[i], 1) == u"1")
            marks << items[i];
    if (mainwin::cfg().Opt_Power == 1)
        marks << 6;
    // Entry 6 comes from the configuration and is added last, so marks 0, 7, 6 have to be put in
    // order as 0, 6, 7.
    std::sort(marks.begin(), marks.end());
    entry::put(opt, 10, QStringLiteral("1"), 1);
    return marks;
}

int16_t PlayProperty_Toggle(int16_t index)
{
    auto &cfg = mainwin::cfg();
    QString &opt = entry::optString();
    auto flip = [](QString &s, int col) {
        // Anything other than "1" counts as off, so a blank column turns on at the first toggle.
        const int16_t v = entry::get(s, col, 1) == u"1" ? 0 : 1;
        entry::put(s, col, QString::number(v), 1);
        return v;
    };
    switch (index) {
    case 0:
        return cfg.Opt_TopMost = flip(opt, 4);
    case 1:
        return cfg.Opt_NoInsert = flip(opt, 5);
    case 2:
        return cfg.Opt_HidePlayer = flip(opt, 6);
    case 3:
        return cfg.Opt_BackPlay = flip(opt, 7);
    case 5:
        return cfg.Opt_AutoPlay[3] = cfg.Opt_AutoPlay[3] == 1 ? 0 : 1;
    case 6:
        // The power option lives in column 64 of the configuration's own option string, not in the
        // queue's.
        return cfg.Opt_Power = flip(cfg.OptionString, 64);
    case 7:
        return flip(opt, 9);
    default:
        return 0;
    }
}

QList<int> PlayFile_ColumnWidths(double windowTwips, double gridTwips, int columns)
{
    static constexpr int base[10] = {700, 1500, 1200, 1500, 2000, 2500, 800, 1000, 1000, 1000};
    // 13200 is the sum of the ten base widths, and the extra 500 keeps part of the grid free. A
    // grid of 27400 twips gives a factor of 2, so the columns take 26400 and leave 1000.
    const double factor = windowTwips < 16000 ? 1.0 : gridTwips / (13200 + 500);
    QList<int> widths;
    for (int c = 0; c < columns; ++c)
        widths << (c < 10 ? int(roundEven(base[c] * factor)) : 0);
    return widths;
}

bool PlayFile_PanelHot(double twipsFromLeft)
{
    return twipsFromLeft > 100 && twipsFromLeft < 500;
}

QString QM__PlayFile_FileBox_Pattern(int)
{
    const QString stem = layout().Sys_FileExt;
    QString pattern = QStringLiteral("*.") + stem + u'p';
    // With several screens the files of the chosen screen are matched too, by a letter counted
    // from "a". For an extension stem "xy" and screen 3 the pattern is "*.xyp;*.xyc".
    if (screenCount() > 1)
        pattern += QStringLiteral(";*.") + stem + QChar(u'a' + playFile().Show_Screen - 1);
    return pattern;
}

} // namespace qm::queue
