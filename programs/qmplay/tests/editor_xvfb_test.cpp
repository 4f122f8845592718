// The editor as a user meets it on a first start: the real qmplay from a
// program folder of its own with no main configuration, on a virtual X
// display, driven by pointer and keys through the X test extension
// (xdotool), its documents read back from disk and the display kept as
// screenshots. Where the controls lie comes from the program's state report
// (QM_TEST_STATE, SIGUSR2); nothing answers a question or a dialog for it.
//
// In a row: the main window's first size shows the whole editor; an item
// added from the item tool bar shows at once in the item tree and the
// status panels (the pointer kept away from the tree) and the property
// dialog takes its speed; Save of a name typed without extension writes
// "show1.zpp"; a window pasted, moved from the window menu and sized in the
// property dialog shows in the trees and the status panels at once; a PNG
// picture selected in the file chooser and taken with OK makes a picture
// item; the template gallery takes the keyboard when it opens; "Lock Move"
// toggles its mark and leaves the layout unmarked, so the exit asks nothing
// more; the next start restores the main window's place; in System Setup a
// preset size enables Save, after which the main window keeps its place and
// size; a language switch re-captions every open window at once, ticks its
// menu entry, and the status panels stay apart with their texts whole.
#include "layout/docfile.h"
#include "programs/qmplay/tests/qmplay_xvfb_fixture.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>

// Texts in the failure messages as text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qm;

namespace {

using test::find;
using test::Lines;
using test::rectAt;
using test::text;

const QSize Display(1920, 1080);
const QSize ScreenSize(960, 540); // the screen of a first start

bool has(const Lines &s, const QStringList &head)
{
    return bool(find(s, head));
}

// Whether a caption is written in Chinese characters.
bool chinese(const QString &t)
{
    return std::any_of(t.begin(), t.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

// The text of a line from field `from` on (a caption with blanks).
QString tail(const QStringList &l, int from)
{
    return l.mid(from).join(u' ');
}

class EditorOnXvfb : public test::QmplayOnXvfb {
protected:
    void SetUp() override
    {
        prepare();
        if (HasFatalFailure())
            return;
        // A first start: no main configuration in the program folder.
        ASSERT_FALSE(QFile::exists(folder + QStringLiteral("qmconfig.cfg")));
        ASSERT_FALSE(launch().isEmpty());
        const Lines s = waitForState([](const Lines &l) {
            return has(l, {QStringLiteral("window"), QStringLiteral("QM_Opt_Tools")});
        });
        ASSERT_TRUE(has(s, {QStringLiteral("window"), QStringLiteral("QM_Opt_Tools")}))
            << text(s).toStdString();
    }

    void xdo(const QStringList &args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        ASSERT_TRUE(p.waitForFinished(20000)) << "xdotool hangs";
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    static QString n(int v) { return QString::number(v); }
    void click(const QPoint &p, int button = 1, int times = 1)
    {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(p.x()), n(p.y()),
             QStringLiteral("click"), QStringLiteral("--repeat"), n(times), QStringLiteral("--delay"),
             QStringLiteral("100"), n(button)});
    }
    // The pointer out of the way, over the workspace's free corner.
    void away() { xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(1500), n(980)}); }
    void keys(const QStringList &k)
    {
        xdo(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + k);
    }
    void type(const QString &t)
    {
        xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), t});
    }

    // The line `head` of the state (waited for), clicked at the centre of
    // the rectangle in its fields from `from`.
    void clickLine(const QStringList &head, int from, int button = 1, int times = 1)
    {
        const Lines s = waitForState([&](const Lines &l) { return has(l, head); });
        const auto line = find(s, head);
        ASSERT_TRUE(line) << head.join(u' ').toStdString() << " not found\n" << text(s).toStdString();
        const QRect r = rectAt(*line, from);
        ASSERT_FALSE(r.isEmpty()) << line->join(u' ').toStdString();
        click(r.center(), button, times);
    }
    static bool popupIs(const Lines &s, const QString &menu)
    {
        const auto p = find(s, {QStringLiteral("popup")});
        return p && p->value(1) == menu;
    }
    // Pops menu `menu` up with `open` (tried again while a click is lost)
    // and clicks its entry `entry`; the entry's line as it stood.
    std::optional<QStringList> choose(const std::function<void()> &open, const QString &menu,
                                      const QString &entry)
    {
        Lines s;
        for (int tries = 0; tries < 3 && !popupIs(s, menu); ++tries) {
            open();
            s = waitForState([&](const Lines &l) { return popupIs(l, menu); }, 15000);
        }
        EXPECT_TRUE(popupIs(s, menu)) << menu.toStdString() << " did not open\n" << text(s).toStdString();
        const auto e = find(s, {QStringLiteral("entry"), entry});
        EXPECT_TRUE(e) << text(s).toStdString();
        if (!e)
            return std::nullopt;
        EXPECT_EQ(e->mid(2, 2), (QStringList{QStringLiteral("1"), QStringLiteral("1")}))
            << entry.toStdString();
        click(rectAt(*e, 4).center());
        waitForState([](const Lines &l) { return !has(l, {QStringLiteral("popup")}); });
        return e;
    }
    // An entry of a menu-bar menu (its head "CM_MENU_n").
    std::optional<QStringList> menuBar(const QString &bar, const QString &menu, const QString &entry)
    {
        return choose([&] { clickLine({QStringLiteral("menubar"), bar}, 2); }, menu, entry);
    }
    // An entry of the window menu popped up by a right click on the canvas.
    void windowMenu(const QString &entry)
    {
        // On the canvas, below and right of the text editor's window.
        choose([&] { click(QPoint(1150, 660), 3); }, QStringLiteral("I_WIN_LIST"), entry);
    }
    // The state once the status panel `panel` begins with `start`.
    Lines panelStarts(int panel, const QString &start)
    {
        return waitForState([&](const Lines &l) {
            const auto p = find(l, {QStringLiteral("panel"), n(panel)});
            return p && tail(*p, 8).startsWith(start);
        });
    }
    static QString panelText(const Lines &s, int panel)
    {
        const auto p = find(s, {QStringLiteral("panel"), n(panel)});
        return p ? tail(*p, 8) : QString();
    }
    // The document read back once it exists and reads whole.
    std::optional<ScreenLayout> readBack(const QString &path, const QByteArray &before = QByteArray())
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 30000) {
            const QByteArray now = test::readFile(path);
            if (!now.isEmpty() && now != before) {
                ScreenLayout l;
                DocScreenFields f;
                doc::ReadOptions opt;
                opt.screenSize = ScreenSize;
                if (doc::readDocumentFile(path, opt, l, f).ok())
                    return l;
            }
            QThread::msleep(100);
        }
        ADD_FAILURE() << path.toStdString() << " was not written";
        return std::nullopt;
    }
    void shot(const QString &name)
    {
        test::grabDisplay(QStringLiteral(QM_XSHOT), env, QStringLiteral(QM_XVFB_SHOT_DIR "/") + name);
    }
};

TEST_F(EditorOnXvfb, FirstStartAddSaveStructureLockGalleryRestartAndLanguage)
{
    // ---- The first size: nine tenths of the display, centred; the tree
    // editor's item tree and the status bar inside it.
    Lines s = state();
    const auto main = find(s, {QStringLiteral("main"), QStringLiteral("1")});
    ASSERT_TRUE(main) << text(s).toStdString();
    const QRect mainRect = rectAt(*main, 2);
    EXPECT_EQ(mainRect, QRect(96, 54, 1728, 972));
    EXPECT_TRUE(QRect(QPoint(0, 0), Display).contains(mainRect));
    const auto tools = find(s, {QStringLiteral("window"), QStringLiteral("QM_Opt_Tools")});
    ASSERT_TRUE(tools);
    EXPECT_TRUE(mainRect.contains(rectAt(*tools, 2))) << tools->join(u' ').toStdString();
    for (int p = 1; p <= 4; ++p) {
        const auto panel = find(s, {QStringLiteral("panel"), n(p)});
        ASSERT_TRUE(panel);
        EXPECT_TRUE(mainRect.contains(rectAt(*panel, 3))) << panel->join(u' ').toStdString();
    }

    // ---- The property dialog (a double click on the workspace), then a
    // text item from the item tool bar, the pointer kept away from the tree.
    click(QPoint(1500, 900), 1, 2);
    s = waitForState([](const Lines &l) {
        return has(l, {QStringLiteral("window"), QStringLiteral("QM_Opt_Mode")});
    });
    ASSERT_TRUE(has(s, {QStringLiteral("window"), QStringLiteral("QM_Opt_Mode")})) << text(s).toStdString();
    clickLine(
        {QStringLiteral("button"), QStringLiteral("ToolbarTools"), QStringLiteral("1"), QStringLiteral("1")},
        5);
    away();
    s = waitForState([](const Lines &l) {
        const auto speed = find(l, {QStringLiteral("control"), QStringLiteral("ComboMode0")});
        return has(l, {QStringLiteral("node"), QStringLiteral("TreeViewFile"), QStringLiteral("0"),
                       QStringLiteral("1")}) &&
               speed && speed->value(3) == u"1";
    });
    const auto node = find(s, {QStringLiteral("node"), QStringLiteral("TreeViewFile"), QStringLiteral("0")});
    ASSERT_TRUE(node) << "the item tree shows no item\n" << text(s).toStdString();
    EXPECT_EQ(node->value(4), QStringLiteral("TEXT1"));
    EXPECT_TRUE(panelText(s, 2).startsWith(QStringLiteral("File 1/1"))) << panelText(s, 2).toStdString();
    const auto speed = find(s, {QStringLiteral("control"), QStringLiteral("ComboMode0")});
    ASSERT_TRUE(speed);
    ASSERT_EQ(speed->value(3), QStringLiteral("1")) << "the animation frame follows the new item";
    shot(QStringLiteral("editor_item_added.png"));
    // Its speed typed into the property dialog's animation frame.
    clickLine({QStringLiteral("control"), QStringLiteral("OptPage2")}, 4);
    clickLine(
        {QStringLiteral("control"), QStringLiteral("ComboMode0"), QStringLiteral("1"), QStringLiteral("1")},
        4);
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("5"));
    s = waitForState([](const Lines &l) {
        const auto c = find(l, {QStringLiteral("control"), QStringLiteral("ComboMode0")});
        return c && c->value(8) == u"5";
    });

    // ---- File, Save: the name typed without extension gets ".zpp".
    menuBar(QStringLiteral("CM_MENU_0"), QStringLiteral("I_FILE"), QStringLiteral("I_FILE_2"));
    s = waitForState([](const Lines &l) {
        return has(l, {QStringLiteral("window"), QStringLiteral("QFileDialog")});
    });
    ASSERT_TRUE(has(s, {QStringLiteral("window"), QStringLiteral("QFileDialog")})) << text(s).toStdString();
    type(QStringLiteral("show1"));
    keys({QStringLiteral("Return")});
    const QString doc = folder + QStringLiteral("show1.zpp");
    std::optional<ScreenLayout> l = readBack(doc);
    ASSERT_TRUE(l);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("show1"))) << "saved without the extension";
    EXPECT_EQ(l->Win_FileCount[1][0], 1);
    EXPECT_EQ(columns(l->page(1).item(itemSlot(0, 0)).FileInfo, 1, 2), u"01");
    EXPECT_EQ(columns(l->page(1).item(itemSlot(0, 0)).FileMove, 13, 4), u"0005") << "the speed typed";

    // ---- A window copied and pasted from the window menu: both trees and
    // the panels at once.
    windowMenu(QStringLiteral("I_WIN_LIST_9"));
    windowMenu(QStringLiteral("I_WIN_LIST_10"));
    away();
    s = panelStarts(3, QStringLiteral("Window 2/2, 020, 020, 960, 540"));
    EXPECT_EQ(panelText(s, 3), QStringLiteral("Window 2/2, 020, 020, 960, 540"));
    EXPECT_TRUE(has(s, {QStringLiteral("node"), QStringLiteral("TreeViewPage"), QStringLiteral("3"),
                        QStringLiteral("1"), QStringLiteral("02Win(1)")}))
        << text(s).toStdString();
    // Moved to the top from the window tool bar's position menu.
    choose(
        [&] {
            clickLine({QStringLiteral("button"), QStringLiteral("ToolbarList"), QStringLiteral("3")}, 5);
        },
        QStringLiteral("I_WIN_Place"), QStringLiteral("I_WIN_Place_7"));
    away();
    s = panelStarts(3, QStringLiteral("Window 2/2, 020, 000,"));
    EXPECT_EQ(panelText(s, 3), QStringLiteral("Window 2/2, 020, 000, 960, 540"));
    // A width typed into the property dialog's window frame.
    clickLine({QStringLiteral("control"), QStringLiteral("OptPage1")}, 4);
    clickLine({QStringLiteral("control"), QStringLiteral("TextWin2"), QStringLiteral("1")}, 4);
    keys({QStringLiteral("ctrl+a")});
    type(QStringLiteral("480"));
    keys({QStringLiteral("Tab")});
    s = panelStarts(3, QStringLiteral("Window 2/2, 020, 000, 480"));
    EXPECT_EQ(panelText(s, 3), QStringLiteral("Window 2/2, 020, 000, 480, 540"));
    shot(QStringLiteral("editor_window_sized.png"));
    // A picture item: the file chooser shows the PNG picture of the program
    // folder, which is selected and taken with OK.
    ASSERT_TRUE(QImage(QSize(8, 8), QImage::Format_RGB32).save(folder + QStringLiteral("pic1.png")));
    clickLine(
        {QStringLiteral("button"), QStringLiteral("ToolbarTools"), QStringLiteral("3"), QStringLiteral("1")},
        5);
    const auto isPicRow = [](const QStringList &r) {
        return r.value(0) == u"row" && r.value(1) == u"FileListNo" && r.value(3) == u"pic1.png";
    };
    s = waitForState([&](const Lines &l) { return std::any_of(l.begin(), l.end(), isPicRow); });
    const auto picRow = std::find_if(s.begin(), s.end(), isPicRow);
    ASSERT_NE(picRow, s.end()) << "the chooser lists no pic1.png\n" << text(s).toStdString();
    click(rectAt(*picRow, 4).center());
    clickLine(
        {QStringLiteral("control"), QStringLiteral("CmdOk_1"), QStringLiteral("1"), QStringLiteral("1")}, 4);
    s = waitForState([](const Lines &l) {
        return has(l, {QStringLiteral("node"), QStringLiteral("TreeViewFile"), QStringLiteral("1"),
                       QStringLiteral("1")});
    });
    ASSERT_TRUE(has(s, {QStringLiteral("node"), QStringLiteral("TreeViewFile"), QStringLiteral("1"),
                        QStringLiteral("1")}))
        << "the picture item was not added\n"
        << text(s).toStdString();
    // Saved under its name.
    QByteArray before = test::readFile(doc);
    menuBar(QStringLiteral("CM_MENU_0"), QStringLiteral("I_FILE"), QStringLiteral("I_FILE_2"));
    l = readBack(doc, before);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->Page_WinCount[1], 2);
    EXPECT_EQ(
        QRect(l->page(1).WinLeft(1), l->page(1).WinTop(1), l->page(1).WinWidth(1), l->page(1).WinHeight(1)),
        QRect(20, 0, 480, 540));
    EXPECT_EQ(l->Win_FileCount[1][1], 2);
    EXPECT_EQ(columns(l->page(1).item(itemSlot(1, 1)).FileInfo, 1, 2), u"03");
    EXPECT_TRUE(l->page(1).item(itemSlot(1, 1)).FilePic.endsWith(QStringLiteral("pic1.png")))
        << l->page(1).item(itemSlot(1, 1)).FilePic.toStdString();

    // ---- The template gallery has the keyboard at once: Down, Down moves
    // its choice two rows (five previews a row) and leaves the page tree.
    choose([&] { click(QPoint(1400, 950), 3); }, QStringLiteral("I_OPT_MODE"),
           QStringLiteral("I_OPT_MODE_7"));
    keys({QStringLiteral("Down"), QStringLiteral("Down")});
    s = waitForState([](const Lines &l) {
        return has(l,
                   {QStringLiteral("focus"), QStringLiteral("QM_Opt_ModePage"), QStringLiteral("PicPage10")});
    });
    EXPECT_TRUE(
        has(s, {QStringLiteral("focus"), QStringLiteral("QM_Opt_ModePage"), QStringLiteral("PicPage10")}))
        << text(s).toStdString();
    EXPECT_TRUE(has(s, {QStringLiteral("node"), QStringLiteral("TreeViewPage"), QStringLiteral("3"),
                        QStringLiteral("1")}))
        << "the page tree's selection stays\n"
        << text(s).toStdString();
    keys({QStringLiteral("Escape")});

    // ---- Lock Move: its mark follows, the layout stays unmarked (the exit
    // then asks only its own question and ends).
    auto lockEntry = [&] {
        return choose(
            [&] {
                clickLine({QStringLiteral("button"), QStringLiteral("ToolbarList"), QStringLiteral("3")}, 5);
            },
            QStringLiteral("I_WIN_Place"), QStringLiteral("I_WIN_Place_0"));
    };
    std::optional<QStringList> lock = lockEntry();
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->value(8), u"0") << "not locked before";
    lock = lockEntry(); // toggled back: the mark was there
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->value(8), u"1") << "locked by the first choice";
    lockEntry();

    // ---- The main window moved and sized (as a window manager does for
    // the user), then File, Exit answered Yes: no further question.
    QProcess search;
    search.setProcessEnvironment(env);
    search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), QStringLiteral("QMPLAY")});
    ASSERT_TRUE(search.waitForFinished(20000));
    const QString id =
        QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).value(0);
    ASSERT_FALSE(id.isEmpty()) << "the main window is not found";
    xdo({QStringLiteral("windowsize"), QStringLiteral("--sync"), id, n(1400), n(850)});
    xdo({QStringLiteral("windowmove"), QStringLiteral("--sync"), id, n(200), n(100)});
    s = waitForState([](const Lines &l) {
        return has(l, {QStringLiteral("main"), QStringLiteral("1"), QStringLiteral("200"),
                       QStringLiteral("100"), QStringLiteral("1400"), QStringLiteral("850")});
    });
    ASSERT_TRUE(has(s, {QStringLiteral("main"), QStringLiteral("1"), QStringLiteral("200")}))
        << text(s).toStdString();
    menuBar(QStringLiteral("CM_MENU_0"), QStringLiteral("I_FILE"), QStringLiteral("I_FILE_13"));
    s = waitForState([](const Lines &l) {
        return has(l, {QStringLiteral("modalbutton"), QStringLiteral("Yes")});
    });
    const auto yes = find(s, {QStringLiteral("modalbutton"), QStringLiteral("Yes")});
    ASSERT_TRUE(yes) << "no exit question\n" << text(s).toStdString();
    click(rectAt(*yes, 2).center());
    EXPECT_TRUE(qmplay.waitForFinished(30000)) << "the exit asked more\n" << text(state()).toStdString();
    l = readBack(doc);
    ASSERT_TRUE(l);
    EXPECT_EQ(columns(l->page(1).WinInfo(1), 4, 1), u"0") << "the unsaved lock was not written at the exit";

    // ---- The next start restores the place it was closed with.
    QFile::remove(test::reportFile(folder));
    ASSERT_FALSE(launch().isEmpty());
    s = waitForState([](const Lines &l) {
        return has(l, {QStringLiteral("window"), QStringLiteral("QM_Opt_Tools")});
    });
    ASSERT_TRUE(find(s, {QStringLiteral("main"), QStringLiteral("1")})) << text(s).toStdString();
    EXPECT_EQ(rectAt(*find(s, {QStringLiteral("main"), QStringLiteral("1")}), 2), QRect(200, 100, 1400, 850));

    // ---- System Setup: a preset size enables Save at once; after Save the
    // main window comes back at its place and size, the screen at its new
    // size. The fresh installation's operator has no password: Return.
    menuBar(QStringLiteral("CM_MENU_3"), QStringLiteral("I_SYS"), QStringLiteral("I_SYS_7"));
    ASSERT_TRUE(test::answerPrompt(xdotool, env, QString(), {QStringLiteral("Return")}))
        << "no password prompt";
    clickLine(
        {QStringLiteral("control"), QStringLiteral("ComboNo_0"), QStringLiteral("1"), QStringLiteral("1")},
        4);
    keys({QStringLiteral("Down"), QStringLiteral("Return")}); // "handwork enter" to "800 x 600"
    s = waitForState([](const Lines &l) {
        const auto save = find(l, {QStringLiteral("control"), QStringLiteral("SSCmdOk_1")});
        return save && save->value(3) == u"1";
    });
    const auto save = find(s, {QStringLiteral("control"), QStringLiteral("SSCmdOk_1")});
    ASSERT_TRUE(save) << text(s).toStdString();
    ASSERT_EQ(save->value(3), u"1") << "Save stays disabled after a preset\n" << text(s).toStdString();
    click(rectAt(*save, 4).center());
    s = panelStarts(1, QStringLiteral("1. 800 x 600"));
    EXPECT_EQ(panelText(s, 1), QStringLiteral("1. 800 x 600"));
    ASSERT_TRUE(find(s, {QStringLiteral("main"), QStringLiteral("1")})) << text(s).toStdString();
    EXPECT_EQ(rectAt(*find(s, {QStringLiteral("main"), QStringLiteral("1")}), 2), QRect(200, 100, 1400, 850));

    // ---- Help, Language Choose, Simplified Chinese with the tree editor,
    // the property dialog and a text editor open.
    if (!has(s, {QStringLiteral("window"), QStringLiteral("QM_Opt_Mode")}))
        click(QPoint(1300, 800), 1, 2);
    clickLine(
        {QStringLiteral("button"), QStringLiteral("ToolbarTools"), QStringLiteral("1"), QStringLiteral("1")},
        5);
    s = waitForState([](const Lines &l) {
        return has(l, {QStringLiteral("window"), QStringLiteral("QM_Edit_Font")}) &&
               has(l, {QStringLiteral("window"), QStringLiteral("QM_Opt_Mode")});
    });
    ASSERT_TRUE(has(s, {QStringLiteral("window"), QStringLiteral("QM_Edit_Font")})) << text(s).toStdString();
    auto language = [&](const QString &entry) {
        choose(
            [&] {
                clickLine({QStringLiteral("menubar"), QStringLiteral("CM_MENU_4")}, 2);
                const Lines help = waitForState([](const Lines &m) {
                    return has(m, {QStringLiteral("entry"), QStringLiteral("I_HELP_3")});
                });
                if (const auto e = find(help, {QStringLiteral("entry"), QStringLiteral("I_HELP_3")}))
                    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(rectAt(*e, 4).center().x()),
                         n(rectAt(*e, 4).center().y())});
            },
            QStringLiteral("I_HELP_Language"), entry);
    };
    language(QStringLiteral("I_HELP_Language_2"));
    // The texts as the program's language file has them in Simplified Chinese.
    lang().Sys_Lang[0] = 2052;
    const QString tree = QM_ProPlay_Lang_Text(401);
    s = waitForState([&](const Lines &l) {
        const auto t = find(l, {QStringLiteral("title"), QStringLiteral("QM_Opt_Tools")});
        return t && tail(*t, 2) == tree;
    });
    const auto treeTitle = find(s, {QStringLiteral("title"), QStringLiteral("QM_Opt_Tools")});
    ASSERT_TRUE(treeTitle) << text(s).toStdString();
    EXPECT_EQ(tail(*treeTitle, 2), tree);
    const auto dialogTitle = find(s, {QStringLiteral("title"), QStringLiteral("QM_Opt_Mode")});
    ASSERT_TRUE(dialogTitle);
    EXPECT_TRUE(chinese(tail(*dialogTitle, 2))) << tail(*dialogTitle, 2).toStdString();
    const auto fontTitle = find(s, {QStringLiteral("title"), QStringLiteral("QM_Edit_Font")});
    ASSERT_TRUE(fontTitle);
    EXPECT_TRUE(chinese(tail(*fontTitle, 2)))
        << "the text editor re-captioned: " << tail(*fontTitle, 2).toStdString();
    EXPECT_TRUE(has(s, {QStringLiteral("node"), QStringLiteral("TreeViewPage"), QStringLiteral("0"),
                        QStringLiteral("0"), QString(QM_ProPlay_Lang_Text(433)).replace(u' ', u'_')}))
        << "the page tree's roots re-captioned\n"
        << text(s).toStdString();
    // The status panels side by side, none over its neighbour, the texts of
    // the first four whole.
    QRect last;
    for (int p = 1; p <= 5; ++p) {
        const auto panel = find(s, {QStringLiteral("panel"), n(p)});
        ASSERT_TRUE(panel);
        const QRect r = rectAt(*panel, 3);
        if (p > 1)
            EXPECT_GT(r.left(), last.right()) << "panel " << p << " lies over panel " << p - 1;
        if (p < 5)
            EXPECT_LE(panel->value(7).toInt(), r.width())
                << "panel cuts its text: " << panel->join(u' ').toStdString();
        last = r;
    }
    shot(QStringLiteral("editor_chinese.png"));
    // The menu ticks the choice.
    clickLine({QStringLiteral("menubar"), QStringLiteral("CM_MENU_4")}, 2);
    s = waitForState([](const Lines &l) {
        return has(l, {QStringLiteral("entry"), QStringLiteral("I_HELP_3")});
    });
    const auto e3 = find(s, {QStringLiteral("entry"), QStringLiteral("I_HELP_3")});
    ASSERT_TRUE(e3);
    xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), n(rectAt(*e3, 4).center().x()),
         n(rectAt(*e3, 4).center().y())});
    s = waitForState([](const Lines &l) { return popupIs(l, QStringLiteral("I_HELP_Language")); });
    EXPECT_TRUE(has(s, {QStringLiteral("entry"), QStringLiteral("I_HELP_Language_2")}) &&
                find(s, {QStringLiteral("entry"), QStringLiteral("I_HELP_Language_2")})->value(8) == u"1")
        << text(s).toStdString();
    EXPECT_EQ(find(s, {QStringLiteral("entry"), QStringLiteral("I_HELP_Language_1")})
                  .value_or(QStringList())
                  .value(8),
              u"0");
    keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
}

} // namespace
