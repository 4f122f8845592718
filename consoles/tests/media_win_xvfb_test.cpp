// The media player window of the running editor on a virtual X display with
// the real player: opened from the tools menu, two clips of different
// colours chosen together in the window's open dialog play one after the
// other in the order they were chosen, each seen on the screen under the
// window; the play menu's tools entry brings the same window forward.
#include "consoles/mediawin.h"
#include "consoles/mediawin_ui.h"
#include "hosted/media/mediaplayer.h"
#include "hosted/media/tests/clips.h"
#include "programs/qmplay/tests/inprocess.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace qm;
using namespace qm::consoles;
using qm::test::ClipRecipe;
using qm::test::makeClip;

namespace {

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The colour at the middle of the window's picture as the screen shows it:
// 'r', 'b', or '-' for anything else (black before the first picture).
char screenColour(QWidget *area)
{
    const QPoint mid = area->mapToGlobal(area->rect().center());
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, mid.x() - 2, mid.y() - 2, 4, 4).toImage();
    if (shot.isNull())
        return '-';
    const QColor c = shot.pixelColor(2, 2);
    if (c.red() > 150 && c.green() < 100 && c.blue() < 100)
        return 'r';
    if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
        return 'b';
    return '-';
}

class MediaWinXvfb : public qm::test::EditorByHandTest {};

TEST_F(MediaWinXvfb, TwoClipsChosenTogetherPlayInTheOrderChosen)
{
    qputenv("QM_MEDIA_AUDIO", "fakeaudiosink");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Named so that the order chosen is not the order of the names.
    struct Clip {
        const char *colour;
        const char *name;
    };
    const Clip clips[] = {{"#F02020", "b_red.mp4"}, {"#2020F0", "a_blue.mp4"}};
    for (const Clip &c : clips) {
        QString why;
        const QString made = makeClip(ClipRecipe{2500, QSize(320, 240), QString::fromLatin1(c.colour)}, &why);
        ASSERT_FALSE(made.isEmpty()) << qPrintable(why);
        ASSERT_TRUE(QFile::copy(made, dir.filePath(QString::fromLatin1(c.name))));
    }

    menu("I_TOOLS", 3);
    QM_Look_VCD *w = mediaWin().window;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), mdi.get());
    w->move(200, 150);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));

    // The operator types both names into the real dialog and presses Enter.
    QString typed; // what went wrong in the dialog, "ok" when it took the names
    QTimer::singleShot(0, w, [&] {
        waitFor([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr; },
                20000);
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d) {
            typed = QStringLiteral("the open dialog did not come up");
            return;
        }
        d->setDirectory(dir.path());
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            typed = QStringLiteral("the dialog has no file name field");
            d->reject();
            return;
        }
        name->setFocus();
        // Put in whole: typed key by key, the field's completer takes the quote.
        name->setText(QStringLiteral("\"b_red.mp4\" \"a_blue.mp4\""));
        const QString before = name->text();
        QTest::keyClick(name, Qt::Key_Return);
        if (!waitFor([d] { return !d->isVisible(); }, 5000)) {
            typed =
                QStringLiteral("the dialog did not take \"%1\" (%2, %3)")
                    .arg(before, name->text(),
                         QString::fromLatin1(QApplication::activeModalWidget()->metaObject()->className()));
            d->reject();
            return;
        }
        typed = QStringLiteral("ok");
    });
    w->IDD_LIST(0)->trigger(); // returns when the dialog is done and the first clip opened
    ASSERT_EQ(typed.toStdString(), "ok");
    MediaPlayList &list = w->playList();
    ASSERT_EQ(list.files(), (QStringList{dir.filePath(QStringLiteral("b_red.mp4")),
                                         dir.filePath(QStringLiteral("a_blue.mp4"))}));
    EXPECT_TRUE(list.failures().isEmpty()) << qPrintable(list.failures().join(u'\n'));

    // Watch the screen and the player until the second clip has ended.
    QString seen;                // colours on the screen, each change once
    int64_t longest[2] = {0, 0}; // furthest position of each clip
    const bool through = waitFor(
        [&] {
            const char c = screenColour(w->MediaPlayerVcd());
            if (c != '-' && (seen.isEmpty() || seen.back() != QLatin1Char(c)))
                seen += QLatin1Char(c);
            if (media::MediaPlayer *p = list.player(); p && list.current() >= 0)
                longest[list.current()] = std::max(longest[list.current()], p->position());
            return list.current() == 1 && list.player() && list.player()->atEnd();
        },
        60000);
    EXPECT_TRUE(through) << "at clip " << list.current();
    EXPECT_EQ(seen, QStringLiteral("rb"));
    EXPECT_GT(longest[0], 1500);
    EXPECT_GT(longest[1], 1500);

    // The last picture stays; the play menu's entry brings the same window.
    EXPECT_EQ(screenColour(w->MediaPlayerVcd()), 'b');
    mdi->activateWindow();
    menu("I_PLAY_Show", 2);
    EXPECT_EQ(mediaWin().window, w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    // Closing the window ends the media.
    QPointer<QM_Look_VCD> alive(w);
    w->close();
    EXPECT_TRUE(waitFor([&] { return alive.isNull(); }, 10000));
    EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(u'\n'));
}

} // namespace
