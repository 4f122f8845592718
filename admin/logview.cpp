/*
 * Reads and rewrites the fixed-column settings text without keeping any state: readers take the
 * text, writers return a changed copy, and the caller has to store it. Column arguments are
 * 1-based and become 0-based offsets here.
 */
#include "admin/logview.h"

#include <algorithm>

namespace qm::admin {

QString LogView_Title(const QString &s)
{
    const qsizetype a = s.indexOf(QChar(1), LogView_TitleBehind);
    const qsizetype b = a < 0 ? -1 : s.indexOf(QChar(1), a + 1);
    return b < 0 ? QString() : s.mid(a + 1, b - a - 1);
}

QString LogView_WithTitle(const QString &modeText, const QString &title)
{
    QString t = title;
    t.replace(QChar(1), QLatin1Char(' '));
    return modeText.left(LogView_TitleBehind).leftJustified(LogView_TitleBehind, QLatin1Char(' ')) + QChar(1) + t +
           QChar(1);
}

std::vector<bool> LogView_Flags(const QString &s, int from, int count)
{
    std::vector<bool> out(size_t(std::max(0, count)));
    bool any = false;
    for (size_t k = 0; k < out.size(); ++k) {
        // Column 20 with k = 0 reads s[19]; a position outside the text counts as unticked.
        const qsizetype i = qsizetype(from) - 1 + qsizetype(k);
        out[k] = i >= 0 && i < s.size() && s[i] == u'1';
        any = any || out[k];
    }
    if (!any)
        std::fill(out.begin(), out.end(), true);
    return out;
}

QString LogView_WithFlags(const QString &modeText, int from, const std::vector<bool> &ticks, int most)
{
    const qsizetype n = std::min<qsizetype>(qsizetype(ticks.size()), std::max(0, most));
    const qsizetype at = std::max(0, from - 1);
    QString out = modeText;
    // Pads just as far as the last flag: column 30 with 20 ticks needs 49 characters, so a longer
    // text keeps its length and title.
    if (out.size() < at + n)
        out = out.leftJustified(at + n, QLatin1Char(' '));
    for (qsizetype k = 0; k < n; ++k)
        out[at + k] = ticks[size_t(k)] ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace qm::admin
