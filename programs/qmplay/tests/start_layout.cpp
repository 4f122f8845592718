// Writes what scripts/start-soak.sh needs for starts of the editor that play
// at once, as a player starts: into <folder> a short clip ("clip.mp4"), a
// layout of two pages ("play.zpp": page 1 a text and the repeating clip,
// page 2 a clock) and a main configuration ("qmconfig.cfg") whose one screen
// plays that layout automatically at start.
//
//   qm_start_layout <folder>
//
// Not a test: the script copies the configuration into each start's program
// folder.

#include "hosted/media/tests/clips.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace qm;

namespace {

const QSize ScreenSize(800, 600);

void text(ScreenLayout &l, int p, int w, const QString &kind, const QString &body)
{
    ItemTexts &it = test::firstItem(l, p, w, kind);
    it.FileFont = test::fontColumns(36, QStringLiteral("00FFFFFF"));
    it.FileText = body;
}

QByteArray document(const QString &clip)
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 2, 10);
    // Page 1: a text and the repeating clip.
    l.Page_WinCount[1] = 2;
    test::placeWindow(l.page(1), 0, QRect(0, 0, 800, 100), QStringLiteral("00400000"));
    text(l, 1, 0, QStringLiteral("01"), QStringLiteral("Start page one"));
    test::placeWindow(l.page(1), 1, QRect(0, 100, 800, 500), QStringLiteral("00000000"));
    ItemTexts &v = test::firstItem(l, 1, 1, QStringLiteral("07"));
    setColumns(v.FileInfo, 31, 8, col::digits(0, 8));
    setColumns(v.FileInfo, 39, 8, col::digits(0, 8));
    setColumns(v.FileInfo, 47, 8, col::digits(0, 8));
    setColumns(v.FileInfo, 55, 3, QStringLiteral("050"));
    setColumns(v.FileInfo, 58, 1, QStringLiteral("0"));
    setColumns(v.FileInfo, 60, 1, QStringLiteral("0"));
    setColumns(v.FileInfo, 61, 1, QStringLiteral("1")); // repeat
    setColumns(v.FileInfo, 62, 3, QStringLiteral("000"));
    v.FilePath = QStringLiteral("001") + clip;
    // Page 2: a clock.
    test::placeWindow(l.page(2), 0, QRect(0, 0, 800, 600), QStringLiteral("00000040"));
    text(l, 2, 0, QStringLiteral("10"), QStringLiteral("#H:#N:#S"));
    return test::documentBytes(l, ScreenSize);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_start_layout <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    QString why;
    const QString made =
        test::makeClip(test::ClipRecipe{3000, QSize(640, 400), QStringLiteral("ball"), QStringLiteral("mp4")}, &why);
    const QString clip = folder + QStringLiteral("clip.mp4");
    QFile::remove(clip);
    if (made.isEmpty() || !QFile::copy(made, clip)) {
        std::fprintf(stderr, "qm_start_layout: cannot make the clip: %s\n", qPrintable(why));
        return 1;
    }
    const QString doc = folder + QStringLiteral("play.zpp");
    if (!test::writeFile(doc, document(clip)) ||
        !test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                         test::autoPlayConfig({QRect(QPoint(0, 0), ScreenSize)}, QRect(820, 0, 600, 500), doc))) {
        std::fprintf(stderr, "qm_start_layout: cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    return 0;
}
