// The file chooser, the help window and the play-log browser in the editor
// program (its modules installed as qmplay installs them) on a virtual X
// display, under real pointer and key events (xdotool): each window opened
// from the program's menus and used as an operator uses it. Pictures of the
// display go to build/Testing/screenshots.
#include "admin/filechoose.h"
#include "admin/help.h"
#include "admin/playlog_ui.h"

#include "mainwin/config.h"
#include "mainwin/playback.h"
#include "programs/qmplay/tests/inprocess.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/playlog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using namespace qm::admin;

namespace {

// Stands between the file names in the stored setting. A control character is used, so blanks and
// commas in a path cannot be mistaken for it.
const QChar kSep(1);

// Polls cond with the program's events running between the calls. It is asked once more at the
// end, so a condition that comes true in the last wait still counts. That also means cond is
// called at least twice: it must have no side effects, and the state it reports must last.
template <class F> bool waitUntil(F &&cond, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(20);
    return cond();
}

// Adds real pointer and key events to the in-process editor. They come from xdotool, a separate
// process, through the X server, so the program has to keep handling events while they are sent.
class AdminByHand : public test::EditorByHandTest {
protected:
    void answers() override
    {
        // An empty path is not reported here but by the first xdo call, which names the package
        // that is needed.
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        // The operator check answers yes: the prompt is not what is tried here.
        msgBox().PassUser_Ask = [](int16_t, int16_t) { return int16_t(1); };
    }

    // xdotool with args, the program's events running meanwhile.
    void xdo(const QStringList &args)
    {
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool (Debian package xdotool) is needed for the pointer events";
        QProcess p;
        // Started without blocking: the loop below changes between a short wait for xdotool and
        // the program's own events, since a click that opens a window is handled in this same
        // thread.
        p.start(xdotool, args);
        QElapsedTimer t;
        t.start();
        // (A click may open a modal window whose run ends inside this loop.)
        while (p.state() != QProcess::NotRunning && !p.waitForFinished(5) && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Reached with the process still running when the 20 seconds are over, so a hanging tool
        // fails the test and does not stop the run.
        ASSERT_EQ(p.state(), QProcess::NotRunning) << "xdotool hangs";
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The last events may still be on their way from the X server when xdotool has ended.
        QTest::qWait(50);
    }
    // Turns a point inside the widget into a place on the display and clicks there. --sync holds
    // the click back until the pointer has arrived. button is the X number: 1 is the left button,
    // 5 one step of the wheel downwards.
    void clickAt(QWidget *w, QPoint local, int button = 1)
    {
        ASSERT_NE(w, nullptr);
        // The click goes to whatever lies at that place on the display, so a hidden widget would
        // send it to another one.
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        const QPoint g = w->mapToGlobal(local);
        xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(g.x()), QString::number(g.y()),
             QStringLiteral("click"), QString::number(button)});
    }
    // A null widget is passed on with an empty point, so clickAt reports it instead of rect()
    // crashing on it.
    void click(QWidget *w) { clickAt(w, w ? w->rect().center() : QPoint()); }
    void clickItem(QAbstractItemView *v, const QModelIndex &i)
    {
        ASSERT_TRUE(i.isValid());
        // Scrolling comes before visualRect, whose answer depends on the scroll position; an entry
        // outside the view would be clicked at a place where it is not.
        v->scrollTo(i);
        clickAt(v->viewport(), v->visualRect(i).center());
    }
    // The X server keeps the key down between separate xdotool runs, so the release has to follow.
    // It does even when clickItem fails, because a failed check there leaves clickItem alone; a
    // held ctrl would change all later keys and clicks.
    void ctrlClickItem(QAbstractItemView *v, const QModelIndex &i)
    {
        xdo({QStringLiteral("keydown"), QStringLiteral("ctrl")});
        clickItem(v, i);
        xdo({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    }
    // The text goes to the widget that has the focus, so callers click the field first.
    void type(const QString &text) { xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}); }
    void key(const QString &k) { xdo({QStringLiteral("key"), k}); }
    // A toolbar button by its action's name.
    QWidget *toolButton(QWidget *window, const QString &toolbar, const QString &action)
    {
        // Gives null when the toolbar or the action is not found by name; click then reports that
        // as a failure.
        auto *bar = window->findChild<QToolBar *>(toolbar);
        auto *a = window->findChild<QAction *>(action);
        return bar && a ? bar->widgetForAction(a) : nullptr;
    }
    // The whole display, kept under name.
    void shot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(QM_XVFB_SHOT_DIR));
        // Window 0 stands for the whole screen, so menus and other windows are in the picture too.
        // The picture is for people to look at; beyond not being empty it is not checked.
        const QImage img = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_FALSE(img.isNull());
        img.save(QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }
    // Runs scenario once a modal window is up, after open() started it; the
    // scenario ends the modal window.
    void modal(const std::function<void()> &open, const std::function<void(QWidget &)> &scenario)
    {
        // open() may not return until the modal window ends, so the scenario has to run from
        // inside that window's event loop. A timer set before open() looks every 20 ms for a
        // visible modal window and starts the scenario once.
        bool ran = false;
        // Declared before it is assigned so that the function can hand itself to the next timer.
        std::function<void()> poll;
        poll = [&] {
            if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible()) {
                ran = true;
                QTest::qWait(100);
                scenario(*w);
                // A scenario that stopped early leaves its window open.
                if (w->isVisible())
                    w->close();
                return;
            }
            QTimer::singleShot(20, poll);
        };
        QTimer::singleShot(20, poll);
        open();
        // An open() that returns at once is covered as well: the events go on running here until
        // the scenario has run.
        ASSERT_TRUE(waitUntil([&] { return ran; })) << "no modal window came";
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }))
            << "the modal window stayed";
    }

    QString xdotool;
};

// Writes a small picture of one colour; Qt takes the format from the ending of the name, here jpg
// or bmp.
QString picture(const QString &file, QRgb c)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(c);
    img.save(file);
    return file;
}

// Gathers files from two folders, moves one of them up the list and accepts, then checks the order
// that reached the program's setting.
TEST_F(AdminByHand, ChooserTwoFoldersAMoveAndOk)
{
    // The closing slash is needed both for joining the names and for the comparison with pathNow()
    // below.
    const QString one = folder + QStringLiteral("one/"), two = folder + QStringLiteral("two/");
    QDir().mkpath(one);
    QDir().mkpath(two);
    picture(one + QStringLiteral("a.jpg"), qRgb(255, 0, 0));
    picture(one + QStringLiteral("b.jpg"), qRgb(0, 255, 0));
    picture(one + QStringLiteral("c.bmp"), qRgb(0, 0, 255));
    picture(two + QStringLiteral("d.jpg"), qRgb(255, 255, 0));
    picture(two + QStringLiteral("e.jpg"), qRgb(0, 255, 255));
    fileChoose().InitDir = one;

    // Help, entry 8: the workspace background; its picture button opens the chooser.
    menu("I_HELP", 8);
    mainwin::QM__PlayBack *back = mainwin::playBack().dialog;
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(waitUntil([&] { return back->isVisible(); }));
    QString label;
    // The label is copied out of the scenario because the window has closed by the time it is
    // checked.
    modal([&] { click(back->SSCmdPic()); },
          [&](QWidget &top) {
              // Proves that the modal window is the chooser and not, say, a message box.
              auto *w = dynamic_cast<QM_FileChooseWin *>(&top);
              ASSERT_NE(w, nullptr);
              // The file model reads a folder in the background, so its files are waited for
              // before they are used.
              ASSERT_TRUE(waitUntil([&] { return w->fileNames().size() == 3; }));
              auto index = [&](const QString &file) { return w->fileModel()->index(file); };
              // Folder one: every file into the chosen list.
              click(w->CmdOk(QM_FileChooseWin::Cmd_AddAll));
              EXPECT_EQ(w->ListListNo()->count(), 3);
              // Folder two, typed into the address box.
              clickAt(w->ComboNo(2)->lineEdit(), w->ComboNo(2)->lineEdit()->rect().center());
              // Selects the old address, so that the typed one replaces it and is not added to it.
              key(QStringLiteral("ctrl+a"));
              type(two);
              key(QStringLiteral("Return"));
              // Both conditions are needed: the path can change before the new folder's files have
              // been listed.
              ASSERT_TRUE(waitUntil([&] { return w->pathNow() == two && w->fileNames().size() == 2; }))
                  << w->pathNow().toStdString() << " typed: " << w->ComboNo(2)->currentText().toStdString()
                  << " focus: " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
              clickItem(w->FileListNo(), index(two + QStringLiteral("d.jpg")));
              ctrlClickItem(w->FileListNo(), index(two + QStringLiteral("e.jpg")));
              EXPECT_EQ(w->selectedFileNames().size(), 2);
              click(w->CmdOk(QM_FileChooseWin::Cmd_Add));
              // The list is now a, b, c, d, e: the first folder's three files, then the two
              // selected here.
              ASSERT_EQ(w->ListListNo()->count(), 5);
              // e.jpg (last) up three places: behind a.jpg.
              clickItem(w->ListListNo(), w->ListListNo()->model()->index(4, 0));
              // From index 4 over 3 and 2 to 1, which gives a, e, b, c, d. The entry is clicked
              // once, so the selection has to move along with it, or the later clicks would move
              // its neighbours.
              for (int i = 0; i < 3; ++i)
                  click(w->ToolbarListNo(4));
              // The moved entry clicked at its new place: previewed, and the label.
              clickItem(w->ListListNo(), w->ListListNo()->model()->index(1, 0));
              EXPECT_EQ(w->fileNow(), QStringLiteral("e.jpg"));
              EXPECT_TRUE(waitUntil([&] { return w->ImagePicNo()->isVisible(); }));
              label = w->LabNo(3)->text();
              shot(QStringLiteral("admin-chooser.png"));
              // Ends the modal window, which lets open() return.
              click(w->CmdOk(QM_FileChooseWin::Cmd_Ok));
          });
    // The moved entry is the second of five.
    EXPECT_TRUE(label.startsWith(QStringLiteral("Choose file: 2/5"))) << label.toStdString();
    const QString chosen = QStringList{one + "a.jpg", two + "e.jpg", one + "b.jpg", one + "c.bmp", two + "d.jpg"}
                               .join(kSep);
    // From position 50 the setting holds the number of files in three digits and then their paths
    // in list order, so this checks the move as well as the choice.
    EXPECT_EQ(mainwin::cfg().Opt_ColorText.mid(50), QStringLiteral("005") + chosen);
    back->hide();
}

TEST_F(AdminByHand, LogBrowserSearchSaveHelpAndPrint)
{
    // The log: the real writer makes the file and its table, rows added to it.
    sys().Play_State = 0;
    // Starts as 150 blanks. Each replacement puts in as many characters as it takes out, so the
    // fields keep their positions.
    QString e(150, u' ');
    e.replace(32, 1, QStringLiteral("1"));
    e.replace(64, 3, QStringLiteral("001"));
    QM_ProPlay_PlayLog_Add(0, e);
    const QString db = folder + QStringLiteral("qmdata/qmlog.db");
    ASSERT_TRUE(QFileInfo(db).isFile());
    {
        // A named connection of its own leaves the program's connections alone. The block ends
        // before removeDatabase because Qt wants no database or query object to be using a
        // connection that is removed.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        c.setDatabaseName(db);
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        q.prepare(QStringLiteral("INSERT INTO play (timebegin, mark, info, timeone, timeplay, user, screen, netplayer, "
                                 "timeend) VALUES (?, ?, ?, 1, ?, 'ann', '1.Hall', '', ?)"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        const char *infos[] = {"/shows/alpha.zpp", "/shows/bravo.zpp", "/shows/bravo.zpp", "/shows/charlie.zpp"};
        for (int i = 0; i < 4; ++i) {
            // The rows begin at 10:00, 10:01, 10:02 and 10:03, which settles what "newest first"
            // means below.
            q.bindValue(0, today + QStringLiteral(" 10:0%1:00").arg(i));
            q.bindValue(1, QStringLiteral("Play"));
            q.bindValue(2, QString::fromLatin1(infos[i]));
            // Seconds: 60, 120, 180 and 240. The two bravo rows have 120 and 180, together 300,
            // the five minutes expected below.
            q.bindValue(3, 60 * (i + 1));
            q.bindValue(4, today + QStringLiteral(" 10:0%1:30").arg(i));
            ASSERT_TRUE(q.exec());
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));

    // Help, entry 7: the browser (after the operator check).
    menu("I_HELP", 7);
    QM_SysLog *w = sysLog().window;
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitUntil([&] { return w->isVisible(); }));
    // The pause lets the move take effect before places on the display are worked out from the
    // window's position.
    w->move(20, 20);
    QTest::qWait(100);
    // The parts are found by object name, so renaming one breaks this test; the check below
    // catches it before a null pointer is used.
    auto *keyword = w->findChild<QLineEdit *>(QStringLiteral("TextNo_0"));
    auto *grid = w->findChild<QTableView *>(QStringLiteral("GridList"));
    auto *page = w->findChild<QLabel *>(QStringLiteral("SSpPageNo"));
    ASSERT_TRUE(keyword && grid && page);

    // The keyword "bravo" and Enter: the two bravo rows, newest first.
    click(keyword);
    type(QStringLiteral("bravo"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return w->grid().records() == 2; })) << w->grid().records();
    // Records start at row 1 of the grid, so rows[2] is the second one found.
    EXPECT_EQ(w->grid().rows[2][5], QStringLiteral("/shows/bravo.zpp"));
    // The newest bravo row ran three minutes by itself, so this column shows the total of the
    // search and not the row's own time.
    EXPECT_EQ(w->grid().rows[1][7], QStringLiteral("00:05:00")); // 2 + 3 minutes
    EXPECT_EQ(page->text(), QStringLiteral("1/2"));
    // The second record clicked.
    clickAt(grid->viewport(), grid->visualRect(grid->model()->index(2, 3)).center());
    EXPECT_EQ(page->text(), QStringLiteral("2/2"));
    shot(QStringLiteral("admin-playlog.png"));

    // Save: the path typed into the file dialog.
    const QString saved = folder + QStringLiteral("report.txt");
    modal([&] { click(toolButton(w, QStringLiteral("ToolbarLog"), QStringLiteral("ToolbarLog_3"))); },
          [&](QWidget &top) {
              // The field is looked up inside Qt's own file dialog; a native one would have no
              // such child.
              auto *d = dynamic_cast<QFileDialog *>(&top);
              ASSERT_NE(d, nullptr);
              auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
              ASSERT_NE(name, nullptr);
              click(name);
              key(QStringLiteral("ctrl+a"));
              type(saved);
              key(QStringLiteral("Return"));
          });
    const QByteArray text = test::readFile(saved);
    // The file must be the window's report and one line end, byte for byte, so a change in
    // encoding or line ends fails here.
    EXPECT_EQ(text, w->report() + "\r\n");
    EXPECT_TRUE(text.contains("/shows/bravo.zpp")) << text.constData();
    // The report covers the records found, not the whole log.
    EXPECT_FALSE(text.contains("alpha"));
    EXPECT_EQ(w->exportName(), saved);

    // Help: the log's help text, scrolled by the wheel, closed by its button.
    modal([&] { click(toolButton(w, QStringLiteral("ToolbarLog"), QStringLiteral("ToolbarLog_10"))); },
          [&](QWidget &top) {
              auto *h = dynamic_cast<QM_HelpInfo *>(&top);
              ASSERT_NE(h, nullptr);
              auto *box = h->findChild<QPlainTextEdit *>(QStringLiteral("TextHelp"));
              auto *close = h->findChild<QPushButton *>(QStringLiteral("SSCmdOk_0"));
              ASSERT_TRUE(box && close);
              // A plain text box gives its lines back with \n alone, while the language text has
              // \r\n, so the expected text is converted first.
              EXPECT_EQ(box->toPlainText(),
                        QM_ProPlay_Lang_Text(10057).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
              // A narrow window, so that the text must scroll.
              h->resize(300, 160);
              QTest::qWait(100);
              // If all the text fitted the window, the wheel could not move it and the check below
              // would prove nothing.
              ASSERT_GT(box->verticalScrollBar()->maximum(), 0);
              shot(QStringLiteral("admin-help.png"));
              // Button 5 is the wheel turned one step down.
              clickAt(box->viewport(), box->viewport()->rect().center(), 5);
              clickAt(box->viewport(), box->viewport()->rect().center(), 5);
              EXPECT_TRUE(waitUntil([&] { return box->verticalScrollBar()->value() > 0; }));
              click(close);
              EXPECT_TRUE(waitUntil([&] { return !h->isVisible(); }, 5000));
          });

    // Print: to a PDF, read back by pdftotext.
    const QString pdf = folder + QStringLiteral("report.pdf");
    // Set around this one click, so the print goes to a file. It is taken away again right after,
    // so that no later print in the same process is diverted.
    qputenv("QM_TEST_PRINT_PDF", pdf.toLocal8Bit());
    click(toolButton(w, QStringLiteral("ToolbarLog"), QStringLiteral("ToolbarLog_5")));
    qunsetenv("QM_TEST_PRINT_PDF");
    // The file may be finished after the click returns. A new QFileInfo is made at each try
    // because an existing one may keep the size it read before.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(pdf).size() > 0; }));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (Debian package poppler-utils) is needed";
    QProcess p;
    // -layout keeps the columns side by side as on the page, and the closing "-" sends the text to
    // standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    // The paper has to agree with the saved file: the found rows and their total, and nothing of
    // the rows the search left out.
    EXPECT_TRUE(printed.contains(QStringLiteral("/shows/bravo.zpp"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("00:05:00"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("alpha")));
    w->hide();
}

} // namespace
