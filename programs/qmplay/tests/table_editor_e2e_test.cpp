// An operator edits a table item in the editor as the program starts it
// (its modules installed as the program installs them, on a virtual X
// display): selecting the item opens the table editor with the renderer's
// grid in its grid box and the table on the canvas, the table menu's first
// entry turns it to the property tab, the close box hides it at its place,
// and the saved document holds the table the editor gave the item.
#include "editor/frame/itemframe.h"
#include "editor/table/formatbars.h"
#include "editor/table/gridpanel.h"
#include "editor/table/install.h"
#include "editor/table/proppage.h"
#include "editor/table/tablewin.h"
#include "editor/table/tablewin_ui.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "programs/qmplay/tests/inprocess.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "services/msgbox.h"
#include "tables/tablemodel.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/types.h>
#include <utility>
#include <vector>

using namespace qm;
using namespace qm::mainwin;
using namespace qm::editor::table;

namespace {

const QSize ScreenSize(640, 360);

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// What a widget shows on the display; kept as name.png in QM_TEST_SHOTS
// when that names a folder.
QImage shot(QWidget *w, const char *name = nullptr)
{
    const QImage img = w->screen()->grabWindow(w->winId()).toImage();
    const QString keep = qEnvironmentVariable("QM_TEST_SHOTS");
    if (name && !keep.isEmpty())
        img.save(QDir(keep).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    return img;
}

// Distinct colours of a picture (a grid of lines, texts and fills has many).
int colours(const QImage &img)
{
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            seen.insert(img.pixel(x, y));
    return int(seen.size());
}

// The test never hangs: a box that opens while a step runs (its own event
// loop would wait for a person) is noted and closed, and the whole run is
// ended with a failure when it outlasts `limit`.
class HangGuard {
public:
    explicit HangGuard(QStringList &boxes, std::chrono::seconds limit) : boxes_(boxes)
    {
        timer_.setInterval(200);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible())
                    continue;
                auto *box = qobject_cast<QMessageBox *>(top);
                if (!box && !(top->isModal() || top->windowModality() != Qt::NonModal))
                    continue;
                boxes_ << QStringLiteral("a box opened: ") + top->windowTitle() +
                              (box ? u'|' + box->text() : QString());
                top->close();
            }
        });
        timer_.start();
        watch_ = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                std::fprintf(stderr, "the table editor test ran past its time-out\n");
                std::fflush(stderr);
                endChildren();
                std::_Exit(3);
            }
        });
    }
    ~HangGuard()
    {
        timer_.stop();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        watch_.join();
    }

private:
    // The processes this test started (its display's server among them)
    // would keep the test's output open after it ended.
    static void endChildren()
    {
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(tasks.filePath(task + QStringLiteral("/children")));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &pid : f.readAll().split(' '))
                if (const int n = pid.trimmed().toInt(); n > 0)
                    ::kill(pid_t(n), SIGKILL);
        }
    }

    QStringList &boxes_;
    QTimer timer_;
    std::thread watch_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
};

// A pointer event as the display sends it to the grid box (the button held
// through the moves).
void pointer(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons held,
             Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, mods);
    QApplication::sendEvent(w, &e);
    settle();
}

// The text of cell (row, col) of a table content of `cols` columns.
QString cellText(const QString &content, int row, int col, int cols)
{
    return Grid_TextAt(content, Grid_CellTextPos(content, row, col, cols, false), Table_TextEnd);
}

// The width list of a table content (three digits a column, the heading's first).
QString widths(const QString &content)
{
    const qsizetype sep = content.indexOf(Table_Sizes, Table_HeaderWidth - 1);
    return sep < 0 ? QString() : content.mid(sep + 1);
}

TEST(TableEditorByHand, ATableItemOpensEditsAndSaves)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + u'/';
    ASSERT_TRUE(test::editorProgramFolder(folder, ScreenSize));
    QStringList boxes;
    msgBox().show = [&](const QString &text, const QString &title, int32_t) { boxes << title + u'|' + text; };
    editor::itemFrame().hooks.Error_Box = [&](const QString &text) { boxes << text; };
    HangGuard guard(boxes, std::chrono::seconds(200));
    auto mdi = test::editorWindow(folder);
    const QString saveAs = folder + QStringLiteral("table.zpp");
    fileHooks().Ask = [](const Question &) { return Answer::Yes; };
    fileHooks().Dialog = [&](const FileDialog &d) -> std::optional<QString> {
        if (!d.save)
            return std::nullopt;
        return saveAs;
    };
    fileHooks().Message = [&](const QString &text, const QString &title, int32_t) {
        boxes << title + u'|' + text;
    };
    ASSERT_TRUE(test::editorStarted(*mdi));
    settle();

    // A new document; its window gets a new table item, as the adder leaves it.
    QAction *newDoc = mdi->menus().entry(QStringLiteral("I_FILE"), 0);
    ASSERT_NE(newDoc, nullptr);
    newDoc->trigger();
    settle();
    LayoutState &st = layout();
    st.Cur_Page = 1;
    st.Cur_Win = 0;
    st.Cur_File = 0;
    st.Win_FileCount(0, 1, 1) = 1;
    PageRecord &rec = st.Page_Rec(1, 1);
    blankItem(rec, itemSlot(0, 0), st);
    setColumns(rec.FileInfo(itemSlot(0, 0)), 1, 11, QStringLiteral("14000000001"));
    rec.FileTitle(itemSlot(0, 0)) = QStringLiteral("Prices");
    Form_Play_Win_Opt_Tools(1);
    settle();
    TableEditorWindow *w = TableEditor_Window(GridWin::Table, false);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    settle();
    const ItemTexts &item = st.Page_Rec(1, 1).item(itemSlot(0, 0));

    // The new table: ten rows of four columns, its first cell current, drawn
    // by the renderer into the grid box.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Table"));
    EXPECT_GE(item.FileText.size(), Table_HeaderWidth);
    EXPECT_EQ(item.FileText.left(6), QStringLiteral("010004"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("LabPic"))->text(), QStringLiteral("A1"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("LabPageNo"))->text(), QStringLiteral("1/10"));
    EXPECT_EQ(st.Screen_Modified[1], 1);
    QWidget *grid = w->findChild<QWidget *>(QStringLiteral("PicTable"));
    ASSERT_NE(grid, nullptr);
    const QImage gridShot = shot(grid, "grid");
    shot(w, "editor");
    EXPECT_GT(colours(gridShot), 3) << "the grid box shows no grid";
    EXPECT_EQ(tableModel().Table_ViewWidth, grid->width());

    // The table menu's first entry turns the editor to its property tab.
    QAction *props = mdi->menus().entry(QStringLiteral("IDD_FILE_TABLE"), 0);
    ASSERT_NE(props, nullptr);
    props->trigger();
    settle();
    EXPECT_EQ(w->tabs()->currentIndex(), Tab_Props);
    EXPECT_EQ(tableModel().Table_EditTarget, 1);
    EXPECT_NE(shot(w, "properties"), QImage()) << "the property tab";

    // The rows typed into the property tab's first box, Enter applies them:
    // the grid shows six rows.
    auto *page = w->findChild<PropPage *>();
    ASSERT_NE(page, nullptr);
    QLineEdit *rows = page->TextNum[0];
    ASSERT_TRUE(rows->isVisible());
    QTest::mouseClick(rows, Qt::LeftButton);
    rows->selectAll();
    QTest::keyClicks(rows, QStringLiteral("6"));
    QTest::keyClick(rows, Qt::Key_Return);
    settle();
    EXPECT_EQ(item.FileText.left(6), QStringLiteral("006004"));
    QTabBar *bar = w->tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Tab_Grid).center());
    settle();
    EXPECT_EQ(w->tabs()->currentIndex(), Tab_Grid);
    EXPECT_EQ(tableModel().Table_EditTarget, 0);
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("LabPageNo"))->text(), QStringLiteral("1/6"));
    const QImage sixRows = shot(grid, "six-rows");
    EXPECT_NE(sixRows, gridShot) << "the grid did not change with the rows";

    // The item's name typed into the name box.
    auto *bars = w->findChild<FormatBars *>();
    ASSERT_NE(bars, nullptr);
    bars->TextWordFile->selectAll();
    QTest::keyClicks(bars->TextWordFile, QStringLiteral("Menu"));
    settle();
    EXPECT_EQ(item.FileTitle, QStringLiteral("Menu"));

    // A click on B1 and "a" typed: the cell holds it and its in-place box
    // opens with it; Enter closes the box.
    auto *panel = w->findChild<GridPanel *>();
    ASSERT_NE(panel, nullptr);
    // The window takes the keyboard, as a window manager gives it to the
    // window clicked (the virtual display runs none).
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 10000));
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(100, 40));
    settle();
    EXPECT_EQ(panel->labPic()->text(), QStringLiteral("B1"));
    ASSERT_EQ(QApplication::focusWidget(), panel->keyBox());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a"));
    settle();
    EXPECT_EQ(cellText(item.FileText, 1, 2, 4), QStringLiteral("a"));
    EXPECT_TRUE(panel->wordBox()->isVisible());
    EXPECT_EQ(panel->wordBox()->toPlainText(), QStringLiteral("a"));
    ASSERT_EQ(QApplication::focusWidget(), panel->wordBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(panel->wordBox()->isVisible());
    EXPECT_EQ(cellText(item.FileText, 1, 2, 4), QStringLiteral("a"));
    const QImage typed = shot(grid, "typed-b1");
    EXPECT_NE(typed, sixRows) << "the typed text does not show";

    // Column A's line in the heading band dragged from x 94 to 60.
    pointer(grid, QEvent::MouseMove, QPoint(94, 10), Qt::NoButton);
    EXPECT_EQ(grid->cursor().shape(), Qt::SizeHorCursor);
    pointer(grid, QEvent::MouseButtonPress, QPoint(94, 10), Qt::LeftButton);
    pointer(grid, QEvent::MouseMove, QPoint(94, 10), Qt::LeftButton);
    pointer(grid, QEvent::MouseMove, QPoint(60, 10), Qt::LeftButton);
    const QImage dragging = shot(grid, "column-dragging");
    pointer(grid, QEvent::MouseButtonRelease, QPoint(60, 10), Qt::NoButton);
    EXPECT_EQ(widths(item.FileText).mid(3, 3), QStringLiteral("030"));
    const QImage narrow = shot(grid, "column-a-narrow");
    EXPECT_NE(narrow, typed) << "the grid did not change with the width";
    EXPECT_NE(dragging, narrow) << "no drag line while dragging";

    // B2 clicked, C3 clicked with Shift held: the block B2:C3, merged by the
    // second tool bar's button 2. Column A now ends at x 60.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(90, 60));
    settle();
    EXPECT_EQ(panel->labPic()->text(), QStringLiteral("B2"));
    ASSERT_EQ(QApplication::focusWidget(), panel->keyBox());
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, QPoint(150, 90));
    settle();
    QTest::keyRelease(panel->keyBox(), Qt::Key_Shift);
    settle();
    const QImage block = shot(grid, "block-b2-c3");
    EXPECT_NE(block, narrow) << "the block does not show";
    QAction *unite = bars->nextButton(2);
    ASSERT_NE(unite, nullptr);
    auto *uniteButton = qobject_cast<QToolButton *>(bars->ToolbarNext->widgetForAction(unite));
    ASSERT_NE(uniteButton, nullptr);
    ASSERT_TRUE(uniteButton->isEnabled());
    QTest::mouseClick(uniteButton, Qt::LeftButton);
    settle();
    for (int row = 2; row <= 3; ++row)
        for (int col = 2; col <= 3; ++col) {
            const CellFormat f = CellFormat_Read(item.FileFont, CellFormat_Pos(row, col, 4));
            EXPECT_EQ(f.mergeRow, 2) << row << "," << col;
            EXPECT_EQ(f.mergeCol, 2) << row << "," << col;
            EXPECT_EQ(f.mergeEndRow, 3) << row << "," << col;
            EXPECT_EQ(f.mergeEndCol, 3) << row << "," << col;
        }
    EXPECT_EQ(CellFormat_Read(item.FileFont, CellFormat_Pos(1, 2, 4)).mergeRow, 0);
    EXPECT_NE(shot(grid, "merged-b2-c3"), block) << "the merge does not show";

    // The close box hides it at its place; selecting the item shows it again.
    w->move(60, 50);
    settle();
    w->close();
    settle();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(view().Cur_FileKindShown.isEmpty());
    Form_Play_Win_Opt_Tools(1);
    settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(TableEditor_Window(GridWin::Table, false), w);

    // Saved: the document holds the table.
    QAction *saveAsEntry = mdi->menus().entry(QStringLiteral("I_FILE"), 3);
    ASSERT_NE(saveAsEntry, nullptr);
    saveAsEntry->trigger();
    settle();
    EXPECT_EQ(st.Screen_Modified[1], 0);
    ScreenLayout back;
    DocScreenFields fields;
    const doc::ReadResult r = doc::readDocument(test::readFile(saveAs), doc::ReadOptions{}, back, fields);
    ASSERT_TRUE(r.ok()) << r.errText.toStdString();
    const ItemTexts &saved = back.page(1).item(itemSlot(0, 0));
    EXPECT_EQ(saved.FileText, item.FileText);
    EXPECT_EQ(saved.FileFont, item.FileFont);
    EXPECT_EQ(saved.FileText.left(6), QStringLiteral("006004"));
    EXPECT_EQ(saved.FileTitle, QStringLiteral("Menu"));
    EXPECT_EQ(cellText(saved.FileText, 1, 2, 4), QStringLiteral("a"));
    EXPECT_EQ(widths(saved.FileText).mid(3, 3), QStringLiteral("030"));
    const CellFormat merged = CellFormat_Read(saved.FileFont, CellFormat_Pos(2, 2, 4));
    EXPECT_EQ(QList<int>({merged.mergeRow, merged.mergeCol, merged.mergeEndRow, merged.mergeEndCol}),
              QList<int>({2, 2, 3, 3}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    mdi.reset();
    settle();
}

} // namespace
