// The notice manager's video tab, driven through its controls on a freshly
// built working page: the defaults a new video shows, the display mode and
// loop, the mute switch, the start and end of the played part through the
// pickers and the markers of the time bar, the volume thumb, the count and
// stay frame, and the video file box (a new file clears the time window, the
// box reloaded with the same file keeps it).

#include "consoles/noticemodel.h"
#include "consoles/noticevideo_ui.h"

#include "layout/layoutmodel.h"
#include "tests/support/layoutfixture.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace qm;
using namespace qm::consoles;

namespace {

class NoticeVideo : public ::testing::Test {
protected:
    void SetUp() override
    {
        lang().Sys_Lang[0] = 1033;
        test::oneScreenPage();
        Notice_Build();
        notice().Live_Win = Live_VideoWin; // the video tab in front
        panel = std::make_unique<NoticeVideoPanel>(nullptr);
        panel->resize(320, 360);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->fill();
    }

    static QString &info() { return Live_V().FileInfo; }
    static QString cols(const QString &s, int col, int width) { return s.mid(col - 1, width); }
    static void put(QString &s, int col, const QString &text) { s.replace(col - 1, text.size(), text); }

    // One press, move and release on a bar, as the mouse gives them.
    static void drag(NoticeSlideBar *bar, double press, double move, double release)
    {
        const auto send = [bar](QEvent::Type type, double x, Qt::MouseButtons buttons) {
            const QPointF at(x, bar->height() / 2.0);
            QMouseEvent e(type, at, bar->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, press, Qt::LeftButton);
        send(QEvent::MouseMove, move, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, release, Qt::NoButton);
    }

    bool volumeShown() const { return panel->PicInfo(0)->isVisibleTo(panel.get()); }

    std::unique_ptr<NoticeVideoPanel> panel;
};

TEST_F(NoticeVideo, AFreshVideoShowsItsDefaults)
{
    EXPECT_EQ(panel->ComboMode(4)->currentText(), QStringLiteral("1"));
    EXPECT_EQ(panel->ComboMode(5)->currentText(), QStringLiteral("0"));
    NoticeSlideBar *volume = panel->PicInfo(0);
    EXPECT_EQ(volume->scaleWidth(), 51);
    EXPECT_DOUBLE_EQ(volume->thumbLeft(0), 51 - volume->thumbWidth()) << "volume 100: the right end";
    EXPECT_EQ(volume->toolTip(), QStringLiteral("100"));
    EXPECT_EQ(panel->ImageNo()->picture(), 1);
    EXPECT_TRUE(volumeShown());
    EXPECT_EQ(panel->ComboNo()->count(), 7);
    EXPECT_EQ(panel->ComboNo()->currentIndex(), 0);
    EXPECT_FALSE(panel->CheckList(1)->isChecked());
    EXPECT_FALSE(panel->CheckList(2)->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->CheckList(3)->isVisibleTo(panel.get()));
    // Not played yet: both pickers at zero, the markers at the two ends.
    EXPECT_EQ(panel->DTPickerNo(0)->time(), QTime(0, 0, 0));
    EXPECT_EQ(panel->DTPickerNo(1)->time(), QTime(0, 0, 0));
    NoticeSlideBar *bar = panel->PicInfo(1);
    EXPECT_DOUBLE_EQ(bar->thumbLeft(0), 0);
    EXPECT_DOUBLE_EQ(bar->thumbLeft(1), bar->scaleWidth() - bar->thumbWidth());
    // The filling leaves the ready flag and the window in focus as it found them.
    EXPECT_EQ(sys().Sys_Loading, -1);
    notice().Live_Win = Live_TextWin;
    panel->fill();
    EXPECT_EQ(notice().Live_Win, Live_TextWin);
}

TEST_F(NoticeVideo, DisplayModeAndLoopGoToTheirColumns)
{
    struct Case {
        const char *name;
        QString stored;
        int entry;
    } cases[] = {{"beyond the list", QStringLiteral("9"), 0}, {"fit height", QStringLiteral("3"), 3}};
    for (const Case &c : cases) {
        put(info(), 60, c.stored);
        panel->fill();
        EXPECT_EQ(panel->ComboNo()->currentIndex(), c.entry) << c.name;
    }
    EXPECT_EQ(panel->ComboNo()->currentText(), QM_ProPlay_Lang_Text(823));

    panel->ComboNo()->setCurrentIndex(5);
    EXPECT_EQ(cols(info(), 60, 1), QStringLiteral("5"));
    panel->CheckList(1)->click();
    EXPECT_EQ(cols(info(), 61, 1), QStringLiteral("1"));
    panel->fill();
    EXPECT_TRUE(panel->CheckList(1)->isChecked());
    panel->CheckList(1)->click();
    EXPECT_EQ(cols(info(), 61, 1), QStringLiteral("0"));

    // While the controls are filled nothing is written.
    sys().Sys_Loading = 0;
    panel->ComboNo()->setCurrentIndex(2);
    panel->CheckList(1)->click();
    sys().Sys_Loading = -1;
    EXPECT_EQ(cols(info(), 60, 2), QStringLiteral("50"));
}

TEST_F(NoticeVideo, MuteAlternatesAndHidesTheVolumeBar)
{
    for (const char *expected : {"1", "0", "1"}) {
        QTest::mouseClick(panel->ImageNo(), Qt::LeftButton);
        EXPECT_EQ(cols(info(), 58, 1), QString::fromLatin1(expected));
        const bool muted = expected[0] == '1';
        EXPECT_EQ(panel->ImageNo()->picture(), muted ? 2 : 1);
        EXPECT_EQ(volumeShown(), !muted);
        EXPECT_EQ(cols(info(), 55, 3), QStringLiteral("100")) << "the volume stays";
    }
    panel->fill();
    EXPECT_EQ(panel->ImageNo()->picture(), 2);
    EXPECT_FALSE(volumeShown());
}

TEST_F(NoticeVideo, TheStartPickerStoresHundredthsAndPlacesItsMarker)
{
    put(info(), 31, QStringLiteral("00018000")); // 180 s played
    panel->fill();
    panel->DTPickerNo(0)->setTime(QTime(0, 1, 30));
    EXPECT_EQ(cols(info(), 39, 8), QStringLiteral("00009000"));
    NoticeSlideBar *bar = panel->PicInfo(1);
    EXPECT_DOUBLE_EQ(bar->thumbLeft(0), (bar->scaleWidth() - bar->thumbWidth()) / 2.0);
    EXPECT_EQ(notice().Live_VideoLength, 180);

    panel->DTPickerNo(1)->setTime(QTime(0, 2, 0));
    EXPECT_EQ(cols(info(), 47, 8), QStringLiteral("00012000"));
    EXPECT_DOUBLE_EQ(bar->thumbLeft(1), (bar->scaleWidth() - bar->thumbWidth()) * 2.0 / 3.0);

    // With no item in the window in focus a picker changes nothing.
    notice().Live_FileCount[Live_VideoWin] = 0;
    panel->DTPickerNo(0)->setTime(QTime(0, 0, 10));
    EXPECT_EQ(cols(info(), 39, 8), QStringLiteral("00009000"));
}

TEST_F(NoticeVideo, DroppedMarkersStoreTheirShareOfTheLength)
{
    put(info(), 31, QStringLiteral("00060000")); // 600 s
    put(info(), 47, QStringLiteral("00060000")); // the end at the end
    panel->fill();
    NoticeSlideBar *bar = panel->PicInfo(1);
    const double w = bar->scaleWidth() - bar->thumbWidth();
    ASSERT_DOUBLE_EQ(bar->thumbLeft(1), w);

    // The end marker grabbed at its left edge (grip 0) and dropped past the right end.
    drag(bar, w, bar->scaleWidth() + 20, bar->scaleWidth() + 20);
    EXPECT_EQ(cols(info(), 47, 8), QStringLiteral("00060000"));
    EXPECT_EQ(panel->DTPickerNo(1)->time(), QTime(0, 10, 0));
    EXPECT_EQ(bar->toolTip(), QStringLiteral("100"));

    // At a quarter of the track: 150 s.
    drag(bar, bar->thumbLeft(1), w / 4, w / 4);
    EXPECT_EQ(cols(info(), 47, 8), QStringLiteral("00015000"));
    EXPECT_EQ(panel->DTPickerNo(1)->time(), QTime(0, 2, 30));
    EXPECT_DOUBLE_EQ(bar->thumbLeft(1), w / 4);

    // A press between the two markers starts no drag: the move and the
    // release change nothing.
    const QString before = info();
    const double start = bar->thumbLeft(0);
    const double end = bar->thumbLeft(1);
    drag(bar, (start + bar->thumbWidth() + end) / 2, 1, 1);
    EXPECT_EQ(info(), before);
    EXPECT_DOUBLE_EQ(bar->thumbLeft(0), start);
    EXPECT_DOUBLE_EQ(bar->thumbLeft(1), end);
}

TEST_F(NoticeVideo, TheVolumeThumbStoresThreeDigits)
{
    NoticeSlideBar *volume = panel->PicInfo(0);
    const double w = volume->scaleWidth() - volume->thumbWidth(); // 41
    // Grabbed at its left edge, dropped at x 3: 3 x 100 / 41 -> 7.
    drag(volume, w, 3, 3);
    EXPECT_EQ(cols(info(), 55, 3), QStringLiteral("007"));
    EXPECT_EQ(volume->toolTip(), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(volume->thumbLeft(0), 3);
    panel->fill();
    EXPECT_DOUBLE_EQ(volume->thumbLeft(0), w * 7 / 100);
}

TEST_F(NoticeVideo, CountAndStayFrameStoresTheModeFields)
{
    EXPECT_TRUE(panel->FrameModeShow()->isHidden());
    panel->SSCmdShow()->click();
    EXPECT_TRUE(panel->FrameModeShow()->isVisibleTo(panel.get()));
    EXPECT_GT(panel->ComboMode(4)->count(), 0) << "the property dialog's presets";
    EXPECT_GT(panel->ComboMode(5)->count(), 0);

    const QString &move = Live_V().FileMove;
    struct Case {
        int box;
        QString typed;
        int col;
        QString stored;
    } cases[] = {{4, QStringLiteral("9999"), 32, QStringLiteral("99")},
                 {5, QStringLiteral("3600(1h)"), 21, QStringLiteral("003600")},
                 {4, QStringLiteral("3"), 32, QStringLiteral("03")}};
    for (const Case &c : cases) {
        panel->ComboMode(c.box)->setEditText(c.typed);
        EXPECT_EQ(cols(move, c.col, c.stored.size()), c.stored) << c.typed.toStdString();
    }
    panel->fill();
    EXPECT_EQ(panel->ComboMode(4)->currentText(), QStringLiteral("3"));
    EXPECT_EQ(panel->ComboMode(5)->currentText(), QStringLiteral("3600"));

    panel->SSCmdShow()->click();
    EXPECT_TRUE(panel->FrameModeShow()->isHidden());
}

TEST_F(NoticeVideo, ANewFileClearsTheTimeWindowTheSameFileKeepsIt)
{
    const QString times = QStringLiteral("000600000000100000050000"); // 600, 10, 500 s
    Live_V().FilePath = QStringLiteral("/videos/a.mp4");
    panel->fill(); // the box takes the path: a change, so the window is cleared
    EXPECT_EQ(panel->TextFilePlay()->text(), QStringLiteral("/videos/a.mp4"));
    EXPECT_EQ(panel->videoPath(), QStringLiteral("/videos/a.mp4"));

    // The box already shows V's path: the filling keeps the time window.
    put(info(), 31, times);
    panel->fill();
    EXPECT_EQ(cols(info(), 31, 24), times);
    EXPECT_EQ(panel->DTPickerNo(0)->time(), QTime(0, 0, 10));
    EXPECT_EQ(panel->DTPickerNo(1)->time(), QTime(0, 8, 20));

    // Another file (the dialog, the list's double-click, typing): 31-54 zeros,
    // no run-time name, the window shown again.
    Live_V().FileTitle = QStringLiteral("a.mp4");
    panel->setVideoPath(QStringLiteral("/videos/b.mp4"));
    EXPECT_EQ(cols(info(), 31, 24), QString(24, u'0'));
    EXPECT_TRUE(Live_V().FileTitle.isEmpty());
    EXPECT_EQ(panel->videoPath(), QStringLiteral("/videos/b.mp4"));
    EXPECT_EQ(panel->DTPickerNo(1)->time(), QTime(0, 0, 0));
    NoticeSlideBar *bar = panel->PicInfo(1);
    EXPECT_DOUBLE_EQ(bar->thumbLeft(1), bar->scaleWidth() - bar->thumbWidth());
    EXPECT_EQ(cols(info(), 55, 3), QStringLiteral("100")) << "only the time window";

    put(info(), 31, times);
    QTest::keyClicks(panel->TextFilePlay(), QStringLiteral("x"));
    EXPECT_EQ(cols(info(), 31, 24), QString(24, u'0'));
    EXPECT_EQ(panel->videoPath(), QStringLiteral("/videos/b.mp4x"));

    // The button asks the window for a file.
    int asked = 0;
    QObject::connect(panel.get(), &NoticeVideoPanel::filePlayClicked, [&asked] { ++asked; });
    panel->SSCmdFilePlay()->click();
    EXPECT_EQ(asked, 1);
}

TEST_F(NoticeVideo, CaptionsFollowTheLanguage)
{
    lang().Sys_Lang[0] = 2052;
    panel->captions();
    EXPECT_EQ(panel->ComboNo()->itemText(3), QStringLiteral("适应高度"));
    EXPECT_EQ(panel->CheckList(1)->text(), QStringLiteral("连续"));
    EXPECT_EQ(cols(info(), 60, 1), QStringLiteral(" ")) << "a refilled list is no choice";
    panel->fill();
    EXPECT_EQ(panel->ComboNo()->currentIndex(), 0);
}

} // namespace
