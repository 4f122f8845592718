/*
 * Turns play-log records into the grid and then into a fixed-width text report. PlayLog_Grid puts
 * the heading and totals rows in front of the records and fills their number and time columns;
 * PlayLog_Report reads that grid and appends summary, statistics and detail list to one byte
 * buffer; PlayLog_Save writes the bytes out. The grid must be built first, because the report
 * takes rows 0 and 1 for headings and totals. Cell numbers pass through PlayLog_Amount and times
 * through PlayLog_Time, so both stages read a cell alike.
 */
#include "admin/playreport.h"
#include "platform/files.h"

#include "platform/codepage.h"
#include "services/lang.h"

#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace qm::admin {

namespace {

const char kCrLf[] = "\r\n";

// Code-page bytes of a text; plain ASCII without the converter.
QByteArray bytes(const QString &s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return cp::toAnsi(s);
    }
    return s.toLatin1();
}

// Appends a text filled with blanks to width bytes (a longer text stays whole).
void fill(QByteArray &out, const QString &s, int width)
{
    const qsizetype n = s.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
    qsizetype i = 0;
    while (i < n && u[i] < 0x80)
        ++i;
    // The width counts output bytes, not characters: two double-byte characters in a field of 6
    // take 4 bytes and get 2 blanks. Only for pure ASCII are the two counts the same.
    qsizetype length = n;
    if (i == n) {
        const qsizetype at = out.size();
        out.resize(at + n);
        char *d = out.data() + at;
        for (qsizetype k = 0; k < n; ++k)
            d[k] = char(u[k]);
    } else {
        const QByteArray b = cp::toAnsi(s);
        out += b;
        length = b.size();
    }
    if (length < width)
        out.append(width - length, ' ');
}

// Appends one line of the detail list: each shown cell filled to its width
// and two blanks. A line of plain ASCII is written in place at once.
void detailLine(QByteArray &out, const LogCells &cells, const std::array<bool, 12> &shown,
                const std::array<int, 12> &widths)
{
    // Starts at 2 for the closing CR LF. The exact length is reserved up front because the loop
    // below writes through a raw pointer without bounds checks. A cell "12" of width 6 needs 6 + 2
    // = 8 bytes.
    qsizetype need = 2;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (shown[k])
            need += std::max<qsizetype>(cells[k].size(), widths[k]) + 2;
    }
    const qsizetype at = out.size();
    out.resize(at + need);
    char *d = out.data() + at;
    char16_t wide = 0;
    for (std::size_t k = 0; k < cells.size() && wide < 0x80; ++k) {
        if (!shown[k])
            continue;
        const QString &s = cells[k];
        const char16_t *u = reinterpret_cast<const char16_t *>(s.constData());
        const qsizetype n = s.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Collects the bits of every character copied, so one test afterwards tells whether
            // any was 0x80 or above. The bytes written for such a cell are useless and are dropped
            // by the truncate below.
            wide |= u[i];
            *d++ = char(u[i]);
        }
        const qsizetype blanks = std::max<qsizetype>(widths[k] - n, 0) + 2;
        for (qsizetype i = 0; i < blanks; ++i)
            *d++ = ' ';
    }
    if (wide < 0x80) {
        *d++ = '\r';
        *d++ = '\n';
        return;
    }
    // Double-byte text: filled by its code-page bytes.
    out.truncate(at);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (shown[k]) {
            fill(out, cells[k], widths[k]);
            out += "  ";
        }
    }
    out += kCrLf;
}

void rule(QByteArray &out)
{
    out.append(80, '=');
    out += kCrLf;
}

void dashes(QByteArray &out)
{
    out.append(100, '-');
    out += kCrLf;
}

QString whole(double v)
{
    return QString::number(qint64(std::llround(v)));
}

// The rest after the word must be empty or exactly " Net": with the word "Play", "Play" and "Play
// Net" match, "Playing" does not.
bool isMark(const QString &mark, const QString &word)
{
    if (!mark.startsWith(word))
        return false;
    return mark.size() == word.size() || QStringView(mark).mid(word.size()) == QLatin1String(" Net");
}

// Statistics of one mark word: a group per information text, in the order of
// first appearance, of the records marked with the word or its " Net" form.
void statistics(QByteArray &out, const LogGrid &g, const QString &m, bool play, const ReportTexts &t)
{
    struct Group {
        QString key;
        double count = 0, seconds = 0;
    };
    // Groups are found by index, not by pointer, since push_back may move the vector's elements.
    std::vector<Group> groups;
    QHash<QString, std::size_t> byKey;
    // Records of a search share the texts that recur, so a text's storage
    // finds its group before its characters are hashed.
    QHash<std::pair<const void *, qsizetype>, std::size_t> byStorage;
    // Rows 0 and 1 are the headings and totals, which must not be counted as records.
    for (std::size_t r = 2; r < g.rows.size(); ++r) {
        const LogCells &c = g.rows[r];
        if (!isMark(c[4], m))
            continue;
        // Address and length together identify a text buffer. The key stays valid because the grid
        // is const here and keeps its strings alive for the whole call.
        const std::pair<const void *, qsizetype> storage(c[5].constData(), c[5].size());
        auto known = byStorage.constFind(storage);
        if (known != byStorage.constEnd()) {
            Group &gr = groups[*known];
            gr.count += play ? PlayLog_Amount(c[6]) : 1.0;
            gr.seconds += PlayLog_Amount(c[2]);
            continue;
        }
        auto it = byKey.find(c[5]);
        if (it == byKey.end()) {
            byStorage.insert(storage, groups.size());
            byKey.insert(c[5], groups.size());
            groups.push_back({c[5], PlayLog_Amount(c[6]), PlayLog_Amount(c[2])});
        } else {
            // Equal text in another buffer: this address is remembered too, so its next use skips
            // the hashing of the characters.
            byStorage.insert(storage, *it);
            Group &gr = groups[*it];
            gr.count += play ? PlayLog_Amount(c[6]) : 1.0;
            gr.seconds += PlayLog_Amount(c[2]);
        }
    }
    double count = 0, seconds = 0;
    int n = 1;
    for (const Group &gr : groups) {
        count += gr.count;
        seconds += gr.seconds;
        fill(out, QString::number(n++) + QLatin1Char('.') + gr.key, 40);
        fill(out, t.playTimes + QStringLiteral(": ") + whole(gr.count), 20);
        // Seconds are summed with their fractions and rounded only when printed. Two groups of 0.4
        // s each show 00:00:00, while the total below, 0.8 s, shows 00:00:01.
        fill(out, t.playTime + QStringLiteral(": ") + PlayLog_Time(std::llround(gr.seconds)), 20);
        out += kCrLf;
    }
    rule(out);
    // The closing line is printed even when no record matched, then with zero counts and 00:00:00.
    fill(out, t.total + QStringLiteral("      ") + m, 40);
    fill(out, t.playTimes + QStringLiteral(": ") + whole(count), 20);
    fill(out, t.playTime + QStringLiteral(": ") + PlayLog_Time(std::llround(seconds)), 20);
    out += kCrLf;
    rule(out);
    out += kCrLf;
}

} // namespace

ReportTexts PlayReport_Texts()
{
    ReportTexts t;
    t.no = QM_ProPlay_Lang_Text(2760);
    t.total = QM_ProPlay_Lang_Text(1573);
    t.records = QM_ProPlay_Lang_Text(1558);
    t.playTimes = QM_ProPlay_Lang_Text(1560);
    t.playTime = QM_ProPlay_Lang_Text(1561);
    // The order is that of grid columns 3 to 11, so 1560 and 1561 head columns 6 and 7, the play
    // times and play time.
    const int numbers[9] = {1559, 2761, 2764, 1560, 1561, 1562, 51, 2763, 1564};
    for (std::size_t i = 0; i < 9; ++i)
        t.headings[i] = QM_ProPlay_Lang_Text(numbers[i]);
    return t;
}

double PlayLog_Amount(const QString &text)
{
    const qsizetype n = text.size();
    // At most 15 digits fit both a qint64 and a double exactly; longer cells, signs, blanks and
    // fractions go to the general scan below.
    if (n > 0 && n < 16) {
        // The usual cell: digits alone.
        qint64 v = 0;
        qsizetype k = 0;
        while (k < n && text[k].unicode() >= '0' && text[k].unicode() <= '9')
            v = v * 10 + (text[k++].unicode() - '0');
        if (k == n)
            return double(v);
    }
    qsizetype i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    const qsizetype digits = i;
    // isDigit also accepts digits of other scripts, hence the ASCII limit. The scan stops at the
    // first character that does not belong: "12.5s" gives 12.5, and "1e3" gives 1 because
    // exponents are not read.
    while (i < n && text[i].isDigit() && text[i].unicode() < 0x80)
        ++i;
    bool any = i > digits;
    if (i < n && text[i] == u'.') {
        const qsizetype frac = ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 0x80)
            ++i;
        any = any || i > frac;
    }
    if (!any)
        return 0;
    bool ok = false;
    const double v = QStringView(text).mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString PlayLog_Time(qint64 s)
{
    if (s < 0)
        s = 0;
    const qint64 h = s / 3600, m = (s % 3600) / 60, sec = s % 60;
    char buf[32];
    int at = 0;
    char hours[24];
    int hn = 0;
    // Digits come out lowest first and are reversed below. The loop runs at least twice, so 3661 s
    // gives 01:01:01, and it goes on for longer hours: 360000 s gives 100:00:00.
    for (qint64 v = h; v > 0 || hn < 2; v /= 10)
        hours[hn++] = char('0' + v % 10);
    while (hn > 0)
        buf[at++] = hours[--hn];
    buf[at++] = ':';
    buf[at++] = char('0' + m / 10);
    buf[at++] = char('0' + m % 10);
    buf[at++] = ':';
    buf[at++] = char('0' + sec / 10);
    buf[at++] = char('0' + sec % 10);
    return QString::fromLatin1(buf, at);
}

LogGrid PlayLog_Grid(std::vector<LogCells> records, const ReportTexts &t, const QString &markPlay)
{
    LogGrid g;
    // The records stay where they are (a search leaves room for the two head
    // rows); the head rows go in front of them.
    g.rows = std::move(records);
    // Must come before any reference to a row is taken, as the insertion moves the records and may
    // reallocate.
    g.rows.insert(g.rows.begin(), 2, LogCells{});
    LogCells &head = g.rows[0];
    head[0] = t.no;
    for (std::size_t k = 0; k < 9; ++k)
        head[k + 3] = t.headings[k];
    g.rows[1][0] = t.total;
    double count = 0, seconds = 0;
    qint64 number = 1;
    // Play times recur (a show of the same length): each text made once.
    QHash<qint64, QString> times;
    for (auto it = g.rows.begin() + 2; it != g.rows.end(); ++it) {
        LogCells &c = *it;
        c[0] = QString::number(number++);
        const double played = PlayLog_Amount(c[2]);
        // Only plays enter the totals row, with their column 6 amounts and the positive seconds of
        // column 2. Numbering and the time text below are done for other records as well.
        if (isMark(c[4], markPlay)) {
            count += PlayLog_Amount(c[6]);
            if (played > 0)
                seconds += played;
        }
        const qint64 s = std::llround(played);
        // A duration that rounds to 0 or less leaves column 7 as the record brought it; 0.4 s is
        // such a case. Column 2 keeps the raw seconds, which the statistics read later.
        if (s > 0) {
            auto t = times.constFind(s);
            // The cache stops growing at 4096 texts; later new durations are formatted directly
            // each time.
            if (t == times.constEnd() && times.size() < 4096)
                t = times.insert(s, PlayLog_Time(s));
            c[7] = t == times.constEnd() ? PlayLog_Time(s) : *t;
        }
    }
    g.rows[1][6] = whole(count);
    g.rows[1][7] = PlayLog_Time(std::llround(seconds));
    return g;
}

QByteArray PlayLog_Report(const LogGrid &g, const ReportChoices &c, const ReportTexts &t)
{
    QByteArray out;
    // An estimate to save reallocations, not a limit; the buffer grows if the text is longer.
    out.reserve(qsizetype(g.rows.size()) * 160 + 4096);
    const QString indent(20, u' ');
    out += kCrLf;
    out += bytes(indent + c.title);
    out += kCrLf;
    out += bytes(indent + c.dateText + QLatin1Char(' ') + c.timeText + QStringLiteral("  ") + t.records +
                 QLatin1Char(' ') + QString::number(g.records()));
    out += kCrLf;
    out += kCrLf;
    rule(out);

    const QString sep = QStringLiteral(":  ");
    // An invalid date becomes empty text, so its label is printed with nothing after it.
    auto day = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd ")) : QString(); };
    fill(out, c.labels[0] + sep + c.kindText, 20);
    fill(out, c.labels[2] + sep + c.dateModeText, 30);
    if (c.rangeMode)
        fill(out, c.labels[4] + sep + day(c.from), 24);
    out += kCrLf;
    fill(out, c.labels[1] + sep + c.rangeText, 20);
    fill(out, c.labels[3] + sep + c.keyword, 30);
    if (c.rangeMode)
        fill(out, c.labels[5] + sep + day(c.to), 24);
    out += kCrLf;
    rule(out);
    out += kCrLf;

    if (c.sections[1])
        statistics(out, g, c.markPlay, true, t);
    if (c.sections[2])
        statistics(out, g, c.markWork, false, t);

    if (c.sections[0]) {
        std::array<bool, 12> shown{};
        // Column 0 is always shown and columns 1 and 2 never are. The test k >= 3 must come first,
        // because k is unsigned and k - 3 would wrap round.
        for (std::size_t k = 0; k < shown.size(); ++k)
            shown[k] = k == 0 || (k >= 3 && c.fields[k - 3]);
        // The headings and totals rows go through the same layout as the records, which keeps the
        // columns aligned; the dashes after row 1 part them from the records.
        for (std::size_t r = 0; r < g.rows.size(); ++r) {
            detailLine(out, g.rows[r], shown, c.widths);
            if (r == 1)
                dashes(out);
        }
        dashes(out);
    }
    return out;
}

QString PlayLog_Save(const QString &path, const QByteArray &report)
{
    // An empty result means success, so callers test the returned text. The two-argument arg fills
    // both places in one pass, which leaves a "%2" inside the path untouched.
    if (const file::SaveResult saved = file::saveWhole(path, report + QByteArray(kCrLf, 2)); !saved.ok)
        return QM_ProPlay_Lang_Text(32651).arg(path, saved.error);
    return {};
}

} // namespace qm::admin
