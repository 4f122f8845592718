/*
 * Builds the texts of the screen and zoom lists and reads or writes the per-screen settings kept
 * in fixed columns of ScreenInfo. Screens count from 1, so a record index is the screen number
 * itself.
 */
#include "mainwin/screenlist.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "platform/context.h"
#include "services/lang.h"

#include <algorithm>
#include <cmath>

bool qm::Screen_Disabled(int16_t s)
{
    // A number outside the records counts as not disabled, so callers may ask before checking it.
    const auto &recs = mainwin::cfg().Screen_Rec;
    if (s < 0 || s >= recs.size())
        return false;
    return columns(recs.at(s).ScreenInfo, 25, 1) == QLatin1String("1");
}

namespace qm::mainwin {

ViewState &view()
{
    return ctx().get<ViewState>();
}

QStringList Screen_InfoList()
{
    const auto &recs = cfg().Screen_Rec;
    // Record 0 is no screen, hence the last usable number is size - 1, even when the layout counts
    // more.
    const int16_t n = std::clamp<int16_t>(layout().Screen_Count, 0, int16_t(recs.size() - 1));
    QStringList out;
    // Cut and padded to exactly 40 characters, so entries compare equal whatever the stored
    // length.
    for (int16_t s = 1; s <= n; ++s)
        out << recs.at(s).ScreenInfo.left(40).leftJustified(40, u' ');
    return out;
}

QString Screen_EntryText(int16_t n)
{
    const ScreenRecord &rec = cfg().Screen_Rec.at(n);
    QString t = QString::number(n) + QLatin1Char('.');
    if (Screen_Disabled(n))
        t += QLatin1Char('(') + QM_ProPlay_Lang_Text(2776) + QLatin1Char(')');
    return t + rec.Name;
}

QStringList Zoom_ListTexts()
{
    QStringList l{QStringLiteral("200%"), QStringLiteral("150%"), QStringLiteral("125%")};
    for (int p = 100; p >= 10; p -= 5)
        l << QString::number(p) + QLatin1Char('%');
    return l;
}

QString Zoom_Text(double zoom)
{
    // Halves go to the even number: 0.125 shows as "12%", not "13%".
    return QString::number(qint64(roundHalfEven(zoom * 100.0))) + QLatin1Char('%');
}

double Zoom_FromText(const QString &text)
{
    return textValue(text) / 100.0;
}

double Screen_Zoom(int16_t s)
{
    const double z = textValue(columns(cfg().Screen_Rec.at(s).ScreenInfo, 54, 4));
    return z > 0 ? z : 1.0;
}

void Screen_ZoomStore(int16_t s, double zoom)
{
    QString &info = cfg().Screen_Rec[s].ScreenInfo;
    fillTo(info, ScreenInfo_Width);
    // Always two decimals: 0.8 is stored as "0.80", which fills the four columns.
    setColumns(info, 54, 4, QString::number(zoom, 'f', 2));
}

int32_t Zoom_Apply(double zoom, int32_t pixels)
{
    // Within the largest widget size, whatever the stored size.
    return int32_t(std::clamp(roundHalfEven(zoom * double(pixels)), 0.0, 16777215.0));
}

} // namespace qm::mainwin
