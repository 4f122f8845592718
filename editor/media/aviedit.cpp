/*
 * Loads the current video, Flash or music item into the view that the window shows, and supplies
 * the list rows and small helpers used around it. Avi_ListUpDn runs the load steps under the
 * loading guard and an error trap, then signals through the View_Changed hook that the view is
 * ready. The view and the hooks live in one state object that aviEdit() takes from the program
 * context.
 */
#include "editor/media/aviedit.h"

#include "editor/frame/itemframe.h"
#include "editor/tree/optmode_model.h"
#include "layout/layoutmodel.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"

#include <cmath>

namespace qm::editor::media {

AviEditState &aviEdit()
{
    return ctx().get<AviEditState>();
}

AviKind Avi_Kind(const QString &kindCode)
{
    if (kindCode == u"08")
        return AviKind::Flash;
    if (kindCode == u"09")
        return AviKind::Music;
    return AviKind::Video;
}

AviKind Avi_CurrentKind()
{
    return Avi_Kind(layout().Cur_FileKind);
}

bool Avi_WindowHasItems()
{
    const LayoutState &lay = layout();
    return lay.Win_FileCount(lay.Cur_Win, lay.Cur_Page, lay.Cur_Screen) >= 1;
}

void Avi_ViewChanged()
{
    if (auto &f = aviEdit().hooks.View_Changed)
        f();
}

int64_t Avi_Round(double v)
{
    return int64_t(std::nearbyint(v));
}

// Seven texts, so that the row number equals the stored display mode, 0 to 6.
QStringList Avi_DisplayRows()
{
    QStringList rows;
    for (int32_t n = 820; n <= 826; ++n)
        rows << QM_ProPlay_Lang_Text(n);
    return rows;
}

// The row number is the stored speed: row 0 is the automatic one and rows 1 to 30 the speeds. The
// labelled rows are replaced in place, because an added or removed row would shift the meaning of
// those after it.
QStringList Avi_SpeedRows()
{
    QStringList rows;
    rows << QM_ProPlay_Lang_Text(820);
    for (int i = 1; i <= 30; ++i)
        rows << QString::number(i);
    rows[1] = QStringLiteral("1") + QM_ProPlay_Lang_Text(544);
    rows[16] = QStringLiteral("16") + QM_ProPlay_Lang_Text(568);
    rows[30] = QStringLiteral("30") + QM_ProPlay_Lang_Text(543);
    rows[2] = QStringLiteral("2 50/s");
    rows[4] = QStringLiteral("4 25/s");
    rows[5] = QStringLiteral("5 20/s");
    rows[10] = QStringLiteral("10 10/s");
    rows[15] = QStringLiteral("15 7/s");
    rows[20] = QStringLiteral("20 5/s");
    rows[29] = QStringLiteral("29 3/s");
    return rows;
}

QStringList Avi_StayRows()
{
    return OptMode_StaySecondsList();
}

namespace {

void loadSteps()
{
    LayoutState &lay = layout();
    AviEditState &st = aviEdit();
    AviView &v = st.view;
    const AviKind kind = Avi_CurrentKind();

    // Timing only on the bottom background area; elsewhere the window is narrow.
    v.wideEnabled = lay.Cur_Page == lay.Screen_PageCount(lay.Cur_Screen) + 2;
    // Only the narrow case sets a width; where timing is allowed, the window keeps the width it
    // had.
    if (!v.wideEnabled)
        v.widthTwips = Avi_NarrowTwips;

    v.kind = kind;
    switch (kind) {
    case AviKind::Flash:
        v.captionText = 448;
        v.icon = 10;
        break;
    case AviKind::Music:
        v.captionText = 449;
        v.icon = 11;
        break;
    case AviKind::Video:
        v.captionText = 447;
        v.icon = 9;
        break;
    }
    v.discEnabled = kind != AviKind::Flash;

    const ItemTexts &it = Current_Item();
    LIST_UpDn_FileDeal(it.FilePath);

    v.stayText = QString::number(Read_Number(it.FileMove, 21, 6));

    ShowTime_Deal(0, 0, 0);
    // Puts the guard at 0 again, so the remaining fields are filled as part of the load whatever
    // the calls above left in it.
    sys().Sys_Loading = 0;

    const QString &info = Current_Item().FileInfo;
    v.muted = Read_Number(info, 58, 1) == 1;
    const int32_t volume = Read_Number(info, 55, 3);
    // The knob has 51 - 10 = 41 pixels to travel: volume 100 puts it at 41, and 50 gives 20.5,
    // rounded to 20.
    v.volumeKnob = int(Avi_Round(double(Volume_BoxWidth - Volume_KnobWidth) * volume / 100.0));
    v.volumeTip = QString::number(volume);

    const int32_t display = Read_Number(info, 60, 1);
    // Keeps the row inside the seven-row list: a stored 9 shows row 0.
    v.displayMode = display >= 0 && display <= 6 ? display : 0;
    v.loop = Read_Flag(info, 61);
    if (kind == AviKind::Flash) {
        v.lock = Read_Flag(info, 59);
        v.colour = Read_Colour(info, 4);
        v.invert = Read_Flag(info, 12);
    }
    // A speed beyond the list shows "auto"; the stored value stays as it is.
    const int32_t speed = Read_Number(info, 62, 3);
    v.speed = speed >= 0 && speed <= 30 ? speed : 0;

    Slots_Load();
}

} // namespace

void Avi_ListUpDn()
{
    {
        // The inner block ends the loading scope before the window is told, so the hook runs with
        // the guard up again. It runs after a trapped error too, and then shows what was loaded up
        // to that point.
        Editor_LoadingScope loading;
        Editor_Trap(loadSteps);
    }
    Avi_ViewChanged();
}

} // namespace qm::editor::media
