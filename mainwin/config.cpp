/*
 * Loads the main configuration file into the shared ConfigState and layout state, turns its column
 * texts into settings and builds the file again. Reading resets the state first, then takes the
 * parsed lines in a fixed order, which the builder repeats. Placing the screens rewrites older
 * four-digit rectangles as six-digit ones, so it belongs between a read and a write; applying the
 * options fills the separate option fields from the texts. A read that fails for a reason other
 * than a missing file sets Cfg_NoWrite, and the write then leaves the file alone.
 */
#include "mainwin/config.h"

#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "mainwin/fieldfile.h"
#include "platform/context.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <cmath>

namespace qm::mainwin {

namespace {

// Versions the reader tells apart: from 0008.30 the multi-screen form, from
// 0008.61 six-digit rectangles, from 0008.70 line 6.
QString versionMultiScreen()
{
    return QStringLiteral("NOVK QMPLAY 0008.30");
}
QString versionSixDigit()
{
    return QStringLiteral("NOVK QMPLAY 0008.61");
}
QString versionLine6()
{
    return QStringLiteral("NOVK QMPLAY 0008.70");
}

// Text order serves as version order because the number is zero-padded to a fixed width: a text
// ending in 0008.29 sorts below the one ending in 0008.30. A reference itself is not below, so it
// already belongs to the newer form.
bool versionBelow(const QString &v, const QString &ref)
{
    return QString::compare(v, ref, Qt::CaseSensitive) < 0;
}

// Half of a desktop size, rounded (the desktop in twips divided by 30).
int32_t halfOf(int32_t pixels)
{
    // Under the default rounding mode a tie goes to the even number: 1365 gives 682 and 1367 gives
    // 684.
    return static_cast<int32_t>(std::nearbyint(pixels / 2.0));
}

// Line by line over the parsed file; every miss is a failure of the reader.
class Lines {
public:
    explicit Lines(const fieldfile::Parsed &p) : p_(p) {}
    bool atEnd() const { return next_ >= p_.lines.size(); }
    int lineNo() const { return int(next_); } // 1-based number of the line taken last
    // The next line with at least minFields fields; false (and why) when
    // there is none or it is short.
    bool take(int minFields, QStringList &out, QString &why)
    {
        if (atEnd()) {
            why = QStringLiteral("Input past end of file (line %1)").arg(next_ + 1);
            return false;
        }
        // The line is consumed before its length is checked, so next_ is already its 1-based
        // number when the message below is built. At the end of the file nothing is consumed,
        // hence the + 1 there.
        out = p_.lines.at(next_++);
        if (out.size() < minFields) {
            why = QStringLiteral("Bad file format (line %1)").arg(next_);
            return false;
        }
        return true;
    }

private:
    // Held by reference, so the parsed file must outlive this object.
    const fieldfile::Parsed &p_;
    qsizetype next_ = 0;
};

// A numeric field of the single-screen form: empty is 0, anything but a
// whole number fails.
bool toNumber(const QString &field, int32_t &out)
{
    const QString t = field.trimmed();
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    // A failed conversion stores 0 but still returns false. Text such as "12a" or a number beyond
    // the int range takes this way.
    out = ok ? v : 0;
    return ok;
}

// Brings a short colour text to its full width and fills columns 16 to 28 with defaults. A text
// already at full width keeps its own values, so calling this again after a read changes nothing.
void padColorText(ConfigState &st)
{
    if (st.Opt_ColorText.size() >= Opt_ColorText_Width)
        return;
    st.Opt_ColorText = col::fixed(st.Opt_ColorText, Opt_ColorText_Width);
    col::put(st.Opt_ColorText, 16, 8, QStringLiteral("FF0000  "));
    col::put(st.Opt_ColorText, 24, 5, QStringLiteral("01000"));
}

void report(const QString &why, const QString &path)
{
    QM_ProPlay_MsgBox_Info(why + QStringLiteral("\r\n") + path, MB_Stop, QM_ProPlay_Lang_Text(223));
}

// The reading itself; false with why at the first failure.
bool readRecords(ConfigState &st, const fieldfile::Parsed &parsed, QString &why)
{
    // Values go straight into the shared state as they are read. After a failure, what was read
    // before it stays there, and the caller has to mark the state as not to be written.
    LayoutState &lay = layout();
    Lines lines(parsed);
    QStringList f;
    auto truncatedOr = [&](const QString &w) {
        // A line missing after a quoted field that never closed: the file was cut.
        why = parsed.truncated && lines.atEnd()
                  ? QStringLiteral("Input past end of file (line %1)").arg(parsed.lines.size() + 1)
                  : w;
        return false;
    };

    if (!lines.take(2, f, why))
        return truncatedOr(why);
    const QString v = f.at(1);
    st.Cfg_Version = v;

    if (versionBelow(v, versionMultiScreen())) {
        // A single-screen file: line 1 names the screen, line 2 its rectangle.
        lay.Screen_Count = lay.Cur_Screen = 1;
        ScreenRecord &rec = st.Screen_Rec[1];
        rec.Name = v;
        if (!lines.take(5, f, why))
            return truncatedOr(why);
        // The order is left, top, width, height; the fifth field of the line is the file name.
        int32_t n[4];
        for (int i = 0; i < 4; ++i) {
            if (!toNumber(f.at(i), n[i])) {
                why = QStringLiteral("Type mismatch (line %1)").arg(lines.lineNo());
                return false;
            }
        }
        st.Cur_ScreenLeft = n[0];
        st.Cur_ScreenTop = n[1];
        st.Cur_ScreenWidth = n[2];
        st.Cur_ScreenHeight = n[3];
        lay.Sys_FileName = f.at(4);
        if (!lines.take(1, f, why))
            return truncatedOr(why);
        st.Opt_ModeString = col::fixed(f.at(0), Opt_ModeString_Width);
        if (!lines.take(1, f, why))
            return truncatedOr(why);
        st.OptionString = col::fixed(f.at(0), OptionString_Width);
        // Stores the rectangle in the old four-digit columns 1, 5, 9 and 13.
        // QM_Config_Screens_Place reads them from there, since the version kept in Cfg_Version is
        // below the six-digit one.
        for (int i = 0; i < 4; ++i)
            col::put(rec.ScreenInfo, 1 + 4 * i, 4, col::digits(n[i], 4));
        rec.File1 = lay.Sys_FileName;
        return true;
    }

    if (!lines.take(2, f, why))
        return truncatedOr(why);
    st.Opt_ModeString = col::fixed(f.at(0), Opt_ModeString_Width);
    st.Opt_ModeText = f.at(1);
    if (!lines.take(1, f, why))
        return truncatedOr(why);
    st.OptionString = col::fixed(f.at(0), OptionString_Width);
    if (!lines.take(2, f, why))
        return truncatedOr(why);
    st.Opt_ScreenText = col::fixed(f.at(0), Opt_ScreenText_Width);
    lay.Sys_FileName = f.at(1);
    if (!lines.take(2, f, why))
        return truncatedOr(why);
    st.Opt_ColorText = f.at(0);
    // leftJustified pads without cutting, so a longer text keeps its tail, unlike the texts that
    // go through fixed.
    st.Opt_PlaceText = f.at(1).leftJustified(Opt_PlaceText_Width, u' ');
    // Files below this version have no sixth line. Taking one here would swallow the name line of
    // the first screen and shift the records after it.
    if (!versionBelow(v, versionLine6())) {
        if (!lines.take(2, f, why))
            return truncatedOr(why);
        st.Opt_Text6 = col::fixed(f.at(0), Opt_Text6_Width);
        st.Opt_String6 = f.at(1);
    }

    int32_t count = col::num(st.Opt_ScreenText, 1, 5);
    int32_t cur = col::num(st.Opt_ScreenText, 6, 5);
    // After these two tests count is at least 1 and cur lies within it. A count of 3 with current
    // 5 gives current 1; a count of 0 with current 0 gives one screen, the first.
    if (cur < 1 || cur > count)
        cur = 1;
    if (count < cur)
        count = cur;
    // More screens than the arrays hold: the rest of the file is not read,
    // and a current screen among those not read is the first.
    if (count > Max_Screen)
        count = Max_Screen;
    if (cur > count)
        cur = 1;
    // Set before the records are read, so the count stands even if the loop below ends early.
    lay.Screen_Count = static_cast<int16_t>(count);
    lay.Cur_Screen = static_cast<int16_t>(cur);
    padColorText(st);

    for (int i = 1; i <= count; ++i) {
        ScreenRecord &rec = st.Screen_Rec[i];
        if (!lines.take(2, f, why))
            return truncatedOr(why);
        rec.Name = f.at(0);
        rec.ScreenInfo = col::fixed(f.at(1), ScreenInfo_Width);
        if (!lines.take(3, f, why))
            return truncatedOr(why);
        rec.File1 = f.at(0);
        rec.File2 = f.at(1);
        rec.File3 = f.at(2);
        // Tested after a complete pair of lines, so a file may stop between screens. If it stops
        // after a name line, the second take fails instead.
        if (lines.atEnd())
            break; // fewer screens stored than counted: the rest keep their defaults
    }
    if (parsed.truncated) {
        // Everything needed was there, but the file ends inside a field.
        why = QStringLiteral("Input past end of file (line %1)").arg(parsed.lines.size() + 1);
        return false;
    }
    return true;
}

} // namespace

ConfigState &cfg()
{
    return ctx().get<ConfigState>();
}

QString QM_Config_FileName()
{
    // No separator is added here, so appPath has to end with one.
    return path::appPath() + QStringLiteral("qmconfig.cfg");
}

namespace {

// Start values of everything the file holds (the current document stays).
void resetRecords(ConfigState &st, LayoutState &lay)
{
    // A default-built state supplies the start values, so a default changed in the type takes
    // effect here too. The texts are copied one by one: a new text read from the file must be
    // added here, or it survives from the previous read.
    const ConfigState fresh;
    st.Screen_Rec = fresh.Screen_Rec;
    lay.Screen_Count = 1;
    lay.Cur_Screen = 1;
    st.OptionString = fresh.OptionString;
    st.Opt_ModeString = fresh.Opt_ModeString;
    st.Opt_ModeText = fresh.Opt_ModeText;
    st.Opt_ScreenText = fresh.Opt_ScreenText;
    st.Opt_ColorText = fresh.Opt_ColorText;
    st.Opt_PlaceText = fresh.Opt_PlaceText;
    st.Opt_Text6 = fresh.Opt_Text6;
    st.Opt_String6 = fresh.Opt_String6;
    st.Cur_ScreenLeft = st.Cur_ScreenTop = st.Cur_ScreenWidth = st.Cur_ScreenHeight = 0;
    st.Cfg_Version.clear();
    st.Cfg_Read = 0;
    // Clears the write lock as well, so a caller that wants the lock must set it after this reset.
    st.Cfg_NoWrite = 0;
    st.Cfg_InfoSixDigit = 0;
}

} // namespace

// An empty pathIn means the default file. If the bytes cannot be had, the state is left at its
// start values, the reason is shown and false is returned; otherwise QM_Config_ReadBytes does the
// reset and the parsing.
bool QM_Config_Read(const QString &pathIn)
{
    ConfigState &st = cfg();
    const QString path = pathIn.isEmpty() ? QM_Config_FileName() : pathIn;

    QByteArray bytes;
    QString why;
    const fieldfile::ReadStatus status = fieldfile::readAll(path, bytes, why);
    if (status != fieldfile::ReadStatus::Ok) {
        resetRecords(st, layout());
        // A missing file is written anew at exit; one we could not read is left alone.
        if (status != fieldfile::ReadStatus::Missing)
            st.Cfg_NoWrite = 1;
        padColorText(st);
        report(why, path);
        return false;
    }
    return QM_Config_ReadBytes(bytes, path);
}

bool QM_Config_ReadBytes(const QByteArray &bytes, const QString &path)
{
    ConfigState &st = cfg();
    resetRecords(st, layout());
    QString why;
    const fieldfile::Parsed parsed = fieldfile::parse(bytes);
    // The result is kept so that the colour text is padded on failure too. The single-screen
    // branch and early failures return before readRecords pads it.
    const bool ok = readRecords(st, parsed, why);
    padColorText(st);
    if (!ok) {
        st.Cfg_NoWrite = 1;
        report(why, path);
        return false;
    }
    st.Cfg_Read = 1;
    return true;
}

// Takes each screen's rectangle out of its ScreenInfo text, replaces a missing size by half the
// desktop, and writes changed values back in six-digit columns. The desktop size is in pixels.
void QM_Config_Screens_Place(int32_t desktopWidth, int32_t desktopHeight)
{
    ConfigState &st = cfg();
    LayoutState &lay = layout();
    // The flag matters on a second call: Cfg_Version still names the old version, but the texts
    // have been rewritten by then and would be misread as four-digit columns.
    const bool fourDigit = !st.Cfg_InfoSixDigit && versionBelow(st.Cfg_Version, versionSixDigit());
    const int count = std::clamp<int>(lay.Screen_Count, 0, Max_Screen);
    for (int s = 1; s <= count; ++s) {
        ScreenRecord &rec = st.Screen_Rec[s];
        rec.ScreenInfo = col::fixed(rec.ScreenInfo, ScreenInfo_Width);
        if (fourDigit) {
            // The four values must be read before one is written back, because the new columns
            // overlap the old ones: the six-digit left covers columns 1 to 6, the old top 5 to 8.
            // "0000000010240768" gives 0, 0, 1024, 768 and becomes "000000000000001024000768".
            rec.Left = col::num(rec.ScreenInfo, 1, 4);
            rec.Top = col::num(rec.ScreenInfo, 5, 4);
            rec.Width = col::num(rec.ScreenInfo, 9, 4);
            rec.Height = col::num(rec.ScreenInfo, 13, 4);
        } else {
            rec.Left = col::num(rec.ScreenInfo, 1, 6);
            rec.Top = col::num(rec.ScreenInfo, 7, 6);
            rec.Width = col::num(rec.ScreenInfo, 13, 6);
            rec.Height = col::num(rec.ScreenInfo, 19, 6);
        }
        const bool defWidth = rec.Width < 1;
        const bool defHeight = rec.Height < 1;
        if (defWidth)
            rec.Width = halfOf(desktopWidth);
        if (defHeight)
            rec.Height = halfOf(desktopHeight);
        if (fourDigit) {
            col::put(rec.ScreenInfo, 1, 6, col::digits(rec.Left, 6));
            col::put(rec.ScreenInfo, 7, 6, col::digits(rec.Top, 6));
        }
        // A six-digit text is touched just where a default was filled in; an old one has its whole
        // rectangle rewritten.
        if (fourDigit || defWidth)
            col::put(rec.ScreenInfo, 13, 6, col::digits(rec.Width, 6));
        if (fourDigit || defHeight)
            col::put(rec.ScreenInfo, 19, 6, col::digits(rec.Height, 6));
    }
    st.Cfg_InfoSixDigit = 1;
}

void QM_Config_Options_Apply(int32_t workMode, bool variantHidesToolbars, int32_t desktopWidth,
                             int32_t desktopHeight)
{
    ConfigState &st = cfg();
    LayoutState &lay = layout();
    // A reference, so the defaults put into the columns below stay in OptionString and reach the
    // file with the next write.
    QString &o = st.OptionString;
    o = col::fixed(o, OptionString_Width);
    auto sw = [&](int c) { return static_cast<int16_t>(col::num(o, c, 1)); };

    // A work mode outside the table leaves the Opt_AutoPlay entries as they were.
    if (workMode >= 0 && workMode < int(st.Opt_AutoPlay.size()))
        st.Opt_AutoPlay[workMode] = sw(1);
    st.Opt_TopMost = sw(2);
    st.Opt_NoInsert = sw(3);
    st.Opt_EditLock = sw(5);
    st.Opt_HidePlayer = sw(6);
    st.Opt_PlayLeft[0] = col::num(o, 7, 5);
    st.Opt_PlayTop[0] = col::num(o, 12, 5);
    st.Opt_BackPlay = sw(17);
    st.Opt_Log = sw(18);
    st.Opt_PlayLeft[1] = col::num(o, 40, 5);
    st.Opt_PlayTop[1] = col::num(o, 45, 5);
    st.Opt_Power = sw(64);
    st.Opt_UserLevel = sw(120);
    st.Opt_RunWin[1] = sw(121);
    st.Opt_ModeLayout = sw(124);
    st.Opt_UdiskPlay = sw(126);

    // A text comparison: a field that is blank or starts with a blank sorts below "0" and gets the
    // default, while "000" does not and stays 0. This has to come before the two numbers are read
    // below.
    if (col::get(o, 178, 3) < QStringLiteral("0"))
        col::put(o, 178, 3, QStringLiteral("005"));
    if (col::get(o, 181, 4) < QStringLiteral("0"))
        col::put(o, 181, 4, QStringLiteral("1800"));
    st.Opt_PageCheck = col::num(o, 178, 3);
    st.Opt_PageCheck2 = col::num(o, 181, 4);

    if (variantHidesToolbars)
        col::put(o, 122, 2, QStringLiteral("11"));

    st.Opt_PlaceText = st.Opt_PlaceText.leftJustified(Opt_PlaceText_Width, u' ');
    st.Opt_PlayLeft[2] = col::num(st.Opt_PlaceText, 1, 5);
    st.Opt_PlayTop[2] = col::num(st.Opt_PlaceText, 6, 5);
    st.Opt_PlayShow[2] = static_cast<int16_t>(col::num(st.Opt_PlaceText, 11, 1));

    for (int i = 0; i < 4; ++i)
        st.Opt_PassAsk[i] = sw(190 + i);

    st.Opt_ModeString = col::fixed(st.Opt_ModeString, Opt_ModeString_Width);
    st.Opt_BrightMode = static_cast<int16_t>(col::num(st.Opt_ModeString, 11, 1));
    st.Opt_HardwareLink = static_cast<int16_t>(col::num(st.Opt_ModeString, 200, 1));

    // The added part makes the text longer than Opt_ModeText_Width, so a repeated call does not
    // append it again.
    if (st.Opt_ModeText.size() < Opt_ModeText_Width)
        st.Opt_ModeText = col::fixed(st.Opt_ModeText, Opt_ModeText_Width) + QChar(1) +
                          QM_ProPlay_Lang_Text(1575) + QChar(1);

    lay.doc.Doc_ScreenText = col::fixed(lay.doc.Doc_ScreenText, 50);
    col::put(lay.doc.Doc_ScreenText, 1, 4, col::digits(st.Cur_ScreenWidth, 4));
    col::put(lay.doc.Doc_ScreenText, 5, 4, col::digits(st.Cur_ScreenHeight, 4));

    // The item property dialogs open where they were, when that lies on the desktop.
    auto place = [](int32_t pixels, int32_t desktop) {
        // Works in twips, 15 to the pixel. On a 1920 pixel desktop the size is 28800: a stored 100
        // gives 1500, while 0 or 1914 (28710, not below 28700) falls back to a quarter, 7200.
        const int64_t twips = int64_t(pixels) * 15;
        const int64_t size = int64_t(desktop) * 15;
        if (twips >= 1 && twips < size - 100)
            return static_cast<int32_t>(twips);
        return static_cast<int32_t>(std::nearbyint(size / 4.0));
    };
    st.Opt_DialogLeft = place(col::num(o, 50, 5), desktopWidth);
    st.Opt_DialogTop = place(col::num(o, 55, 5), desktopHeight);
}

// Builds the file in the multi-screen form whatever form was read, in the line order readRecords
// expects. The sixth line is always written, so Sys_VersionText must not sort below the version
// that introduced it, or a reader would take that line for a screen.
QByteArray QM_Config_Bytes()
{
    ConfigState &st = cfg();
    LayoutState &lay = layout();
    const int count = std::clamp<int>(lay.Screen_Count, 1, Max_Screen);
    // A local copy, so building the bytes leaves the state unchanged; QM_Config_Write updates the
    // stored text itself.
    QString screenText = col::fixed(st.Opt_ScreenText, Opt_ScreenText_Width);
    col::put(screenText, 1, 5, col::digits(count, 5));
    col::put(screenText, 6, 5, col::digits(lay.Cur_Screen, 5));

    QByteArray out;
    out += fieldfile::line({lay.Sys_ProductLine, lay.Sys_VersionText});
    out += fieldfile::line({col::fixed(st.Opt_ModeString, Opt_ModeString_Width), st.Opt_ModeText});
    out += fieldfile::line({col::fixed(st.OptionString, OptionString_Width)});
    out += fieldfile::line({screenText, lay.Sys_FileName});
    out += fieldfile::line({st.Opt_ColorText, st.Opt_PlaceText.leftJustified(Opt_PlaceText_Width, u' ')});
    QStringList six{col::fixed(st.Opt_Text6, Opt_Text6_Width), st.Opt_String6};
    // Eight empty fields bring the line to ten; the reader uses the first two.
    for (int i = 0; i < 8; ++i)
        six.append(QString());
    out += fieldfile::line(six);
    // At least one screen is written even for a count of 0, and the loop also stops at the end of
    // the record table.
    for (int s = 1; s <= count && s < st.Screen_Rec.size(); ++s) {
        const ScreenRecord &rec = st.Screen_Rec.at(s);
        out += fieldfile::line({rec.Name, col::fixed(rec.ScreenInfo, ScreenInfo_Width)});
        out += fieldfile::line({rec.File1, rec.File2, rec.File3});
    }
    return out;
}

CfgWrite QM_Config_Write(const QString &pathIn, QString *error)
{
    ConfigState &st = cfg();
    LayoutState &lay = layout();
    // Set after a failed read: the state then holds defaults or part of the file, and writing it
    // would replace the user's settings.
    if (st.Cfg_NoWrite)
        return CfgWrite::Skipped;
    const QString path = pathIn.isEmpty() ? QM_Config_FileName() : pathIn;

    const int count = std::clamp<int>(lay.Screen_Count, 1, Max_Screen);
    st.Opt_ScreenText = col::fixed(st.Opt_ScreenText, Opt_ScreenText_Width);
    col::put(st.Opt_ScreenText, 1, 5, col::digits(count, 5));
    col::put(st.Opt_ScreenText, 6, 5, col::digits(lay.Cur_Screen, 5));
    const QByteArray bytes = QM_Config_Bytes();

    // Whole or not at all; in place where the folder refuses the temporary file.
    const file::SaveResult saved = file::saveWhole(path, bytes);
    if (!saved.ok) {
        // error may be null, and it is filled just for Failed; Skipped and Written leave it
        // untouched.
        if (error)
            *error = saved.error;
        return CfgWrite::Failed;
    }
    return CfgWrite::Written;
}

} // namespace qm::mainwin
