/*
 * Reads and edits entry texts by column. Single characters go through QueueRecord_At and
 * QueueRecord_Put, which tolerate a short text; numbers go through readField and writeField.
 */
#include "queue/record.h"

namespace qm::queue {

QString QueueRecord_Blank()
{
    return QString(EntryWidth, u' ');
}

QString QueueRecord_Fit(const QString &text)
{
    if (text.size() == EntryWidth)
        return text;
    if (text.size() > EntryWidth)
        return text.left(EntryWidth);
    return text + QString(EntryWidth - text.size(), u' ');
}

void QueueRecord_Put(QString &text, int col, QChar c)
{
    // Column col sits at index col - 1; a write outside the text is dropped, so the text never
    // grows.
    if (col >= 1 && col <= text.size())
        text[col - 1] = c;
}

bool QueueRecord_IsCommand(const QString &text)
{
    return QueueRecord_At(text, 33) == u'1';
}

int32_t QueueRecord_Count(const QString &text)
{
    const int32_t n = readField(text, QueueCol::Count);
    return n < 1 ? 1 : n;
}

int16_t QueueRecord_Screen(const QString &text)
{
    return int16_t(readField(text, QueueCol::Screen));
}

int32_t QueueRecord_Seconds(const QString &text, TextField f)
{
    // "HH:MM:SS": each part the value of its leading digits.
    bool any = false;
    int32_t parts[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        int32_t v = 0;
        for (int i = 0; i < 2; ++i) {
            // The step of 3 passes over the colons, so "  :  :  " still counts as blank.
            const QChar c = QueueRecord_At(text, f.col + k * 3 + i);
            if (c != u' ')
                any = true;
            // Ends this part only: "1x:05:00" gives 1, 5 and 0, thus 3900 seconds.
            if (c < u'0' || c > u'9')
                break;
            v = v * 10 + (c.unicode() - u'0');
        }
        parts[k] = v;
    }
    if (!any)
        return -1;
    // Parts have no upper limit: "00:90:00" gives 5400.
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

void QueueRecord_ScreenFix(QString &text, int16_t screenCount)
{
    const int32_t s = readField(text, QueueCol::Screen);
    if (s < 1 || s > screenCount)
        writeField(text, QueueCol::Screen, 1);
}

QString QueueRecord_FromV8(const QString &old)
{
    QString t = QueueRecord_Blank();
    // Columns beyond the end of a short old text are read as blanks.
    auto copy = [&](int from, int width, int to) {
        for (int i = 0; i < width; ++i)
            QueueRecord_Put(t, to + i, QueueRecord_At(old, from + i));
    };
    copy(3, 1, 4);   // state
    copy(4, 10, 23); // name
    copy(15, 8, 15); // time of day
    copy(32, 8, 46); // play time
    copy(40, 3, 35); // count
    return t;
}

} // namespace qm::queue
