/*
 * Keeps the play range, volume and other playback options of a media item in step between its text
 * columns, the view and the audio hook. ShowTime_Deal is the centre for the range: pickers, number
 * boxes and dragged markers all pass through it, and it shows what it reads back from the item. A
 * drag runs from PicInfo_MouseDown through PicInfo_MouseMove to PicInfo_MouseUp, joined by the
 * Drag_ fields; the moves change only the view, and the item is written at the release.
 */
#include "editor/media/mediarange.h"

#include "editor/frame/itemframe.h"
#include "layout/layoutmodel.h"
#include "services/globals.h"

#include <algorithm>

namespace qm::editor::media {

// The knob's left edge travels the box width less the knob's own width, so volume 100 ends flush
// right and 50 lies halfway. The volume is not limited here.
int Volume_KnobLeft(int32_t volume)
{
    return int(Avi_Round(double(Volume_BoxWidth - Volume_KnobWidth) * volume / 100.0));
}

namespace {

QTime secondsTime(int32_t s)
{
    // A time picker holds a time of day: a range of a day or more cannot be shown.
    if (s < 0 || s >= 86400)
        s = 0;
    // 3725 seconds become 1:02:05.
    return QTime(s / 3600, (s % 3600) / 60, s % 60);
}

void audioSet(int32_t level)
{
    if (auto &f = aviEdit().hooks.Audio_Set)
        f(level);
}

// Ends loading on every way out of the scope. It sets -1 whatever the flag was before, so it does
// not nest like a saved and restored value.
struct LoadingMinusOneAtEnd {
    ~LoadingMinusOneAtEnd() { sys().Sys_Loading = -1; }
};

} // namespace

// Mode 0 shows everything and ignores value, mode 1 writes and then refreshes pickers and boxes,
// mode 2 writes and then moves the markers. The control that the user worked already shows the new
// value and is left alone. which is 1 for the start, 2 for the end, 0 for both.
void ShowTime_Deal(int16_t mode, int16_t which, int32_t value)
{
    LoadingMinusOneAtEnd atEnd;
    Editor_Trap([&] {
        AviEditState &st = aviEdit();
        AviView &v = st.view;
        const bool flash = Avi_CurrentKind() == AviKind::Flash;
        // Flash values are stored as they are, others in hundredths. 64 bits are needed because
        // 30,000,000 seconds times 100 exceeds 32 bits.
        int64_t stored = value;
        if (!flash)
            stored *= 100;
        ItemTexts &it = Current_Item();
        if (mode != 0) {
            if (which == 0 || which == 1)
                Write_Number(it.FileInfo, 39, 8, stored);
            if (which == 0 || which == 2)
                Write_Number(it.FileInfo, 47, 8, stored);
            Item_Written(false);
        }
        int32_t L = Read_Number(it.FileInfo, 31, 8);
        int32_t S = Read_Number(it.FileInfo, 39, 8);
        int32_t E = Read_Number(it.FileInfo, 47, 8);
        if (!flash) {
            L = int32_t(Avi_Round(L / 100.0));
            S = int32_t(Avi_Round(S / 100.0));
            E = int32_t(Avi_Round(E / 100.0));
        }
        // Kept in the unit of the view, since PicInfo_MouseUp turns a percentage of it into a
        // position.
        st.Media_Length = L;
        // From here on the view changes count as loading, so the change handlers do not write them
        // back.
        sys().Sys_Loading = 0;
        if (mode == 0 || mode == 1) {
            if (which == 0 || which == 1) {
                v.startTime = secondsTime(S);
                v.startFrame = QString::number(S);
            }
            if (which == 0 || which == 2) {
                v.endTime = secondsTime(E);
                v.endFrame = QString::number(E);
            }
        }
        if (mode == 0 || mode == 2) {
            const int free = Range_BoxWidth - Range_ThumbWidth;
            // With length 200 and start 50 the marker sits at a quarter of the free width. A start
            // at or past the length goes to the left edge, which also avoids dividing by a zero
            // length when both are 0.
            if (which == 0 || which == 1)
                v.startThumb = S < L ? int(Avi_Round(double(S) / L * free)) : 0;
            // An end at or past the length, or an unknown length of 0, goes to the right edge.
            if (which == 0 || which == 2)
                v.endThumb = E < L ? int(Avi_Round(double(E) / L * free)) : free;
        }
    });
}

void DTPickerNo_Change(int index, const QTime &time)
{
    if (Editor_Loading() || !Avi_WindowHasItems())
        return;
    const QTime t = time.isValid() ? time : QTime(0, 0);
    // 0:01:30 gives 90, stored as 9000 unless the item is Flash.
    ShowTime_Deal(2, int16_t(index + 1), t.hour() * 3600 + t.minute() * 60 + t.second());
    Avi_ViewChanged();
}

void TextMode_Change(int index, const QString &text)
{
    if (Editor_Loading() || !Avi_WindowHasItems())
        return;
    Editor_Trap([&] {
        const int32_t v = std::max<int32_t>(0, Read_Number(text));
        Write_Number(Current_Item().FileInfo, index == 0 ? 39 : 47, 8, v);
        // This must follow the plain write above: it puts the value into the same columns again in
        // the stored unit.
        ShowTime_Deal(2, int16_t(index + 1), v);
        Item_Written(false);
    });
    Avi_ViewChanged();
}

namespace {
void spin(int index, int by)
{
    Editor_Trap([&] {
        const int32_t v = Read_Number(Current_Item().FileInfo, index == 0 ? 39 : 47, 8);
        // Stepping down stops at 0.
        if (by < 0 && v <= 0)
            return;
        // Added in 64 bits, so a step up from the largest 32-bit number does not overflow.
        const QString text = QString::number(int64_t(v) + by);
        AviView &view = aviEdit().view;
        (index == 0 ? view.startFrame : view.endFrame) = text;
        // Setting the box runs its change.
        TextMode_Change(index, text);
    });
    Avi_ViewChanged();
}
} // namespace

void SpinMode_Down(int index)
{
    spin(index, -1);
}

void SpinMode_Up(int index)
{
    spin(index, 1);
}

void PicInfo_MouseDown(int index, double x)
{
    if (Editor_Loading() || !Avi_WindowHasItems())
        return;
    AviEditState &st = aviEdit();
    int16_t thumb = 0;
    int left = 0;
    if (index == 0) {
        left = st.view.volumeKnob;
    } else {
        auto on = [&](int l) { return x >= l && x < l + Range_ThumbWidth; };
        // The start marker is tested first and wins where both overlap.
        if (on(st.view.startThumb)) {
            thumb = 1;
            left = st.view.startThumb;
        } else if (on(st.view.endThumb)) {
            thumb = 2;
            left = st.view.endThumb;
        } else {
            return; // beside both markers
        }
    }
    st.Drag_Pic = int16_t(index);
    st.Drag_Thumb = thumb;
    st.Drag_On = -1;
    // The distance from the marker's left edge to the pointer: a press at 57 on a marker at 50
    // gives 7. Moves subtract it, so the marker does not jump to the pointer.
    st.Drag_Offset = int32_t(Avi_Round(x - left));
}

void PicInfo_MouseMove(int index, double x)
{
    AviEditState &st = aviEdit();
    if (st.Drag_On != -1 || index != st.Drag_Pic)
        return;
    AviView &v = st.view;
    const int w = index == 0 ? Volume_KnobWidth : Range_ThumbWidth;
    const int W = index == 0 ? Volume_BoxWidth : Range_BoxWidth;
    // The markers cannot cross: each stops one marker width from the other. The offset is added
    // because x is the pointer, not the marker's edge.
    if (st.Drag_Thumb == 1)
        x = std::min<double>(x, double(Avi_Round(v.endThumb - w + st.Drag_Offset)));
    else if (st.Drag_Thumb == 2)
        x = std::max<double>(x, double(Avi_Round(v.startThumb + w + st.Drag_Offset)));
    int left;
    // Both ends are set outright, so dragging beyond the box gives exactly 0 or 100.
    if (x < st.Drag_Offset) {
        left = 0;
        st.Drag_Value = 0;
    } else if (x <= W - w + st.Drag_Offset) {
        left = int(Avi_Round(x - st.Drag_Offset));
        st.Drag_Value = int32_t(Avi_Round(x * 100.0 / (W - w + st.Drag_Offset)));
    } else {
        left = W - w;
        st.Drag_Value = 100;
    }
    if (st.Drag_Thumb == 0) {
        v.volumeKnob = left;
        v.volumeTip = QString::number(st.Drag_Value);
    } else if (st.Drag_Thumb == 1) {
        v.startThumb = left;
    } else {
        v.endThumb = left;
    }
    Avi_ViewChanged();
}

void PicInfo_MouseUp(int index)
{
    AviEditState &st = aviEdit();
    if (st.Drag_On != -1 || index != st.Drag_Pic)
        return;
    // Cleared before the window check, so the drag ends even when the window has no items.
    st.Drag_On = 0;
    if (!Avi_WindowHasItems())
        return;
    Editor_Trap([&] {
        if (index == 0) {
            Write_Number(Current_Item().FileInfo, 55, 3, st.Drag_Value);
            audioSet(st.Drag_Value);
        } else {
            // A value of 25 on a length of 200 becomes position 50. Drag_Value is a whole
            // percentage, so dragging sets the range in steps of one percent; finer values need
            // the pickers or boxes.
            ShowTime_Deal(1, st.Drag_Thumb,
                          int32_t(Avi_Round(double(st.Media_Length) * st.Drag_Value / 100.0)));
        }
        Item_Written(false);
    });
    Avi_ViewChanged();
}

void ImageNo_Click()
{
    Editor_Trap([] {
        QString &info = Current_Item().FileInfo;
        AviView &v = aviEdit().view;
        // Stays 0 when muting. The volume columns are left untouched, so the next click can bring
        // the old level back.
        int32_t level = 0;
        if (Read_Flag(info, 58)) {
            Write_Text(info, 58, 1, QStringLiteral("0"));
            v.muted = false;
            level = Read_Number(info, 55, 3);
        } else {
            Write_Text(info, 58, 1, QStringLiteral("1"));
            v.muted = true;
        }
        audioSet(level);
        Item_Written(false);
    });
    Avi_ViewChanged();
}

void ComboNo_Click(int index, int row)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        QString &info = Current_Item().FileInfo;
        if (index == 0) {
            Write_Number(info, 60, 1, row);
            aviEdit().view.displayMode = row;
        } else {
            Write_Number(info, 62, 3, row);
            aviEdit().view.speed = row;
        }
        Item_Written(false);
    });
}

void CheckList_Click(int index, bool on)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        const int col = index == 0 ? 61 : index == 1 ? 59 : 12;
        Write_Flag(Current_Item().FileInfo, col, on);
        AviView &v = aviEdit().view;
        (index == 0 ? v.loop : index == 1 ? v.lock : v.invert) = on;
        // Only the invert box passes true, as the colour choice does; loop and lock pass false.
        Item_Written(index == 2);
    });
}

void SSCmdWordColor_Click()
{
    Editor_Trap([] {
        auto &pick = aviEdit().hooks.Colour_Pick;
        if (!pick)
            return;
        QString &info = Current_Item().FileInfo;
        int32_t value = Read_Colour(info, 4);
        int32_t mode = Read_Number(info, 13, 2), show = Read_Number(info, 15, 2),
                check = Read_Number(info, 17, 1);
        // A refused choice leaves the colour and the three other values as they were.
        if (!pick(value, mode, show, check))
            return;
        // Fetched again after the pick, so the writes go to the item that is current by then.
        QString &after = Current_Item().FileInfo;
        aviEdit().view.colour = value;
        Write_Colour(after, 4, value);
        Write_Number(after, 13, 2, mode);
        Write_Number(after, 15, 2, show);
        Write_Number(after, 17, 1, check);
        Item_Written(true);
    });
    Avi_ViewChanged();
}

void ComboMode_Change(const QString &text)
{
    if (Editor_Loading() || !Avi_WindowHasItems())
        return;
    Editor_Trap([&] {
        // The upper limit fills the six columns exactly. A typed "-5" is stored as 0.
        const int32_t v = std::clamp<int32_t>(Read_Number(text), 0, 999999);
        Write_Number(Current_Item().FileMove, 21, 6, v);
        // The box keeps what was typed when the view is shown again.
        aviEdit().view.stayText = text;
        Item_Written(false);
    });
}

} // namespace qm::editor::media
