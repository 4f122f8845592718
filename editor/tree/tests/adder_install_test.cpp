// The item adder in the main window: the item tool bar's buttons and the
// add-item menu's entries add items of their kind; every other command goes
// on to the handler the window had before.
#include "editor/tree/adder_install.h"

#include "editor/tree/adder.h"
#include "editor/tree/treemodel.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

class AdderInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LayoutState &lay = layout();
        lay.Screen_Count = 1;
        QM_Global_Screen_Redim();
        lay.Cur_Screen = 1;
        mainwin::cfg().Cur_ScreenWidth = 1920;
        mainwin::cfg().Cur_ScreenHeight = 1080;
        lay.Screen_PageCount(1) = 1;
        for (int p = 0; p <= 5; ++p)
            blankPage(lay.Page_Rec(p, 1), lay);
        lay.Page_WinCount(1, 1) = 1;
        PageRecord &rec = lay.Page_Rec(1, 1);
        blankWindow(rec, 0, lay);
        rec.WinWidth(0) = 400;
        rec.WinHeight(0) = 300;
        lay.Cur_Page = 1;
        Tools_Add_TreePage(1);

        w = std::make_unique<QM__MDI>();
        w->Hooks_Install();
        w->Command_Later = [this](const char *array, int16_t i) {
            log.push_back("before " + std::string(array) + " " + std::to_string(i));
            return std::string(array) == "I_PLAY";
        };
        Adder_Install(*w);
        mainwin::fileHooks().Message = [this](const QString &t, const QString &, int32_t) {
            log.push_back("message " + t.toStdString());
        };
        AdderHooks &h = adder().hooks;
        h.Files_Open = [this](const AddFileDialog &d) -> std::optional<QStringList> {
            log.push_back("dialog " + d.title.toStdString());
            return QStringList{QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4")};
        };
        h.Editor_Open = [this](const EditorOpen &e) { log.push_back("editor " + e.editor.toStdString()); };
        mainwin::view().Page_Dialogs_Close = [this] { log.push_back("close dialogs"); };
    }
    void TearDown() override { w.reset(); }

    std::unique_ptr<QM__MDI> w;
    std::vector<std::string> log;
};

TEST_F(AdderInstallTest, ToolButtonsAndMenuEntriesAddItems)
{
    // The text button of the item tool bar, as the operator presses it.
    auto *text = qobject_cast<QToolButton *>(w->ToolbarTools()->widgetForAction(w->ToolbarTools_Button(1)));
    ASSERT_NE(text, nullptr);
    text->click();
    EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 1);
    EXPECT_EQ(layout().Page_Rec(1, 1).FileText(itemSlot(0, 0)), QStringLiteral("Enter the word"));
    EXPECT_EQ(log, (std::vector<std::string>{"editor QM_Edit_Font"}));

    // Add-item entry 6: videos through the open dialog.
    log.clear();
    w->menus().click(QStringLiteral("I_EDIT_TOOLS"), 6);
    EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 3);
    EXPECT_EQ(layout().Page_Rec(1, 1).FilePath(itemSlot(2, 0)), QStringLiteral("/v/b.mp4"));
    EXPECT_EQ(log, (std::vector<std::string>{"dialog Fold File", "editor QM_Opt_ToolsAvi"}));
    EXPECT_EQ(layout().Screen_Modified[1], 1);

    // The page dialogs close first while one is open.
    log.clear();
    mainwin::view().Apply_Shown = 1;
    w->ToolbarTools_ButtonClick(11);
    EXPECT_EQ(log, (std::vector<std::string>{"close dialogs"}));
    EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 4);
}

TEST_F(AdderInstallTest, OtherCommandsReachTheHandlerBefore)
{
    EXPECT_TRUE(w->Command_Later("I_PLAY", 0));
    EXPECT_FALSE(w->Command_Later("I_WIN_LIST", 10));
    EXPECT_FALSE(w->Command_Later("ToolbarTools", 21));
    EXPECT_FALSE(w->Command_Later("I_EDIT_TOOLS", 20));
    EXPECT_EQ(log, (std::vector<std::string>{"before I_PLAY 0", "before I_WIN_LIST 10",
                                             "before ToolbarTools 21", "before I_EDIT_TOOLS 20"}));
    EXPECT_EQ(layout().Win_FileCount(0, 1, 1), 0);
}

// The open dialog of the window is installed unless one is set already.
TEST(AdderInstall, KeepsAnOpenDialogAlreadySet)
{
    {
        QM__MDI w;
        adder().hooks.Files_Open = nullptr;
        Adder_Install(w);
        EXPECT_TRUE(bool(adder().hooks.Files_Open));
    }
    QM__MDI w;
    int calls = 0;
    adder().hooks.Files_Open = [&](const AddFileDialog &) -> std::optional<QStringList> {
        ++calls;
        return std::nullopt;
    };
    Adder_Install(w);
    adder().hooks.Files_Open(AddFileDialog());
    EXPECT_EQ(calls, 1);
}

// The window's open dialog: the kind's filter as Qt's, several existing
// files at once, each a full path; Cancel is no choice.
TEST(AdderInstall, TheOpenDialogTakesSeveralFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"a.mp4", "b.mp4", "c.txt"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QM__MDI w;
    adder().hooks.Files_Open = nullptr;
    Adder_Install(w);
    AddFileDialog d;
    d.filter = Tools_AddFile_Filter(7);
    d.title = QStringLiteral("Fold File");
    d.initDir = dir.path();

    // Drives the dialog once it is shown: checks it, then chooses or cancels
    // (typing the names as the operator would); a dialog still open after
    // that is cancelled, so that the test cannot hang.
    QStringList filters;
    QString title;
    int fileMode = -1;
    auto drive = [&](bool choose) {
        auto *timer = new QTimer(&w);
        timer->setInterval(20);
        auto acted = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer, choose, acted] {
            QFileDialog *fd = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<QFileDialog *>(top); f && f->isVisible())
                    fd = f;
            if (!fd) {
                if (*acted) {
                    timer->stop();
                    timer->deleteLater();
                }
                return;
            }
            if (*acted) {
                if (++*acted > 50)
                    fd->reject();
                return;
            }
            *acted = 1;
            filters = fd->nameFilters();
            title = fd->windowTitle();
            fileMode = int(fd->fileMode());
            if (!choose) {
                fd->reject();
                return;
            }
            if (auto *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(QStringLiteral("\"a.mp4\" \"b.mp4\""));
            QMetaObject::invokeMethod(fd, "accept");
        });
        timer->start();
    };

    drive(true);
    const std::optional<QStringList> chosen = adder().hooks.Files_Open(d);
    ASSERT_TRUE(chosen.has_value());
    QStringList got = *chosen;
    got.sort();
    EXPECT_EQ(got, (QStringList{QDir(dir.path()).filePath(QStringLiteral("a.mp4")),
                                QDir(dir.path()).filePath(QStringLiteral("b.mp4"))}));
    EXPECT_EQ(title, QStringLiteral("Fold File"));
    EXPECT_EQ(fileMode, int(QFileDialog::ExistingFiles));
    EXPECT_EQ(filters, mainwin::File_FilterToQt(d.filter).split(QStringLiteral(";;")));
    ASSERT_EQ(filters.size(), 5);
    EXPECT_EQ(filters.last(), QStringLiteral("all files(*.*) (*.*)"));

    drive(false);
    EXPECT_FALSE(adder().hooks.Files_Open(d).has_value());
}

} // namespace
