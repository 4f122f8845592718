// The media item editor in the program as it starts (its modules installed
// as the program installs them, on a virtual X display): three generated
// clips are typed into Qt's file dialog of a video item, the preview shows
// the first clip on the canvas, a click on row 2 tells the player to open
// entry 2 next, the volume knob is dragged, and the saved document holds the
// play list and the volume.
#include "editor/media/aviedit.h"
#include "editor/media/aviedit_ui.h"
#include "hosted/media/tests/clips.h"
#include "layout/document.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/canvasview.h"
#include "mainwin/columns.h"
#include "mainwin/config.h"
#include "mainwin/filecmds.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menus.h"
#include "mainwin/screenlist.h"
#include "mainwin/startup.h"
#include "platform/paths.h"
#include "programs/qmplay/tests/inprocess.h"
#include "programs/qmplay/tests/xvfb_support.h"
#include "programs/qmplay/wiring.h"
#include "services/globals.h"
#include "services/msgbox.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace qm;
using namespace qm::mainwin;

namespace {

const QSize ScreenSize(320, 180);

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}


// The mean colour of the middle of a picture.
QColor middle(const QImage &img)
{
    long r = 0, g = 0, b = 0, n = 0;
    const QRect c(img.width() / 4, img.height() / 4, img.width() / 2, img.height() / 2);
    for (int y = c.top(); y <= c.bottom(); y += 4)
        for (int x = c.left(); x <= c.right(); x += 4) {
            const QColor p = img.pixelColor(x, y);
            r += p.red();
            g += p.green();
            b += p.blue();
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

QToolButton *button(editor::media::QM_Opt_ToolsAvi *w, int b)
{
    return qobject_cast<QToolButton *>(w->ToolbarOpt->widgetForAction(w->buttons.at(size_t(b))));
}

} // namespace

TEST(QmplayMediaEditorOnXvfb, PlayListTypedIntoTheFileDialogPreviewRowAndVolume)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QStringList clips;
    QString why;
    for (const char *colour : {"#FF0000", "#00FF00", "#0000FF"}) {
        clips << test::makeClip(
            test::ClipRecipe{3000, ScreenSize, QString::fromLatin1(colour), QStringLiteral("mp4"), false},
            &why);
        if (clips.back().isEmpty())
            FAIL() << "cannot make the test clip: " << qPrintable(why);
    }
    // The three clips in one folder of their own, as the operator finds them.
    QTemporaryDir dir, media;
    ASSERT_TRUE(dir.isValid() && media.isValid());
    const QString folder = dir.path() + u'/';
    const QString clipDir = media.path() + u'/';
    const QStringList names{QStringLiteral("a red.mp4"), QStringLiteral("b green.mp4"),
                            QStringLiteral("c blue.mp4")};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QFile::copy(clips.at(i), clipDir + names.at(i)));
    ASSERT_TRUE(test::editorProgramFolder(folder, ScreenSize));
    QStringList boxes;
    msgBox().show = [&](const QString &text, const QString &title, int32_t) { boxes << title + u'|' + text; };
    auto mdi = test::editorWindow(folder);
    const QString saveAs = folder + QStringLiteral("media.zpp");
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

    // A new document; its window gets a new video item, as the adder leaves it.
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
    setColumns(rec.FileInfo(itemSlot(0, 0)), 1, 11, QStringLiteral("07000000001"));
    setColumns(rec.FileInfo(itemSlot(0, 0)), 55, 4, QStringLiteral("1000"));
    Form_Play_Win_Opt_Tools(1);
    settle();
    auto *w = static_cast<editor::media::QM_Opt_ToolsAvi *>(
        editor::ItemFrame_Window(screens::ItemEditor::Avi, false));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // Open files: the folder typed into Qt's dialog, then the three names.
    bool typed = false;
    int tries = 0;
    QString other; // a window that asked instead of the file dialog
    std::function<void()> type = [&] {
        QWidget *m = QApplication::activeModalWidget();
        auto *d = qobject_cast<QFileDialog *>(m);
        if (!d) {
            // Another box that asks instead would hold the click for ever:
            // after 20 s it is named and closed, and the test fails.
            if (++tries > 300) {
                // Nothing modal at all, or a box that asks instead.
                other = m ? QString::fromLatin1(m->metaObject()->className()) + u' ' + m->windowTitle()
                          : QStringLiteral("no modal window");
                if (!m) {
                    for (QWidget *top : QApplication::topLevelWidgets())
                        if (auto *fd = qobject_cast<QFileDialog *>(top); fd && fd->isVisible()) {
                            other = QStringLiteral("a file dialog that is not the active modal window");
                            fd->reject();
                        }
                    return;
                }
                if (auto *dlg = qobject_cast<QDialog *>(m))
                    dlg->reject();
                else
                    m->close();
                return;
            }
            QTimer::singleShot(100, type);
            return;
        }
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            d->reject();
            return;
        }
        // The folder, then Return for the dialog: the completer's list, which
        // pops up once the dialog has read the folder it is in, would take
        // the Return itself; again until the dialog stands in the folder.
        auto hideList = [](QLineEdit *e) {
            if (QCompleter *c = e->completer(); c && c->popup())
                c->popup()->hide();
        };
        QElapsedTimer inFolder;
        inFolder.start();
        do {
            edit->clear();
            QTest::keyClicks(edit, clipDir);
            hideList(edit);
            QTest::keyClick(edit, Qt::Key_Return);
            for (int k = 0; k < 20 && QDir(d->directory()).absolutePath() != QDir(clipDir).absolutePath(); ++k)
                QTest::qWait(50);
        } while (QDir(d->directory()).absolutePath() != QDir(clipDir).absolutePath() && inFolder.elapsed() < 20000);
        settle();
        // The names, then Return for the dialog: the completer's list, which
        // pops up once the folder is read, would take the Return itself.
        QPointer<QLineEdit> ep(edit);
        auto enterNames = [ep, names] {
            if (!ep)
                return;
            ep->clear();
            QTest::keyClicks(ep, QStringLiteral("\"%1\" \"%2\" \"%3\"").arg(names.at(0), names.at(1), names.at(2)));
            if (QCompleter *c = ep->completer(); c && c->popup())
                c->popup()->hide();
            QTest::keyClick(ep, Qt::Key_Return);
        };
        enterNames();
        typed = true;
        // Still open after 20 s (a box of its own that asks, or names it did
        // not take): named and closed, and the test fails instead of hanging.
        // A timer of the dialog's own looks every 100 ms, and goes with it.
        QPointer<QFileDialog> dp(d);
        auto *watch = new QTimer(d);
        watch->setInterval(100);
        QObject::connect(watch, &QTimer::timeout, d, [&, dp, watch, enterNames, left = 200]() mutable {
            if (!dp || !dp->isVisible()) {
                watch->stop();
                return;
            }
            if (--left > 0) {
                // Not taken yet (the list came up between the keys): again,
                // every two seconds.
                if (left % 20 == 0 && QApplication::activeModalWidget() == dp.data())
                    enterNames();
                return;
            }
            watch->stop();
            QWidget *top = QApplication::activeModalWidget();
            other = QStringLiteral("the file dialog stayed open in ") + QDir(dp->directory()).absolutePath();
            if (top && top != dp.data()) {
                other += QStringLiteral(" behind ") + QString::fromLatin1(top->metaObject()->className()) + u' ' +
                         top->windowTitle();
                if (auto *box = qobject_cast<QDialog *>(top))
                    box->reject();
            }
            dp->reject();
        });
        watch->start();
    };
    QTimer::singleShot(100, type);
    ASSERT_NE(button(w, 3), nullptr);
    QTest::mouseClick(button(w, 3), Qt::LeftButton);
    settle();
    ASSERT_TRUE(typed) << "Qt's file dialog did not come up" << (other.isEmpty() ? std::string() : ": " + other.toStdString() + " asked instead");
    ASSERT_TRUE(other.isEmpty()) << other.toStdString();
    const QChar sep(1);
    const QString list = QStringLiteral("003") + clipDir + names.at(0) + sep + clipDir + names.at(1) + sep +
                         clipDir + names.at(2);
    const ItemTexts &item = st.Page_Rec(1, 1).item(itemSlot(0, 0));
    EXPECT_EQ(item.FilePath, list);
    EXPECT_EQ(w->ListPlay1->count(), 3);
    EXPECT_EQ(st.Screen_Modified[1], 1);

    // The preview opens the first clip: red on the canvas, its length written back.
    QTest::mouseClick(button(w, 11), Qt::LeftButton);
    CanvasView *canvas = mdi->Form_Play(1);
    ASSERT_NE(canvas, nullptr);
    QColor seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        QTest::qWait(100);
        seen = middle(canvas->QWidget::screen()->grabWindow(canvas->winId()).toImage());
        if (seen.red() > 150 && seen.green() < 90 && seen.blue() < 90)
            break;
    }
    EXPECT_GT(seen.red(), 150) << seen.name().toStdString();
    EXPECT_LT(seen.green(), 90) << seen.name().toStdString();
    EXPECT_NE(item.FileInfo.mid(30, 8), QStringLiteral("00000000"));
    QTest::mouseClick(button(w, 12), Qt::LeftButton); // stop
    settle();

    // Row 2 clicked: the player opens entry 2 next.
    QTest::mouseClick(w->ListPlay1->viewport(), Qt::LeftButton, {},
                      w->ListPlay1->visualItemRect(w->ListPlay1->item(1)).center());
    settle();
    const QString &ws = screenTables().Win_State.at(1).at(size_t(st.Cur_Layer)).at(0);
    EXPECT_EQ(ws.mid(27, 3), QStringLiteral("002"));

    // The volume knob dragged from its right end to the left third.
    QWidget *vol = w->VolumeBar;
    ASSERT_TRUE(vol->isVisible());
    QTest::mousePress(vol, Qt::LeftButton, {}, QPoint(45, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(18, 10), vol->mapToGlobal(QPointF(18, 10)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(vol, &move);
    QTest::mouseRelease(vol, Qt::LeftButton, {}, QPoint(18, 10));
    settle();
    const QString volume = item.FileInfo.mid(54, 3);
    EXPECT_EQ(volume, QStringLiteral("040")); // 18 x 100 / (51 - 10 + 4)

    // Saved: the document holds the list and the volume.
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
    EXPECT_EQ(saved.FilePath, list);
    EXPECT_EQ(saved.FileInfo.mid(54, 3), volume);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    mdi.reset();
    settle();
}
