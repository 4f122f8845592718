/*
 * Splits a command line into a program and its argument words. Program_SplitCommand finds where
 * the program ends, at a closing quote or by asking the given test about ever longer runs of
 * words, and passes the rest to Program_SplitArguments. The default test looks at the file system
 * and PATH, so the same line can split differently on another machine.
 */
#include "hosted/program/cmdsplit.h"

#include "platform/paths.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace qm::hosted {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The longest path that can name a file here.
constexpr qsizetype MaxPath = 4096;

qsizetype skipBlanks(const QString &s, qsizetype i)
{
    while (i < s.size() && isBlank(s.at(i)))
        ++i;
    return i;
}

} // namespace

bool Program_Startable(const QString &candidate)
{
    QString exe = path::toNative(candidate);
    if (exe.isEmpty())
        return false;
    if (path::lastSeparator(exe) < 0)
        return !QStandardPaths::findExecutable(exe).isEmpty() ||
               !QStandardPaths::findExecutable(path::dropWindowsSuffix(exe)).isEmpty();
    QFileInfo f(exe);
    if (!f.exists()) {
        const QString bare = path::dropWindowsSuffix(exe);
        if (bare == exe)
            return false;
        f = QFileInfo(bare);
    }
    // A folder can exist under the candidate's name, so existing is not enough.
    return f.isFile() && f.isExecutable();
}

// A word is added even when empty, so a lone "" gives an empty argument. An unclosed quote runs to
// the end of the text.
QStringList Program_SplitArguments(const QString &text)
{
    QStringList out;
    qsizetype i = skipBlanks(text, 0);
    while (i < text.size()) {
        QString word;
        bool quoted = false;
        for (; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (!quoted && isBlank(c))
                break;
            // Three backslashes and a quote give one backslash and a literal quote; two give one
            // backslash, and the quote then opens or closes a group. Without a quote the run stays
            // whole. Each --i offsets the loop's ++i.
            if (c == u'\\') {
                qsizetype n = 0;
                while (i < text.size() && text.at(i) == u'\\') {
                    ++n;
                    ++i;
                }
                if (i < text.size() && text.at(i) == u'"') {
                    word += QString(n / 2, u'\\');
                    if (n % 2 == 1) {
                        word += u'"';
                        continue; // the quote is taken
                    }
                    --i; // the quote is read again below as a quote
                    continue;
                }
                word += QString(n, u'\\');
                --i;
                continue;
            }
            if (c == u'"') {
                if (quoted && i + 1 < text.size() && text.at(i + 1) == u'"') {
                    word += u'"';
                    ++i;
                    continue;
                }
                quoted = !quoted;
                continue;
            }
            word += c;
        }
        out << word;
        i = skipBlanks(text, i);
    }
    return out;
}

SplitCommand Program_SplitCommand(const QString &commandLine, const ProgramExists &exists)
{
    SplitCommand r;
    const QString &s = commandLine;
    qsizetype i = skipBlanks(s, 0);
    if (i >= s.size())
        return r;
    if (s.at(i) == u'"') {
        const qsizetype close = s.indexOf(u'"', i + 1);
        // Without a closing quote the whole rest is the program, blanks included.
        if (close < 0) {
            r.program = s.mid(i + 1);
            return r;
        }
        r.program = s.mid(i + 1, close - i - 1);
        r.arguments = Program_SplitArguments(s.mid(close + 1));
        return r;
    }
    // The ends of the leading words, shortest first.
    qsizetype firstEnd = -1;
    for (qsizetype j = i; j <= s.size(); ++j) {
        if (j < s.size() && !isBlank(s.at(j)))
            continue;
        if (j == i || isBlank(s.at(j - 1)))
            continue; // inside a run of blanks
        // Noted before the length check, so the fallback below has an end even when the first word
        // is too long.
        if (firstEnd < 0)
            firstEnd = j;
        if (j - i > MaxPath)
            break; // no file has a longer name
        const QString candidate = s.mid(i, j - i);
        if (exists && exists(candidate)) {
            r.program = candidate;
            r.arguments = Program_SplitArguments(s.mid(j));
            return r;
        }
    }
    // Nothing here names a program: the first word, which the start reports.
    r.program = s.mid(i, firstEnd - i);
    r.arguments = Program_SplitArguments(s.mid(firstEnd));
    return r;
}

} // namespace qm::hosted
