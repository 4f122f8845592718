/*
 * Turns entries of the clock editor's token menu into text to insert, and moves clock templates
 * between the stored form, the text box and files. What an entry inserts is put together from the
 * language texts at the moment of the call, so it follows the current language. Stored templates
 * use CR LF and the box uses a line feed; Template_ToBox and Template_FromBox convert between
 * them. Export and import work on ANSI bytes, and a failed file operation leaves through an
 * exception. Template_Unwritable lets a caller find out beforehand which characters an export
 * would lose.
 */
#include "editor/text/clocktokens.h"

#include "editor/frame/sizes.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "services/lang.h"

#include <QSaveFile>

#include <stdexcept>

namespace qm::editor::clock {

namespace {

enum : int32_t {
    Text_ReadFailed = 30420,
    Text_WriteFailed = 30421,
    Text_TooLarge = 30422,
};

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The text behind the number needs a %1, which takes the path. The message is stored as UTF-8.
[[noreturn]] void fail(int32_t text, const QString &path)
{
    throw std::runtime_error(T(text).arg(path).toStdString());
}

} // namespace

bool Token_IsSeparator(int16_t entry)
{
    return entry == 4 || entry == 14;
}

bool Token_IsHidden(int16_t entry)
{
    return entry >= 7 && entry <= 13;
}

int32_t Token_CaptionText(int16_t entry)
{
    switch (entry) {
    case 1:
        return Text_TokenClock;
    case 2:
        return Text_TokenDate;
    case 3:
        return Text_TokenTime;
    case 5:
        return Text_TokenCelsius;
    case 6:
        return Text_TokenFahrenheit;
    case 7:
        return Text_TokenDampness;
    case 8:
        return Text_TokenYawp;
    case 15:
        return Text_TokenCount;
    case 16:
        return Text_TokenHours;
    case 17:
        return Text_TokenMinutes;
    case 18:
        return Text_TokenSeconds;
    default:
        return 0;
    }
}

// With English texts entry 1 gives " #YYY-#M-#D #H:#N:#S #W# ". Except for the two temperature
// entries, what is inserted starts with a blank that parts it from the text before it.
QString Token_Insert(int16_t entry)
{
    const QString blank = QStringLiteral(" ");
    switch (entry) {
    case 1:
        return blank + T(Text_TokenDateFmt) + T(Text_TokenTimeFmt) + T(Text_TokenWeekFmt);
    case 2:
        return blank + T(Text_TokenDateFmt);
    case 3:
        return blank + T(Text_TokenTimeFmt);
    case 5: {
        // The degree sign and "C " outside the Chinese interfaces, which
        // have a unit text of their own.
        const QString unit = Size_Chinese() ? T(Text_TokenDegreeUnit) : QStringLiteral("\u00B0C ");
        return T(Text_TokenTemperature) + QStringLiteral("#C1.0") + unit;
    }
    case 6:
        return T(Text_TokenTemperature) + QStringLiteral("#C2.0F ");
    case 15:
        return QStringLiteral(" #T1") + T(Text_TokenDays) + QStringLiteral(" #T2 ");
    case 16:
        return QStringLiteral(" #T3") + T(Text_TokenHours) + blank;
    case 17:
        return QStringLiteral(" #T4") + T(Text_TokenMinutes) + blank;
    case 18:
        return QStringLiteral(" #T5") + T(Text_TokenSeconds) + blank;
    default:
        return {};
    }
}

QString Template_ToBox(const QString &fileText)
{
    QString s = fileText;
    // The pairs have to go first. Replacing lone CRs first would turn each CR LF into two line
    // breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QString Template_FromBox(const QString &boxText)
{
    // The box may hand back its paragraph separator as well as "\n".
    QString s = Template_ToBox(boxText);
    // By now only single line feeds and paragraph separators are left, so the last step cannot
    // turn an existing CR LF into CR CR LF. Text that already has CR LF comes out unchanged.
    s.replace(QChar(0x2029), u'\n');
    s.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return s;
}

QByteArray Template_ExportBytes(const QString &fileText)
{
    // An import keeps the added CR LF, so a template that is exported and read back is one line
    // break longer.
    return cp::toAnsi(Template_FromBox(fileText) + QStringLiteral("\r\n"));
}

QString Template_Unwritable(const QString &fileText, int most)
{
    // The usual case, a text that survives the trip through the code page and back, needs no
    // search by character.
    if (cp::fromAnsi(cp::toAnsi(fileText)) == fileText)
        return {};
    QString out;
    int found = 0;
    for (qsizetype i = 0; i < fileText.size() && found < most;) {
        // A surrogate pair is tested as one character, since its halves mean nothing alone. The
        // limit counts characters, so the result can hold up to twice as many QChars.
        const qsizetype n = fileText.at(i).isHighSurrogate() && i + 1 < fileText.size() ? 2 : 1;
        const QString ch = fileText.mid(i, n);
        i += n;
        if (cp::fromAnsi(cp::toAnsi(ch)) == ch || out.contains(ch))
            continue;
        out += ch;
        ++found;
    }
    return out;
}

QString Template_ImportText(const QByteArray &bytes)
{
    return cp::fromAnsi(bytes);
}

void Template_Export(const QString &path, const QString &fileText)
{
    if (!file::saveWhole(path, Template_ExportBytes(fileText)).ok)
        fail(Text_WriteFailed, path);
}

QString Template_Import(const QString &path)
{
    QByteArray bytes;
    const file::Result r = file::readRegular(path, Template_MaxBytes, bytes);
    // Asked before the general failure, so that a file over the limit gets its own message.
    if (r.status == file::Status::TooLarge)
        fail(Text_TooLarge, path);
    if (!r.ok())
        fail(Text_ReadFailed, path);
    return Template_ImportText(bytes);
}

} // namespace qm::editor::clock
