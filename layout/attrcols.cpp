/*
 * Reads and writes records kept as text in fixed columns, where the type of a field decides how
 * its characters are converted. Columns count from 1; reads go through columns() and writes
 * through setColumns(). The page rules and the templates for new pages, windows and file moves are
 * built on these accessors, with record widths taken from layout() at each call. The last two
 * functions pack a list of paths into one counted string and take it apart again.
 */
#include "layout/attrcols.h"

#include "layout/layoutmodel.h"
#include "services/textproc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

namespace {

constexpr QChar kListSep = QChar(1);

int32_t numberOf(const QString &field)
{
    const double v = roundHalfEven(textValue(field));
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined.
    return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

bool blankText(const QString &field)
{
    // An empty text counts as blank; a tab does not.
    return std::all_of(field.begin(), field.end(), [](QChar c) { return c == u' '; });
}

} // namespace

QString readField(const QString &s, TextField f)
{
    return columns(s, f.col, f.width);
}

void writeField(QString &s, TextField f, const QString &text)
{
    setColumns(s, f.col, f.width, fixedWidth(text, f.width));
}

int32_t readField(const QString &s, NumField f)
{
    return numberOf(columns(s, f.col, f.width));
}

void writeField(QString &s, NumField f, int64_t value)
{
    // Zero-padded to the width; a longer number keeps its first digits.
    const QString digits = QString::number(std::max<int64_t>(value, 0)).rightJustified(f.width, u'0');
    // With width 4, 12 is stored as "0012" and -5 as "0000", since negative values have become 0
    // above.
    setColumns(s, f.col, f.width, digits);
}

double readValue(const QString &s, NumField f)
{
    // Not rounded and not clamped, unlike readField() of the same field.
    return textValue(columns(s, f.col, f.width));
}

QString fieldText(const QString &s, NumField f)
{
    // The raw characters let a caller tell a blank field from a stored zero.
    return columns(s, f.col, f.width);
}

int32_t readFieldAtLeast1(const QString &s, NumField f)
{
    return std::max(readField(s, f), 1);
}

bool isBlankField(const QString &s, NumField f)
{
    return blankText(columns(s, f.col, f.width));
}

void clearField(QString &s, NumField f)
{
    setColumns(s, f.col, f.width, QString(f.width, u' '));
}

bool readField(const QString &s, FlagField f)
{
    // Anything but exactly "1" is off, blanks included.
    return columns(s, f.col, f.width) == u"1";
}

void writeField(QString &s, FlagField f, bool on)
{
    setColumns(s, f.col, f.width, on ? QStringLiteral("1") : QStringLiteral("0"));
}

int32_t readField(const QString &s, ColourField f)
{
    return colourValue(columns(s, f.col, f.width));
}

QString colourText(int32_t colour)
{
    // The cast writes negative colours as their 32-bit pattern, -1 as "FFFFFFFF". The number has
    // no leading zeros: 65535 gives "FFFF" before it is brought to the field's width.
    return fixedWidth(QString::number(uint32_t(colour), 16).toUpper(), ColourField::width);
}

void writeField(QString &s, ColourField f, int32_t colour)
{
    setColumns(s, f.col, f.width, colourText(colour));
}

QTime readField(const QString &s, TimeField f)
{
    const QString t = columns(s, f.col, f.width);
    // The length is tested first, so that the at() calls stay inside the text.
    if (t.size() != f.width || t.at(2) != u':' || t.at(5) != u':')
        return QTime();
    // Both digits are required: " 1:00:00" is no valid time here.
    for (int i : {0, 1, 3, 4, 6, 7})
        if (t.at(i) < u'0' || t.at(i) > u'9')
            return QTime();
    return QTime(t.mid(0, 2).toInt(), t.mid(3, 2).toInt(), t.mid(6, 2).toInt()); // invalid past 23:59:59
}

int32_t readSeconds(const QString &s, TimeField f)
{
    const QString t = columns(s, f.col, f.width);
    // Looser than readField(): neither the colons nor the ranges are checked. "01:02:03" gives
    // 3600 + 120 + 3 = 3723, and "99:00:00" gives 356400.
    return numberOf(columns(t, 1, 2)) * 3600 + numberOf(columns(t, 4, 2)) * 60 + numberOf(columns(t, 7, 2));
}

void writeField(QString &s, TimeField f, QTime t)
{
    // An invalid time is stored as blanks, which readField() turns back into an invalid time.
    setColumns(s, f.col, f.width,
               t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(f.width, u' '));
}

int16_t pagePlayMode(const QString &pageInfo)
{
    const QString c = columns(pageInfo, PageInfoCol::PlayMode.col, 1);
    if (c == u"1")
        return 1;
    if (c == u"2")
        return 2;
    return 0;
}

bool pageWeekdayAllows(const QString &pageInfo, int dayOfWeek)
{
    // Bit 0 stands for day 1 and bit 6 for day 7; higher bits are ignored. A mask of 65 (1 + 64)
    // allows days 1 and 7.
    const int32_t mask = readField(pageInfo, PageInfoCol::Weekdays) & 127;
    // No day chosen means the same as all seven: no restriction. This is decided before the day is
    // checked, so even a day out of range passes.
    if (mask == 0 || mask == 127)
        return true;
    // Also keeps the shift below within 0 to 6.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return false;
    return (mask >> (dayOfWeek - 1)) & 1;
}

QString blankPageInfo()
{
    return QString(layout().Page_InfoWidth[0], u' ');
}

QString blankPageInfo1()
{
    return QString(layout().Page_InfoWidth[1], u' ');
}

QString blankWinInfo()
{
    return QString(layout().Win_InfoWidth[0], u' ');
}

QString blankFileMove()
{
    return QString(layout().File_InfoWidth[1], u' ');
}

QString newPageInfo(const QString &before)
{
    QString info = before;
    // Brought to the full width first, so that the title columns exist when they are blanked. The
    // other settings of the page before carry over.
    fillTo(info, layout().Page_InfoWidth[0]);
    writeField(info, PageInfoCol::Title, QString());
    return info;
}

namespace {

// WinInfo of a window the editor creates: blanks with columns 1-23 set. The
// creators store both colours with their leading zeros.
QString templateWinInfo(int borderStyle, const char *borderColour)
{
    // At least 23 columns, so that the fields set below fit even if the layout gives a smaller
    // width.
    QString info(std::max(layout().Win_InfoWidth[0], 23), u' ');
    writeField(info, WinInfoCol::Unused1, 0);
    writeField(info, WinInfoCol::PictureMode, 0);
    writeField(info, WinInfoCol::Locked, false);
    writeField(info, WinInfoCol::Wait, false);
    writeField(info, WinInfoCol::Unused6, 0);
    writeField(info, WinInfoCol::BorderStyle, borderStyle);
    // Set directly, because writeField() goes through colourText(), which drops leading zeros.
    setColumns(info, WinInfoCol::BorderColour.col, ColourField::width, QString::fromLatin1(borderColour));
    setColumns(info, WinInfoCol::BackColour.col, ColourField::width, QStringLiteral("00000001"));
    return info;
}

int32_t plus16(int32_t v)
{
    // Added in 64 bits and capped: 2147483640 + 16 gives 2147483647 instead of overflowing.
    return int32_t(std::min<int64_t>(int64_t(v) + 16, std::numeric_limits<int32_t>::max()));
}

} // namespace

WinTemplate newPageWindow(int32_t screenWidth, int32_t screenHeight)
{
    // left and top are not set here and keep the defaults of WinTemplate.
    WinTemplate t;
    t.WinInfo = templateWinInfo(0, "0000FFFF");
    t.width = screenWidth;
    t.height = screenHeight;
    return t;
}

WinTemplate newDefaultWindow(bool functionPage, int32_t screenWidth, int32_t screenHeight)
{
    WinTemplate t;
    // Only the window of a function page gets border style 1, together with another border colour.
    t.WinInfo = functionPage ? templateWinInfo(1, "0000FFFF") : templateWinInfo(0, "00000001");
    t.left = 20;
    t.top = 20;
    t.width = int32_t(roundHalfEven(double(screenWidth) / 2));
    t.height = int32_t(roundHalfEven(double(screenHeight) / 2));
    return t;
}

WinTemplate copiedWindow(const QString &winInfo, int32_t left, int32_t top, int32_t width, int32_t height)
{
    WinTemplate t;
    t.WinInfo = winInfo;
    // The copy is moved by 16 both ways and keeps its size, so it does not cover the original
    // exactly.
    t.left = plus16(left);
    t.top = plus16(top);
    t.width = width;
    t.height = height;
    return t;
}

QString newFileMove(const QString *sameKindPrevious)
{
    QString move;
    if (sameKindPrevious) {
        move = *sameKindPrevious;
        fillTo(move, layout().File_InfoWidth[1]);
        // An entry of "0001" is not inherited but set to 0; other entries carry over from the
        // previous file.
        if (columns(move, FileMoveCol::Entry.col, FileMoveCol::Entry.width) == u"0001")
            writeField(move, FileMoveCol::Entry, 0);
    } else {
        move = blankFileMove();
        writeField(move, FileMoveCol::Speed, 10);
    }
    // Applies to both branches: a copied play count is reset too.
    setColumns(move, FileMoveCol::PlayCount.col, 2, QStringLiteral("00"));
    return move;
}

QString winPicOf(const QStringList &paths)
{
    // Empty paths are skipped, and 999 is the most that the three-digit count can express. The
    // list "a", "", "b" gives "002", then "a" and "b" with the separator between them.
    QStringList kept;
    for (const QString &p : paths)
        if (!p.isEmpty() && kept.size() < 999)
            kept.append(p);
    // No paths give an empty string, not a count of "000".
    if (kept.isEmpty())
        return QString();
    return QString::number(kept.size()).rightJustified(3, u'0') + kept.join(kListSep);
}

QStringList winPicPaths(const QString &winPic)
{
    QStringList out;
    const int32_t n = QM_Program_List_Count(winPic);
    // The items of the packed list are numbered from 1.
    for (int32_t i = 1; i <= n; ++i)
        out.append(QM_Program_List_Item(winPic, i));
    return out;
}

} // namespace qm
