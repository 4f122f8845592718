// The item editors of the real qmplay, started from a program folder of its
// own on a virtual X display and driven with the pointer and the keys of
// the X test extension (xdotool), as an operator drives them: a double click
// on the item's window on the canvas opens its editor, the controls are
// clicked where the program's state report shows them, and the main tool
// bar's Save writes the document that is read back. Nothing answers for the
// program: its boxes and dialogs are closed with keys, as a person does.
#include "layout/docfile.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/columns.h"
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "tables/dbsource.h"
#include "tables/tablemodel.h"
#include "tables/tests/db_fixture.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace qm;

namespace {

const QSize ScreenSize(480, 270);
const QRect Screen1(QPoint(1400, 40), ScreenSize);
const QRect MainPlace(0, 0, 1300, 900);

using test::find;
using test::Lines;
using test::rectAt;
using test::text;

class QmplayEditorsOnXvfb : public test::QmplayOnXvfb {
protected:
    QString docPath;

    // The program started on a document of one page whose window holds
    // the item `it` over the whole screen.
    void startOn(const ItemTexts &it)
    {
        prepare();
        if (HasFatalFailure())
            return;
        ScreenLayout l = test::fullScreenPages(ScreenSize, 1, 0);
        ItemTexts &item = l.page(1).item(itemSlot(0, 0));
        item = it;
        docPath = folder + QStringLiteral("editors.zpp");
        ASSERT_TRUE(test::writeFile(docPath, test::documentBytes(l, ScreenSize)));
        ASSERT_TRUE(test::writeFile(folder + QStringLiteral("qmconfig.cfg"),
                                    test::screensConfig({Screen1}, MainPlace)));
        ASSERT_FALSE(launch({docPath}).isEmpty());
    }

    bool xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QPoint pointer{-1, -1}; // where the pointer was moved last
    void click(const QPoint &at, int button = 1, int repeat = 1)
    {
        // A move to where the pointer stands would wait for a motion that
        // never comes: the pointer clicks where it is.
        QStringList args;
        if (at != pointer)
            args << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(at.x())
                 << QString::number(at.y());
        pointer = at;
        args << QStringLiteral("click") << QStringLiteral("--repeat") << QString::number(repeat)
             << QStringLiteral("--delay") << QStringLiteral("80") << QString::number(button);
        EXPECT_TRUE(xdo(args)) << "xdotool failed";
    }
    void keys(const QStringList &k)
    {
        EXPECT_TRUE(
            xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")} + k))
            << "xdotool failed";
    }
    void type(const QString &t)
    {
        EXPECT_TRUE(xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), t}))
            << "xdotool failed";
    }

    // A picture of the display, kept as Testing/screenshots/editors-<name>.png.
    QImage shot(const QString &name)
    {
        return test::grabDisplay(QStringLiteral(QM_XSHOT), env,
                                 QStringLiteral(QM_XVFB_SHOT_DIR "/editors-") + name +
                                     QStringLiteral(".png"));
    }

    // The state line of a control, a window or a popup entry.
    static std::optional<QStringList> control(const Lines &s, const QString &name)
    {
        return find(s, {QStringLiteral("control"), name});
    }
    static QRect controlRect(const QStringList &l) { return rectAt(l, 4); }
    static bool shown(const QStringList &l) { return l.value(2) == u"1"; }
    static QString controlText(const QStringList &l) { return l.mid(8).join(u' '); }

    // The first state in which the window `name` is shown, with it.
    std::optional<QRect> windowOf(const QString &name, Lines *out = nullptr, int ms = 30000)
    {
        const Lines s = waitForState(
            [&](const Lines &l) {
                return bool(find(l, {QStringLiteral("window"), name}));
            },
            ms);
        if (out)
            *out = s;
        if (const auto w = find(s, {QStringLiteral("window"), name}))
            return rectAt(*w, 2);
        return std::nullopt;
    }

    // A double click on the middle of the canvas, where the item's window lies.
    void openItemEditor()
    {
        const Lines s = waitForState([](const Lines &l) {
            return bool(find(l, {QStringLiteral("main"), QStringLiteral("1")}));
        });
        ASSERT_TRUE(find(s, {QStringLiteral("main"), QStringLiteral("1")})) << text(s).toStdString();
        const QStringList report = QString::fromUtf8(test::readFile(test::reportFile(folder))).split(u'\n');
        const QStringList canvas = report.filter(QStringLiteral("canvas 1 ")).value(0).split(u' ');
        ASSERT_GE(canvas.size(), 6) << report.join(u'\n').toStdString();
        const QRect c(canvas.value(2).toInt(), canvas.value(3).toInt(), canvas.value(4).toInt(),
                      canvas.value(5).toInt());
        click(c.center(), 1, 2);
    }

    // A click on a control named in the state, which must lie inside its window.
    void clickControl(const Lines &s, const QRect &window, const QString &name, int button = 1)
    {
        const auto c = control(s, name);
        ASSERT_TRUE(c) << name.toStdString() << " is not in the state\n" << text(s).toStdString();
        ASSERT_TRUE(shown(*c)) << name.toStdString() << " is hidden";
        const QRect r = controlRect(*c);
        ASSERT_TRUE(window.contains(r)) << name.toStdString() << " at " << r.x() << ',' << r.y() << ' '
                                        << r.width() << 'x' << r.height() << " lies outside its window";
        click(r.center(), button);
    }

    // The lines of the state that belong to the window `name` (from its
    // "window" line to the next window's).
    static Lines windowLines(const Lines &s, const QString &name)
    {
        Lines out;
        bool in = false;
        for (const QStringList &l : s) {
            if (l.value(0) == u"window")
                in = l.value(1) == name;
            if (in)
                out << l;
        }
        return out;
    }

    // Waits (20 s at most) for the shown window titled `title` (a dialog or a
    // box of the program), gives it the focus and presses `key`, as a person
    // closes it.
    bool closeTitled(const QString &title, const QString &key = QStringLiteral("Escape"))
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        const QString id = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u'\n').last();
        if (id.isEmpty())
            return false;
        QThread::msleep(300); // the dialog takes its keys once it has painted
        return xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}) &&
               xdo({QStringLiteral("key"), key}) && gone(title);
    }
    // Gives the keyboard to the shown window titled `title`.
    bool focusTitled(const QString &title)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                          QLatin1Char('^') + title + QLatin1Char('$')});
        p.waitForFinished(20000);
        const QString id = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(u'\n').last();
        return !id.isEmpty() && xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
    }
    bool gone(const QString &title)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')});
            p.waitForFinished(20000);
            if (p.exitCode() != 0)
                return true;
            QThread::msleep(200);
        }
        return false;
    }

    // The main tool bar's Save button; the document read back once it
    // changed on disk.
    std::optional<ScreenLayout> saveAndRead()
    {
        const QByteArray before = test::readFile(docPath);
        const QStringList report = QString::fromUtf8(test::readFile(test::reportFile(folder))).split(u'\n');
        const QStringList save = report.filter(QStringLiteral("button ToolbarMenu 3 ")).value(0).split(u' ');
        if (save.size() < 7) {
            ADD_FAILURE() << "no Save button in the report\n" << report.join(u'\n').toStdString();
            return std::nullopt;
        }
        click(
            QRect(save.value(3).toInt(), save.value(4).toInt(), save.value(5).toInt(), save.value(6).toInt())
                .center());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000 && qmplay.state() == QProcess::Running) {
            const QByteArray now = test::readFile(docPath);
            if (now != before) {
                ScreenLayout l;
                DocScreenFields f;
                doc::ReadOptions opt;
                opt.screenSize = ScreenSize;
                if (doc::readDocumentFile(docPath, opt, l, f).ok())
                    return l;
            }
            QThread::msleep(100);
        }
        ADD_FAILURE() << "the document was not saved";
        return std::nullopt;
    }
};

TEST_F(QmplayEditorsOnXvfb, TheRichTextEditorOpensShowingTheItemsFontAndSize)
{
    ItemTexts it;
    it.FileInfo = QString(200, u' ');
    setColumns(it.FileInfo, 1, 2, QStringLiteral("02"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("00000000"));
    it.FileMove = QString(50, u' ');
    it.FileFont = test::fontColumns(20, QStringLiteral("00FFFFFF"));
    it.FileText = QStringLiteral(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red255\\green255\\blue255;}"
        "\\pard\\cf1\\f0\\fs40 Twenty points\\par}");
    startOn(it);
    ASSERT_FALSE(HasFatalFailure());
    openItemEditor();
    Lines s;
    const auto w = windowOf(QStringLiteral("QM_Opt_ToolsRtf"), &s);
    ASSERT_TRUE(w) << "the rich-text editor did not open\n" << text(s).toStdString();
    const auto font = control(s, QStringLiteral("ComboWordFont"));
    const auto size = control(s, QStringLiteral("ComboWordSize"));
    ASSERT_TRUE(font && size) << text(s).toStdString();
    EXPECT_EQ(controlText(*font).toStdString(), "Arial");
    EXPECT_EQ(controlText(*size).toStdString(), "20");
    EXPECT_FALSE(shot(QStringLiteral("richtext")).isNull());
}

// ---- the media editor ------------------------------------------------------------------

// A video item playing three files.
ItemTexts videoItem()
{
    ItemTexts it;
    it.FileInfo = QString(200, u' ');
    setColumns(it.FileInfo, 1, 11, QStringLiteral("07000000001"));
    setColumns(it.FileInfo, 55, 4, QStringLiteral("1000"));
    it.FileMove = QString(50, u' ');
    it.FileFont = QString(100, u' ');
    it.FilePath = QStringLiteral("003/media/a.mp4") + QChar(1) + QStringLiteral("/media/b.mp4") + QChar(1) +
                  QStringLiteral("/media/c.mp4");
    return it;
}

TEST_F(QmplayEditorsOnXvfb, EveryMediaEditorControlIsClickedAtItsDefaultSize)
{
    startOn(videoItem());
    ASSERT_FALSE(HasFatalFailure());
    openItemEditor();
    Lines s;
    const auto opened = windowOf(QStringLiteral("QM_Opt_ToolsAvi"), &s);
    ASSERT_TRUE(opened) << "the media editor did not open\n" << text(s).toStdString();
    const QRect win = *opened;
    EXPECT_EQ(win.width(), 410) << "the window's default width";
    shot(QStringLiteral("media"));

    // Every control it shows lies inside it, the tool bar's last ones too.
    QStringList shownControls;
    for (const QStringList &l : windowLines(s, QStringLiteral("QM_Opt_ToolsAvi"))) {
        if (l.value(0) != u"control" || !shown(l))
            continue;
        shownControls << l.value(1);
        EXPECT_TRUE(win.contains(controlRect(l))) << l.join(u' ').toStdString() << " lies outside the window";
    }
    for (const char *c : {"ToolbarOpt7", "SspSum", "ComboMode0", "ToolbarOpt14", "CheckTime0"})
        EXPECT_TRUE(shownControls.contains(QString::fromLatin1(c))) << c << " is not shown";

    // The play list: the first entry moved down twice and up once, then
    // deleted: b, c stay.
    const auto row0 = find(s, {QStringLiteral("row"), QStringLiteral("ListPlay1"), QStringLiteral("0")});
    ASSERT_TRUE(row0) << text(s).toStdString();
    click(rectAt(*row0, 4).center());
    for (const char *b : {"ToolbarOpt7", "ToolbarOpt7", "ToolbarOpt6", "ToolbarOpt5"}) {
        clickControl(s, win, QString::fromLatin1(b));
        QThread::msleep(150);
    }
    const Lines listed = waitForState([](const Lines &l) {
        return find(l, {QStringLiteral("row"), QStringLiteral("ListPlay1"), QStringLiteral("1"),
                        QStringLiteral("c.mp4")}) &&
               !find(l, {QStringLiteral("row"), QStringLiteral("ListPlay1"), QStringLiteral("2")});
    });
    EXPECT_TRUE(find(listed, {QStringLiteral("row"), QStringLiteral("ListPlay1"), QStringLiteral("0"),
                              QStringLiteral("b.mp4")}))
        << text(windowLines(listed, QStringLiteral("QM_Opt_ToolsAvi"))).toStdString();

    // The stay time, typed into its box (the keys go to the editor's window).
    clickControl(s, win, QStringLiteral("ComboMode0"));
    EXPECT_TRUE(focusTitled(QStringLiteral("Video File")));
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("25"));
    keys({QStringLiteral("Tab")});
    const Lines stay = waitForState([](const Lines &l) {
        const auto c = find(l, {QStringLiteral("control"), QStringLiteral("ComboMode0")});
        return c && c->value(8) == u"25";
    });
    EXPECT_EQ(control(stay, QStringLiteral("ComboMode0")).value_or(QStringList()).value(8).toStdString(),
              "25");
    // Use timing; loop; the volume knob; the time pickers and the range;
    // the display and speed lists (each opened and closed); mute last (it
    // hides the volume knob).
    for (const char *c : {"CheckTime0", "CheckList0", "PicInfo0", "PicInfo1", "DTPickerNo0", "DTPickerNo1"})
        clickControl(s, win, QString::fromLatin1(c));
    const auto popupOpen = [](const Lines &l) { return bool(find(l, {QStringLiteral("popup")})); };
    for (const char *c : {"ComboNo0", "ComboNo1"}) {
        clickControl(s, win, QString::fromLatin1(c));
        EXPECT_TRUE(popupOpen(waitForState(popupOpen))) << c << " did not open its list";
        keys({QStringLiteral("Escape")});
        EXPECT_FALSE(popupOpen(waitForState([&](const Lines &l) { return !l.isEmpty() && !popupOpen(l); })))
            << c << " kept its list open";
    }
    clickControl(s, win, QStringLiteral("ImageNo0"));
    const Lines muted = waitForState([](const Lines &l) {
        const auto m = find(l, {QStringLiteral("control"), QStringLiteral("ImageNo0")});
        return m && m->value(8) == u"x";
    });
    EXPECT_EQ(control(muted, QStringLiteral("ImageNo0")).value_or(QStringList()).value(8).toStdString(), "x")
        << "not muted";
    // The editor shown again (mute hides the knob) keeps the stay time typed.
    EXPECT_EQ(control(muted, QStringLiteral("ComboMode0")).value_or(QStringList()).value(8).toStdString(),
              "25");

    // The disc button (no drive: nothing), the folder and file dialogs
    // (closed again), help, preview and stop.
    clickControl(s, win, QStringLiteral("ToolbarOpt1"));
    clickControl(s, win, QStringLiteral("ToolbarOpt2"));
    EXPECT_TRUE(closeTitled(QStringLiteral("Please select a folder"))) << "the folder dialog";
    clickControl(s, win, QStringLiteral("ToolbarOpt3"));
    EXPECT_TRUE(closeTitled(QStringLiteral("Fold File"))) << "the file dialog";
    clickControl(s, win, QStringLiteral("ToolbarOpt9"));
    // The help window stands over the editor: closed by its button.
    Lines helped;
    const auto help = windowOf(QStringLiteral("QM_HelpInfo"), &helped);
    EXPECT_TRUE(help) << "no help window";
    if (help) {
        clickControl(windowLines(helped, QStringLiteral("QM_HelpInfo")), *help, QStringLiteral("SSCmdOk_0"));
        const Lines closed = waitForState([](const Lines &l) {
            return !l.isEmpty() && !find(l, {QStringLiteral("window"), QStringLiteral("QM_HelpInfo")});
        });
        EXPECT_FALSE(find(closed, {QStringLiteral("window"), QStringLiteral("QM_HelpInfo")}));
    }
    // Preview: the files are not there, and the item's error box says so
    // until Stop ends the preview.
    const auto errorBox = [](const Lines &l) {
        return bool(find(l, {QStringLiteral("window"), QStringLiteral("MsgBox")}));
    };
    clickControl(s, win, QStringLiteral("ToolbarOpt11"));
    EXPECT_TRUE(errorBox(waitForState(errorBox))) << "no error box for the missing files";
    clickControl(s, win, QStringLiteral("ToolbarOpt12"));
    EXPECT_FALSE(errorBox(waitForState([&](const Lines &l) { return !l.isEmpty() && !errorBox(l); })));
    // The widen button stands at the end of the bar, disabled on a play
    // page (only the background area has the timing frame).
    const auto widen = control(s, QStringLiteral("ToolbarOpt14"));
    ASSERT_TRUE(widen);
    EXPECT_EQ(widen->value(3), u"0");
    clickControl(s, win, QStringLiteral("ToolbarOpt14"));
    EXPECT_TRUE(windowOf(QStringLiteral("QM_Opt_ToolsAvi")));
    shot(QStringLiteral("media-clicked"));

    // Saved: the play list, the stay time, timing, loop and mute.
    const std::optional<ScreenLayout> back = saveAndRead();
    ASSERT_TRUE(back);
    ScreenLayout saved = *back;
    const ItemTexts &it = saved.page(1).item(itemSlot(0, 0));
    EXPECT_EQ(it.FilePath.toStdString(),
              (QStringLiteral("002/media/b.mp4") + QChar(1) + QStringLiteral("/media/c.mp4")).toStdString());
    EXPECT_EQ(columns(it.FileMove, 21, 6).toStdString(), "000025");
    EXPECT_EQ(columns(it.FileInfo, 30, 1).toStdString(), "1") << "use timing";
    EXPECT_EQ(columns(it.FileInfo, 61, 1).toStdString(), "1") << "loop";
    EXPECT_EQ(columns(it.FileInfo, 58, 1).toStdString(), "1") << "mute";
}

// ---- the table editor's cell menu and row buttons -------------------------------------

ItemTexts tableItem()
{
    ItemTexts it;
    it.FileInfo = QString(200, u' ');
    setColumns(it.FileInfo, 1, 2, QStringLiteral("14"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("00000000"));
    it.FileMove = QString(50, u' ');
    it.FileFont = QString(100, u' ');
    return it;
}

TEST_F(QmplayEditorsOnXvfb, ARightClickOnACellOpensTheCellMenuAndErectShowIsStored)
{
    startOn(tableItem());
    ASSERT_FALSE(HasFatalFailure());
    openItemEditor();
    Lines s;
    const auto opened = windowOf(QStringLiteral("QM_Opt_ToolsTable"), &s);
    ASSERT_TRUE(opened) << "the table editor did not open\n" << text(s).toStdString();
    // The grid's origin: its corner label stands at (1, 1) of it. Cell A1
    // lies right of the 30-pixel heading column and below the 22-pixel band.
    const auto corner = control(s, QStringLiteral("LabPic"));
    ASSERT_TRUE(corner) << text(s).toStdString();
    const QPoint grid = controlRect(*corner).topLeft() - QPoint(1, 1);
    const QPoint a1 = grid + QPoint(30 + 32, 22 + 12);

    // The row and column buttons: disabled when the item loads, enabled by
    // a click on the row heading (4, 5) or the column heading (7, 8).
    const auto enabled = [](const Lines &l, const char *b) {
        const auto c = find(l, {QStringLiteral("control"), QString::fromLatin1(b)});
        return c && c->value(3) == u"1";
    };
    EXPECT_FALSE(enabled(s, "ToolbarNext_4") || enabled(s, "ToolbarNext_8")) << "enabled on opening";
    click(grid + QPoint(15, 22 + 12));
    Lines rows = waitForState([&](const Lines &l) { return enabled(l, "ToolbarNext_4"); });
    EXPECT_TRUE(enabled(rows, "ToolbarNext_4") && enabled(rows, "ToolbarNext_5"));
    EXPECT_FALSE(enabled(rows, "ToolbarNext_7") || enabled(rows, "ToolbarNext_8"));
    click(grid + QPoint(30 + 32, 11));
    Lines cols = waitForState([&](const Lines &l) { return enabled(l, "ToolbarNext_7"); });
    EXPECT_TRUE(enabled(cols, "ToolbarNext_7") && enabled(cols, "ToolbarNext_8"));
    EXPECT_FALSE(enabled(cols, "ToolbarNext_4"));
    // Insert column: a fifth column.
    clickControl(cols, *opened, QStringLiteral("ToolbarNext_7"));

    // The cell menu at a right click on A1; "erect show".
    click(a1);
    click(a1, 3);
    const Lines menu = waitForState([](const Lines &l) { return bool(find(l, {QStringLiteral("popup")})); });
    const auto popup = find(menu, {QStringLiteral("popup")});
    ASSERT_TRUE(popup) << "no menu opened\n" << text(menu).toStdString();
    EXPECT_EQ(popup->value(1).toStdString(), "IDD_FILE_TABLE_Show");
    shot(QStringLiteral("table-cellmenu"));
    const auto erect = find(menu, {QStringLiteral("entry"), QStringLiteral("IDD_FILE_TABLE_Show_1")});
    ASSERT_TRUE(erect) << text(menu).toStdString();
    click(rectAt(*erect, 4).center());
    waitForState([](const Lines &l) { return !find(l, {QStringLiteral("popup")}); });

    const std::optional<ScreenLayout> back = saveAndRead();
    ASSERT_TRUE(back);
    ScreenLayout saved = *back;
    const ItemTexts &it = saved.page(1).item(itemSlot(0, 0));
    ASSERT_GE(it.FileText.size(), 50);
    // The heading band's click kept the columns the row heading's click
    // had selected (all four): four more go in front of them.
    const int cols5 = int(textValue(columns(it.FileText, 4, 3)));
    EXPECT_EQ(cols5, 8) << "the inserted columns";
    const qsizetype at = CellFormat_Pos(1, 1, cols5);
    ASSERT_GE(it.FileFont.size(), at + 60);
    EXPECT_EQ(it.FileFont.mid(at + 53, 1).toStdString(), "1") << "column 54 of A1's format";
    EXPECT_EQ(it.FileFont.mid(CellFormat_Pos(1, 2, cols5) + 53, 1).toStdString(), "0")
        << "B1 keeps its direction";
}

// ---- a database item cut at the record set's cap ---------------------------------------

TEST_F(QmplayEditorsOnXvfb, ARecordSetCutAtItsCapShowsOnTheEditorsItem)
{
    // 100,001 records: one beyond the cap of a record set.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString file = data.filePath(QStringLiteral("many.db"));
    ASSERT_TRUE(test::makeSqliteFile(
        file,
        {QStringLiteral("create table goods (id integer, name text)"),
         QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 100001) "
                        "insert into goods select x, 'n' || x from c")}));
    ItemTexts it;
    it.FileInfo = QString(200, u' ');
    setColumns(it.FileInfo, 1, 2, QStringLiteral("16"));
    setColumns(it.FileInfo, 4, 8, QStringLiteral("00000000"));
    setColumns(it.FileInfo, 39, 1, QStringLiteral("1"));
    it.FileMove = QString(50, u' ');
    it.FileFont = QString(100, u' ');
    it.FilePath = DbSource_Compose({QStringLiteral("Driver={SQLite3};Database=") + file,
                                    QStringLiteral("select id, name from goods"),
                                    {},
                                    {}});
    startOn(it);
    ASSERT_FALSE(HasFatalFailure());
    const QStringList report = QString::fromUtf8(test::readFile(test::reportFile(folder))).split(u'\n');
    const QStringList canvas = report.filter(QStringLiteral("canvas 1 ")).value(0).split(u' ');
    ASSERT_GE(canvas.size(), 6) << report.join(u'\n').toStdString();
    const QRect area(canvas.value(2).toInt(), canvas.value(3).toInt(), ScreenSize.width(),
                     ScreenSize.height());
    // The band at the foot of the item: light yellow with the note's letters.
    const auto band = [&](const QImage &img) {
        const QImage foot = img.copy(area.adjusted(0, area.height() - 12, 0, 0));
        int yellow = 0, ink = 0;
        for (int y = 0; y < foot.height(); ++y)
            for (int x = 0; x < foot.width(); ++x) {
                const QRgb p = foot.pixel(x, y) & 0xFFFFFF;
                yellow += p == 0xFFFF99;
                ink += p == 0;
            }
        return yellow > foot.width() * 4 && ink > 20;
    };
    QImage img;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && !band(img = shot(QStringLiteral("database-cut"))))
        QThread::msleep(300);
    EXPECT_TRUE(band(img)) << "no note of the cut at the foot of the item";
}

} // namespace
