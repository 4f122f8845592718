#pragma once
// The editor program run inside a test's own process, as the program starts
// it: a program folder of a user's first start, the main window with the
// program's modules installed as qmplay installs them, and its start-up run
// to the end. The test sets its own hooks (answers, dialogs, boxes) between
// editorWindow() and editorStarted().
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "platform/paths.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "programs/qmplay/wiring.h"
#include "services/globals.h"
#include "services/msgbox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qm::test {

// The language library of the built program, the settings INI in the first
// language and a main configuration of one screen of `screen`.
inline bool editorProgramFolder(const QString &folder, QSize screen = QSize(640, 360))
{
    const QString programDir = QStringLiteral(QM_PROGRAM_DIR "/");
    return QDir().mkpath(folder + QStringLiteral("qmnet")) &&
           QFile::copy(programDir + QStringLiteral("qmnet/qmplay.lang"),
                       folder + QStringLiteral("qmnet/qmplay.lang")) &&
           writeFile(folder + QStringLiteral("qmplay.ini"), QByteArray("[About]\r\nAbout Show=1\r\n")) &&
           writeFile(folder + QStringLiteral("qmconfig.cfg"),
                     screensConfig({QRect(QPoint(0, 0), screen)}, QRect(0, 0, 1280, 800)));
}

// The editor's main window of the program in `folder`, its modules installed.
inline std::unique_ptr<QM__MDI> editorWindow(const QString &folder)
{
    path::setAppPath(folder);
    msgBox().Command_Line = QString();
    sys().Sys_WorkMode = 1;
    auto mdi = std::make_unique<QM__MDI>();
    mdi->Hooks_Install();
    qmplay::Wire(*mdi);
    qmplay::Modules_Install(*mdi);
    return mdi;
}

// Runs the start-up; true once the window is shown and the system timer's
// first tick has ended the start-up (the canvas answers from then on).
inline bool editorStarted(QM__MDI &mdi)
{
    if (mainwin::MDIForm_Load() != mainwin::StartResult::Started || !QTest::qWaitForWindowExposed(&mdi))
        return false;
    QElapsedTimer t;
    t.start();
    while (mainwin::view().Sys_Ready == 0 && t.elapsed() < 20000)
        QTest::qWait(20);
    return mainwin::view().Sys_Ready != 0;
}

// Lets the events queued so far run.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A test that drives the editor by hand on the X display: the program in a
// folder of its own, every box it shows gathered in boxes, yes to every
// question and no file chosen unless answers() says otherwise.
class EditorByHandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        ASSERT_TRUE(editorProgramFolder(folder));
        msgBox().show = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        mdi = editorWindow(folder);
        mainwin::fileHooks().Ask = [](const mainwin::Question &) { return mainwin::Answer::Yes; };
        mainwin::fileHooks().Dialog = [](const mainwin::FileDialog &) -> std::optional<QString> {
            return std::nullopt;
        };
        mainwin::fileHooks().Message = [this](const QString &text, const QString &title, int32_t) {
            boxes << title + u'|' + text;
        };
        answers();
        ASSERT_TRUE(editorStarted(*mdi));
        settle();
    }
    void TearDown() override
    {
        mdi.reset();
        settle();
    }

    // The test's own hooks, set before the start-up runs.
    virtual void answers() {}

    // Picks the enabled entry index of the menu array.
    void menu(const char *array, int index)
    {
        QAction *a = mdi->menus().entry(QString::fromLatin1(array), int16_t(index));
        ASSERT_NE(a, nullptr) << array << " " << index;
        ASSERT_TRUE(a->isEnabled()) << array << " " << index;
        a->trigger();
        settle();
    }

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<QM__MDI> mdi;
    QStringList boxes;
};

} // namespace qm::test
