/*
 * Turns the code string of a program folder's variant file into switches, then builds the
 * program's titles from those switches, the language texts and the settings INI. Results sit in
 * one shared VariantState, apart from the variant number, which goes to sys(). Order matters:
 * reading the file clears the titles too, and SYS_NameQM_List uses the switches and the date text,
 * so it has to run after both QM__MDI_Name_Cfg_Read and QM__MDI_DateText_Set. The window caption
 * is put together on each call.
 */
#include "mainwin/variant.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/fieldfile.h"
#include "platform/context.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

namespace qm::mainwin {

namespace {

// A digit column of the code string: its value, 0 beyond the end or for
// anything but a digit.
int16_t digitAt(const QString &code, int c)
{
    return static_cast<int16_t>(col::num(code, c, 1));
}

} // namespace

QString Sys_BuildDate()
{
    return QStringLiteral(" 2021.01.09");
}

VariantState &variant()
{
    return ctx().get<VariantState>();
}

QString QM_Name_FileName()
{
    return path::appPath() + QStringLiteral("qmname.cfg");
}

namespace {

// Start from no variant: a failure leaves every value 0.
void resetVariant()
{
    VariantState &st = variant();
    // The date text comes from the language texts and not from the variant file, so it is carried
    // over the reset. The other titles are emptied here.
    const QString dateText = st.Sys_DateText;
    st = VariantState{};
    st.Sys_DateText = dateText;
    sys().Sys_Variant = 0;
}

void reportDamage(const QString &why, const QString &path)
{
    QM_ProPlay_MsgBox_Info(why + QStringLiteral("\r\n") + path, MB_Stop, QM_ProPlay_Lang_Text(223));
}

} // namespace

bool QM__MDI_Name_Cfg_Read(const QString &pathIn)
{
    const QString path = pathIn.isEmpty() ? QM_Name_FileName() : pathIn;
    QByteArray bytes;
    QString why;
    const fieldfile::ReadStatus status = fieldfile::readAll(path, bytes, why);
    if (status == fieldfile::ReadStatus::Ok)
        return QM__MDI_Name_Cfg_ReadBytes(bytes, path);
    resetVariant();
    if (status != fieldfile::ReadStatus::Missing)
        reportDamage(why, path);
    return false;
}

bool QM__MDI_Name_Cfg_ReadBytes(const QByteArray &bytes, const QString &path)
{
    resetVariant();
    VariantState &st = variant();
    const fieldfile::Parsed parsed = fieldfile::parse(bytes);
    if (parsed.lines.size() < 2) {
        reportDamage(QStringLiteral("Input past end of file (line %1)").arg(parsed.lines.size() + 1), path);
        return false;
    }
    if (parsed.lines.at(1).size() < 2) {
        reportDamage(QStringLiteral("Bad file format (line 2)"), path);
        return false;
    }
    const QString code = parsed.lines.at(1).at(0);
    // Columns 6-7 count only behind the star: "    *03" gives 3, while the same digits without the
    // star leave 0.
    if (col::get(code, 5, 1) == QStringLiteral("*"))
        st.Sys_GeneralName = static_cast<int16_t>(col::num(code, 6, 2));
    sys().Sys_Variant = col::num(code, 11, 2);
    st.Sys_NoCredits = digitAt(code, 14);
    st.Sys_NoWebLink = digitAt(code, 16);
    st.Sys_NoHelp = digitAt(code, 18);
    st.Sys_VariantFlags[0] = digitAt(code, 19);
    st.Sys_NoAbout = digitAt(code, 20);
    st.Sys_VariantFlags[1] = digitAt(code, 25);
    for (int i = 0; i < 3; ++i)
        st.Sys_ConsoleLevels[i] = digitAt(code, 27 + i);
    st.Sys_NoUserLevels = col::get(code, 33, 1) == QStringLiteral("1") ? 1 : 0;
    // Index 2 reads column 34 and index 6 column 38. Column 33 is left out because it holds
    // Sys_NoUserLevels, where any character but "1" gives 0.
    for (int i = 2; i <= 6; ++i)
        st.Sys_VariantFlags[i] = digitAt(code, 32 + i);
    st.Name_Read = 1;
    return true;
}

void QM__MDI_DateText_Set()
{
    variant().Sys_DateText = QM_ProPlay_Lang_Text(9906) + Sys_BuildDate();
}

bool QM_Variant_ShortTitles(int32_t variantNo)
{
    switch (variantNo) {
    case 16:
    case 17:
    case 18:
    case 21:
    case 98:
        return true;
    default:
        return false;
    }
}

void SYS_NameQM_List()
{
    VariantState &st = variant();
    const QString iniFile = Lang_IniPlayPath();
    const QString langKey = lang().Sys_LangKey;
    const QString about = QStringLiteral("About");
    constexpr int Buffer = 500;

    QString marquee =
        ini::getString(iniFile, about, langKey + QStringLiteral("List3"), QM_ProPlay_Lang_Text(5), Buffer);
    const QString list4 =
        ini::getString(iniFile, about, langKey + QStringLiteral("List4"), QString(), Buffer);
    // List4 continues List3 directly, with no separator added.
    if (!list4.isEmpty())
        marquee += list4;

    const QString defName = QM_ProPlay_Lang_Text(st.Sys_GeneralName != 0 ? 9903 : 9900);
    st.Sys_ShortName = ini::getString(iniFile, about, langKey + QStringLiteral("Name1"), defName, Buffer);
    // The default passed to getString does not cover an empty result, so the name falls back once
    // more here.
    if (st.Sys_ShortName.isEmpty())
        st.Sys_ShortName = defName;

    if (QM_Variant_ShortTitles(sys().Sys_Variant)) {
        st.Sys_Title = st.Sys_ShortName + u' ';
        st.Sys_CaptionHead = st.Sys_Title;
    } else {
        st.Sys_Title = QM_ProPlay_Lang_Text(9901) + st.Sys_ShortName + QM_ProPlay_Lang_Text(9902);
        st.Sys_CaptionHead = st.Sys_Title + QM_ProPlay_Lang_Text(2);
    }

    // The INI text collected so far goes to the end: 20 blanks, date, 4 blanks, caption head, then
    // that text.
    marquee = QString(20, u' ') + st.Sys_DateText + QString(4, u' ') + st.Sys_CaptionHead + marquee;
    if (st.Sys_NoCredits == 0)
        marquee += QString(10, u' ') + QM_ProPlay_Lang_Text(6);
    st.Sys_Marquee = marquee;
}

QString QM__MDI_Caption()
{
    return variant().Sys_CaptionHead + layout().Sys_FileName;
}

} // namespace qm::mainwin
