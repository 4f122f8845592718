/*
 * Keeps the timing settings in step between fixed columns of the item's FileInfo text and the
 * values the editor shows. Slots_Load reads the columns into the view and selects the first slot;
 * the click and change handlers go the other way, writing their columns and then calling
 * Item_Written. The time pickers serve one slot at a time: ListMode_Click sets Slot_Index, and
 * storePicker derives its columns from it. Handlers return at once while Editor_Loading is true,
 * so filling the controls does not write back.
 */
#include "editor/media/mediaslots.h"

#include "editor/frame/itemframe.h"
#include "layout/layoutmodel.h"
#include "services/lang.h"

namespace qm::editor::media {

namespace {

// Columns count from 1, hence col - 1. A text that ends early is padded with blanks, so callers
// get the full width and an absent field reads like a blank one.
QString cols(const QString &s, int col, int width)
{
    QString v = s.mid(col - 1, width);
    if (v.size() < width)
        v += QString(width - v.size(), QLatin1Char(' '));
    return v;
}

// Slot k = 2 starts at column 140 and ends at column 145.
QString slotStart(const QString &info, int k)
{
    return cols(info, 120 + 10 * k, 5);
}

QString slotEnd(const QString &info, int k)
{
    return cols(info, 125 + 10 * k, 5);
}

// For the list rows only the lower bound counts (a start of 25:00 shows).
QString rowTime(const QString &t)
{
    return t < QStringLiteral("00:00") ? QStringLiteral("00:00") : t;
}

// "24" passes the range test but does not parse as "HH:mm", so it too falls back to 00:00.
QTime pickerTime(const QString &t)
{
    if (!Slot_TimeValid(t))
        return QTime(0, 0);
    const QTime v = QTime::fromString(t, QStringLiteral("HH:mm"));
    return v.isValid() ? v : QTime(0, 0);
}

// Five blanks sort before "01-01" and give a null date. The text holds no year, so the current one
// is put in for the picker.
QDate pickerDate(const QString &t)
{
    if (t < QStringLiteral("01-01"))
        return QDate();
    const QDate d = QDate::fromString(t, QStringLiteral("MM-dd"));
    if (!d.isValid())
        return QDate();
    return QDate(QDate::currentDate().year(), d.month(), d.day());
}

} // namespace

// Compares as text, not as a time: "23:59" sorts before "24" and passes, while "24:00" is longer
// than "24" and fails.
bool Slot_TimeValid(const QString &t)
{
    return t >= QStringLiteral("00:00") && t <= QStringLiteral("24");
}

QString Slot_Row(int k, const QString &start, const QString &end)
{
    return QString::number(k + 1) + QLatin1Char('.') + start + QLatin1Char('-') + end;
}

void Slots_Load()
{
    AviEditState &st = aviEdit();
    AviView &v = st.view;
    const QString &info = Current_Item().FileInfo;
    v.timingOn = Read_Flag(info, 30);
    // A mask of 5 has bits 0 and 2 set and ticks Monday and Wednesday.
    int32_t mask = Read_Number(info, 107, 3);
    if (mask < 0)
        mask = 0;
    for (int i = 0; i < 7; ++i)
        v.weekdays.at(size_t(i)) = (mask >> i) & 1;
    v.firstDay = pickerDate(cols(info, 110, 5));
    v.lastDay = pickerDate(cols(info, 115, 5));
    v.slotRows.clear();
    for (int k = 0; k < 5; ++k)
        v.slotRows << Slot_Row(k, rowTime(slotStart(info, k)), rowTime(slotEnd(info, k)));
    st.Slot_Index = 0;
    v.slotRow = 0;
    v.slotStart = pickerTime(slotStart(info, 0));
    v.slotEnd = pickerTime(slotEnd(info, 0));
}

void CheckTime_Click(bool on)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        Write_Flag(Current_Item().FileInfo, 30, on);
        aviEdit().view.timingOn = on;
        Item_Written(false);
    });
    Avi_ViewChanged();
}

void CheckMode_Click(int index, bool on)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        AviView &v = aviEdit().view;
        if (index >= 0 && index <= 6) {
            v.weekdays.at(size_t(index)) = on;
            // The mask is built anew from all seven flags; Monday and Sunday give 1 + 64 = 65, and
            // a full week gives 127, which still fits three columns.
            int32_t mask = 0;
            for (int i = 0; i < 7; ++i)
                if (v.weekdays.at(size_t(i)))
                    mask |= 1 << i;
            Write_Number(Current_Item().FileInfo, 107, 3, mask);
        }
        Item_Written(false);
    });
}

namespace {
void storePicker(int index, const QString &p)
{
    AviEditState &st = aviEdit();
    AviView &v = st.view;
    QString &info = Current_Item().FileInfo;
    const int k = st.Slot_Index;
    switch (index) {
    case 0:
        Write_Text(info, 110, 5, p);
        break;
    case 1:
        Write_Text(info, 115, 5, p);
        break;
    case 2: {
        Write_Text(info, 120 + 10 * k, 5, p);
        // The row needs both times, so the other one is read back from the item and shown as 00:00
        // when out of range.
        const QString e = slotEnd(info, k);
        if (k < v.slotRows.size())
            v.slotRows[k] = Slot_Row(k, p, Slot_TimeValid(e) ? e : QStringLiteral("00:00"));
        break;
    }
    case 3: {
        Write_Text(info, 125 + 10 * k, 5, p);
        const QString s = slotStart(info, k);
        if (k < v.slotRows.size())
            v.slotRows[k] = Slot_Row(k, Slot_TimeValid(s) ? s : QStringLiteral("00:00"), p);
        break;
    }
    default:
        break;
    }
    Item_Written(false);
}
} // namespace

void DTPickerMode_Change(int index, const QDate &date)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        (index == 0 ? aviEdit().view.firstDay : aviEdit().view.lastDay) = date;
        // An invalid date is stored as five blanks, which pickerDate reads as no date.
        storePicker(index,
                    date.isValid() ? date.toString(QStringLiteral("MM-dd")) : QString(5, QLatin1Char(' ')));
    });
    Avi_ViewChanged();
}

void DTPickerMode_Change(int index, const QTime &time)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        (index == 2 ? aviEdit().view.slotStart : aviEdit().view.slotEnd) = time;
        storePicker(index,
                    time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString(5, QLatin1Char(' ')));
    });
    Avi_ViewChanged();
}

void ListMode_Click(int row)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        // Leaves the lambda only; the view is still refreshed below. Choosing a row reads the item
        // and writes nothing to it.
        if (row < 0 || row > 4)
            return;
        AviEditState &st = aviEdit();
        const QString &info = Current_Item().FileInfo;
        st.Slot_Index = int16_t(row);
        st.view.slotRow = row;
        st.view.slotStart = pickerTime(slotStart(info, row));
        st.view.slotEnd = pickerTime(slotEnd(info, row));
    });
    Avi_ViewChanged();
}

} // namespace qm::editor::media
