#pragma once
// The queue as the editor and the window reach it: entries by number
// (1 .. Queue_Count), fields by 1-based column, and the few list changes
// (append, remove, swap). Inline and private to the editor and the window.

#include "queue/queuestate.h"
#include "queue/record.h"
#include "queue/scheduler.h"

#include <QString>

#include <algorithm>

namespace qm::queue::entry {

inline QueueState &q()
{
    return queueState();
}

inline int32_t count()
{
    return q().Queue_Count;
}
inline int32_t maxQueue()
{
    return Max_Queue;
}
inline int32_t current()
{
    return q().Queue_CurRow;
}
inline void setCurrent(int32_t n)
{
    q().Queue_CurRow = n;
}
inline bool valid(int32_t n)
{
    return n >= 1 && n <= count() && size_t(n) < q().Queue_Rec.size();
}
inline QString &text(int32_t n)
{
    QString &t = q().Queue_Rec[size_t(n)].text;
    if (t.size() < EntryWidth)
        t = t.leftJustified(EntryWidth, u' ');
    return t;
}
inline QString &path(int32_t n)
{
    return q().Queue_Rec[size_t(n)].path;
}
inline QString blank()
{
    return QueueRecord_Blank();
}

// Columns col .. col + width - 1 of a text (1-based).
inline QString get(const QString &text, int col, int width)
{
    return text.mid(col - 1, width).leftJustified(width, u' ');
}
// Puts s into columns col .. col + width - 1, blank padded, cut to width.
inline void put(QString &text, int col, const QString &s, int width)
{
    if (text.size() < col - 1 + width)
        text = text.leftJustified(col - 1 + width, u' ');
    text.replace(col - 1, width, s.leftJustified(width, u' ', true));
}

inline void modified()
{
    q().Queue_Modified = -1;
}
// After a list or box edit while the queue plays: the timed-run markers reset.
inline void gridClear()
{
    if (Queue_Playing() == 1)
        QM__PlayFile_Queue_Grid_Clear();
}

inline int32_t append(const QString &t, const QString &p)
{
    auto &st = q();
    if (st.Queue_Rec.empty())
        st.Queue_Rec.resize(1);
    const int32_t n = st.Queue_Count + 1;
    if (st.Queue_Rec.size() < size_t(n) + 1)
        st.Queue_Rec.resize(size_t(n) + 1);
    st.Queue_Rec[size_t(n)] = QueueRecord{t, p};
    st.Queue_Count = n;
    return n;
}
inline void remove(int32_t n)
{
    auto &st = q();
    st.Queue_Rec.erase(st.Queue_Rec.begin() + n);
    st.Queue_Count -= 1;
    if (st.Queue_Rec.size() < size_t(st.Queue_Count) + 1)
        st.Queue_Rec.resize(size_t(st.Queue_Count) + 1);
}
inline void swap(int32_t a, int32_t b)
{
    std::swap(q().Queue_Rec[size_t(a)], q().Queue_Rec[size_t(b)]);
}

inline QString &nameList()
{
    return q().Queue_NameList;
}
inline QString &optString()
{
    QString &o = q().Queue_OptString;
    if (o.size() < OptWidth)
        o = o.leftJustified(OptWidth, u' ');
    return o;
}

} // namespace qm::queue::entry
