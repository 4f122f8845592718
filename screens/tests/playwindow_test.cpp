#include "screens/playwindow.h"
#include "screens/screens.h"

#include "layout/layoutmodel.h"
#include "services/lang.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace qm::screens;

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool key(QWidget *to, int k, Qt::KeyboardModifiers m, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, k, m, text);
    return QCoreApplication::sendEvent(to, &e);
}

void mouse(QWidget *to, QEvent::Type type, Qt::MouseButton b, Qt::KeyboardModifiers m)
{
    const QPointF local(5, 5);
    QMouseEvent e(type, local, to->mapToGlobal(local), b, b, m);
    QCoreApplication::sendEvent(to, &e);
}

} // namespace

TEST(PlayWindow, TakesItsScreenRectangleFrameless)
{
    struct Case {
        const char *name;
        QRect rect;
    };
    const Case cases[] = {
        {"the primary screen", QRect(0, 0, 800, 600)},
        {"a screen right of the primary one", QRect(1920, 0, 1280, 720)},
        {"a screen left of and below the origin", QRect(-640, 100, 640, 480)},
        {"a small LED panel", QRect(32, 16, 192, 64)},
    };
    int16_t s = 1;
    for (const Case &c : cases) {
        Form_Playing *w = Screen_FormPlaying(s);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_FALSE(w->isVisible()) << c.name << ": created hidden";
        EXPECT_TRUE(w->isWindow()) << c.name;
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint)) << c.name;
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::Tool)) << c.name << ": no task-bar button";
        w->placeOn(c.rect);
        w->show();
        settle();
        EXPECT_EQ(w->geometry(), c.rect) << c.name;
        EXPECT_EQ(w->frameGeometry(), c.rect) << c.name << ": no frame around the client area";
        EXPECT_EQ(w->WinBoxPlaying()->geometry(), QRect(QPoint(0, 0), c.rect.size())) << c.name;
        ++s;
    }

    // Top-most on and off keeps the window shown and in place.
    Form_Playing *w = Screen_FormPlaying(1);
    w->setTopMost(true);
    settle();
    EXPECT_TRUE(w->topMost());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->geometry(), cases[0].rect);
    w->setTopMost(false);
    settle();
    EXPECT_FALSE(w->topMost());
    EXPECT_TRUE(w->isVisible());
}

TEST(PlayWindow, OneWindowPerScreenIndex)
{
    Form_Playing *w3 = Screen_FormPlaying(3);
    ASSERT_NE(w3, nullptr);
    EXPECT_EQ(Screen_FormPlaying(3), w3) << "created once";
    EXPECT_EQ(w3->screenIndex(), 3);
    EXPECT_EQ(Screen_FormPlaying_Find(2), nullptr) << "not created by a look-up";
    EXPECT_EQ(Screen_FormPlaying(-1), nullptr);
    EXPECT_EQ(Screen_FormPlaying(qm::Max_Screen + 1), nullptr);
    ASSERT_NE(Screen_FormPlaying(qm::Max_Screen), nullptr);

    EXPECT_EQ(Playing_ScreenOf(w3), 3);
    Form_Playing stray(7); // in no table element
    EXPECT_EQ(Playing_ScreenOf(&stray), 1);
    EXPECT_EQ(Playing_ScreenOf(nullptr), 1);

    // A smaller screen count drops the windows above it and keeps the rest.
    Form_Playing *w1 = Screen_FormPlaying(1);
    QPointer<Form_Playing> gone = w3;
    w3->show();
    Screen_FormPlaying_Redim(2);
    EXPECT_FALSE(gone && gone->isVisible());
    settle();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(Screen_FormPlaying_Find(3), nullptr);
    EXPECT_EQ(Screen_FormPlaying_Find(1), w1);
    EXPECT_EQ(screens().Screen_FormPlaying.size(), 3u);
}

TEST(PlayWindow, PaintsBackColourThenControlsThenCover)
{
    Form_Playing *w = Screen_FormPlaying(2);
    w->placeOn(QRect(0, 0, 120, 80));
    w->show();
    settle();

    QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 40), QColor(Qt::black)) << "black at load, nothing painted on it";

    std::vector<int16_t> painted;
    screens().Playing_PaintControls = [&](int16_t s, QPainter &p, const QRect &) {
        painted.push_back(s);
        p.fillRect(QRect(10, 10, 20, 20), Qt::red);
    };
    w->setBackColor(QColor(0, 0, 64)); // the renderer's colour while the screen does not play
    shot = w->grab().toImage();
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), 2);
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(60, 40), QColor(0, 0, 64));

    // The cover box lies in front of everything; what is drawn on it stays.
    PlayingCover *cover = w->WinBoxPlaying();
    cover->setBackColor(Qt::black); // black screen
    {
        QPainter p(&cover->picture());
        p.fillRect(QRect(100, 60, 5, 5), Qt::white);
    }
    cover->show();
    shot = w->grab().toImage();
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(102, 62), QColor(Qt::white));

    // Growing the window keeps the cover's picture and fills the new part.
    w->placeOn(QRect(0, 0, 200, 100));
    settle();
    EXPECT_EQ(cover->picture().size(), QSize(200, 100));
    EXPECT_EQ(cover->picture().pixelColor(102, 62), QColor(Qt::white));
    EXPECT_EQ(cover->picture().pixelColor(150, 90), QColor(Qt::black));
}

TEST(PlayWindow, KeysArePreviewedForTheWholeWindow)
{
    int exits = 0;
    std::vector<int16_t> plays;
    screens().IDD_EXIT_Click = [&] { ++exits; };
    screens().I_PLAY_Click = [&](int16_t i) { plays.push_back(i); };
    Form_Playing *w = Screen_FormPlaying(1);
    auto *edit = new QLineEdit(w); // stands for a hosted control that has the focus

    key(w, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(exits, 0) << "Escape without Shift does nothing";
    key(w, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(exits, 1);

    key(w, Qt::Key_F9, Qt::NoModifier);
    key(w, Qt::Key_F9, Qt::ControlModifier);
    key(w, Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(plays, (std::vector<int16_t>{0, 0, 6}));

    // F9 in a control of the window goes to the window and no further.
    EXPECT_TRUE(key(edit, Qt::Key_F9, Qt::NoModifier));
    EXPECT_EQ(plays.size(), 4u);
    // Other keys reach the control.
    key(edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    EXPECT_EQ(plays.size(), 4u);

    // Keys of another window are not this window's.
    QLineEdit other;
    key(&other, Qt::Key_F9, Qt::NoModifier);
    EXPECT_EQ(plays.size(), 4u);
}

TEST(PlayWindow, PressFindsTheScreenAndRestoresThePointer)
{
    struct Press {
        int16_t screen, button, shift;
    };
    std::vector<Press> presses;
    int doubles = 0;
    screens().Playing_MouseDown = [&](int16_t s, int16_t b, int16_t sh, QPoint) {
        presses.push_back({s, b, sh});
    };
    screens().Playing_DblClick = [&](int16_t, QPoint) { ++doubles; };

    Form_Playing *w1 = Screen_FormPlaying(1);
    Form_Playing *w2 = Screen_FormPlaying(2);
    w1->setIdlePointer(true);
    w2->setIdlePointer(true);
    EXPECT_EQ(w2->cursor().shape(), Qt::BlankCursor);

    mouse(w2, QEvent::MouseButtonPress, Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].screen, 2);
    EXPECT_EQ(presses[0].button, 2);
    EXPECT_EQ(presses[0].shift, 2);
    EXPECT_FALSE(w2->idlePointer());
    EXPECT_EQ(w2->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(w1->idlePointer()) << "only the pressed screen's pointer";

    // A window in no table element counts as screen 1.
    Form_Playing stray(9);
    mouse(&stray, QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[1].screen, 1);
    EXPECT_EQ(presses[1].button, 1);
    EXPECT_EQ(presses[1].shift, 1);
    EXPECT_FALSE(w1->idlePointer());

    // The second press of a double click is only the double click.
    mouse(w2, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(presses.size(), 2u);
}

TEST(PlayWindow, HandlerErrorsGoToThePlainWarningBox)
{
    std::vector<std::pair<QString, QString>> warnings;
    screens().plainWarning = [&](const QString &text, const QString &title) {
        warnings.emplace_back(text, title);
    };
    screens().Playing_MouseDown = [](int16_t, int16_t, int16_t, QPoint) {
        throw std::runtime_error("no screen");
    };
    screens().I_PLAY_Click = [](int16_t) { throw 42; };
    Form_Playing *w = Screen_FormPlaying(1);

    mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
    key(w, Qt::Key_F9, Qt::NoModifier);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].first, QStringLiteral("no screen"));
    EXPECT_EQ(warnings[0].second, QM_ProPlay_Lang_Text(1));
    EXPECT_TRUE(warnings[1].first.isEmpty());
}

TEST(PlayWindow, PanelTakesTheLanguageFont)
{
    Form_Playing *w = Screen_FormPlaying(1);
    const QString designed = w->SspShow()->font().family();
    w->StatusBarList_Info(); // no language font: the designed one stays
    EXPECT_EQ(w->SspShow()->font().family(), designed);
    qm::lang().Sys_FontName = QStringLiteral("Liberation Serif");
    w->StatusBarList_Info();
    EXPECT_EQ(w->SspShow()->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(w->SspShow()->size(), QSize(261, 45));
}
