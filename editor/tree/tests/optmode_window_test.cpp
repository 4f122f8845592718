// The property dialog's window in the editor's main window, driven as a
// user would: opened from the main window, typed into, switched between its
// frames, closed with its close box, rearranged from the page display menu.
// A screenshot of it is kept in build/Testing/screenshots.
#include "editor/tree/optmode.h"
#include "editor/tree/optmode_install.h"
#include "editor/tree/tests/optmode_fixture.h"

#include "mainwin/mainwindow.h"
#include "mainwin/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qm;
using namespace qm::editor;
using namespace qm::test;

namespace {

// Selects the whole text of an editable box and types `text` over it.
void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

QMenu *openPopup()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

TEST(OptModeWindow, OpenedFromTheMainWindowAndEditedAsAUserWould)
{
    sys().Sys_WorkMode = 1;
    lang().Sys_Lang[0] = 1033;
    lang().Sys_LangNo = 1;
    optModeLayout();
    std::vector<QString> boxes;
    msgBox().show = [&](const QString &text, const QString &, int32_t) { boxes.push_back(text); };
    int draws = 0;
    std::vector<int16_t> sizeMarks;

    auto mdi = std::make_unique<QM__MDI>();
    mdi->StatusBarList_Info();
    OptMode_Install(*mdi);
    mainwin::menuCmdHooks().Item_Draw = [&](int16_t, int16_t, int16_t, int16_t) { ++draws; };
    mainwin::menuCmdHooks().Mci_Window_Put = [&](int16_t mark) { sizeMarks.push_back(mark); };
    mdi->resize(720, 520);
    mdi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mdi.get()));
    EXPECT_EQ(Opt_Mode_Window(false), nullptr); // made on first use

    // The page display menu's first entry opens it at the page level.
    mdi->menus().click(QStringLiteral("I_EDIT_Page"), 0);
    QM_Opt_Mode *w = Opt_Mode_Window(false);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QWidget *ws = w->parentWidget();
    EXPECT_EQ(ws->objectName(), QStringLiteral("Workspace"));
    EXPECT_EQ(w->size(), QSize(234, 257)); // 3510 x 3850 twips
    EXPECT_EQ(w->pos(), QPoint(int(std::lround((ws->width() * 15 - 3510 - 200) / 15.0)), 0));
    EXPECT_TRUE(w->FramePage(0)->isVisible());
    EXPECT_FALSE(w->FramePage(1)->isVisible());
    EXPECT_TRUE(w->SspPage()->isVisible());
    EXPECT_EQ(w->SspPage()->geometry(), QRect(0, 200, 193, 33));
    EXPECT_EQ(w->ComboPageNo(0)->currentText(), QStringLiteral("1"));
    EXPECT_EQ(w->windowTitle(), QM_ProPlay_Lang_Text(545));

    // The page's count: typed 7, then 150.
    typeInto(w->ComboPageNo(0)->lineEdit(), QStringLiteral("7"));
    EXPECT_EQ(columns(page(1).PageInfo, 12, 2), QStringLiteral("07"));
    typeInto(w->ComboPageNo(0)->lineEdit(), QStringLiteral("150"));
    EXPECT_EQ(columns(page(1).PageInfo, 12, 2), QStringLiteral("99"));
    EXPECT_EQ(layout().Screen_Modified.at(1), 1);
    // Seconds mode shows its own box in the same place.
    QTest::mouseClick(w->OptPageNo(1), Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
    EXPECT_EQ(columns(page(1).PageInfo, 11, 1), QStringLiteral("1"));
    EXPECT_TRUE(w->ComboPageNo(2)->isVisible());
    EXPECT_FALSE(w->ComboPageNo(0)->isVisible());
    EXPECT_EQ(draws, 0);

    // The window frame: width typed 0 becomes 16 at Enter.
    QTest::mouseClick(w->OptPage(1), Qt::LeftButton);
    EXPECT_TRUE(w->FramePage(1)->isVisible());
    EXPECT_FALSE(w->FramePage(0)->isVisible());
    EXPECT_EQ(layout().Cur_SelLevel, 1);
    EXPECT_EQ(w->TextWin(2)->text(), QStringLiteral("300"));
    typeInto(w->TextWin(2), QStringLiteral("0"));
    EXPECT_EQ(page(1).WinWidth(0), 300); // not before the commit
    QTest::keyClick(w->TextWin(2), Qt::Key_Return);
    EXPECT_EQ(page(1).WinWidth(0), 16);
    EXPECT_EQ(w->TextWin(2)->text(), QStringLiteral("16"));
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(sizeMarks, std::vector<int16_t>{1});
    QTest::mouseClick(w->SpinWin(0, true), Qt::LeftButton);
    EXPECT_EQ(page(1).WinLeft(0), 11);
    EXPECT_EQ(w->TextWin(0)->text(), QStringLiteral("11"));
    EXPECT_EQ(draws, 2);
    // Border style "single" shows the border colour button.
    EXPECT_FALSE(w->CmdWinColor(0)->isVisible());
    w->ComboWin(0)->setFocus();
    QTest::keyClick(w->ComboWin(0), Qt::Key_Down);
    EXPECT_EQ(columns(page(1).WinInfo(0), 7, 1), QStringLiteral("1"));
    EXPECT_TRUE(w->CmdWinColor(0)->isVisible());
    EXPECT_EQ(draws, 3);

    // The animation frame: the stay time from its text, and the entry-effect menu.
    QTest::mouseClick(w->OptPage(2), Qt::LeftButton);
    EXPECT_TRUE(w->FramePage(2)->isVisible());
    typeInto(w->ComboMode(3)->lineEdit(), QStringLiteral("120(2m)"));
    EXPECT_EQ(columns(page(1).FileMove(itemSlot(0, 0)), 21, 6), QStringLiteral("000120"));
    typeInto(w->ComboMode(0)->lineEdit(), QStringLiteral("12345"));
    EXPECT_EQ(columns(page(1).FileMove(itemSlot(0, 0)), 13, 4), QStringLiteral("9999"));
    QTest::mouseClick(w->ToolbarMode_Move(1), Qt::LeftButton);
    QMenu *menu = openPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, mdi->menus().menu(QStringLiteral("I_EDIT_IN")));
    EXPECT_EQ(menu->pos(), w->Client()->mapToGlobal(QPoint(10, 83)));
    menu->close();
    // A choice in the family's menu names the effect on the button.
    mdi->menus().click(QStringLiteral("I_EDIT_IN3"), 2);
    EXPECT_EQ(columns(page(1).FileMove(itemSlot(0, 0)), 1, 4), QStringLiteral("0302"));
    EXPECT_EQ(w->ToolbarMode_Move(1)->text(),
              mdi->menus().entry(QStringLiteral("I_EDIT_IN"), 3)->text() +
                  mdi->menus().entry(QStringLiteral("I_EDIT_IN3"), 2)->text());
    QTest::mouseClick(w->ToolbarMode_Move(1, true), Qt::LeftButton);
    menu = openPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, mdi->menus().menu(QStringLiteral("I_EDIT_IN3")));
    EXPECT_EQ(menu->pos(), w->Client()->mapToGlobal(QPoint(85, 83)));
    menu->close();

    // Screenshot of the animation frame.
    QApplication::processEvents();
    const QString dir = QStringLiteral(QM_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QImage shot = w->grab().toImage();
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/optmode_window.png")));
    EXPECT_EQ(shot.size(), QSize(234, 257));
    EXPECT_NE(shot.pixel(5, 5), shot.pixel(100, 150)); // the caption strip and the frame differ

    // The close box hides it; the scroll strip's button shows it again, reloaded.
    QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("CloseBox")), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(mainwin::laterHooks().Opt_Mode_Visible());
    page(1).WinWidth(0) = 120;
    mdi->ToolbarScroll_ButtonClick(2);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Opt_Mode_Window(false), w); // made once
    EXPECT_EQ(w->TextWin(2)->text(), QStringLiteral("120"));

    // Stacked from the page display menu: all frames, no switch panel.
    mdi->menus().click(QStringLiteral("I_EDIT_Page"), 3);
    EXPECT_EQ(mainwin::cfg().Opt_ModeLayout, 1);
    EXPECT_EQ(w->height(), 580); // 8700 twips
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w->FramePage(i)->isVisible());
        EXPECT_EQ(w->FramePage(i)->y(), 24 + 176 * i);
    }
    EXPECT_FALSE(w->SspPage()->isVisible());
    // Side by side.
    mdi->menus().click(QStringLiteral("I_EDIT_Page"), 4);
    EXPECT_EQ(w->size(), QSize(667, 227)); // 10000 x 3400 twips
    EXPECT_EQ(w->FramePage(2)->x(), 440);
    const QImage wide = w->grab().toImage();
    EXPECT_TRUE(wide.save(dir + QStringLiteral("/optmode_window_wide.png")));
    // The double click on the workspace closes it again.
    QTest::mouseDClick(ws, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(layout().Cur_SelLevel, 0);
    EXPECT_EQ(mainwin::laterHooks().Opt_Mode_Place(), std::optional<QPoint>(w->pos()));
    EXPECT_TRUE(boxes.empty());
    mdi.reset();
}

TEST(OptModeWindow, InstallKeepsTheHandlersAlreadySetAndTheKeptPlace)
{
    sys().Sys_WorkMode = 1;
    lang().Sys_Lang[0] = 1033;
    lang().Sys_LangNo = 1;
    optModeLayout();
    std::vector<QString> boxes;
    msgBox().show = [&](const QString &text, const QString &, int32_t) { boxes.push_back(text); };
    auto mdi = std::make_unique<QM__MDI>();
    std::vector<std::pair<QString, int16_t>> before;
    mdi->Command_Later = [&](const char *array, int16_t index) {
        before.emplace_back(QString::fromLatin1(array), index);
        return true;
    };
    int resets = 0;
    mainwin::view().Opt_Caches_Reset = [&] { ++resets; };
    std::vector<QString> captions;
    mainwin::menuCmdHooks().ToolbarMode_Move_Caption = [&](int16_t, const QString &c) {
        captions.push_back(c);
    };
    mdi->StatusBarList_Info();
    OptMode_Install(*mdi);
    mdi->resize(900, 600);
    mdi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mdi.get()));

    // Other commands still reach the handler that was there.
    mdi->menus().click(QStringLiteral("I_OPT_MODE"), 7);
    mdi->menus().click(QStringLiteral("I_EDIT_Page"), 2);
    EXPECT_EQ(before, (std::vector<std::pair<QString, int16_t>>{{QStringLiteral("I_OPT_MODE"), 7}}));
    optMode().Mode_ListWins = 5;
    mainwin::view().Opt_Caches_Reset();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(optMode().Mode_ListWins, -1);

    // The start-up shows it at the place kept at the last exit (pixels).
    setColumns(mainwin::cfg().OptionString, 20, 10, QStringLiteral("0003000045"));
    mainwin::laterHooks().Opt_Mode_Show();
    QM_Opt_Mode *w = Opt_Mode_Window(false);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), QPoint(30, 45));
    EXPECT_TRUE(mainwin::laterHooks().Opt_Mode_Visible());
    EXPECT_EQ(mainwin::laterHooks().Opt_Mode_Place(), std::optional<QPoint>(QPoint(30, 45)));
    // A place beyond the workspace's right edge is kept inside at the next resize.
    setColumns(mainwin::cfg().OptionString, 20, 5, QStringLiteral("02000"));
    mdi->resize(800, 600);
    QApplication::processEvents();
    QWidget *ws = w->parentWidget();
    EXPECT_EQ(w->x(), int(std::lround((ws->width() * 15 - 3510 - 200) / 15.0)));
    EXPECT_EQ(w->y(), 45);
    // The effect menus name the effect on its button, and the handler before hears it too.
    mdi->menus().click(QStringLiteral("I_EDIT_ADD"), 1);
    EXPECT_EQ(w->ToolbarMode_Move(2)->text(), mdi->menus().entry(QStringLiteral("I_EDIT_ADD"), 1)->text());
    EXPECT_EQ(captions.size(), 1u);
    EXPECT_EQ(boxes, std::vector<QString>{});
    mdi.reset();
}

// What of a control's caption does not show: its text wider than the
// control, or the control beyond its parent's edge or under a sibling
// control. Empty when it shows whole.
QString captionFault(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (!parent->rect().contains(w->geometry()))
        return QStringLiteral("lies outside its holder");
    int textWidth = -1;
    if (const auto *l = qobject_cast<const QLabel *>(w); l && !l->text().isEmpty())
        textWidth = l->sizeHint().width();
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
        textWidth = b->sizeHint().width();
    if (textWidth < 0)
        return QString();
    if (textWidth > w->width())
        return QStringLiteral("needs %1 px, has %2").arg(textWidth).arg(w->width());
    // The caption's own room (from its left edge) is free of its siblings.
    const QRect room(w->geometry().topLeft(), QSize(textWidth, w->height()));
    for (const QObject *o : parent->children()) {
        const auto *sib = qobject_cast<const QWidget *>(o);
        if (sib && sib != w && sib->isVisibleTo(parent) && sib->geometry().intersects(room) &&
            !sib->isAncestorOf(w) && !qobject_cast<const QGroupBox *>(sib))
            return QStringLiteral("lies under ") + sib->objectName();
    }
    return QString();
}

// Every caption of the three frames shows whole in each language (captions
// of the current language's width move the boxes beside them).
TEST(OptModeWindow, EveryCaptionShowsWholeInEachLanguage)
{
    sys().Sys_WorkMode = 1;
    lang().Sys_LangNo = 1;
    optModeLayout();
    std::vector<QString> boxes;
    msgBox().show = [&](const QString &text, const QString &, int32_t) { boxes.push_back(text); };
    auto mdi = std::make_unique<QM__MDI>();
    mdi->StatusBarList_Info();
    OptMode_Install(*mdi);
    mdi->resize(900, 600);
    mdi->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mdi.get()));
    mainwin::cfg().Opt_ModeLayout = 1; // stacked: all three frames at once
    mdi->menus().click(QStringLiteral("I_EDIT_Page"), 0);
    QM_Opt_Mode *w = Opt_Mode_Window(false);
    ASSERT_NE(w, nullptr);
    w->PageMode_Show();

    struct Case {
        const char *name;
        int32_t locale;
    };
    for (const Case &c :
         {Case{"English", 1033}, Case{"Simplified Chinese", 2052}, Case{"Traditional Chinese", 1028}}) {
        SCOPED_TRACE(c.name);
        lang().Sys_Lang[0] = c.locale;
        // Each play mode shows its own captions (count, seconds, repeat),
        // the queue insert area its timing.
        for (int mode = 0; mode < 4; ++mode) {
            layout().Cur_Page = int16_t(mode < 3 ? 1 : layout().Screen_PageCount(1) + 3);
            w->StatusBarList_Info();
            w->LIST_UpDn();
            if (mode < 3)
                QTest::mouseClick(w->OptPageNo(mode), Qt::LeftButton);
            for (int f = 0; f < 3; ++f) {
                QGroupBox *frame = w->FramePage(f);
                ASSERT_TRUE(frame->isVisible());
                const QList<QWidget *> all = frame->findChildren<QWidget *>();
                for (const QWidget *ctl : all) {
                    if (!ctl->isVisibleTo(w))
                        continue;
                    const QString fault = captionFault(ctl);
                    EXPECT_TRUE(fault.isEmpty())
                        << ctl->objectName().toStdString() << " \""
                        << (qobject_cast<const QLabel *>(ctl) ? qobject_cast<const QLabel *>(ctl)->text()
                            : qobject_cast<const QAbstractButton *>(ctl)
                                ? qobject_cast<const QAbstractButton *>(ctl)->text()
                                : QString())
                               .toStdString()
                        << "\": " << fault.toStdString() << " (mode " << mode << ")";
                }
            }
        }
    }
    // The effect buttons show their own captions whole.
    for (int b = 1; b <= 3; ++b)
        EXPECT_FALSE(w->ToolbarMode_Move(b)->text().endsWith(QChar(0x2026))) << b;
    EXPECT_EQ(boxes, std::vector<QString>{});
    mdi.reset();
}

} // namespace
