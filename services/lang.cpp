/*
 * Answers text numbers in the current language and switches that language at run time. Lookups go
 * to the language library while one is loaded, otherwise to the program's own table, which is
 * created on first use. A switch reloads the library, settles language, ini entry and key, then
 * picks the default font, and after that calls back the registered windows to renew their
 * captions. The order matters because the font name may itself be looked up as a text. Library,
 * own table, window list and language live in the one state that lang() returns.
 */
#include "services/lang.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/ledctrl.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "services/textproc.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>

#include <exception>

namespace qm {

namespace {

// Longest library text in ANSI bytes (the lookup's buffer of 10,000 bytes
// less its terminator).
constexpr int32_t kLibraryTextBytes = 9999;

// The reference is good until Lang_SetOwnTable replaces the table, so do not keep it across that
// call.
const texts::Table &ownTable()
{
    LangState &s = lang();
    if (!s.own)
        s.own = std::make_shared<const texts::Table>(texts::loadOwnTable());
    return *s.own;
}

// Reads and parses the language library; null when it cannot be read or holds
// no text at all.
std::shared_ptr<const texts::Table> loadLibrary(const QString &path)
{
    QByteArray data;
    if (!file::readRegular(path, texts::kMaxLibraryBytes, data).ok())
        return nullptr;
    auto t = std::make_shared<texts::Table>();
    t->parse(data);
    if (t->isEmpty())
        return nullptr;
    return t;
}

// Tells a number that merely lacks the current language from one that has no text in any language.
bool hasAnyText(const texts::Entry *e)
{
    if (!e)
        return false;
    for (const auto &t : e->text) {
        if (t)
            return true;
    }
    return false;
}

// A number for which no text exists is written to the run log, once.
void reportMissing(int32_t number)
{
    LangState &s = lang();
    // The insert fails for a number already in the set, which keeps a text that is asked for again
    // and again from filling the log.
    if (!s.reported.insert(number).second)
        return;
    QM_RunLog_Write(QStringLiteral("QM_ProPlay_Lang_Text: no text %1").arg(number));
}

bool isPlayWindow(const QString &name)
{
    return name == QLatin1String("Form_Play_Use") || name == QLatin1String("Form_Play") ||
           name == QLatin1String("Form_Playing") || name == QLatin1String("Form_Play_Back");
}

// Re-captions every window loaded when it starts; a window loaded meanwhile is
// not re-captioned, one unloaded meanwhile is skipped.
void recaptionWindows()
{
    // The window addresses are collected first because a callback may register or unregister
    // windows, which changes the list and would break a loop over it.
    std::vector<const void *> loaded;
    for (const LangWindow &w : lang().windows)
        loaded.push_back(w.window);
    for (const void *id : loaded) {
        // Set in each round, so that handlers stay quiet for this window whatever the previous
        // callback left here.
        sys().Sys_Loading = 0;
        auto find = [id]() -> const LangWindow * {
            for (const LangWindow &w : lang().windows) {
                if (w.window == id)
                    return &w;
            }
            return nullptr;
        };
        const LangWindow *w = find();
        if (!w || isPlayWindow(w->name))
            continue;
        // The callback is copied before the call, so it outlives its list entry if the window
        // unregisters itself while it runs.
        if (auto info = w->StatusBarList_Info)
            info();
        // Looked up again, since the first callback may have removed the window or moved the
        // entries.
        w = find();
        if (!w)
            continue;
        if (auto upDn = w->LIST_UpDn)
            upDn();
    }
    sys().Sys_Loading = -1;
}

} // namespace

QString Lang_LibraryPath()
{
    // The library is a data file here: a path set the Windows way
    // ("qmnet\qmplay.dll") names the same file.
    QString p = path::toNative(lang().Sys_NetDll);
    // The folder is joined without a separator, so appPath has to end with one.
    if (p.isEmpty())
        return path::appPath() + QStringLiteral("qmnet/qmplay.lang");
    if (p.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        p = path::dropWindowsSuffix(p) + QStringLiteral(".lang");
    return p;
}

QString Lang_IniPlayPath()
{
    const QString p = lang().Sys_IniPlay;
    return p.isEmpty() ? path::appPath() + QStringLiteral("qmplay.ini") : p;
}

void QM_ProPlay_Window_Register(const void *window, const QString &name,
                                std::function<void()> statusBarListInfo, std::function<void()> listUpDn)
{
    LangWindow entry{window, name, std::move(statusBarListInfo), std::move(listUpDn)};
    // Registering a window again replaces its name and callbacks but keeps its place in the
    // re-caption order.
    for (LangWindow &w : lang().windows) {
        if (w.window == window) {
            w = std::move(entry);
            return;
        }
    }
    lang().windows.push_back(std::move(entry));
}

void QM_ProPlay_Window_Unregister(const void *window)
{
    auto &ws = lang().windows;
    // The address is just compared, so a window may call this while it is being destroyed; an
    // unknown one changes nothing.
    ws.erase(
        std::remove_if(ws.begin(), ws.end(), [window](const LangWindow &w) { return w.window == window; }),
        ws.end());
}

void Lang_SetOwnTable(const QByteArray &tsv)
{
    auto t = std::make_shared<texts::Table>();
    t->parse(tsv);
    lang().own = std::move(t);
}

int32_t Lang_SystemLocale()
{
    const QLocale l = QLocale::system();
    switch (l.language()) {
    case QLocale::Chinese:
        switch (l.territory()) {
        case QLocale::Taiwan:
            return 1028;
        case QLocale::HongKong:
            return 3076;
        case QLocale::Macao:
            return 5124;
        case QLocale::Singapore:
            return 4100;
        default:
            // For any other territory the script decides: traditional Chinese counts as Taiwan,
            // the rest as mainland China.
            return l.script() == QLocale::TraditionalChineseScript ? 1028 : 2052;
        }
    case QLocale::Japanese:
        return 1041;
    case QLocale::Korean:
        return 1042;
    case QLocale::Spanish:
        return 3082;
    default:
        return 1033;
    }
}

} // namespace qm

QString QM_ProPlay_Lang_Text(int32_t number)
{
    qm::LangState &s = qm::lang();
    const qm::texts::Column col = qm::texts::columnForLocale(s.Sys_Lang[0]);

    if (s.library) {
        // The library answers alone: a number it lacks in this language is empty.
        const qm::texts::Entry *e = s.library->find(number);
        if (!e || !e->text[size_t(col)]) {
            // A gap in one language gives an empty text without a log line; the number is reported
            // when neither table has it in any language.
            if (!qm::hasAnyText(e) && !qm::hasAnyText(qm::ownTable().find(number)))
                qm::reportMissing(number);
            return QString();
        }
        // A copy, since the cuts below must not change the shared table.
        QString t = *e->text[size_t(col)];
        const qsizetype zero = t.indexOf(QChar(0));
        if (zero >= 0)
            t.truncate(zero);
        // The limit counts ANSI bytes, not characters: 5,000 Chinese characters in code page 936
        // are 10,000 bytes and get cut.
        if (qm::cp::byteLength(t) > qm::kLibraryTextBytes)
            t = QM_Program_Text_Pad(t, qm::kLibraryTextBytes, Pad_CutOnly);
        return t;
    }

    // The own table: the current language, Simplified Chinese where it has a gap.
    const qm::texts::Entry *e = qm::ownTable().find(number);
    if (e) {
        if (e->text[size_t(col)])
            return *e->text[size_t(col)];
        if (e->text[qm::texts::Simplified])
            return *e->text[qm::texts::Simplified];
    }
    qm::reportMissing(number);
    return QString();
}

void QM_ProPlay_Lang_Set(int16_t number)
{
    try {
        qm::LangState &s = qm::lang();

        // 1. Free the library and load it again.
        s.library.reset();
        s.Sys_LangDll = 0;
        if (auto lib = qm::loadLibrary(qm::Lang_LibraryPath())) {
            s.library = std::move(lib);
            s.Sys_LangDll = 1;
        }

        // Without a library the number is neither applied nor stored, so the previous choice stays
        // in the ini file.
        if (s.Sys_LangDll > 0) {
            switch (number) {
            case 0:
                // Number 0 takes the language kept in the second element; 1 to 4 name fixed ones.
                s.Sys_Lang[0] = s.Sys_Lang[1];
                break;
            case 1:
                s.Sys_Lang[0] = 1033;
                break;
            case 2:
                s.Sys_Lang[0] = 2052;
                break;
            case 3:
                s.Sys_Lang[0] = 1028;
                break;
            case 4:
                s.Sys_Lang[0] = 1041;
                break;
            default:
                break; // other numbers keep the language
            }
            // A number outside 0 to 4 is still stored: 7 keeps the language, but the ini entry
            // becomes 7 and the key "07".
            s.Sys_LangNo = number;
            qm::ini::writeString(qm::Lang_IniPlayPath(), QStringLiteral("About"),
                                 QStringLiteral("About Show"), QString::number(number));
            s.Lang_ThreadUi = s.Sys_Lang[0];
            if (number == 0) {
                const int32_t l = s.Sys_Lang[0];
                // Number 0 has no key of its own and borrows that of the matching fixed choice:
                // 3076 gives "03" as number 3 does, and a language not listed here gives "01".
                s.Sys_LangKey = (l == 1028 || l == 3076) ? QStringLiteral("03")
                                : l == 2052              ? QStringLiteral("02")
                                                         : QStringLiteral("01");
            } else {
                s.Sys_LangKey = QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
            }
        } else {
            // A plain warning, not the self-closing message box.
            const QString text = QM_ProPlay_Lang_Text(9) + QLatin1Char('\n') + qm::Lang_LibraryPath();
            // The library is gone at this point, so both texts come from the own table.
            const QString title = QM_ProPlay_Lang_Text(1);
            if (auto warn = s.warn)
                warn(text, title);
            qm::lang().Sys_LangKey = QStringLiteral("01");
        }

        // 4. The default font: the system's menu font, text 4 in Simplified Chinese.
        QString font;
        // The font database needs a GUI application; a console program leaves the name empty and
        // falls through to text 4.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            font = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        if (qm::lang().Sys_Lang[0] == 2052 || font.isEmpty())
            font = QM_ProPlay_Lang_Text(4);
        qm::lang().Sys_FontName = font;

        // 5. Re-caption the windows once the start-up is complete.
        if (qm::sys().Sys_Started == -1) {
            // The hook runs before the first window is touched, and not at all during start-up.
            if (auto before = qm::lang().beforeRecaption)
                before();
            qm::recaptionWindows();
        }

        // 6. The LED controller's own language in customer variant 21.
        if (qm::sys().Sys_Variant == 21) {
            // This step runs on each call, even when the library did not load or the windows are
            // not up yet.
            const int32_t l = qm::lang().Sys_Lang[0];
            const int32_t code = l == 2052 ? 0 : (l == 1028 || l == 3076) ? 2 : 1;
            if (qm::QM_LedCtrl_SetLanguage(code) == 0)
                QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(2430), MB_Information, QM_ProPlay_Lang_Text(7));
            else
                QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(2431), MB_Warning, QM_ProPlay_Lang_Text(1));
        }
    } catch (const std::exception &e) {
        // The error ends here as a message; what was set before it, such as the language or the
        // ini entry, is not rolled back.
        QM_ProPlay_MsgBox_Error(QString::fromLocal8Bit(e.what()));
    }
}
