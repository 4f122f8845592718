// The notice manager in the real qmplay on a virtual X display, two screens
// playing their clock pages, used as an operator would with the pointer and
// the keys (xdotool): the play bar's tools menu opens it; a line typed, its
// size chosen, the bottom place, inserted on all screens: pictures of the
// display show it at both screens' bottoms while the pages play on above
// it; its end takes it away; the manager's close brings the play bar back.
#include "consoles/tests/fixtures/notice_screens/manager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

#include <optional>

using namespace qm;
using test::find;
using test::Lines;
using test::NoticeOnQmplay;
using test::writeFile;
using test::rectAt;
using test::text;
namespace sc = qm::test::screens2;

namespace {

class NoticeLineOnQmplay : public NoticeOnQmplay {
protected:
    // The line typed, its size, the bottom place, all screens as the target.
    void prepareLine(const QString &line)
    {
        press(QStringLiteral("TextWord"));
        keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
        type(line);
        Lines s = waitForState([&](const Lines &l) { return shown(l, QStringLiteral("TextWord")) == line; });
        ASSERT_EQ(shown(s, QStringLiteral("TextWord")), line) << text(s).toStdString();
        press(QStringLiteral("ComboWordSize"));
        keys({QStringLiteral("ctrl+a")});
        type(QStringLiteral("28"));
        keys({QStringLiteral("Return")});
        s = waitForState(
            [](const Lines &l) { return shown(l, QStringLiteral("ComboWordSize")).startsWith(u"28"); });
        EXPECT_TRUE(shown(s, QStringLiteral("ComboWordSize")).startsWith(u"28")) << text(s).toStdString();
        if (!control(s, QStringLiteral("ComboModeNo0")) ||
            control(s, QStringLiteral("ComboModeNo0"))->value(2) != u"1")
            press(QStringLiteral("ToolbarNext11")); // the effect frame
        press(QStringLiteral("ComboModeNo0"));
        QThread::msleep(300);
        keys({QStringLiteral("End"), QStringLiteral("Return")});
        press(QStringLiteral("ComboScreen"));
        QThread::msleep(300);
        keys({QStringLiteral("Home"), QStringLiteral("Return")});
    }

    // Inserted on all screens: the line at both bottoms while the pages play
    // on above it; its end takes it from both.
    void insertAndEnd(const QString &shotName)
    {
        press(QStringLiteral("ToolbarLive9"));
        Lines s = waitForState([](const Lines &l) { return noticeState(l, 1) > 0 && noticeState(l, 2) > 0; });
        ASSERT_TRUE(noticeState(s, 1) > 0 && noticeState(s, 2) > 0) << text(s).toStdString() << boxes().toStdString();
        QImage inserted;
        const bool both = waitFor([&] {
            inserted = shot(shotName + QStringLiteral(".png"));
            return !inserted.isNull() && lit(inserted, sc::Screen1, sc::BottomBand) > 150 &&
                   lit(inserted, sc::Screen2, sc::BottomBand) > 150;
        });
        ASSERT_FALSE(inserted.isNull());
        EXPECT_TRUE(both) << "screen 1 bottom " << lit(inserted, sc::Screen1, sc::BottomBand) << ", screen 2 bottom "
                          << lit(inserted, sc::Screen2, sc::BottomBand) << "\n"
                          << boxes().toStdString();
        EXPECT_GT(lit(inserted, sc::Screen1, sc::TextBand), 100);
        EXPECT_GT(lit(inserted, sc::Screen2, sc::TextBand), 100);

        press(QStringLiteral("ToolbarLive10"));
        s = waitForState([](const Lines &l) { return noticeState(l, 1) == 0 && noticeState(l, 2) == 0; });
        EXPECT_TRUE(noticeState(s, 1) == 0 && noticeState(s, 2) == 0) << text(s).toStdString();
        QImage ended;
        const bool gone = waitFor([&] {
            ended = shot(shotName + QStringLiteral("-ended.png"));
            return !ended.isNull() && lit(ended, sc::Screen1, sc::BottomBand) < 20 &&
                   lit(ended, sc::Screen2, sc::BottomBand) < 20;
        });
        EXPECT_TRUE(gone) << "the line stays: screen 1 " << lit(ended, sc::Screen1, sc::BottomBand) << ", screen 2 "
                          << lit(ended, sc::Screen2, sc::BottomBand);
    }

    static bool waitFor(const std::function<bool()> &ok, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!ok()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(200);
        }
        return true;
    }
};

TEST_F(NoticeLineOnQmplay, ALineTypedAndInsertedOnAllScreensShowsAtBothBottomsUntilItsEnd)
{
    openManager();
    if (HasFatalFailure())
        return;
    prepareLine(QStringLiteral("NOTICE 29"));
    if (HasFatalFailure())
        return;
    insertAndEnd(QStringLiteral("notice-qmplay-line"));
    closeManager();
}

// The layout file list plays a document on screen 1 first (the bar's tools
// key, its file list, a double-click): two insertions in a row still show
// on both screens.
TEST_F(NoticeLineOnQmplay, AfterTheFileListPlayedADocumentTwoInsertionsShowOnBothScreens)
{
    ASSERT_TRUE(writeFile(folder + QStringLiteral("again.zpp"), sc::bytes(sc::clockPage(QStringLiteral("AGAIN")))));
    Lines s = waitForState([](const Lines &l) {
        return has(l, {"playbar", "1"}) && has(l, {"screen", "1", "1"}) && has(l, {"screen", "2", "1"});
    });
    const auto bar = find(s, {QStringLiteral("playbar"), QStringLiteral("1")});
    ASSERT_TRUE(bar) << text(s).toStdString();
    clickAt(rectAt(*bar, 2).topLeft() + QPoint(172 + 8, 12 + 8));
    s = waitForState([](const Lines &l) { return has(l, {"entry", "I_PLAY_Show_1", "1", "1"}); });
    const auto entry = find(s, {QStringLiteral("entry"), QStringLiteral("I_PLAY_Show_1"), QStringLiteral("1")});
    ASSERT_TRUE(entry) << text(s).toStdString();
    clickAt(rectAt(*entry, 4).center());
    s = waitForState([](const Lines &l) {
        return has(l, {"window", "QM_FileOpen"}) && has(l, {"row", "FileOpenBox", "0", "again.zpp"});
    });
    const auto row = find(s, {QStringLiteral("row"), QStringLiteral("FileOpenBox"), QStringLiteral("0"),
                              QStringLiteral("again.zpp")});
    ASSERT_TRUE(row) << "the file list does not list again.zpp\n" << text(s).toStdString();
    const auto choice = find(s, {QStringLiteral("bar")});
    ASSERT_TRUE(choice);
    const QPoint rowAt = rectAt(*row, 4).center();
    ASSERT_TRUE(xdo({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(rowAt.x()),
                     QString::number(rowAt.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                     QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    // The document plays on the bar's choice (screen 1, or every screen).
    EXPECT_TRUE(waitFor([&] {
        return xdo({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("again.zpp")});
    })) << "the file list did not play again.zpp (bar choice " << choice->value(1).toStdString() << ")\n"
        << boxes().toStdString();
    s = waitForState([](const Lines &l) { return has(l, {"screen", "1", "1"}) && has(l, {"screen", "2", "1"}); });
    ASSERT_TRUE(has(s, {"screen", "1", "1"}) && has(s, {"screen", "2", "1"})) << text(s).toStdString();
    shot(QStringLiteral("notice-filelist-played.png"));

    openManager();
    if (HasFatalFailure())
        return;
    prepareLine(QStringLiteral("AFTER LIST"));
    if (HasFatalFailure())
        return;
    insertAndEnd(QStringLiteral("notice-filelist-first"));
    insertAndEnd(QStringLiteral("notice-filelist-second"));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().toStdString();
}

} // namespace
