// The real stage-text program qmtext on a virtual X display, driven by
// xdotool: its console opens a document from its file frame and plays it;
// the screenshots stay in the build's screenshot folder.

#include "admin/tests/userfile.h"
#include "consoles/consoleframe.h"
#include "consoles/matchmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tests/support/testsupport.h"
#include "tests/support/virtualdisplay.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

using namespace qm;

namespace {

const QSize ScreenSize(320, 180);
const QRect Screen1(QPoint(1400, 100), ScreenSize);
constexpr ColorRef White = 0xFFFFFF, Black = 0x000000;

QString hex8(ColorRef c)
{
    return QStringLiteral("%1").arg(quint32(c), 8, 16, QLatin1Char('0')).toUpper();
}

// One page with a text item over the whole screen, white on black, in
// letters so large that each line is a page of its own: the first line
// is a narrow "i", the second a wide "MM".
QByteArray stageDocument()
{
    ScreenLayout l = test::fullScreenPages(ScreenSize, 1, 600);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, hex8(Black));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 9, 4, QStringLiteral("0000"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000600"));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(90, hex8(White));
    setColumns(it.FileFont, 36, 8, hex8(Color_None));
    setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
    it.FileText = QStringLiteral("i\r\nMM");
    return test::documentBytes(l, ScreenSize);
}

// A stage text over a whole screen of `size`, white on black at 90 points:
// one line a text page.
QByteArray stageText(const QSize &size, const QString &text)
{
    ScreenLayout l = test::fullScreenPages(size, 1, 600);
    ItemTexts &it = l.page(1).item(itemSlot(0, 0));
    setColumns(it.FileInfo, 1, 2, QStringLiteral("01"));
    setColumns(it.FileInfo, 4, 8, hex8(Black));
    setColumns(it.FileMove, 1, 4, QStringLiteral("0001"));
    setColumns(it.FileMove, 9, 4, QStringLiteral("0000"));
    setColumns(it.FileMove, 21, 6, QStringLiteral("000600"));
    setColumns(it.FileMove, 31, 5, QStringLiteral("00001"));
    it.FileFont = test::fontColumns(90, hex8(White));
    setColumns(it.FileFont, 36, 8, hex8(Color_None));
    setColumns(it.FileFont, 47, 8, QStringLiteral("00000000"));
    it.FileText = text;
    return test::documentBytes(l, size);
}

class QmtextOnXvfb : public ::testing::Test {
protected:
    test::VirtualDisplay x;
    QTemporaryDir dir;
    QString folder; // the program folder, with its trailing slash
    QString xdotool;
    QProcessEnvironment env;
    QProcess qmtext;
    QHash<QString, QRect> places;
    QString playLine;

    void SetUp() override
    {
        ASSERT_TRUE(x.start()) << "Xvfb (Debian package xvfb) did not start";
        ASSERT_TRUE(dir.isValid());
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the events";
        folder = dir.path() + QStringLiteral("/prog/");
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("qmnet")));
        ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/run")));
        QFile::setPermissions(dir.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmtext"), folder + QStringLiteral("qmtext")));
        QFile::setPermissions(folder + QStringLiteral("qmtext"), QFile::ReadOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QM_PROGRAM_DIR "/qmnet/qmplay.lang"),
                                folder + QStringLiteral("qmnet/qmplay.lang")));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmplay.ini"), "[About]\r\nAbout Show=1\r\n"));
        // Screen 1's stage-text document is act1.ztp (a new document would
        // first ask for its picture).
        QList<QByteArray> config = test::screensConfig({Screen1}, QRect(0, 0, 900, 600)).split('\n');
        config[7] = "\"\",\"" + (folder + QStringLiteral("act1.ztp")).toLocal8Bit() + "\",\"\"\r";
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), config.join('\n')));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("act1.ztp"), stageDocument()));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("act2.ztp"), stageDocument()));

        env = x.environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path() + QStringLiteral("/run"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("QM_TEST_LOG"), dir.path() + QStringLiteral("/boxes.txt"));
        env.insert(QStringLiteral("QM_QMTEXT_PLACES"), dir.path() + QStringLiteral("/places"));
        env.insert(QStringLiteral("QM_TEST_STATE"), dir.path() + QStringLiteral("/state"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    void TearDown() override { test::endProgram(qmtext); }

    // qmtext.cfg: the console at 100, 420, 640 x 380, the lock as given,
    // professional level, normal play mode, the document named.
    void writeSettings(bool locked, const QString &doc = QString())
    {
        QString s(consoles::Console_Columns, u' ');
        col::put(s, 1, 20, QStringLiteral("00640003800010000420"));
        col::put(s, 21, 1, locked ? QStringLiteral("1") : QStringLiteral("0"));
        col::put(s, 22, 1, QStringLiteral("2"));
        col::put(s, 23, 6, QStringLiteral("000000"));
        consoles::ConsoleCfg c;
        c.settings = s;
        c.fileName = doc;
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmtext.cfg"),
                                    consoles::Console_Cfg_Format(c, QStringLiteral(", PlayText"),
                                                                 QStringLiteral("[QMPLAY]"), QStringLiteral("1"),
                                                                 QDate::currentDate())));
    }

    static bool waitFor(const std::function<bool()> &ok, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (ok())
                return true;
            QThread::msleep(100);
        }
        return ok();
    }

    void start()
    {
        qmtext.setProcessEnvironment(env);
        qmtext.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qm::test::endWithTest(qmtext);
        qmtext.setWorkingDirectory(dir.path());
        qmtext.start(folder + QStringLiteral("qmtext"), {});
        ASSERT_TRUE(qmtext.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.path() + QStringLiteral("/places")); }, 60000))
            << "the console did not come up; boxes: " << boxes();
        readPlaces(false);
    }

    // The console's places (asked again unless first).
    void readPlaces(bool ask = true)
    {
        const QString file = dir.path() + QStringLiteral("/places");
        if (ask) {
            QThread::msleep(400);
            QFile::remove(file);
            ASSERT_TRUE(test::writeFile(file + QStringLiteral(".ask"), "?"));
            ASSERT_TRUE(waitFor([&] { return QFile::exists(file); })) << "the places were not written";
        }
        places.clear();
        for (const QString &line : QString::fromUtf8(test::readFile(file)).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u' ');
            if (f.value(0) == QStringLiteral("play"))
                playLine = line;
            if (f.size() < 5)
                continue;
            const int n = int(f.size());
            places[f.mid(0, n - 4).join(u' ')] = QRect(f[n - 4].toInt(), f[n - 3].toInt(), f[n - 2].toInt(),
                                                        f[n - 1].toInt());
        }
    }

    QString xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        p.waitForFinished(20000);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

    void click(const QString &control, int clicks = 1)
    {
        ASSERT_TRUE(places.contains(control)) << control.toStdString() << " not shown";
        const QPoint p = places[control].center();
        xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y()),
             QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
        QThread::msleep(300);
    }

    // The name of the row of the file list showing name.
    QString row(const QString &name) const
    {
        for (auto it = places.cbegin(); it != places.cend(); ++it)
            if (it.key().startsWith(QStringLiteral("Row")) && it.key().endsWith(u' ' + name))
                return it.key();
        return QString();
    }

    QImage shot(const QString &name)
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env, QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }

    // Share of the white pixels of screen 1 (the play-out window), the picture kept under name.
    double whiteShare(const QString &name)
    {
        const QImage img = shot(name);
        return img.isNull() ? -1 : test::share(img, Screen1, White);
    }

    std::string boxes() { return test::readFile(dir.path() + QStringLiteral("/boxes.txt")).toStdString(); }

    bool mainCaptionNames(const QString &doc)
    {
        return !xdo({QStringLiteral("search"), QStringLiteral("--name"), doc}).isEmpty();
    }
};

} // namespace

TEST_F(QmtextOnXvfb, OpensADocumentFromItsFileFrameAndPlaysIt)
{
    writeSettings(false);
    start();
    // The console came up where its settings put it.
    ASSERT_TRUE(places.contains(QStringLiteral("ToolbarMenu1")));
    EXPECT_TRUE(QRect(100, 420, 640, 380).contains(places[QStringLiteral("ToolbarMenu1")].center()));
    shot(QStringLiteral("qmtext-start.png"));

    // The console level: the main window's edit, tools and system menus only
    // at the professional level.
    auto menus = [&] {
        QStringList shown;
        for (const QStringList &l : test::programState(qmtext, dir.path() + QStringLiteral("/state")))
            if (l.value(0) == QStringLiteral("menubar"))
                shown << l.value(1);
        return shown.join(u' ');
    };
    const QString all = QStringLiteral("CM_MENU_0 CM_MENU_1 CM_MENU_2 CM_MENU_3 CM_MENU_4");
    EXPECT_EQ(menus(), all);
    click(QStringLiteral("ToolbarMenu8"));
    readPlaces();
    click(QStringLiteral("OptSet1"));
    EXPECT_EQ(menus(), QStringLiteral("CM_MENU_0 CM_MENU_4"));
    click(QStringLiteral("OptSet2"));
    EXPECT_EQ(menus(), all);
    click(QStringLiteral("ToolbarMenu8"));

    // Button 1 folds the file frame out; a double-click opens act2.ztp.
    click(QStringLiteral("ToolbarMenu1"));
    readPlaces();
    const QString act2 = row(QStringLiteral("act2.ztp"));
    ASSERT_FALSE(act2.isEmpty()) << "act2.ztp is not listed";
    click(act2, 2);
    ASSERT_TRUE(waitFor([&] { return mainCaptionNames(QStringLiteral("act2.ztp")); }))
        << "the main window does not show act2.ztp; boxes: " << boxes();
    shot(QStringLiteral("qmtext-opened.png"));

    // The frame's play and stop buttons play and stop the current screen
    // (in the editor's canvas: the screens play out through the console's play).
    readPlaces();
    click(QStringLiteral("CmdPlay2"));
    EXPECT_TRUE(waitFor([&] {
        readPlaces();
        return playLine.split(u' ').value(2) != QStringLiteral("0");
    })) << playLine.toStdString();
    shot(QStringLiteral("qmtext-canvas-play.png"));
    click(QStringLiteral("CmdPlay3"));
    EXPECT_TRUE(waitFor([&] {
        readPlaces();
        return playLine.split(u' ').value(2) == QStringLiteral("0");
    })) << playLine.toStdString();
    EXPECT_EQ(boxes(), std::string());

    // The end from outside saves the console: its place, the document it shows.
    test::endProgram(qmtext);
    const QByteArray saved = test::readFile(folder + QStringLiteral("qmtext.cfg"));
    EXPECT_TRUE(saved.contains("00640003800010000420")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("act2.ztp")) << saved.toStdString();
}

// The play on the screens: button 11 plays every screen out, Enter in the
// grid shows the next text page there, and with the lock on the stop asks
// the first-level password first.
TEST_F(QmtextOnXvfb, EnterShowsTheNextPageAndTheLockGuardsTheStop)
{
    writeSettings(true, folder + QStringLiteral("act1.ztp"));
    ASSERT_TRUE(test::writeUsersFile(folder, QStringLiteral("2468")));
    start();
    // The document's two pages are the grid's rows.
    ASSERT_TRUE(waitFor([&] {
        readPlaces();
        return places.contains(QStringLiteral("GridRow1"));
    })) << "the grid shows no second page; boxes: " << boxes();
    shot(QStringLiteral("qmtext-grid.png"));

    click(QStringLiteral("ToolbarMenu11"));
    double page1 = -1;
    ASSERT_TRUE(waitFor([&] {
        page1 = whiteShare(QStringLiteral("qmtext-play-page1.png"));
        return page1 > 0.001;
    })) << "nothing white on the play-out window; boxes: " << boxes();
    readPlaces();
    EXPECT_TRUE(playLine.startsWith(QStringLiteral("play 1 "))) << playLine.toStdString();

    // The first row chosen, then Enter: the second page on the play-out window.
    click(QStringLiteral("GridRow0"));
    QThread::msleep(500);
    xdo({QStringLiteral("key"), QStringLiteral("Return")});
    double page2 = -1;
    EXPECT_TRUE(waitFor([&] {
        page2 = whiteShare(QStringLiteral("qmtext-play-page2.png"));
        return page2 > 2 * page1;
    })) << "page 1 white share " << page1 << ", after Enter " << page2;

    // Stop with the lock on: the operator's prompt asks; Cancel keeps the
    // screens playing.
    readPlaces();
    click(QStringLiteral("ToolbarMenu11"));
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("Escape")})) << "no password prompt";
    QThread::msleep(1000);
    readPlaces();
    EXPECT_TRUE(playLine.startsWith(QStringLiteral("play 1 "))) << playLine.toStdString();
    EXPECT_GT(whiteShare(QStringLiteral("qmtext-stop-refused.png")), 2 * page1);
    // The first-level password typed: the console stops, the play-out ends.
    click(QStringLiteral("ToolbarMenu11"));
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QStringLiteral("2468"), {QStringLiteral("Return")}))
        << "no password prompt";
    EXPECT_TRUE(waitFor([&] {
        readPlaces();
        return playLine.startsWith(QStringLiteral("play 0 0 0"));
    })) << playLine.toStdString();
    EXPECT_EQ(boxes(), std::string());
    shot(QStringLiteral("qmtext-stopped.png"));
}

// The stage text's pages (the grid's rows, one line each) end between
// words: a Latin word that fits a line is never split.
TEST_F(QmtextOnXvfb, StageTextPagesEndBetweenWords)
{
    const QSize wide(960, 180);
    const QString text = QStringLiteral("Act one: the curtain rises over the quiet harbour town at dawn");
    QList<QByteArray> config = test::screensConfig({QRect(QPoint(900, 40), wide)}, QRect(0, 0, 880, 600)).split('\n');
    config[7] = "\"\",\"" + (folder + QStringLiteral("words.ztp")).toLocal8Bit() + "\",\"\"\r";
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"), config.join('\n')));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("words.ztp"), stageText(wide, text)));
    writeSettings(false, folder + QStringLiteral("words.ztp"));
    start();
    QStringList pages;
    ASSERT_TRUE(waitFor([&] {
        readPlaces();
        pages.clear();
        for (const QString &line : QString::fromUtf8(test::readFile(dir.path() + QStringLiteral("/places"))).split(u'\n'))
            if (line.startsWith(QStringLiteral("gridtext ")))
                pages << line.section(u'[', 1).chopped(1);
        return pages.size() >= 4;
    })) << "the grid shows " << pages.size() << " pages; boxes: " << boxes();
    EXPECT_EQ(pages.join(QString()).replace(u'|', QString()), text) << pages.join(u'/').toStdString();
    for (qsizetype i = 0; i + 1 < pages.size(); ++i)
        EXPECT_TRUE(pages[i].endsWith(u' ') && !pages[i + 1].startsWith(u' '))
            << "page " << i + 1 << " of " << pages.join(u'/').toStdString();
    // Played: the first page on the screen.
    click(QStringLiteral("ToolbarMenu11"));
    EXPECT_TRUE(waitFor([&] {
        const QImage img = shot(QStringLiteral("qmtext-words.png"));
        return !img.isNull() && test::share(img, QRect(QPoint(900, 40), wide), White) > 0.01;
    })) << "boxes: " << boxes();
}

// A new document, its text read from a text file through the main window's
// item tool bar: the exit's save question, answered Yes, asks a name for it
// and writes it there, never as "Noname.ztp".
TEST_F(QmtextOnXvfb, ExitAsksANameForANewDocument)
{
    env.remove(QStringLiteral("QM_TEST_LOG")); // every box and question as an operator meets it
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                test::screensConfig({Screen1}, QRect(0, 0, 900, 600))));
    writeSettings(false);
    const QString words = dir.path() + QStringLiteral("/words.txt");
    ASSERT_TRUE(test::writeFile(words, "Act one: the curtain rises\r\n"));
    start();
    ASSERT_TRUE(mainCaptionNames(QStringLiteral("Noname.ztp"))) << "no new document";
    click(QStringLiteral("MainTools4")); // the text of a text file
    ASSERT_TRUE(test::answerPrompt(xdotool, env, words, {QStringLiteral("Return")}, QStringLiteral("Fold File")))
        << "no file dialog for the text";
    ASSERT_TRUE(waitFor([&] { return !xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                          QStringLiteral("^Text File")}).isEmpty(); }))
        << "the text was not read";

    // The main window's file menu, its exit entry.
    const QString statePath = dir.path() + QStringLiteral("/state");
    const auto entry = [&](const QStringList &head) {
        std::optional<QStringList> found;
        waitFor([&] {
            found = test::find(test::programState(qmtext, statePath), head);
            return found.has_value();
        });
        return found;
    };
    const auto file = entry({QStringLiteral("menubar"), QStringLiteral("CM_MENU_0")});
    ASSERT_TRUE(file);
    ASSERT_TRUE(test::clickAt(xdotool, env, test::rectAt(*file, 2).center()));
    const auto exit = entry({QStringLiteral("entry"), QStringLiteral("I_FILE_13"), QStringLiteral("1")});
    ASSERT_TRUE(exit) << "no exit entry";
    ASSERT_TRUE(test::clickAt(xdotool, env, test::rectAt(*exit, 4).center()));
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("y")}, QStringLiteral("\\[QMPLAY\\] ")))
        << "no exit question";
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("y")},
                                   QStringLiteral("Prompt before exit --- the makeup file is changed!")))
        << "no save question";
    shot(QStringLiteral("qmtext-exit-save.png"));
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QStringLiteral("opening.ztp"), {QStringLiteral("Return")},
                                   QStringLiteral("Save makeup file")))
        << "no name asked for the new document";
    ASSERT_TRUE(qmtext.waitForFinished(30000)) << "the program did not end";
    EXPECT_TRUE(test::readFile(folder + QStringLiteral("opening.ztp")).size() > 0);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("Noname.ztp")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Noname.ztp")));
    EXPECT_TRUE(test::readFile(folder + QStringLiteral("qmconfig.cfg")).contains("opening.ztp"));
}

// An end that nobody asked for (SIGTERM) finds the console's settings file
// unwritable (a folder in its place): no box waits for a person, the run log
// names the file and the program ends. For each of the three consoles.
TEST_F(QmtextOnXvfb, SignalEndWithItsSettingsUnwritableEndsAndLogsIt)
{
    struct Case {
        const char *name;
        QStringList args;
        QString cfg;     // the console's settings file
        QString caption; // the console's caption
    };
    const Case cases[] = {
        {"stage text", {}, QStringLiteral("qmtext.cfg"), QStringLiteral("^Word Show Manager")},
        {"live broadcast", {QStringLiteral("--view")}, QStringLiteral("qmview.cfg"), QStringLiteral("^Play View Manager")},
        {"match", {QStringLiteral("--match")}, QStringLiteral("qmscore.cfg"), QStringLiteral("^Sports scoring system")},
    };
    env.remove(QStringLiteral("QM_TEST_LOG")); // every box as an operator meets it
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder + QStringLiteral("qmdata")).removeRecursively();
        for (const QString &f : {QStringLiteral("qmtext.cfg"), QStringLiteral("qmview.cfg"), QStringLiteral("qmscore.cfg")})
            QFile::remove(folder + f);
        // Settings that read, so that the start shows no box.
        writeSettings(false, folder + QStringLiteral("act1.ztp"));
        consoles::ConsoleCfg view;
        view.settings = QString(consoles::Console_Columns, u' ');
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmview.cfg"),
                                    consoles::Console_Cfg_Format(view, QStringLiteral(", PlayView"), QStringLiteral("[QMPLAY]"),
                                                                 QStringLiteral("1"), QDate::currentDate())));
        ASSERT_EQ(consoles::ScoreCfg_Save(folder + QStringLiteral("qmscore.cfg"), consoles::ScoreCfg{},
                                          QDateTime::currentDateTime()),
                  QString());
        qmtext.setProcessEnvironment(env);
        qmtext.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        qmtext.setWorkingDirectory(dir.path());
        qmtext.start(folder + QStringLiteral("qmtext"), c.args);
        ASSERT_TRUE(qmtext.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return mainCaptionNames(c.caption); }, 60000)) << "the console did not come up";
        // A folder where the settings file was.
        const QString cfg = folder + c.cfg;
        ASSERT_TRUE(QFile::remove(cfg));
        ASSERT_TRUE(QDir().mkpath(cfg));
        ::kill(pid_t(qmtext.processId()), SIGTERM);
        const bool ended = qmtext.waitForFinished(30000);
        if (!ended)
            shot(QStringLiteral("qmtext-unwritable-%1.png").arg(c.args.value(0).mid(2)));
        EXPECT_TRUE(ended) << "the program waits after SIGTERM";
        test::endProgram(qmtext);
        QByteArray log;
        for (const QFileInfo &f : QDir(folder + QStringLiteral("qmdata")).entryInfoList({QStringLiteral("*.txt")}))
            log += test::readFile(f.filePath());
        EXPECT_TRUE(log.contains(cfg.toLocal8Bit())) << "the run log does not name " << cfg.toStdString() << ":\n"
                                                     << log.toStdString();
        QDir(cfg).removeRecursively();
    }
}

TEST_F(QmtextOnXvfb, ViewSwitchStartsTheLiveConsoleInWorkModeEight)
{
    consoles::ConsoleCfg c;
    c.settings = QString(consoles::Console_Columns, u' ');
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmview.cfg"),
                                consoles::Console_Cfg_Format(c, QStringLiteral(", PlayView"), QStringLiteral("[QMPLAY]"),
                                                             QStringLiteral("1"), QDate(2020, 1, 1))));
    qmtext.setProcessEnvironment(env);
    qmtext.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qm::test::endWithTest(qmtext);
    qmtext.start(folder + QStringLiteral("qmtext"), {QStringLiteral("--view")});
    ASSERT_TRUE(qmtext.waitForStarted(10000));
    // The live console's caption (text 1750, English) and no stage-text console.
    EXPECT_TRUE(waitFor([&] { return mainCaptionNames(QStringLiteral("^Play View Manager")); }, 60000))
        << "boxes: " << boxes();
    EXPECT_FALSE(mainCaptionNames(QStringLiteral("^Word Show Manager")));
    shot(QStringLiteral("qmtext-view.png"));
    // Nothing of the stage-text console: its settings file is neither read nor written.
    test::endProgram(qmtext);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("qmtext.cfg")));
    // The live console wrote its own at the end.
    EXPECT_FALSE(test::readFile(folder + QStringLiteral("qmview.cfg")).contains("2020/1/1"));
}

// The live-broadcast console as a user first starts it: no "qmview.cfg"
// yet, so its start box; the professional level shows the main window's
// system menu, whose play-all switches the console live (the settings
// button hidden, the play button's live picture); the console's own Play
// plays every screen and leaves it live; SIGTERM ends it with its settings
// written.
TEST_F(QmtextOnXvfb, LiveConsoleFirstStartGoesLiveAndEndsWithItsSettingsWritten)
{
    env.remove(QStringLiteral("QM_TEST_LOG")); // every box as an operator meets it
    const QString cfg = folder + QStringLiteral("qmview.cfg");
    QFile::remove(cfg);
    qmtext.setProcessEnvironment(env);
    qmtext.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qmtext.setWorkingDirectory(dir.path());
    qmtext.start(folder + QStringLiteral("qmtext"), {QStringLiteral("--view")});
    ASSERT_TRUE(qmtext.waitForStarted(10000));
    // The start box names the missing file; OK takes it away.
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("Return")},
                                   QStringLiteral("open system file error!")))
        << "no start box";
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.path() + QStringLiteral("/places")); }, 60000))
        << "the console did not come up";
    ASSERT_TRUE(waitFor([&] {
        readPlaces();
        return places.contains(QStringLiteral("ViewMenu7"));
    }));
    ASSERT_TRUE(places.contains(QStringLiteral("ViewWindow")));
    EXPECT_EQ(places[QStringLiteral("ViewWindow")].size(), QSize(320, 287));
    const auto viewLine = [&] {
        return QString::fromUtf8(test::readFile(dir.path() + QStringLiteral("/places"))).section(QStringLiteral("view "), 1).section(u'\n', 0, 0);
    };
    EXPECT_EQ(viewLine(), QStringLiteral("10"));
    shot(QStringLiteral("qmtext-view-start.png"));

    // The professional level, then the main window's system menu, play all.
    click(QStringLiteral("ViewMenu10"));
    ASSERT_TRUE(waitFor([&] {
        readPlaces();
        return places.contains(QStringLiteral("OptSet2"));
    }));
    click(QStringLiteral("OptSet2"));
    const QString statePath = dir.path() + QStringLiteral("/state");
    const auto entry = [&](const QStringList &head) {
        std::optional<QStringList> found;
        waitFor([&] {
            found = test::find(test::programState(qmtext, statePath), head);
            return found.has_value();
        });
        return found;
    };
    const auto system = entry({QStringLiteral("menubar"), QStringLiteral("CM_MENU_3")});
    ASSERT_TRUE(system) << "no system menu at the professional level";
    ASSERT_TRUE(test::clickAt(xdotool, env, test::rectAt(*system, 2).center()));
    const auto playAll = entry({QStringLiteral("entry"), QStringLiteral("I_SYS_0"), QStringLiteral("1"), QStringLiteral("1")});
    ASSERT_TRUE(playAll) << "no play-all entry";
    ASSERT_TRUE(test::clickAt(xdotool, env, test::rectAt(*playAll, 4).center()));
    EXPECT_TRUE(waitFor([&] {
        readPlaces();
        return playLine.startsWith(QStringLiteral("play 1 1"));
    })) << "not live: " << playLine.toStdString();
    EXPECT_FALSE(places.contains(QStringLiteral("ViewMenu10"))) << "the settings button shows while live";
    EXPECT_EQ(viewLine(), QStringLiteral("11"));
    shot(QStringLiteral("qmtext-view-live.png"));

    // Play: every screen plays, the console stays live.
    click(QStringLiteral("ViewMenu7"));
    QThread::msleep(500);
    readPlaces();
    EXPECT_TRUE(playLine.startsWith(QStringLiteral("play 1 1"))) << playLine.toStdString();

    // The end from outside writes the console's settings: level 2, no lock.
    ::kill(pid_t(qmtext.processId()), SIGTERM);
    ASSERT_TRUE(qmtext.waitForFinished(30000));
    const consoles::ConsoleCfgRead r = consoles::Console_Cfg_Parse(test::readFile(cfg));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(consoles::Console_Level(r.cfg.settings), 2);
    EXPECT_FALSE(consoles::Console_Lock(r.cfg.settings));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("qmtext.cfg")));
}

TEST_F(QmtextOnXvfb, MatchSwitchStartsTheMatchConsoleInWorkModeSeven)
{
    // Settings of an earlier run, with a round list to keep.
    consoles::ScoreCfg c;
    c.rounds = QStringLiteral("Round 1\r\nRound 2");
    ASSERT_EQ(consoles::ScoreCfg_Save(folder + QStringLiteral("qmscore.cfg"), c, QDateTime(QDate(2020, 1, 1), QTime(8, 0))),
              QString());
    qmtext.setProcessEnvironment(env);
    qmtext.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    qm::test::endWithTest(qmtext);
    qmtext.start(folder + QStringLiteral("qmtext"), {QStringLiteral("--match")});
    ASSERT_TRUE(qmtext.waitForStarted(10000));
    // The match console's caption (text 3340, English) and no stage-text console.
    EXPECT_TRUE(waitFor([&] { return mainCaptionNames(QStringLiteral("^Sports scoring system")); }, 60000))
        << "boxes: " << boxes();
    EXPECT_FALSE(mainCaptionNames(QStringLiteral("^Word Show Manager")));
    shot(QStringLiteral("qmtext-match.png"));
    // At the end the match console writes its own settings, rounds kept; the
    // stage-text console's are neither read nor written.
    test::endProgram(qmtext);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("qmtext.cfg")));
    const consoles::ScoreCfgRead r = consoles::ScoreCfg_Read(folder + QStringLiteral("qmscore.cfg"));
    EXPECT_TRUE(r.ok) << r.errText.toStdString();
    EXPECT_EQ(r.cfg.rounds, c.rounds);
    EXPECT_FALSE(test::readFile(folder + QStringLiteral("qmscore.cfg")).contains("2020"));
}
