// The kanban log library window offscreen over a real LOG table written by
// the shift counters: opening, search, the lists, columns, title, a
// Shift+Delete answered Yes, and a real workbook export by our LibreOffice,
// read back by soffice --convert-to csv (cells) and by the bridge (bold,
// widths).
#include "admin/kanbanlog_ui.h"

#include "admin/install.h"
#include "mainwin/mainwindow.h"

#include "hosted/office/officebridge_real.h"
#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/exteditors.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "system/shift.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace qm;
using namespace qm::admin;

namespace {

// Drives the log window through its child widgets, as clicks, key presses and list choices would,
// and compares its grid, its settings and the workbook it exports. The fixture opens a one-day log
// table first and builds the window last, because the window reads the language, the settings and
// the open connection. Message boxes, the spreadsheet hook and the office bridge are shared
// program state, which the tests replace; a hook or bridge that a test sets is removed again in
// that test. The export test needs a working LibreOffice and looks at the written file by two
// separate routes, a conversion to CSV and the bridge.
const QDate kToday(2026, 12, 28);

class KanbanWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        path::setAppPath(dir.path() + u'/');
        msgBox().show = [this](const QString &t, const QString &, int32_t) { boxes << t; };
        sys().Sys_Variant = 24;
        layout().Screen_Count = 3;
        mainwin::startup().Com_SlotMax = 48;
        // The title stands between two marks behind the first 100 characters; the window is
        // expected to open with "Old" in its title field.
        mainwin::cfg().Opt_ModeText = QString(100, QLatin1Char(' ')) + QChar(1) + QStringLiteral("Old") + QChar(1);
        clock::useVirtualClock(1000);
        clock::setVirtualWallTime(QDateTime(kToday, QTime(10, 0)));
        // Day and wall clock must be set before the table is opened, as the 48 rows are written
        // for that day.
        mainwin::timers().Shift_Day = kToday;
        system::Sys_Shift_Install();
        mainwin::laterHooks().Shift_Open();
        ASSERT_FALSE(system::shiftState().Shift_Conn.isEmpty());
        QSqlQuery q(QSqlDatabase::database(system::shiftState().Shift_Conn));
        // The model looks like a formula on purpose: the export must keep it as text and not work
        // it out to 2.
        ASSERT_TRUE(q.exec(QStringLiteral("update LOG set N1 = 10, N2 = 20, N3 = 0, 型号 = '=1+1' where Mark = 1")));
        w = std::make_unique<QM_SysLog_Lib>();
        w->LIST_UpDn();
    }
    void TearDown() override
    {
        // The window goes before the connection it searches through is closed.
        w.reset();
        system::Shift_CloseDb();
        clock::setVirtualWallTime(QDateTime());
        clock::useRealClock();
    }
    // Finds a widget by its object name and type. A changed name gives a null pointer here, so the
    // names used below are fixed points between window and tests.
    template <class T> T *child(const char *name) { return w->findChild<T *>(QString::fromLatin1(name)); }
    QTableView *view() { return child<QTableView>("GridList"); }
    QString page() { return child<QLabel>("SSpPageNo")->text(); }

    QTemporaryDir dir;
    QStringList boxes;
    std::unique_ptr<QM_SysLog_Lib> w;
};

TEST_F(KanbanWindow, OpensSearchesKeepsListsAndDeletes)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("LED看板日志管理"));
    // Before the first search the grid holds 20 blank rows below header and totals.
    EXPECT_EQ(w->grid().rows.size(), 22u);
    EXPECT_EQ(child<QComboBox>("ComboNo_2")->currentIndex(), 3);
    EXPECT_EQ(child<QLineEdit>("TextName_0")->text(), QStringLiteral("Old"));

    child<QPushButton>("SSCmdOk_0")->click();
    ASSERT_EQ(w->grid().rows.size(), 50u) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(page(), QStringLiteral("1/48"));
    EXPECT_EQ(w->grid().rows[1][5], QStringLiteral("30"));

    // A click in the table list keeps the devices; in the date list it shows
    // the date frame for "set time".
    QComboBox *marks = child<QComboBox>("ComboNo_1");
    // Setting a combo box's index in code does not send activated, which Qt keeps for a user's
    // choice, so the signal is sent by hand.
    emit child<QComboBox>("ComboNo_0")->activated(0);
    EXPECT_EQ(marks->count(), 4);
    child<QComboBox>("ComboNo_2")->setCurrentIndex(4);
    emit child<QComboBox>("ComboNo_2")->activated(4);
    // Asks for the frame's own hidden state, because isVisible would also depend on the window
    // being shown.
    EXPECT_FALSE(child<QWidget>("FrameMode_1")->isHidden());

    // Unticking the device entry hides its column.
    child<QListWidget>("ListName_0")->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(view()->isColumnHidden(3));
    EXPECT_EQ(w->Lib_ShowFlags.mid(19, 2), QStringLiteral("01"));

    // The title goes to the log view settings.
    child<QLineEdit>("TextName_0")->setText(QStringLiteral("Line A"));
    EXPECT_EQ(mainwin::cfg().Opt_ModeText.mid(100), QChar(1) + QStringLiteral("Line A") + QChar(1));

    // Shift+Delete over records 2 to 4 (view rows 2 to 4), answered Yes.
    child<QComboBox>("ComboNo_2")->setCurrentIndex(3);
    child<QPushButton>("SSCmdOk_0")->click();
    // The view has the grid's header row as its own header, so view row 0 is the totals row and
    // view row n is record n. The current cell is set first because doing so changes the
    // selection, which the next call then replaces.
    view()->setCurrentIndex(view()->model()->index(4, 1));
    view()->selectionModel()->select(QItemSelection(view()->model()->index(2, 0), view()->model()->index(4, 9)),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QString asked;
    // The question box blocks inside sendEvent, so its answer has to be queued beforehand; the
    // timer fires in the box's own event loop. It answers once only, so a second question would
    // stay open.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        box->button(QMessageBox::Yes)->click();
    });
    // Delete alone and Ctrl+Delete must do nothing. The later count proves it: 50 rows less the
    // three selected leaves 47.
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                    Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, m);
        QApplication::sendEvent(view(), &press);
    }
    EXPECT_EQ(asked, QStringLiteral("Delete 3 records (No. 2 to 4)?"));
    EXPECT_EQ(w->grid().rows.size(), 47u);
    // Record 1 stays in row 2, and with devices 2 to 4 gone, device 5 (3A) follows it.
    EXPECT_EQ(w->grid().rows[3][3], QStringLiteral("3A"));
}

// A line of the converter's CSV without its quotes (our cells hold none).
std::string cell(QString line)
{
    // Trimming also removes a carriage return left over from splitting at the line feed.
    return line.trimmed().remove(u'"').toStdString();
}

TEST_F(KanbanWindow, OpenHandsTheWorkbookToTheSpreadsheetAndAFailedExportSaysSo)
{
    std::vector<std::pair<int, QString>> opened;
    mainwin::extEditorHooks().Office_Open = [&](mainwin::ExtEditor kind, const QString &file) {
        opened.emplace_back(int(kind), file);
    };
    const QString xls = dir.filePath(QStringLiteral("old.xls"));
    // An empty file is enough, since mode 0 hands an existing path to the hook and the hook here
    // only notes it.
    QFile f(xls);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(w->PlayKanban_SysLog_EXCEL(0, xls));
    // Removed before the first ASSERT, which may leave the test while the hook still refers to the
    // local list.
    mainwin::extEditorHooks().Office_Open = nullptr;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_pair(int(mainwin::ExtEditor::Excel), xls));

    // A bridge that cannot write: the error box, no "OK!".
    struct NoWriter : hosted::office::OfficeBridge {
        // A result built from nothing counts as a failed export, which is the case the window has
        // to report.
        hosted::office::BridgeExport Word_Export(const QString &, const QString &, double, double) override { return {}; }
        hosted::office::ExcelInfo Excel_Info(const QString &) override { return {}; }
        hosted::office::BridgeExport Excel_Export(const QString &, const QString &, int32_t, int32_t,
                                                  const std::vector<hosted::office::CellRange> &) override
        {
            return {};
        }
        hosted::office::BridgeExport Point_Export(const QString &, const QString &) override { return {}; }
        void Quit() override {}
    };
    hosted::office::Office_SetBridge(std::make_shared<NoWriter>());
    // Forgets earlier messages so that the count below covers this export alone.
    boxes.clear();
    EXPECT_FALSE(w->PlayKanban_SysLog_EXCEL(1, dir.filePath(QStringLiteral("new.xls"))));
    hosted::office::Office_SetBridge(nullptr);
    EXPECT_EQ(boxes.size(), 1);
    // value(0) gives an empty string for an empty list, so a missing box fails the count above
    // without reading past the end.
    EXPECT_FALSE(boxes.value(0).endsWith(QStringLiteral(" OK!")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.xls"))));
}

TEST_F(KanbanWindow, TheHelpMenusLogEntryOpensItInVariant24)
{
    // Drops the fixture's own window so that the menu entry has to create one.
    w.reset();
    auto mdi = std::make_unique<QM__MDI>();
    admin::Admin_Install(*mdi);
    mdi->I_HELP_Click(7);
    ASSERT_TRUE(kanbanLog().window);
    QM_SysLog_Lib &lib = *kanbanLog().window;
    EXPECT_TRUE(lib.isVisible());
    EXPECT_EQ(lib.grid().rows.size(), 22u);
    // Closing hides it; the next opening starts empty again.
    lib.close();
    EXPECT_FALSE(lib.isVisible());
    // Fills the hidden window, so that 22 rows after the next click show that opening clears it
    // and not merely that it was never searched.
    lib.Search();
    mdi->I_HELP_Click(7);
    // The same address proves that closing hides the window and keeps the object.
    EXPECT_EQ(kanbanLog().window.data(), &lib);
    EXPECT_EQ(lib.grid().rows.size(), 22u);
    // Deleted here, before TearDown closes the log connection.
    delete kanbanLog().window.data();
}

// A file that cannot be opened reads as empty, so the caller's comparison fails instead of the
// read.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(KanbanWindow, ExportIsAnExcelWorkbookLibreOfficeReads)
{
    // The bridge's profile lies in the test's folder, apart from the user's own LibreOffice
    // settings. Starting the office may take long, hence the two minutes.
    hosted::office::RealBridgeOptions o;
    o.script = QStringLiteral(QM_OFFICEBRIDGE_SCRIPT);
    o.profileDir = dir.filePath(QStringLiteral("temp/office/profile"));
    o.timeoutMs = 120000;
    auto bridge = std::make_shared<hosted::office::RealOfficeBridge>(o);
    hosted::office::Office_SetBridge(bridge);

    child<QLineEdit>("TextName_0")->setText(QStringLiteral("生产 Line"));
    child<QPushButton>("SSCmdOk_0")->click();
    const QString xls = dir.filePath(QStringLiteral("生产表2026-12-28.xls"));
    ASSERT_TRUE(w->PlayKanban_SysLog_EXCEL(1, xls)) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(boxes.value(boxes.size() - 1), xls + QStringLiteral(" OK!"));
    // Looks at the content and not the name, as a newer workbook format saved under .xls would
    // begin with other bytes.
    EXPECT_TRUE(readAll(xls).startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1"))) << "not an Excel 97 file";

    // Cells, by LibreOffice's own converter (a profile of its own).
    QProcess p;
    // A separate profile keeps this run from being passed to an office that is already open. The
    // filter options ask for commas, double quotes and UTF-8, which the reading below relies on.
    p.start(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("convert")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"),
             QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
             dir.filePath(QStringLiteral("csv")), xls});
    ASSERT_TRUE(p.waitForFinished(180000)) << "soffice did not finish";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(readAll(dir.filePath(QStringLiteral("csv/生产表2026-12-28.csv")))).split(u'\n');
    // Title, query, blank line, header, totals and 48 devices make 53 lines; splitting at the
    // final line feed adds an empty one.
    ASSERT_GE(lines.size(), 54);
    const QString query = QStringLiteral("area: All   date: 2026-12-28");
    const QStringList expected = {
        QStringLiteral(",,,生产 Line,,,"),
        QStringLiteral(",,,%1,,,").arg(query),
        QStringLiteral(",,,,,,"),
        QStringLiteral("No.,设备,合计,06:00--14:00,14:00--22:00,22:00--06:00,型号"),
        QStringLiteral("total,,30,10,20,0,"),
        QStringLiteral("1,1A,30,10,20,0,=1+1"),
        QStringLiteral("2,1B,0,0,0,0,"),
    };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(cell(lines[i]), expected[i].toStdString()) << "line " << i + 1;
    // Devices start at index 5, so the 48th is at 52.
    EXPECT_EQ(cell(lines[52]), "48,24B,0,0,0,0,");

    // Bold and widths, through the bridge.
    const auto cells = bridge->Excel_Cells(xls, 0, {0, 0, 3, 4});
    ASSERT_TRUE(cells.ok()) << cells.error.toStdString();
    EXPECT_EQ(cells.texts[0][3], QStringLiteral("生产 Line"));
    const std::vector<std::vector<bool>> bold = {
        {true, true, true, true}, {false, false, false, false}, {true, true, true, true},
        {true, true, true, true}, {false, false, false, false}};
    EXPECT_EQ(cells.bold, bold);
    const auto info = bridge->Excel_Info(xls);
    ASSERT_TRUE(info.ok()) << info.error.toStdString();
    const auto &widths = info.sheets.at(0).columnWidths;
    ASSERT_GE(widths.size(), 7u);
    const double a = widths[0];
    // Widths are compared with the first column's because the file's unit need not be the plan's.
    // The 6 percent allowance grows with each ratio.
    const double ratios[] = {1, 8 / 6.4, 16 / 6.4, 16 / 6.4, 16 / 6.4, 16 / 6.4, 12 / 6.4};
    for (size_t c = 0; c < 7; ++c)
        EXPECT_NEAR(widths[c] / a, ratios[c], 0.06 * ratios[c]) << "column " << c;

    // Our LibreOffice ends with the bridge, and nothing else does.
    const pid_t g = bridge->groupId();
    hosted::office::Office_SetBridge(nullptr);
    // The test still holds the bridge, so taking it out of the program does not end it; Quit has
    // to.
    bridge->Quit();
    // Signal 0 sends nothing and only asks whether the group exists. Group 0 is handled first,
    // because it would mean the test's own group, which does exist.
    EXPECT_TRUE(g == 0 || ::kill(-g, 0) != 0);
}

} // namespace
