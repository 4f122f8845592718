/*
 * Turns a Windows font name and point size into a QFont whose family exists here, and builds the
 * list of names offered for choice. A lookup goes from the remembered results to the pinned table,
 * then the installed families, then fontconfig, and ends at a fixed family chosen by script.
 * Whatever it finds is stored in FontMapState under the trimmed lower-case name, so later calls
 * for that name skip the search. makeFont builds on this lookup and on fontPixelSize.
 */
#include "render/fonts.h"

#include "platform/context.h"

#include <QFontDatabase>
#include <QSet>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <cmath>

namespace qm {

namespace {

const QString LatinFallback = QStringLiteral("Liberation Sans");
const QString CjkFallback = QStringLiteral("WenQuanYi Micro Hei");

// A name is compared whole against the pieces between the bars, so "arial" does not match the
// entry "arial narrow". The comparison is case-sensitive, which is why the names must be written
// in lower case here.
struct Pinned {
    const char *names;    // Windows names, "|"-separated, lower case
    const char *families; // candidates in order, "|"-separated
};

// Windows fonts seen in layout documents and the families that stand in for
// them: metric-compatible first, then near look-alikes.
const Pinned PinnedFonts[] = {
    {"arial|arial black|helvetica|tahoma|verdana|ms sans serif|microsoft sans serif|segoe ui",
     "Liberation Sans|Arimo|DejaVu Sans"},
    {"arial narrow", "Liberation Sans Narrow|Liberation Sans|DejaVu Sans Condensed"},
    {"times new roman|times|ms serif", "Liberation Serif|Tinos|DejaVu Serif"},
    {"courier new|courier|lucida console|consolas", "Liberation Mono|Cousine|DejaVu Sans Mono"},
    {"calibri", "Carlito|Liberation Sans"},
    {"cambria", "Caladea|Liberation Serif"},
    {"simsun|宋体|nsimsun|新宋体|simsun-extb|宋体-方正超大字符集",
     "AR PL UMing CN|Noto Serif CJK SC|WenQuanYi Micro Hei|Noto Sans CJK SC"},
    {"simhei|黑体|microsoft yahei|微软雅黑|microsoft yahei ui|dengxian|等线",
     "WenQuanYi Micro Hei|WenQuanYi Zen Hei|Noto Sans CJK SC"},
    {"kaiti|楷体|kaiti_gb2312|楷体_gb2312|stkaiti|华文楷体",
     "AR PL UKai CN|AR PL KaitiM GB|WenQuanYi Micro Hei|Noto Sans CJK SC"},
    {"fangsong|仿宋|fangsong_gb2312|仿宋_gb2312|stfangsong|华文仿宋",
     "AR PL UMing CN|Noto Serif CJK SC|WenQuanYi Micro Hei"},
    {"lisu|隶书|youyuan|幼圆|stxihei|华文细黑|mingliu|细明体|pmingliu|新细明体",
     "WenQuanYi Micro Hei|Noto Sans CJK SC|AR PL UMing TW"},
};

// The Windows names the editors offer first, as documents spell them.
const char *const EditorNames[] = {
    "Arial",   "Arial Black", "Arial Narrow", "Times New Roman", "Courier New", "Tahoma", "Verdana",
    "Calibri", "Cambria",     "宋体",         "新宋体",          "黑体",        "楷体_GB2312", "仿宋_GB2312",
    "隶书",    "幼圆",        "微软雅黑",
};

bool hasCjk(const QString &s)
{
    // One character from U+2E80 up is enough: 宋 (U+5B8B) counts, é (U+00E9) does not. Surrogates
    // lie above the limit too, so characters outside the basic plane also count.
    for (QChar ch : s) {
        if (ch.unicode() >= 0x2E80)
            return true;
    }
    return false;
}

// The family fontconfig picks for a name, or empty when it only falls back
// to its general default (the name is unknown to it).
QString fontconfigFamily(const QString &name)
{
    // Asks for the best match; an empty family leaves the name out of the pattern, which yields
    // the general default.
    auto match = [](const QByteArray &family) -> QString {
        FcPattern *pat = FcPatternCreate();
        if (!family.isEmpty())
            FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
        // Both substitutions complete the pattern and have to run before the match.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res = FcResultNoMatch;
        FcPattern *found = FcFontMatch(nullptr, pat, &res);
        QString out;
        FcChar8 *fam = nullptr;
        // The string belongs to the found pattern, so it is copied into out before that pattern is
        // destroyed.
        if (found && FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            out = QString::fromUtf8(reinterpret_cast<const char *>(fam));
        if (found)
            FcPatternDestroy(found);
        FcPatternDestroy(pat);
        return out;
    };
    const QString picked = match(name.toUtf8());
    if (picked.isEmpty())
        return {};
    // Tested before the comparison with the default, so that asking for the default family by its
    // own name still succeeds.
    if (picked.compare(name, Qt::CaseInsensitive) == 0)
        return picked;
    if (picked == match(QByteArray()))
        return {}; // only the general default
    return picked;
}

} // namespace

QString fontFamilyFor(const QString &windowsName)
{
    auto &st = ctx().get<FontMapState>();
    const QString key = windowsName.trimmed().toLower();
    auto it = st.families.constFind(key);
    if (it != st.families.constEnd())
        return *it;

    // Listed after the cache lookup, so a remembered name does not pay for it.
    const QStringList installed = QFontDatabase::families();
    auto isInstalled = [&](const QString &f) { return installed.contains(f, Qt::CaseInsensitive); };

    QString family;
    for (const Pinned &p : PinnedFonts) {
        const QStringList names = QString::fromUtf8(p.names).split(QLatin1Char('|'));
        if (!names.contains(key))
            continue;
        for (const QString &cand : QString::fromUtf8(p.families).split(QLatin1Char('|'))) {
            if (isInstalled(cand)) {
                family = cand;
                break;
            }
        }
        // The first row holding the name decides. If none of its candidates is installed, family
        // stays empty and the steps below go on searching.
        break;
    }
    // An empty name skips this step and ends at the Latin fallback.
    if (family.isEmpty() && !key.isEmpty()) {
        if (isInstalled(windowsName.trimmed()))
            family = windowsName.trimmed();
        else
            family = fontconfigFamily(windowsName.trimmed());
    }
    if (family.isEmpty())
        family = hasCjk(windowsName) ? CjkFallback : LatinFallback;
    // Fallback results are kept as well, so an unknown name is searched once.
    st.families.insert(key, family);
    return family;
}

int fontPixelSize(double points)
{
    // 9 points give 12 pixels, 10 points give 13 (from 13.33), and 0.3 points would round to 0 and
    // become 1.
    const long px = std::lround(points * 96.0 / 72.0);
    return px < 1 ? 1 : int(px);
}

QFont makeFont(const QString &windowsName, double points, bool bold, bool italic, bool underline,
               bool strikeOut)
{
    QFont f(fontFamilyFor(windowsName));
    f.setPixelSize(fontPixelSize(points));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    // Without smoothing each glyph pixel is either set or not, so full hinting is asked for to fit
    // the strokes to the pixel grid.
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QStringList Font_EditorNames()
{
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const QString &name) {
        const QString key = name.toLower();
        // "WenQuanYi Micro Hei" has 19 characters and passes; "Liberation Sans Narrow" has 22 and
        // is left out. Since the fixed names are added first, their spelling wins over an
        // installed family that differs in case alone.
        if (name.isEmpty() || name.size() > 20 || seen.contains(key))
            return;
        seen.insert(key);
        out << name;
    };
    for (const char *n : EditorNames)
        add(QString::fromUtf8(n));
    QStringList installed = QFontDatabase::families();
    installed.sort(Qt::CaseInsensitive);
    for (const QString &f : installed)
        add(f);
    return out;
}

} // namespace qm
