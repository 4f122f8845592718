#include "screens/playwindow.h"
#include "screens/screens.h"

#include "layout/layoutmodel.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace qm::screens;

namespace {

// Brings pending window work to rest. Deferred deletions need the explicit sendPostedEvents call
// because processEvents does not carry them out by itself; without it a window dropped with
// deleteLater would still exist afterwards. The last pass handles whatever the deletions posted in
// turn.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Sends the press straight to the widget, so neither focus nor visibility matters. Event filters
// still see it first, and the result is the one of the filter or handler that dealt with it. The
// text matters for controls that insert characters, since a line edit takes its input from the
// event's text and not from the key code.
bool key(QWidget *to, int k, Qt::KeyboardModifiers m, const QString &text = QString())
{
    QKeyEvent e(QEvent::KeyPress, k, m, text);
    return QCoreApplication::sendEvent(to, &e);
}

// The fixed local point (5, 5) is what menu positions are later compared with, after mapping to
// global coordinates. Drags need chosen global points and a separate set of held buttons, so those
// tests build their events in other helpers.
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
    // The number rises with the table, so the four rectangles go to the windows of screens 1 to 4.
    // The window of screen 1 therefore still has the first rectangle when the top-most part below
    // compares against cases[0].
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
        // The cover box is a child widget, so its rectangle is relative to the window: for the
        // screen at (1920, 0) it still has to start at (0, 0) and differ from the window in
        // position but not in size.
        EXPECT_EQ(w->WinBoxPlaying()->geometry(), QRect(QPoint(0, 0), c.rect.size())) << c.name;
        ++s;
    }

    // Top-most on and off keeps the window shown and in place.
    Form_Playing *w = Screen_FormPlaying(1);
    // Changing window flags in Qt hides a window and can move it, which is why visibility and
    // geometry are checked again after the switch.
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
    // Screen_FormPlaying creates a missing window on demand, while the _Find variant reports null
    // for it. Code that merely wants to know whether a window exists has to use the latter, or it
    // would bring the window into being.
    EXPECT_EQ(Screen_FormPlaying_Find(2), nullptr) << "not created by a look-up";
    EXPECT_EQ(Screen_FormPlaying(-1), nullptr);
    EXPECT_EQ(Screen_FormPlaying(qm::Max_Screen + 1), nullptr);
    // The largest index is still valid and one more is not, so the accepted range includes
    // Max_Screen itself.
    ASSERT_NE(Screen_FormPlaying(qm::Max_Screen), nullptr);

    EXPECT_EQ(Playing_ScreenOf(w3), 3);
    // Its own index is 7, yet the answer is 1: the screen is found by looking for the pointer in
    // the table and not by asking the window, and 1 is the fallback for null as well.
    Form_Playing stray(7); // in no table element
    EXPECT_EQ(Playing_ScreenOf(&stray), 1);
    EXPECT_EQ(Playing_ScreenOf(nullptr), 1);

    // A smaller screen count drops the windows above it and keeps the rest.
    Form_Playing *w1 = Screen_FormPlaying(1);
    // The QPointer turns null when the window is destroyed, so the test can ask about it after the
    // drop without touching a dead object.
    QPointer<Form_Playing> gone = w3;
    w3->show();
    Screen_FormPlaying_Redim(2);
    // Right after the call the window may be gone already or still waiting for its deletion, but
    // it must not be visible in either case. The deletion itself is required only after settle().
    EXPECT_FALSE(gone && gone->isVisible());
    settle();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(Screen_FormPlaying_Find(3), nullptr);
    EXPECT_EQ(Screen_FormPlaying_Find(1), w1);
    // Screen numbers start at 1 and index the table directly, so two screens need three elements,
    // 0 to 2.
    EXPECT_EQ(screens().Screen_FormPlaying.size(), 3u);
}

TEST(PlayWindow, PaintsBackColourThenControlsThenCover)
{
    Form_Playing *w = Screen_FormPlaying(2);
    w->placeOn(QRect(0, 0, 120, 80));
    w->show();
    settle();

    // grab() renders the window with its child widgets into a pixmap at once, so the pixels do not
    // depend on what the platform has already put on the display.
    QImage shot = w->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 40), QColor(Qt::black)) << "black at load, nothing painted on it";

    std::vector<int16_t> painted;
    // The red square covers 10 to 29 in both directions. Of the two probes below, (15, 15) lies
    // inside it and must show the control, and (60, 40) lies outside and must show the back
    // colour.
    screens().Playing_PaintControls = [&](int16_t s, QPainter &p, const QRect &) {
        painted.push_back(s);
        p.fillRect(QRect(10, 10, 20, 20), Qt::red);
    };
    w->setBackColor(QColor(0, 0, 64)); // the renderer's colour while the screen does not play
    shot = w->grab().toImage();
    // How often the hook runs is left open, because a window may be repainted more than once. What
    // counts is that it ran and was given the screen number of this window.
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), 2);
    EXPECT_EQ(shot.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(60, 40), QColor(0, 0, 64));

    // The cover box lies in front of everything; what is drawn on it stays.
    PlayingCover *cover = w->WinBoxPlaying();
    cover->setBackColor(Qt::black); // black screen
    {
        // The inner block ends the painter before the picture is used again; an image must not be
        // resized or read for display while a painter is still active on it.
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
    // The white mark at (102, 62) lies within the old 120 x 80 picture and has to survive. The
    // point (150, 90) exists only since the growth and must have the cover's back colour.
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
    // F9 alone and with Ctrl both give command 0, and Shift with Ctrl gives 6, so Ctrl alone makes
    // no difference here.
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
    qm::layout().Screen_CountDim = 3;
    std::vector<int16_t> barScreens, barLists, liveLists;
    PlayingMain main;
    main.Play_BarScreen = 1;
    // Main_Values hands out a copy at the time of the call. Changes made to main between presses
    // therefore reach the window with the next one, and the setter below writes back to the same
    // object so that a later press sees the new play bar screen.
    screens().Main_Values = [&] { return main; };
    screens().Play_BarScreen_Set = [&](int16_t s) {
        barScreens.push_back(s);
        main.Play_BarScreen = s;
    };
    screens().PlayBar_ScreenSelect = [&](int16_t s) { barLists.push_back(s); };
    screens().PlayLive_ScreenSelect = [&](int16_t s) { liveLists.push_back(s); };

    Form_Playing *w1 = Screen_FormPlaying(1);
    Form_Playing *w2 = Screen_FormPlaying(2);
    w1->setIdlePointer(true);
    w2->setIdlePointer(true);
    EXPECT_EQ(w2->cursor().shape(), Qt::BlankCursor);

    // The press on screen 2's window makes it the current screen; only the
    // lists that are shown follow.
    main.Opt_PlayShow = {1, 0};
    mouse(w2, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::NoModifier);
    EXPECT_EQ(barScreens, (std::vector<int16_t>{2}));
    EXPECT_EQ(qm::layout().Cur_Screen, 2);
    EXPECT_EQ(barLists, (std::vector<int16_t>{2}));
    EXPECT_TRUE(liveLists.empty());
    EXPECT_FALSE(w2->idlePointer());
    EXPECT_EQ(w2->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(w1->idlePointer()) << "only the pressed screen's pointer";

    // A press on the screen that already is the play bar's leaves the
    // current screen and both lists as they are.
    main.Opt_PlayShow = {1, 1};
    // Setting a value that differs from the pressed screen makes an unwanted update visible: had
    // the press assigned the current screen again, this would read 2 afterwards.
    qm::layout().Cur_Screen = 1; // changed elsewhere meanwhile
    mouse(w2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(barScreens.size(), 1u);
    EXPECT_EQ(qm::layout().Cur_Screen, 1);
    EXPECT_EQ(barLists.size(), 1u);
    EXPECT_TRUE(liveLists.empty());

    // A window in no table element counts as screen 1, and so does one
    // above the screens the tables are sized for.
    Form_Playing stray(9);
    mouse(&stray, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(barScreens.back(), 1);
    // The play bar's screen goes from 2 back to 1, and with both lists now shown the live list
    // gets its first entry. The pointer restored is that of screen 1's own window, not that of the
    // stray one which was pressed.
    EXPECT_EQ(liveLists, (std::vector<int16_t>{1}));
    EXPECT_FALSE(w1->idlePointer());
    Form_Playing *w5 = Screen_FormPlaying(5);
    // Screen 5 has a window in the table but exceeds the 3 screens dimensioned, so it is taken as
    // screen 1. The following press on screen 2 shows that a number within the range is still told
    // apart.
    mouse(w5, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(main.Play_BarScreen, 1) << "screen 5 is beyond Screen_CountDim 3";
    mouse(w2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(main.Play_BarScreen, 2);
}

TEST(PlayWindow, PressRunsTheCommandOfItsButtonAndShiftState)
{
    qm::layout().Screen_CountDim = 2;
    qm::sys().Sys_WorkMode = 1;
    qm::sys().Play_State = 1;
    std::vector<int16_t> plays;
    std::vector<std::pair<PlayingMenu, QPoint>> menus;
    screens().I_PLAY_Click = [&](int16_t i) { plays.push_back(i); };
    // The index is captured by value, since each hook must keep its own menu number after the loop
    // variable has moved on; the list is captured by reference so that the entries arrive in the
    // test.
    for (size_t k = 0; k < PlayingMenu_Count; ++k)
        screens().Playing_Popup[k] = [&, k](QPoint at) { menus.emplace_back(PlayingMenu(k), at); };
    Form_Playing *w = Screen_FormPlaying(2);
    w->placeOn(QRect(300, 200, 160, 90));
    w->show();
    settle();

    // Right button: the main window's play menu at the pointer.
    mouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].first, PlayingMenu::Play);
    EXPECT_EQ(menus[0].second, w->mapToGlobal(QPoint(5, 5)));
    // Shift alone: play or stop; Shift and Ctrl: leave the play-out display;
    // with Alt too: nothing but the stacking order.
    mouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::ShiftModifier);
    mouse(w, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier);
    mouse(w, QEvent::MouseButtonPress, Qt::LeftButton,
          Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Three presses lead to two commands: Shift gives 0, Shift with Ctrl gives 6, and the one with
    // Alt adds nothing. The button does not matter for the second, which is a middle press. As
    // Ctrl is held in two of them, the dragging check below shows that Shift keeps Ctrl from
    // starting a drag.
    EXPECT_EQ(plays, (std::vector<int16_t>{0, 6}));
    EXPECT_EQ(menus.size(), 1u);
    EXPECT_FALSE(w->dragging());

    // The screen test's menu while the test is open, even in variant 22.
    PlayingMain main;
    main.Sys_TestOpen = 1;
    screens().Main_Values = [&] { return main; };
    // The open test is looked at before the variant. With the test closed again, the same variant
    // 22 suppresses the menu, so the two conditions cannot change places.
    qm::sys().Sys_Variant = 22;
    mouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].first, PlayingMenu::Test);
    main.Sys_TestOpen = 0;
    mouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(menus.size(), 2u) << "variant 22 shows no menu while it plays";
    qm::sys().Sys_Variant = 0;
    // The variant is reset first, as 22 would keep the menu away; work mode 4 then picks the
    // network menu in place of the play menu.
    qm::sys().Sys_WorkMode = 4;
    mouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[2].first, PlayingMenu::NetInterface);
}

TEST(PlayWindow, CtrlDragMovesTheWindowUntilTheButtonIsReleased)
{
    qm::layout().Screen_CountDim = 1;
    qm::sys().Play_State = 1;
    std::vector<int16_t> plays;
    screens().I_PLAY_Click = [&](int16_t i) { plays.push_back(i); };
    Form_Playing *w = Screen_FormPlaying(1);
    w->placeOn(QRect(100, 100, 200, 100));
    w->show();
    settle();

    // Takes global points and works out the local one anew at each call, because the window moves
    // between the events. The button that changed and the buttons held are passed apart: a move
    // has no changed button, and a release no longer holds one.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), b, held, Qt::ControlModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(150, 120), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(w->dragging());
    // The press took hold of the window 50 right of and 20 below its corner at (100, 100). Keeping
    // that offset, the pointer at (170, 90) puts the corner at (120, 70).
    send(QEvent::MouseMove, QPoint(170, 90), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(w->pos(), QPoint(120, 70));
    // A second press during the drag is part of it; so is a move over a
    // control of the window.
    send(QEvent::MouseButtonPress, QPoint(170, 90), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(plays.empty());
    // The local point (1, 1) does not correspond to the global one on purpose of the check: with
    // the grip of (50, 20) the corner must land at (40 - 50, 20 - 20) = (-10, 0), which follows
    // from the global point alone. A move computed from the control's local coordinates would miss
    // it.
    QMouseEvent overSsp(QEvent::MouseMove, QPointF(1, 1), QPointF(40, 20), Qt::NoButton, Qt::LeftButton,
                        Qt::ControlModifier);
    QCoreApplication::sendEvent(w->SspShow(), &overSsp);
    EXPECT_EQ(w->pos(), QPoint(-10, 0));
    send(QEvent::MouseButtonRelease, QPoint(40, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w->dragging());
    EXPECT_EQ(w->geometry(), QRect(-10, 0, 200, 100));
    // Moves after the release leave the window where it is.
    send(QEvent::MouseMove, QPoint(400, 400), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w->pos(), QPoint(-10, 0));
}

TEST(PlayWindow, DoubleClickOpensThePlayOptionsOfTheEditMode)
{
    struct Case {
        const char *name;
        int32_t workMode;
        // An empty value means that the work mode opens no menu at all, as with the network
        // receiver.
        std::optional<PlayingMenu> menu;
    };
    const Case cases[] = {
        {"editor", 1, PlayingMenu::PlayOptions},
        {"stage-text console (editor interface)", 9, PlayingMenu::PlayOptions},
        {"network controller", 4, PlayingMenu::PlayOptions},
        {"queue player", 3, PlayingMenu::QueuePlayOptions},
        {"network receiver", 5, std::nullopt},
    };
    std::vector<PlayingMenu> menus;
    for (size_t k = 0; k < PlayingMenu_Count; ++k)
        screens().Playing_Popup[k] = [&, k](QPoint) { menus.push_back(PlayingMenu(k)); };
    int presses = 0;
    screens().Play_BarScreen_Set = [&](int16_t) { ++presses; };
    Form_Playing *w = Screen_FormPlaying(1);
    for (const Case &c : cases) {
        menus.clear();
        qm::sys().Sys_WorkMode = c.workMode;
        // The double click is sent without the single press that precedes it in real use, so a
        // press counted below could come from nowhere but the double click's own handling.
        mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::NoModifier);
        if (c.menu) {
            ASSERT_EQ(menus.size(), 1u) << c.name;
            EXPECT_EQ(menus[0], *c.menu) << c.name;
        } else {
            EXPECT_TRUE(menus.empty()) << c.name;
        }
    }
    EXPECT_EQ(presses, 0) << "the second press of a double click is no press of its own";
}

TEST(PlayWindow, HandlerErrorsGoToThePlainWarningBox)
{
    std::vector<std::pair<QString, QString>> warnings;
    screens().plainWarning = [&](const QString &text, const QString &title) {
        warnings.emplace_back(text, title);
    };
    screens().Playing_Popup[size_t(PlayingMenu::Play)] = [](QPoint) { throw std::runtime_error("no menu"); };
    // An int is not derived from std::exception and carries no text, so the box is expected with
    // an empty message; the runtime_error above must have its own text passed on. The two also
    // enter by different ways, one through a mouse press and one through a key.
    screens().I_PLAY_Click = [](int16_t) { throw 42; };
    qm::sys().Play_State = 1;
    Form_Playing *w = Screen_FormPlaying(1);

    mouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier);
    key(w, Qt::Key_F9, Qt::NoModifier);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].first, QStringLiteral("no menu"));
    EXPECT_EQ(warnings[0].second, QM_ProPlay_Lang_Text(1));
    EXPECT_TRUE(warnings[1].first.isEmpty());
}

namespace {

// The settings dialog's side of the screen setting as the play-out windows
// see it: a working copy of two screens and a log of what was done to its
// fields, in order.
struct SettingsDialog {
    // The working copy holds a place twice, as a rectangle and as the text record, and a changed
    // place has to reach both.
    struct Entry {
        QRect place;
        QString info;
    };
    std::map<int16_t, Entry> rec;
    int16_t count = 2, cur = 1;
    std::vector<std::string> log;
    PlayingMain main;

    // The hooks capture this object's address and read its members at each call. It must stay
    // where it is while they are in use, and a test can change main, count or cur between events
    // without installing again.
    void install()
    {
        main.Sys_SettingsOpen = 1;
        screens().Main_Values = [this] { return main; };
        screens().Play_BarScreen_Set = [this](int16_t s) { main.Play_BarScreen = s; };
        ScreenSettingHooks &h = screens().setting;
        h.Screen_CountEdit = [this] { return count; };
        h.Screen_CurEdit = [this] { return cur; };
        h.Screen_CurEdit_Set = [this](int16_t s) { cur = s; };
        // Returning false without touching the outputs is how a screen without an entry is
        // reported.
        h.RecEdit_Get = [this](int16_t s, QRect &place, QString &info) {
            auto it = rec.find(s);
            if (it == rec.end())
                return false;
            place = it->second.place;
            info = it->second.info;
            return true;
        };
        h.RecEdit_Put = [this](int16_t s, const QRect &place, const QString &info) {
            rec[s] = {place, info};
            log.push_back("put " + std::to_string(s));
        };
        h.Scr_Next_Set = [this](int16_t v) { log.push_back("Scr_Next " + std::to_string(v)); };
        h.Scr_Mark_Set = [this](int16_t v) { log.push_back("Scr_Mark " + std::to_string(v)); };
        h.TextXY_Set = [this](int i, const QString &t) {
            log.push_back("TextXY " + std::to_string(i) + " " + t.toStdString());
        };
        h.SSCmdOk_Enable = [this](int i, bool on) {
            log.push_back("SSCmdOk " + std::to_string(i) + (on ? " on" : " off"));
        };
        // Logging the current number with the call shows the order too: "Screen_List 2" can appear
        // only if the edited screen was set before the list was refreshed.
        h.Screen_List = [this] { log.push_back("Screen_List " + std::to_string(cur)); };
        h.ToFront = [this] { log.push_back("front"); };
    }
    // The settings dialog places the windows and shows their cover boxes.
    Form_Playing *place(int16_t s, const QRect &r)
    {
        // The record is 200 characters long: 24 for the place, one further character and 175
        // blanks. The place starts out as zeros, so a later check of the text cannot succeed
        // without a rewrite.
        rec[s] = {r, QString(24, u'0') + QStringLiteral("0") + QString(175, u' ')};
        Form_Playing *w = Screen_FormPlaying(s);
        w->placeOn(r);
        w->show();
        w->WinBoxPlaying()->show();
        w->WinBoxPlaying()->raise();
        settle();
        return w;
    }
};

// Sends no modifier, in contrast to the Ctrl drag during play-out: in the screen setting a plain
// left press has to start the drag.
void pointer(QWidget *w, QEvent::Type type, QPoint global, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), b, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// The bounding box of the white pixels of a picture.
QRect whiteBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(PlayWindow, ScreenSettingDragTakesTheNewPlaceForTheDialog)
{
    SettingsDialog dlg;
    dlg.install();
    qm::sys().Play_State = 0;
    Form_Playing *w1 = dlg.place(1, QRect(100, 100, 320, 180));
    Form_Playing *w2 = dlg.place(2, QRect(500, 100, 320, 180));
    ASSERT_NE(w1, w2);

    // A press on screen 2's window makes it the edited screen and drags it
    // to -5, 0; at the release its place goes into the working copy and
    // the fields, and the dialog comes to the front.
    pointer(w2, QEvent::MouseButtonPress, QPoint(600, 150), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dlg.cur, 2);
    ASSERT_TRUE(w2->dragging());
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"Screen_List 2"}));
    pointer(w2, QEvent::MouseMove, QPoint(300, 90), Qt::NoButton, Qt::LeftButton);
    // The press gripped the window at (100, 50) from its corner, so (95, 50) leads to (-5, 0). The
    // move before it passes through (200, 40), a place that must leave no trace in the log.
    pointer(w2, QEvent::MouseMove, QPoint(95, 50), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(dlg.rec[2].place, QRect(500, 100, 320, 180)) << "nothing taken before the release";
    pointer(w2, QEvent::MouseButtonRelease, QPoint(95, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(w2->dragging());
    EXPECT_EQ(w2->geometry(), QRect(-5, 0, 320, 180));
    EXPECT_EQ(dlg.rec[2].place, QRect(-5, 0, 320, 180));
    // Four fields of six characters, x, y, width and height, padded with zeros: -00005, 000000,
    // 000320 and 000180. The minus sign takes up one of the six, and the 25th character follows
    // the place.
    EXPECT_EQ(dlg.rec[2].info.left(25), QStringLiteral("-000050000000003200001800"));
    EXPECT_EQ(dlg.rec[2].info.size(), 200);
    // The fields are written between "Scr_Next 0" and "Scr_Next -1", and the mark and the save
    // button follow after that. The comparison is of the whole sequence, so a reordered or
    // additional call fails as well.
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"Screen_List 2", "Scr_Next 0", "put 2", "TextXY 0 -5",
                                                 "TextXY 1 0", "TextXY 2 320", "TextXY 3 180", "Scr_Next -1",
                                                 "Scr_Mark 1", "SSCmdOk 1 on", "front"}));
    // The frame of the new place on the moved window's cover box.
    const QImage pic = w2->WinBoxPlaying()->picture();
    // Two rings of one pixel each, red outside and green within, and the fill begins at the third
    // pixel.
    EXPECT_EQ(pic.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(pic.pixelColor(1, 1), QColor(0, 255, 0));
    EXPECT_EQ(pic.pixelColor(2, 2), QColor(0, 0, 128));
    EXPECT_TRUE(whiteBox(pic).isValid()) << "the text of the place";
    EXPECT_EQ(dlg.rec[1].place, QRect(100, 100, 320, 180)) << "the other screen stays";

    // A press released where it started leaves the entry, the fields and
    // the save button alone; the dialog still comes to the front.
    dlg.log.clear();
    // Screen 2 is already the edited one, so the press does not refresh the list either, and
    // bringing the dialog forward is the sole entry left.
    pointer(w2, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
    pointer(w2, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"front"}));

    // The right button does nothing in the screen setting.
    dlg.log.clear();
    pointer(w1, QEvent::MouseButtonPress, QPoint(120, 120), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(w1->dragging());
    EXPECT_TRUE(dlg.log.empty());
    EXPECT_EQ(dlg.cur, 2);

    // Customer variant 17: the edited screen switches, the window stays.
    qm::sys().Sys_Variant = 17;
    pointer(w1, QEvent::MouseButtonPress, QPoint(120, 120), Qt::LeftButton, Qt::LeftButton);
    // No release is sent here: as no drag begins, the dialog is brought forward by the press
    // itself, after the switch.
    EXPECT_FALSE(w1->dragging());
    EXPECT_EQ(dlg.cur, 1);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"Screen_List 1", "front"}));
    qm::sys().Sys_Variant = 0;

    // A window of exactly the primary screen's size neither switches the
    // edited screen nor moves.
    const QSize primary = QGuiApplication::primaryScreen()->geometry().size();
    Form_Playing *w2full = dlg.place(2, QRect(QPoint(0, 0), primary));
    dlg.log.clear();
    pointer(w2full, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(w2full->dragging());
    EXPECT_EQ(dlg.cur, 1);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"front"}));

    // A window beyond the edited screens counts as screen 1.
    dlg.count = 1;
    dlg.log.clear();
    // Presetting 2 makes a wrong switch visible. If the size rule did not hold, the press would
    // count as screen 1 and change this value to 1.
    dlg.cur = 2;
    pointer(w2full, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dlg.cur, 2) << "taken as screen 1's window, of the primary size: no switch";
    EXPECT_EQ(qm::layout().Cur_Screen, 1);
}

TEST(PlayWindow, FormDrawDrawsTheFrameAndTextOnTheCoverBox)
{
    SettingsDialog dlg;
    dlg.install();
    qm::sys().Play_State = 0;
    const QRect r(10, 20, 400, 200);
    Form_Playing *w = dlg.place(1, r);
    PlayingCover *cover = w->WinBoxPlaying();
    // Wipes the cover to black before a step, so that a red corner pixel proves a drawing by that
    // step and a black one proves that none took place.
    auto blank = [&] { cover->setBackColor(Qt::black); };

    // Mark 1 draws even when the place is unchanged.
    blank();
    w->Form_Draw(1, 1);
    QImage pic = cover->picture();
    ASSERT_EQ(pic.size(), r.size());
    const int W = pic.width(), H = pic.height();
    struct Pixel {
        int x, y;
        QColor colour;
    };
    const Pixel frame[] = {
        {0, 0, QColor(255, 0, 0)},         {W - 1, 0, QColor(255, 0, 0)},
        {0, H - 1, QColor(255, 0, 0)},     {W - 1, H - 1, QColor(255, 0, 0)},
        {W / 2, 0, QColor(255, 0, 0)},     {0, H / 2, QColor(255, 0, 0)},
        {1, 1, QColor(0, 255, 0)},         {W - 2, H - 2, QColor(0, 255, 0)},
        {W / 2, H - 2, QColor(0, 255, 0)}, {2, 2, QColor(0, 0, 128)},
        {W - 3, H / 2, QColor(0, 0, 128)}, {3, 3, QColor(0, 0, 128)},
        {W / 2, 10, QColor(0, 0, 128)},    {W - 4, H - 4, QColor(0, 0, 128)},
    };
    for (const Pixel &p : frame)
        EXPECT_EQ(pic.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The back colour is changed along with the picture, so parts added by a later resize would
    // match the fill of the frame.
    EXPECT_EQ(cover->backColor(), QColor(0, 0, 128));
    // The text: white, 12 pt, about centred on the screen's entry.
    const QString text = QStringLiteral("(1) X=10 Y=20 W=400 H=200");
    QFont f(w->font().family());
    // 12 points are 16 pixels at 96 dots per inch. Setting the pixel size keeps the comparison
    // independent of the resolution the platform reports.
    f.setPixelSize(16);
    const QFontMetrics fm(f);
    const QRect box = whiteBox(pic);
    ASSERT_TRUE(box.isValid());
    // Tolerances are needed because fonts differ between systems and the box leaves out smoothed
    // edges: 10 % of 400 allows 40 pixels across, and the height may range from half the ascent to
    // the full line height.
    EXPECT_NEAR(box.center().x(), W / 2, 0.1 * W) << "centred across";
    EXPECT_NEAR(box.center().y(), H / 2, 12) << "centred down";
    EXPECT_NEAR(box.width(), fm.horizontalAdvance(text), 0.15 * fm.horizontalAdvance(text));
    EXPECT_LE(box.height(), fm.height());
    EXPECT_GE(box.height(), fm.ascent() / 2);

    // Mark 0 on an unmoved window draws nothing and takes nothing.
    blank();
    dlg.log.clear();
    w->Form_Draw(0, 1);
    EXPECT_EQ(cover->picture().pixelColor(0, 0), QColor(Qt::black));
    EXPECT_TRUE(dlg.log.empty());
    // After a move it takes the place and draws it.
    w->move(-5, 0);
    // Mark 0 compares the window's place with the entry. The window now stands at (-5, 0) and the
    // entry still says (10, 20), so this call both stores and draws where the same call before the
    // move did neither.
    w->Form_Draw(0, 1);
    EXPECT_EQ(dlg.rec[1].place, QRect(-5, 0, 400, 200));
    EXPECT_EQ(dlg.rec[1].info.left(24), QStringLiteral("-00005000000000400000200"));
    EXPECT_EQ(cover->picture().pixelColor(0, 0), QColor(255, 0, 0));
    const QRect moved = whiteBox(cover->picture());
    EXPECT_LT(moved.width(), box.width()) << "the shorter text of the new place: (1) X=-5 Y=0 ...";

    // Nothing while anything plays, nor without the settings dialog or
    // the screen test; the screen test alone draws.
    struct Case {
        const char *name;
        int16_t playState, settingsOpen, testOpen;
        bool draws;
    };
    const Case cases[] = {
        {"playing", 1, 1, 0, false},
        {"previewing with the test open", 2, 0, 1, false},
        {"no dialog open", 0, 0, 0, false},
        {"the screen test", 0, 0, 1, true},
        {"the settings dialog", 0, 1, 0, true},
    };
    for (const Case &c : cases) {
        blank();
        qm::sys().Play_State = c.playState;
        dlg.main.Sys_SettingsOpen = c.settingsOpen;
        dlg.main.Sys_TestOpen = c.testOpen;
        // Mark 1 forces the drawing even for an unmoved window, so the result depends on the play
        // state and the two dialog flags alone. Any play state other than 0 wins over an open
        // dialog, as the first two rows show.
        w->Form_Draw(1, 1);
        EXPECT_EQ(cover->picture().pixelColor(0, 0), c.draws ? QColor(255, 0, 0) : QColor(Qt::black))
            << c.name;
    }

    // Form_Draw on one window draws on the window of the screen it names.
    qm::sys().Play_State = 0;
    Form_Playing *w2 = dlg.place(2, QRect(600, 20, 200, 100));
    w2->WinBoxPlaying()->setBackColor(Qt::black);
    blank();
    w->Form_Draw(1, 2);
    EXPECT_EQ(w2->WinBoxPlaying()->picture().pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(cover->picture().pixelColor(0, 0), QColor(Qt::black));
    // A screen without an entry in the working copy: nothing.
    w->Form_Draw(1, 7);
    // The missing entry has to be noticed before the window is fetched, since fetching it would
    // create one for screen 7.
    EXPECT_EQ(Screen_FormPlaying_Find(7), nullptr);
}

TEST(PlayWindow, ColourLabelClickTurnsBlackAndWhite)
{
    struct Case {
        const char *name;
        QColor start, first, second;
    };
    const Case cases[] = {
        {"white", Qt::white, Qt::black, Qt::white},
        {"black", Qt::black, Qt::white, Qt::black},
        {"red does not come back", Qt::red, Qt::black, Qt::white},
    };
    int presses = 0;
    // Screen 2 must lie within the dimensioned screens. Otherwise a press would count as screen 1
    // and the counter at the end could not tell a forwarded press from an ignored one.
    qm::layout().Screen_CountDim = 2;
    screens().Play_BarScreen_Set = [&](int16_t) { ++presses; };
    Form_Playing *w = Screen_FormPlaying(2);
    w->placeOn(QRect(0, 0, 300, 200));
    w->show();
    w->WinBoxPlaying()->show();
    QLabel *label = w->LabTest();
    label->show();
    settle();
    EXPECT_EQ(label->text(), QStringLiteral("R=255 G=255 B=255"));
    EXPECT_EQ(label->parentWidget(), w->WinBoxPlaying());
    auto colour = [&] { return label->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(), QColor(Qt::white));
    // The rule is that black turns white and any other colour tried here turns black. Red thus
    // becomes black with the first click and white with the second, and its start value is lost.
    for (const Case &c : cases) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, c.start);
        label->setPalette(pal);
        mouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
        mouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(colour(), c.first) << c.name;
        mouse(label, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
        mouse(label, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier);
        EXPECT_EQ(colour(), c.second) << c.name;
    }
    EXPECT_EQ(presses, 0) << "a press on the label is not the window's";
    // The cover box itself passes a press on to the window.
    mouse(w->WinBoxPlaying(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(presses, 1);
}

TEST(PlayWindow, ResizeKeepsTheBoxesOnTheClientArea)
{
    int redraws = 0;
    bool fullScreen = false;
    screens().Net_LookFullScreen = [&] { return fullScreen; };
    screens().ZNet_LIST_Init_Draw = [&](int16_t mark) {
        EXPECT_EQ(mark, 1);
        ++redraws;
    };
    Form_Playing *w = Screen_FormPlaying(1);
    qm::sys().Sys_WorkMode = 1;
    w->placeOn(QRect(0, 0, 300, 200));
    w->show();
    settle();
    EXPECT_EQ(w->WinBoxPlaying()->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(redraws, 0);

    // The network controller: the monitoring view too, its text at the top right.
    qm::sys().Sys_WorkMode = 4;
    fullScreen = true;
    // Each placement in this test changes the size, because the layout of the boxes is redone on a
    // resize; moving alone would not exercise it.
    w->placeOn(QRect(0, 0, 640, 360));
    settle();
    EXPECT_EQ(w->WinBoxPlaying()->geometry(), QRect(0, 0, 640, 360));
    EXPECT_EQ(w->PicLook()->geometry(), QRect(0, 0, 640, 360));
    // QRect::right() is the last column inside the rectangle, so 629 leaves the ten columns 630 to
    // 639 free at the edge.
    EXPECT_EQ(w->LabLook()->geometry().right(), 640 - 10 - 1);
    EXPECT_EQ(w->LabLook()->y(), 10);
    EXPECT_EQ(w->LabLook()->text(), QStringLiteral("0.0s"));
    EXPECT_EQ(redraws, 1);
    fullScreen = false;
    w->placeOn(QRect(0, 0, 320, 180));
    settle();
    EXPECT_EQ(w->PicLook()->size(), QSize(320, 180));
    // The view still follows the new size, but the list is redrawn on a resize just while the
    // full-screen look is on, so the count stays at 1.
    EXPECT_EQ(redraws, 1);

    // Presses on the monitoring view: Ctrl drags, the right button opens
    // the controller's display menu.
    std::vector<PlayingMenu> menus;
    for (size_t k = 0; k < PlayingMenu_Count; ++k)
        screens().Playing_Popup[k] = [&, k](QPoint) { menus.push_back(PlayingMenu(k)); };
    w->PicLook()->show();
    settle();
    mouse(w->PicLook(), QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(menus, (std::vector<PlayingMenu>{PlayingMenu::NetLook}));
    EXPECT_FALSE(w->dragging());
    // The same right button now starts a drag and opens no menu: on the monitoring view Ctrl is
    // checked ahead of the button. The release at the end closes the drag again.
    mouse(w->PicLook(), QEvent::MouseButtonPress, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(w->dragging());
    EXPECT_EQ(menus.size(), 1u);
    mouse(w->PicLook(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::ControlModifier);
}

TEST(PlayWindow, TrappedErrorShowsThePlainBoxWithTheWarningIconAndText1)
{
    // No replacement: the platform's own modal box comes up.
    screens().plainWarning = nullptr;
    screens().Playing_Popup[size_t(PlayingMenu::Play)] = [](QPoint) {
        throw std::runtime_error("menu lost");
    };
    qm::sys().Play_State = 1;
    Form_Playing *w = Screen_FormPlaying(1);
    struct Seen {
        bool box = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title, text;
    } seen;
    // The timer has to be set before the press, because the modal box blocks inside mouse() until
    // it is closed. Its callback then runs in the box's own event loop, copies what is to be
    // checked while the box still exists, and accepts it so that the press can return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {true, box->icon(), box->windowTitle(), box->text()};
        box->accept();
    });
    mouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::NoModifier);
    ASSERT_TRUE(seen.box) << "no modal box";
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.title, QM_ProPlay_Lang_Text(1));
    EXPECT_EQ(seen.text, QStringLiteral("menu lost"));
}

TEST(PlayWindow, PanelTakesTheLanguageFont)
{
    Form_Playing *w = Screen_FormPlaying(1);
    const QString designed = w->SspShow()->font().family();
    w->StatusBarList_Info(); // no language font: the designed one stays
    EXPECT_EQ(w->SspShow()->font().family(), designed);
    qm::lang().Sys_FontName = QStringLiteral("Liberation Serif");
    w->StatusBarList_Info();
    // QFont::family() gives the name that was asked for, not the font the system found for it, so
    // this holds on machines where the font is not installed. The panel must keep its size
    // whatever the font.
    EXPECT_EQ(w->SspShow()->font().family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(w->SspShow()->size(), QSize(261, 45));
}
