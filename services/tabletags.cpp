/*
 * Turns the tag in a table cell's text into its value and, in mode 0, joins the held source pieces
 * into one definition that is handed to the store hook. In mode 1 the first pair of # marks
 * decides the path: a serial value is queried from the device, while record and field numbers lead
 * to a fixed-width or a delimited reader, chosen by the record mark. Both readers slice the shared
 * TableTagState, which must already hold the settings and the data text. A standard exception on
 * either path ends in a message box and an empty result.
 */
#include "services/tabletags.h"

#include "platform/context.h"
#include "services/msgbox.h"
#include "services/textfields.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace qm {

TableTagState &tableTags()
{
    return ctx().get<TableTagState>();
}

int32_t TableTag_Number(QStringView s)
{
    // Val of a short fixed column: blanks skipped, a sign, digits and one
    // decimal point; rounded halves to even. The columns are at most a few
    // characters wide, so the value stays far inside 32 bits.
    double v = 0.0, scale = 0.0, sign = 1.0;
    // Once a sign, digit or point was seen, another sign ends the number: "-5" gives -5 and "5-3"
    // gives 5.
    bool started = false;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'\t' || u == u'\n' || u == u'\r')
            continue;
        if (!started && (u == u'-' || u == u'+')) {
            sign = u == u'-' ? -1.0 : 1.0;
            started = true;
        } else if (u >= u'0' && u <= u'9') {
            started = true;
            // scale stays 0 before the decimal point and then shrinks tenfold per digit: "2.5"
            // gives v = 2, then 2 + 5 x 0.1 = 2.5, which rounds to 2.
            if (scale > 0.0) {
                scale /= 10.0;
                v += (u - u'0') * scale;
            } else if (v < 1e9) {
                v = v * 10.0 + (u - u'0');
            }
        } else if (u == u'.' && scale == 0.0) {
            started = true;
            scale = 1.0;
        } else {
            break;
        }
    }
    // The digit loop may leave v just under 1e10, so the cap comes before the cast, which would be
    // undefined for a value outside int32_t.
    return int32_t(std::nearbyint(sign * std::min(v, 999999999.0)));
}

int16_t TableTag_RecordMark(const QString &settings)
{
    const QChar m = settings.isEmpty() ? QChar(u' ') : settings.at(0);
    if (m == u'1')
        return 1;
    if (m == u'2')
        return 2;
    return 0;
}

int32_t TableTag_RecordLength(const QString &settings)
{
    return TableTag_Number(QStringView(settings).mid(13, 4));
}

int32_t TableTag_FieldCount(const QString &settings)
{
    return TableTag_Number(QStringView(settings).mid(17, 3));
}

int32_t TableTag_FieldWidth(const QString &settings, int32_t field)
{
    if (field < 1 || field > TableTag_MaxFields)
        return 0;
    // Field 1 starts at offset 20, which is column 21, and field 2 at offset 23.
    return TableTag_Number(QStringView(settings).mid(qsizetype(17) + 3 * qsizetype(field), 3));
}

} // namespace qm

namespace {

using qm::TableTagState;

// Field col of record row of fixed-width data.
QString fixedValue(const TableTagState &st, qint64 row, int32_t col)
{
    const QString &p1 = st.TableTag_Part[1];
    const QString &d = st.TableTag_Data;
    // A negative length counts as 0, so start can't go negative; with length 0 the record is empty
    // and so is the value.
    const qint64 length = std::max<int32_t>(qm::TableTag_RecordLength(p1), 0);
    const qint64 start = (row - 1) * length; // 0-based
    if (start >= d.size())
        return QString();
    if (qm::TableTag_FieldCount(p1) < col)
        return QString();
    // Records follow each other without a gap, so line breaks in the data count towards the
    // length. With length 20, record 3 starts at offset 40; the last record may be shorter.
    const QStringView record = QStringView(d).mid(start, std::min(length, d.size() - start));
    qint64 fieldStart = 0;
    for (int32_t k = 1; k < col; ++k)
        fieldStart += std::max<int32_t>(qm::TableTag_FieldWidth(p1, k), 0);
    const qint64 width = std::max<int32_t>(qm::TableTag_FieldWidth(p1, col), 0);
    if (fieldStart >= record.size())
        return QString();
    return record.mid(fieldStart, std::min(width, record.size() - fieldStart)).toString();
}

// Field col of record row of delimited data.
QString delimitedValue(const TableTagState &st, qint64 row, int32_t col)
{
    const QStringView d(st.TableTag_Data);
    const QStringView recordEnd =
        qm::TableTag_RecordMark(st.TableTag_Part[1]) == 1 ? QStringView(u"\n") : QStringView(u"\r\n");
    // An empty separator part reads as the blanks it is filled with.
    const QChar separator = st.TableTag_Part[0].isEmpty() ? QChar(u' ') : st.TableTag_Part[0].at(0);

    qsizetype pos = 0;
    for (qint64 r = 1; r < row; ++r) {
        const qsizetype next = d.indexOf(recordEnd, pos);
        if (next < 0)
            return QString();
        pos = next + recordEnd.size();
    }
    qsizetype end = d.indexOf(recordEnd, pos);
    if (end < 0)
        end = d.size();
    const QStringView record = d.mid(pos, end - pos);

    pos = 0;
    // Each separator ends one field, so empty fields count: with a comma as separator, "a,,c"
    // moves pos from 0 to 2 to 3 and field 3 is "c".
    for (int32_t f = 1; f < col; ++f) {
        const qsizetype next = record.indexOf(separator, pos);
        if (next < 0)
            return QString();
        pos = next + 1;
    }
    end = record.indexOf(separator, pos);
    if (end < 0)
        end = record.size();
    return record.mid(pos, end - pos).toString();
}

QString expand(QString &text)
{
    const qsizetype a = text.indexOf(u'#');
    if (a < 0)
        return text;
    const qsizetype b = text.indexOf(u'#', a + 1);
    if (b < 0)
        return text;

    // Serial value: "#JOB", a digit, a capital letter, "#".
    if (QStringView(text).mid(a + 1, 3) == u"JOB" && b == a + 6) {
        const QChar digit = text.at(a + 4), letter = text.at(a + 5);
        // A wrong digit or letter falls through to the length test below, where b - a is 6 and
        // text is returned unchanged.
        if (digit >= u'0' && digit <= u'9' && letter >= u'A' && letter <= u'Z') {
            text.replace(a, 7, QM_Program_Score_Query(digit, letter));
            return text;
        }
    }

    // Cell reference: "#", three characters of record, three of field, "#".
    if (b - a != 7)
        return text;
    const int32_t row = qm::TableTag_Number(QStringView(text).mid(a + 1, 3));
    const int32_t col = qm::TableTag_Number(QStringView(text).mid(a + 4, 3));
    // Numbers count from 1, and letters read as 0, so "#abcdef#" is left as plain text. "#002013#"
    // asks for field 13 of record 2.
    if (row <= 0 || col <= 0)
        return text;
    const TableTagState &st = qm::tableTags();
    const QString value = qm::TableTag_RecordMark(st.TableTag_Part[1]) == 2 ? fixedValue(st, row, col)
                                                                            : delimitedValue(st, row, col);
    text.replace(a, 8, value);
    return text;
}

} // namespace

QString QM_ProPlay_Text_TagJob_Deal(int16_t screen, int16_t mode, QString &text)
{
    try {
        if (mode == 0) {
            const TableTagState &st = qm::tableTags();
            const QString definition = st.TableTag_File + QChar(qm::TableTag_EndFile) + st.TableTag_Part[0] +
                                       QChar(qm::TableTag_EndPart0) + st.TableTag_Part[1] +
                                       QChar(qm::TableTag_EndPart1) + st.TableTag_Part[2] +
                                       QChar(qm::TableTag_EndPart2);
            const qm::TextFieldState &fields = qm::textFields();
            if (fields.Store_Definition)
                fields.Store_Definition(screen, definition);
            return QString();
        }
        if (mode == 1)
            return expand(text);
        return text;
    } catch (const std::exception &e) {
        QM_ProPlay_MsgBox_Error(QString::fromStdString(e.what()));
        return QString();
    }
}
