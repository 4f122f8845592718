/*
 * Runs an external grabber as a child process and turns its text output into a growing list of
 * timed colour samples. start() builds the command line and keeps the number of parts and the
 * duration. run() needs both, to check each line and to limit its wait, so start() comes first. A
 * caller's predicate sees the list as it grows and can end the watch early; traceOf() prints such
 * a list.
 */
#pragma once
// Parts of the display watched every 40 ms by qm_xshot while a program
// plays: the mean colour of each part at each grab.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace qm::test {

struct Rgb {
    double r = 0, g = 0, b = 0;
    double brightness() const { return (r + g + b) / 3; }
    // 'R', 'G', 'B' for a picture of mostly one colour, '?' otherwise.
    char colour() const
    {
        // The gap between 90 and 150 keeps mixed colours out: (200, 80, 80) gives 'R', (200, 100,
        // 80) gives '?'.
        if (r > 150 && g < 90 && b < 90)
            return 'R';
        if (g > 150 && r < 90 && b < 90)
            return 'G';
        if (b > 150 && r < 90 && g < 90)
            return 'B';
        return '?';
    }
};

struct Grab {
    qint64 at;
    std::vector<Rgb> parts;
};

inline std::string traceOf(const std::vector<Grab> &grabs)
{
    std::string out;
    for (const Grab &g : grabs) {
        QString line = QStringLiteral("%1 ms:").arg(g.at);
        // The letter comes from the unrounded means: a red of 150.4 prints as 150 yet can still
        // give 'R'.
        for (const Rgb &c : g.parts)
            line += QStringLiteral(" %1 %2 %3 %4")
                        .arg(c.r, 0, 'f', 0)
                        .arg(c.g, 0, 'f', 0)
                        .arg(c.b, 0, 'f', 0)
                        .arg(QLatin1Char(c.colour()));
        out += line.toStdString() + '\n';
    }
    return out;
}

// The display watched in parts (global pixels) every 40 ms from before the
// program starts, until done() says enough or after ms.
class Watch {
public:
    bool start(const QProcessEnvironment &env, const std::vector<QRect> &parts, int ms)
    {
        QStringList args{QStringLiteral("--watch")};
        for (size_t i = 0; i < parts.size(); ++i) {
            args << QString::number(parts[i].x()) << QString::number(parts[i].y())
                 << QString::number(parts[i].width()) << QString::number(parts[i].height());
            // Interval and duration follow the first rectangle only; two parts give --watch x y w
            // h 40 ms x y w h.
            if (i == 0)
                args << QStringLiteral("40") << QString::number(ms);
        }
        parts_ = int(parts.size());
        ms_ = ms;
        proc_.setProcessEnvironment(env);
        proc_.start(QStringLiteral(QM_XSHOT), args);
        return proc_.waitForStarted();
    }
    std::vector<Grab> run(const std::function<bool(const std::vector<Grab> &)> &done)
    {
        std::vector<Grab> grabs;
        QByteArray pending;
        QElapsedTimer t;
        t.start();
        while (proc_.state() == QProcess::Running && t.elapsed() < ms_ + 5000) {
            proc_.waitForReadyRead(100);
            pending += proc_.readAllStandardOutput();
            qsizetype nl;
            // A read may end inside a line; the rest stays in pending until its newline arrives.
            while ((nl = pending.indexOf('\n')) >= 0) {
                const QList<QByteArray> v = pending.left(nl).trimmed().split(' ');
                pending.remove(0, nl + 1);
                // A time and three means per part: with two parts, lines without exactly seven
                // fields are dropped.
                if (v.size() != 1 + 3 * parts_)
                    continue;
                Grab g{v[0].toLongLong(), {}};
                for (int i = 0; i < parts_; ++i)
                    g.parts.push_back({v[1 + 3 * i].toDouble(), v[2 + 3 * i].toDouble(), v[3 + 3 * i].toDouble()});
                grabs.push_back(std::move(g));
            }
            // done() gets all grabs so far, and may see the same list again after a pass that
            // brought none.
            if (!grabs.empty() && done(grabs))
                break;
        }
        proc_.kill();
        proc_.waitForFinished();
        return grabs;
    }

private:
    QProcess proc_;
    int parts_ = 1;
    int ms_ = 0;
};

} // namespace qm::test
