#include "services/textfields.h"

#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textproc.h"

#include <QRegularExpression>

#include <cmath>

namespace qm {

TextFieldState &textFields()
{
    return ctx().get<TextFieldState>();
}

ScoreClockState &scoreClock()
{
    return ctx().get<ScoreClockState>();
}

QDateTime fieldNow()
{
    const TextFieldState &st = textFields();
    QDateTime t = st.Now ? st.Now() : QDateTime::currentDateTime();
    // The drawings show whole seconds.
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

namespace {

ScreenFieldTables &writableScreen(TextFieldState &st, int screen)
{
    if (screen < 0)
        throw std::out_of_range("screen out of range");
    if (static_cast<size_t>(screen) >= st.screens.size())
        st.screens.resize(static_cast<size_t>(screen) + 1);
    return st.screens[static_cast<size_t>(screen)];
}

template <size_t N> QString &entryOf(std::array<QString, N> &table, int entry)
{
    if (entry < 0 || static_cast<size_t>(entry) >= N)
        throw std::out_of_range("subscript out of range");
    return table[static_cast<size_t>(entry)];
}

} // namespace

QString &TextFieldState::Counter_Text(int entry, int screen)
{
    return entryOf(writableScreen(*this, screen).Counter_Text, entry);
}

QString &TextFieldState::Counter_Format(int entry, int screen)
{
    return entryOf(writableScreen(*this, screen).Counter_Format, entry);
}

QString &TextFieldState::Bit_Text(int entry, int screen)
{
    return entryOf(writableScreen(*this, screen).Bit_Text, entry);
}

const ScreenFieldTables *TextFieldState::screenTables(int screen) const
{
    if (screen < 0 || static_cast<size_t>(screen) >= screens.size())
        return nullptr;
    return &screens[static_cast<size_t>(screen)];
}

} // namespace qm

namespace {

using qm::FieldError;

constexpr QChar kDefFile = QChar(1);    // after the INI file name
constexpr QChar kDefSection = QChar(2); // after the section
constexpr QChar kDefKey = QChar(3);     // after the key

// The leading decimal number of a text: blanks, tabs and line feeds are
// skipped anywhere, an optional sign, digits and one decimal point; 0 for none.
double leadingValue(const QString &s)
{
    QString digits;
    bool point = false;
    bool any = false;
    for (const QChar c : s) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (!any && digits.isEmpty() && (c == u'-' || c == u'+')) {
            digits += c;
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            digits += c;
            any = true;
            continue;
        }
        if (c == u'.' && !point) {
            digits += c;
            point = true;
            continue;
        }
        break;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

// A number that indexes a table or counts days, rounded halves to even.
qint64 wholeValue(const QString &s)
{
    return static_cast<qint64>(std::nearbyint(leadingValue(s)));
}

// Whole seconds of a local date and time counted on one continuous scale
// (days times 86400 plus the time of day): the date value of the system.
qint64 dateSeconds(const QDateTime &t)
{
    const QDate d = t.isValid() ? t.date() : QDate(1899, 12, 30);
    const QTime tm = t.isValid() ? t.time() : QTime(0, 0);
    return d.toJulianDay() * 86400 + tm.msecsSinceStartOfDay() / 1000;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// "HH:MM:SS" of a date value: its time of day. A negative duration shows
// "00:00:00" (a count that has run past its end never shows a negative time).
QString timeText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    seconds %= 86400;
    return twoDigits(static_cast<int>(seconds / 3600)) + u':' +
           twoDigits(static_cast<int>(seconds / 60 % 60)) + u':' + twoDigits(static_cast<int>(seconds % 60));
}

// A date and time, a date, or a time of day as the system writes them
// ("YYYY-MM-DD HH:MM:SS", "-" or "/" between the date's parts); a time alone
// lies on the zero date. Seconds on the continuous scale; FieldError when the
// text holds neither.
qint64 parseDateTime(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(?:(\\d{1,4})[-/](\\d{1,2})[-/](\\d{1,2}))?\\s*"
                                                      "(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    const bool hasDate = m.hasMatch() && m.capturedLength(1) > 0;
    const bool hasTime = m.hasMatch() && m.capturedLength(4) > 0;
    if (!hasDate && !hasTime)
        throw FieldError("Type mismatch: \"" + text.toStdString() + "\" is no date");
    QDate date(1899, 12, 30);
    if (hasDate) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            throw FieldError("Type mismatch: \"" + text.toStdString() + "\" is no date");
    }
    int secs = 0;
    if (hasTime) {
        const int h = m.captured(4).toInt();
        const int n = m.captured(5).toInt();
        const int s = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
        if (h > 23 || n > 59 || s > 59)
            throw FieldError("Type mismatch: \"" + text.toStdString() + "\" is no time");
        secs = h * 3600 + n * 60 + s;
    }
    return date.toJulianDay() * 86400 + secs;
}

// Mid statement: up to n characters from position at are replaced by the
// first characters of value; the text keeps its length.
void overwrite(QString &s, qsizetype at, qsizetype n, const QString &value)
{
    const qsizetype k = std::min({n, value.size(), s.size() - at});
    if (k > 0)
        s.replace(at, k, value.left(k));
}

// Inserted values are searched again, so a value that holds its own field
// (a counter text "a#TAB01#", an INI value "x#IN05") would expand for ever:
// the expansion stops after this many splices or when the text has grown
// past its limit, and returns what it has.
constexpr int MaxSplices = 10000;
constexpr qsizetype MinGrowthLimit = qsizetype(1) << 20;

void splice(QString &s, qsizetype at, qsizetype n, const QString &value, int &count)
{
    s = s.left(at) + value + s.mid(at + n);
    ++count;
}

bool between(const QString &v, const char *lo, const char *hi)
{
    return v >= QLatin1String(lo) && v <= QLatin1String(hi);
}

// Count up or down ("T" fields) from the definition D and the moment.
QString countValue(QChar d, const QString &D, const QDateTime &moment)
{
    const bool down = D.mid(0, 1) == u"1";
    const bool fullDate = D.mid(1, 1) == u"1";
    const qint64 dayOffset = wholeValue(D.mid(3, 8));
    qint64 target = parseDateTime(D.mid(11, 19));
    const qint64 m = dateSeconds(moment);
    if (!fullDate) {
        // Daily target: the time of day on the moment's own date, moved to the
        // next (count down) or previous (count up) day once it is passed.
        const qint64 tod = parseDateTime(D.mid(22, 8)) % 86400;
        const qint64 mTod = moment.time().msecsSinceStartOfDay() / 1000;
        qint64 day = moment.date().toJulianDay();
        if (down && tod <= mTod)
            ++day;
        else if (!down && tod >= mTod)
            --day;
        target = day * 86400 + tod;
    }
    qint64 diff = 0;
    if (down)
        diff = target > m ? target - m : 0;
    else
        diff = m > target ? m - target : 0;
    const qint64 days = diff / 86400 + dayOffset;
    const qint64 rest = diff % 86400;
    const qint64 hours = rest / 3600;
    const qint64 minutes = rest / 60 % 60;
    const qint64 seconds = rest % 60;
    switch (d.unicode()) {
    case u'0':
        return QString::number(days) + QM_ProPlay_Lang_Text(888) + u' ' + timeText(rest);
    case u'1':
        return QString::number(days);
    case u'2':
        return timeText(rest);
    case u'3':
        return QString::number(days * 24 + hours);
    case u'4':
        return QString::number(days * 1440 + hours * 60 + minutes);
    default:
        return QString::number(days * 86400 + hours * 3600 + minutes * 60 + seconds);
    }
}

// The match clock ("V" fields).
QString matchClockValue(QChar d, const QDateTime &moment)
{
    qm::ScoreClockState &sc = qm::scoreClock();
    QString periodText = sc.Score_Text.mid(20, 8);
    if (periodText.trimmed().isEmpty() || periodText < QLatin1String("00:00:00"))
        periodText = QStringLiteral("00:00:00");
    const qint64 period = parseDateTime(periodText) % 86400;
    const bool down = sc.Score_Text.mid(5, 1) == u"1";
    const qint64 m = dateSeconds(moment);
    qint64 value = 0;
    if (sc.Score_ClockEnded == 1) {
        value = down ? period - sc.Score_ClockValue : sc.Score_ClockValue;
    } else {
        const qint64 start = dateSeconds(sc.Score_ClockStart);
        const qint64 pause = sc.Score_ClockState == 2 ? m - dateSeconds(sc.Score_ClockPause) : 0;
        // Once the period is reached the clock freezes on its end, however
        // late the first drawing or tick after it comes.
        const qint64 elapsed = (m - start) - pause;
        if (down) {
            value = period - elapsed;
            sc.Score_ClockValue = elapsed;
            if (timeText(value) <= QLatin1String("00:00:00")) {
                sc.Score_ClockEnded = 1;
                sc.Score_ClockValue = period;
                value = 0;
            }
        } else {
            value = elapsed;
            sc.Score_ClockValue = elapsed;
            if (timeText(value) >= timeText(period)) {
                sc.Score_ClockEnded = 1;
                sc.Score_ClockValue = period;
                value = period;
            }
        }
    }
    const QString shown = timeText(d == u'1' ? period : value);
    if (d != u'3' && shown < QLatin1String("01:00:00"))
        return shown.mid(3);
    return shown;
}

// The value of a serial device's table: a digit naming the device (1 to 3,
// others read JOB1) and a capital letter naming the entry.
QString jobValue(QChar digit, QChar letter)
{
    int device = digit.unicode() - u'0' - 1;
    if (device < 0 || device >= qm::JobValue_Devices)
        device = 0;
    int entry = letter.unicode() - 65;
    if (entry < 0)
        entry = 0;
    if (entry > qm::JobValue_MaxEntry)
        return QString();
    const QString v = qm::textFields().Job_Value[static_cast<size_t>(entry)][static_cast<size_t>(device)];
    if (v.isEmpty() && qm::sys().Sys_Variant == 23)
        return QStringLiteral("0.0");
    return v;
}

// Width (columns 11-12) and alignment (column 25) of a counter format entry.
QString padByFormat(const QString &value, int entry, int16_t screen)
{
    QString format;
    if (const qm::ScreenFieldTables *t = qm::textFields().screenTables(screen))
        format = t->Counter_Format[static_cast<size_t>(entry)];
    const auto width = static_cast<int32_t>(wholeValue(format.mid(10, 2)));
    const auto alignment = static_cast<int32_t>(wholeValue(format.mid(24, 1)));
    return QM_Program_Text_Pad(value, width, alignment);
}

// The value of a named two-digit table field ("BAN", "BIT", "Kan", "TAB");
// nothing when the index lies beyond its table (the field stays as typed).
std::optional<QString> tableField(const QString &name, qint64 nn, int16_t screen)
{
    const qm::TextFieldState &st = qm::textFields();
    const qm::ScreenFieldTables *t = st.screenTables(screen);
    if (name == u"BAN") {
        if (nn > qm::Counter_Max)
            return std::nullopt;
        return padByFormat(t ? t->Counter_Text[static_cast<size_t>(nn)] : QString(), static_cast<int>(nn),
                           screen);
    }
    if (name == u"BIT") {
        if (qm::sys().Sys_Variant == 54) {
            if (nn > qm::Bit_SharedMax)
                return std::nullopt;
            QString v = st.Bit_TextShared[static_cast<size_t>(nn)];
            if (v.isEmpty())
                v = QStringLiteral("  0");
            return QM_Program_Text_Pad(v, 3, Pad_Right);
        }
        if (nn > qm::Bit_Max)
            return std::nullopt;
        return t ? t->Bit_Text[static_cast<size_t>(nn)] : QString();
    }
    if (name == u"Kan") {
        if (nn > qm::DaySum_Max)
            return std::nullopt;
        return padByFormat(st.Day_Sum[static_cast<size_t>(nn)], static_cast<int>(nn), screen);
    }
    // "TAB"
    if (nn > qm::Counter_Max)
        return std::nullopt;
    return t ? t->Counter_Text[static_cast<size_t>(nn)] : QString();
}

bool isChineseUi()
{
    const int32_t l = qm::lang().Sys_Lang[0];
    return l == 1028 || l == 2052 || l == 3076;
}

void reportTrapped(const QString &text)
{
    QM_ProPlay_MsgBox_Info(text, MB_Warning, QM_ProPlay_Lang_Text(1));
}

} // namespace

QString QM_ProPlay_Text_Tag_Deal(int16_t screen, QString &text, const QDateTime &moment,
                                 const QString &definition)
{
    if (text.isEmpty())
        return text;
    const QString kind = text.left(2);
    QString s = text.mid(2);

    const qsizetype limit = std::max(MinGrowthLimit, s.size() * 16);
    int splices = 0;
    qsizetype pos = 0;
    while (splices < MaxSplices && s.size() <= limit) {
        const qsizetype h = s.indexOf(u'#', pos);
        if (h < 0)
            break;
        const qsizetype p = h + 1;
        pos = p; // where the search goes on unless a field says otherwise
        const QString c1 = s.mid(p, 1);
        const QString c3 = s.mid(p, 3);

        if (c3 == u"YYY") {
            overwrite(s, h, 4, QStringLiteral("%1").arg(moment.date().year(), 4, 10, QLatin1Char('0')));
        } else if (c1 == u"Y") {
            overwrite(s, h, 2, twoDigits(moment.date().year() % 100));
        } else if (c1 == u"M") {
            overwrite(s, h, 2, twoDigits(moment.date().month()));
        } else if (c1 == u"D") {
            overwrite(s, h, 2, twoDigits(moment.date().day()));
        } else if (c1 == u"W" && isChineseUi()) {
            const int n = moment.date().dayOfWeek() % 7; // Sunday 0
            overwrite(s, h, 2, QM_ProPlay_Lang_Text(1006).mid(n, 1) + u' ');
        } else if (c1 == u"W" && s.mid(p + 1, 1) == u"#") {
            const qm::TextFieldState &st = qm::textFields();
            const QLocale loc = st.DayLocale ? *st.DayLocale : QLocale::system();
            overwrite(s, h, 3, loc.dayName(moment.date().dayOfWeek(), QLocale::ShortFormat));
        } else if (c1 == u"H") {
            overwrite(s, h, 2, twoDigits(moment.time().hour()));
        } else if (c1 == u"N") {
            overwrite(s, h, 2, twoDigits(moment.time().minute()));
        } else if (c1 == u"S") {
            overwrite(s, h, 2, twoDigits(moment.time().second()));
        } else if (c1 == u"C" && between(s.mid(p + 1, 1), "1", "4")) {
            const QChar d = s.at(p + 1);
            const bool longForm = s.mid(p + 2, 1) == u".";
            const QString idx = s.mid(p + 3, 1);
            const int index = between(idx, "0", "9") ? idx.at(0).unicode() - u'0' : 0;
            double v = qm::textFields().Sensor_Reading[static_cast<size_t>(index)];
            if (d == u'2')
                v = v * 1.8 + 32;
            const int width = longForm ? 5 : 3;
            const QString f = QString::number(v, 'f', longForm ? 1 : 0);
            overwrite(s, h, width, (QString(width, u' ') + f).right(width));
        } else if (c3 == u"Car" && s.mid(p + 7, 1) == u"#" && between(s.mid(p + 3, 2), "00", "99") &&
                   between(s.mid(p + 5, 2), "00", "99")) {
            splice(s, h, 9, QM_Program_Field_Text(s.mid(p + 3, 4)), splices);
        } else if (c1 == u"T" && s.mid(p + 1, 1) <= QLatin1String("9") && !definition.isEmpty() &&
                   between(s.mid(p + 1, 1), "0", "5")) {
            const QString v = countValue(s.at(p + 1), definition, moment);
            splice(s, h, 3, v, splices);
            pos = h + v.size();
        } else if (c1 == u"V" && !definition.isEmpty() && between(s.mid(p + 1, 1), "1", "3")) {
            const QString v = matchClockValue(s.at(p + 1), moment);
            splice(s, h, 3, v, splices);
            pos = h + v.size();
        } else if (s.mid(p, 2) == u"IN" && kind == u"18" && between(s.mid(p + 2, 2), "00", "99")) {
            int16_t scr = screen;
            int16_t mode = 2;
            QString def = definition;
            QString number = s.mid(p + 2, 2);
            splice(s, h, 5, QM_ProPlay_Ini_Read(scr, mode, def, number), splices);
        } else if (c3 == u"JOB" && s.mid(p + 5, 1) == u"#" && between(s.mid(p + 3, 1), "0", "9") &&
                   between(s.mid(p + 4, 1), "A", "Z")) {
            splice(s, h, 7, jobValue(s.at(p + 3), s.at(p + 4)), splices);
        } else if ((c3 == u"BAN" || c3 == u"BIT" || c3 == u"Kan" || c3 == u"TAB") &&
                   s.mid(p + 5, 1) == u"#") {
            qint64 nn = wholeValue(s.mid(p + 3, 2));
            if (nn < 0)
                nn = 0;
            if (const std::optional<QString> v = tableField(c3, nn, screen))
                splice(s, h, 7, *v, splices);
        }
    }
    text = s;
    return s;
}

QString QM_ProPlay_Ini_Read(int16_t &screen, int16_t &mode, QString &definition, QString &number)
{
    qm::TextFieldState &st = qm::textFields();
    try {
        if (mode == 0) {
            const QString def = st.IniDef_File[0] + kDefFile + st.IniDef_Section[0] + kDefSection +
                                st.IniDef_Key[0] + kDefKey;
            if (st.Store_Definition)
                st.Store_Definition(screen, def);
            return QString();
        }
        st.IniDef_File[0].clear();
        st.IniDef_Section[0].clear();
        st.IniDef_Key[0].clear();

        const qsizetype a = definition.indexOf(kDefFile);
        if (a < 0) {
            st.IniDef_File[0] = definition;
            return QString();
        }
        const QString file = definition.left(a);
        st.IniDef_File[0] = file;
        if (mode == 3)
            return QString();

        const qsizetype b = definition.indexOf(kDefSection, a + 1);
        if (b < 0)
            return QString();
        const qsizetype c = definition.indexOf(kDefKey, b + 1);
        if (c < 0)
            return QString();
        st.IniDef_Section[0] = definition.mid(a + 1, b - a - 1);
        st.IniDef_Key[0] = definition.mid(b + 1, c - b - 1);

        if (mode == 4) {
            st.IniDef_File[1] = st.IniDef_File[0];
            st.IniDef_Section[1] = st.IniDef_Section[0];
            st.IniDef_Key[1] = st.IniDef_Key[0];
            return QString();
        }
        QString key = st.IniDef_Key[0];
        if (mode == 2)
            key += QString::number(wholeValue(number));

        QString path = file;
        if (!file.contains(u'\\') && !file.contains(u'/'))
            path = (st.Screen_Path ? st.Screen_Path(screen) : qm::path::appPath()) + file;
        return qm::ini::getString(path, st.IniDef_Section[0], key, QString(), 100);
    } catch (const std::exception &e) {
        reportTrapped(QString::fromStdString(e.what()));
        return QString();
    }
}

QString QM_Program_Score_Query(QChar digit, QChar letter)
{
    return jobValue(digit, letter);
}

QString QM_Program_Field_Text(const QString &code)
{
    const qint64 index = wholeValue(code.left(2));
    qint64 length = wholeValue(code.mid(2, 2));
    if (length <= 0)
        length = 1;
    if (index < 0 || index > qm::FieldVar_Max) {
        reportTrapped(QStringLiteral("Subscript out of range"));
        return QString();
    }
    const QString t = qm::textFields().Field_VarText[static_cast<size_t>(index)];
    if (t.isEmpty())
        return QString(length, u'X');
    if (t.size() < length) {
        const qsizetype front = (length - t.size()) / 2;
        return QString(front, u' ') + t + QString(length - t.size() - front, u' ');
    }
    return t;
}

QString qm::Score_Clock_Text(QChar digit, const QDateTime &moment)
{
    return matchClockValue(digit, moment);
}
