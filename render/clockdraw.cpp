/*
 * Turns fixed columns of a clock item's attribute string into a shifted time, a count definition
 * and a filled disc. Nothing is kept between calls: the present time and date are handed in, so
 * equal input gives equal results. Both time functions read the offset and its sign through the
 * same helpers and differ only in whether whole days count. The disc is filled, so it has to be
 * drawn before whatever should show on top of it.
 */
#include "render/clockdraw.h"

#include "layout/layoutmodel.h"
#include "services/textfields.h"

#include <QRegularExpression>

#include <algorithm>

namespace qm {

namespace {

// Larger drawing rectangles than this draw no disc (no picture is that large).
constexpr int32_t MaxDiscSide = 32767;

// Seconds of an "HH:NN" offset; FieldError when the text holds no time.
qint64 offsetSeconds(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    // The largest offset is 23:59, or 23 x 3600 + 59 x 60 = 86340 seconds; 24:00 throws.
    if (!m.hasMatch() || m.captured(1).toInt() > 23 || m.captured(2).toInt() > 59)
        throw FieldError("Type mismatch: \"" + text.toStdString() + "\" is no time");
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60;
}

// The comparison is one of text: an empty field, or one starting with a blank, sorts before "0"
// and counts as no offset. Letters sort after it, so they reach offsetSeconds and throw there.
QString offsetText(const QString &fileInfo)
{
    QString t = columns(fileInfo, 83, 5);
    if (t < QLatin1String("0"))
        t = QStringLiteral("00:00");
    return t;
}

QDateTime shifted(const QString &fileInfo, const QDateTime &now, qint64 seconds)
{
    return columns(fileInfo, 80, 1) == u"1" ? now.addSecs(-seconds) : now.addSecs(seconds);
}

} // namespace

QDateTime QM_Clock_Time(const QString &fileInfo, const QDateTime &now)
{
    const qint64 days = qint64(roundHalfEven(textValue(columns(fileInfo, 81, 2))));
    const QString t = offsetText(fileInfo);
    // Two days and "01:30" give 2 x 86400 + 5400 = 178200 seconds. Without days and with "00:00"
    // the time goes back unchanged.
    if (t > QLatin1String("00:00") || days > 0)
        return shifted(fileInfo, now, days * 86400 + offsetSeconds(t));
    return now;
}

QDateTime QM_Clock_FaceTime(const QString &fileInfo, const QDateTime &now)
{
    const QString t = offsetText(fileInfo);
    if (t > QLatin1String("00:00"))
        return shifted(fileInfo, now, offsetSeconds(t));
    return now;
}

QString QM_Clock_CountText(const QString &fileInfo, const QDate &today)
{
    // Padding each field keeps the later ones at fixed columns: 3 + 8 + 10 + 1 + 8 = 30
    // characters. A blank date or time sorts before its zero form and is replaced.
    QString date = fixedWidth(columns(fileInfo, 94, 10), 10);
    if (date < QLatin1String("0000-00-00"))
        date = today.toString(QStringLiteral("yyyy-MM-dd"));
    QString time = fixedWidth(columns(fileInfo, 104, 8), 8);
    if (time < QLatin1String("00:00:00"))
        time = QStringLiteral("00:00:00");
    return fixedWidth(columns(fileInfo, 91, 3), 3) + fixedWidth(columns(fileInfo, 112, 8), 8) + date + u' ' +
           time;
}

void QM_Clock_Disc(PictureBox &target, const QString &fileInfo, int32_t left, int32_t top, int32_t areaW,
                   int32_t areaH)
{
    const ColorRef face = colourValue(columns(fileInfo, 72, 8));
    if (face == Color_None)
        return;
    // An empty or impossible rectangle has no disc (and no aspect ratio).
    if (areaW <= 0 || areaH <= 0 || areaW > MaxDiscSide || areaH > MaxDiscSide)
        return;
    // The field is a percentage, so 80 gives 0.8. The negated test turns zero, negative values and
    // NaN into full size.
    float factor = float(textValue(columns(fileInfo, 123, 3))) / 100.0f;
    if (!(factor > 0))
        factor = 1;
    int32_t cx = nearestInt(areaW / 2.0 - 1);
    int32_t cy = nearestInt(areaH / 2.0 - 1);
    int32_t x0 = left, y0 = top;
    const QString shape = columns(fileInfo, 31, 1);

    target.setDrawStyle(PictureBox::Solid);
    target.setFillColor(face);
    target.setFillStyle(PictureBox::FillSolid);
    if (shape == u"2") {
        // Centred in the drawing rectangle: the shift is added to its origin.
        if (areaW > areaH) {
            // In an area of 100 x 60, cx is 49 and cy 29: the origin moves right by 20 and the
            // centre stays at left + 49. The shift must be taken before cx is overwritten.
            x0 += cx - cy;
            cx = cy;
        } else {
            y0 += cy - cx;
            cy = cx;
        }
        const int r = std::max(1, nearestInt(std::min(areaW / 2.0, areaH / 2.0) - 1));
        target.circle(x0 + cx, y0 + cy, nearestInt(factor * r), face);
    } else if (shape == u"1") {
        // The ellipse takes its radius from the longer side: 100 x 60 gives 50 - 2 = 48, with 60 /
        // 100 = 0.6 passed as the aspect.
        const int r = std::max(1, nearestInt(std::max(areaW / 2.0, areaH / 2.0) - 2));
        target.circle(left + cx, top + cy, nearestInt(factor * r), face, double(areaH) / areaW);
    }
    // Shapes drawn later on this picture would otherwise be filled too.
    target.setFillStyle(PictureBox::FillTransparent);
}

} // namespace qm
