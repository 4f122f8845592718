// The workspace background form and its dialog: the form fills the
// workspace behind the canvases and repaints on resize; an unreadable
// picture is reported once; the dialog reloads from the colour text and
// writes back what the colour picker, the file chooser and the lists give.
// (The run of the dialog in the main window driven as an operator would is
// in admin/tests, where the file chooser is.)
#include "mainwin/playback.h"

#include "layout/layoutmodel.h"
#include "mainwin/canvasview.h"
#include "mainwin/config.h"
#include "mainwin/mainwindow.h"
#include "mainwin/menucmds.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "platform/paths.h"
#include "screens/workback.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qm;
using namespace qm::mainwin;

namespace {

// A colour text: mode, colour (eight columns), gradient "SSCCR", pictures.
QString colourText(int mode, const QString &colour, const QString &gradient, const QString &pictures = {},
                   const QString &seconds = QStringLiteral("0010"))
{
    QString t(50, u' ');
    setColumns(t, 3, 1, QString::number(mode));
    setColumns(t, 4, 4, seconds);
    setColumns(t, 16, 8, fixedWidth(colour, 8));
    setColumns(t, 24, 5, gradient);
    return t + pictures;
}

class PlayBackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path::setAppPath(dir.path() + u'/');
        lang().Sys_Lang[0] = 1033;
        lang().Sys_LangNo = 1;
        playBack().Error_Box = [this](const QString &text) { errors.push_back(text); };
        cfg().Opt_ColorText = colourText(0, QStringLiteral("FF"), QStringLiteral("00000"));
    }

    QString save(const QString &name, const QImage &img)
    {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(img.save(p, "PNG"));
        return p;
    }
    static QImage solid(int w, int h, QRgb c)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    static int indexIn(const QWidget *parent, const QWidget *child)
    {
        return parent->children().indexOf(child);
    }

    QTemporaryDir dir;
    std::vector<QString> errors;
};

TEST_F(PlayBackTest, FillsTheWorkspaceBehindTheCanvasesAndFollowsItsSize)
{
    QWidget ws;
    ws.resize(400, 300);
    ws.show();
    auto *canvas = new QWidget(&ws);
    canvas->setGeometry(10, 10, 100, 80);
    Form_Play_Back *back = Play_Back_Show(&ws);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Play_Back_Show(&ws), back); // one form for the whole run
    EXPECT_EQ(back->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(back->PicPrint().place(), QRect(0, 0, 400, 300));
    EXPECT_EQ(back->PicPrint().point(399, 299), 0xFF); // red, from the colour text
    EXPECT_LT(indexIn(&ws, back), indexIn(&ws, canvas));
    EXPECT_TRUE(back->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A canvas made later and one sent to the back both stay in front.
    auto *later = new QWidget(&ws);
    later->show();
    canvas->lower();
    EXPECT_LT(indexIn(&ws, back), indexIn(&ws, canvas));
    EXPECT_LT(indexIn(&ws, back), indexIn(&ws, later));
    later->lower();
    EXPECT_LT(indexIn(&ws, back), indexIn(&ws, later));

    // The workspace's resize repaints the background at the new size.
    cfg().Opt_ColorText = colourText(0, QStringLiteral("FF00"), QStringLiteral("00000"));
    const int before = playBack().Print_Count;
    ws.resize(500, 220);
    ws.resize(520, 240);
    EXPECT_EQ(back->size(), QSize(520, 240));
    EXPECT_EQ(back->PicPrint().place(), QRect(0, 0, 520, 240));
    EXPECT_EQ(playBack().Print_Count, before); // the painting waits for the last size
    QApplication::processEvents();
    EXPECT_EQ(playBack().Print_Count, before + 1);
    EXPECT_EQ(back->PicPrint().point(519, 239), 0xFF00);
}

TEST_F(PlayBackTest, UnreadablePictureIsReportedOncePerFile)
{
    const QString bad = dir.filePath(QStringLiteral("bad.jpg"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture here");
    f.close();
    cfg().Opt_ColorText =
        colourText(1, QStringLiteral("FF00"), QStringLiteral("00000"), QStringLiteral("001") + bad);
    QWidget ws;
    ws.resize(200, 100);
    ws.show();
    Form_Play_Back *back = Play_Back_Show(&ws);
    for (int i = 0; i < 5; ++i) {
        ws.resize(200 + 10 * i, 100);
        PlayBack_Print();
    }
    QApplication::processEvents();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(bad));
    EXPECT_EQ(back->PicPrint().point(5, 5), 0xFF00); // colour kept

    // Another unreadable file is its own report; a missing one too.
    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    cfg().Opt_ColorText =
        colourText(1, QStringLiteral("FF00"), QStringLiteral("00000"), QStringLiteral("001") + missing);
    PlayBack_Print();
    PlayBack_Print();
    QApplication::processEvents();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[1].contains(missing));

    // Once the file loads it is reported again when it breaks again.
    save(QStringLiteral("gone.png"), solid(4, 4, qRgb(0, 0, 255)));
    PlayBack_Print();
    EXPECT_EQ(back->PicPrint().point(5, 5), 0xFF0000);
    QFile::remove(missing);
    PlayBack_Print();
    PlayBack_Print();
    QApplication::processEvents();
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(PlayBackTest, ReloadShowsTheColourTextAndStartsTheCountdown)
{
    timers().Back_SwitchCount = 99;
    cfg().Opt_ColorText =
        colourText(3, QStringLiteral("FF0000"), QStringLiteral("01000"), QString(), QStringLiteral("0007"));
    QM__PlayBack dlg;
    EXPECT_EQ(dlg.windowTitle(), QM_ProPlay_Lang_Text(2615));
    EXPECT_EQ(dlg.size(), QSize(278, 80));
    EXPECT_EQ(dlg.ComboWin(0)->count(), 5);
    EXPECT_EQ(dlg.ComboWin(1)->count(), 61);
    EXPECT_EQ(dlg.ComboWin(0)->currentIndex(), 3);
    EXPECT_EQ(dlg.ComboWin(1)->currentText(), QStringLiteral("7"));
    EXPECT_FALSE(dlg.ComboWin(1)->isEnabled());
    EXPECT_EQ(timers().Back_SwitchTime, 7);
    EXPECT_EQ(timers().Back_SwitchCount, 7);
    EXPECT_EQ(dlg.CmdWin_Color(), 0xFF0000);
    EXPECT_EQ(dlg.CmdWin()->toolTip(), QM_ProPlay_Lang_Text(518));
    // No pictures: the mode list is off and the button says what it is for.
    EXPECT_FALSE(dlg.ComboWin(0)->isEnabled());
    EXPECT_EQ(dlg.SSCmdPic()->toolTip(), QM_ProPlay_Lang_Text(521));
    EXPECT_EQ(sys().Sys_Loading, -1);

    // A mode beyond the list selects the first; three pictures are counted,
    // one is named.
    cfg().Opt_ColorText = colourText(9, QStringLiteral("FF"), QStringLiteral("00000"),
                                     QStringLiteral("003/a.png\x01/b.png\x01/c.png"));
    dlg.LIST_UpDn();
    EXPECT_EQ(dlg.ComboWin(0)->currentIndex(), 0);
    EXPECT_TRUE(dlg.ComboWin(0)->isEnabled());
    EXPECT_EQ(dlg.SSCmdPic()->toolTip(), QM_ProPlay_Lang_Text(521) + QStringLiteral("3"));
    cfg().Opt_ColorText =
        colourText(0, QStringLiteral("FF"), QStringLiteral("00000"), QStringLiteral("001/p/a.png"));
    dlg.LIST_UpDn();
    EXPECT_EQ(dlg.SSCmdPic()->toolTip(), QStringLiteral("/p/a.png"));
}

TEST_F(PlayBackTest, ColourPickerWritesColumnsSixteenToTwentyEight)
{
    QWidget ws;
    ws.resize(100, 60);
    ws.show();
    Form_Play_Back *back = Play_Back_Show(&ws);
    cfg().Opt_ColorText =
        colourText(0, QStringLiteral("FF0000"), QStringLiteral("01000"), QStringLiteral("001x"));
    QM__PlayBack dlg;
    std::vector<ColorPick> seen;
    bool choose = true;
    playBack().LIST_Show = [&](ColorPick &p) {
        seen.push_back(p);
        if (!choose)
            return false;
        p.Color_Value = 0xFF;
        p.Color_Mode = 3;
        p.Color_Show = 2;
        p.Color_Check = 1;
        return true;
    };
    // Cancelled: nothing changes, nothing repaints.
    choose = false;
    const QString before = cfg().Opt_ColorText;
    int prints = playBack().Print_Count;
    dlg.CmdWin_Click();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Color_Value, 0xFF0000);
    EXPECT_EQ(seen[0].Color_Mode, 1);
    EXPECT_EQ(seen[0].Color_Show, 0);
    EXPECT_EQ(seen[0].Color_Check, 0);
    EXPECT_EQ(cfg().Opt_ColorText, before);
    EXPECT_EQ(playBack().Print_Count, prints);
    EXPECT_EQ(dlg.CmdWin_Color(), 0xFF0000);

    // Chosen: the columns, the button and the background follow.
    choose = true;
    dlg.CmdWin_Click();
    EXPECT_EQ(columns(cfg().Opt_ColorText, 16, 13), QStringLiteral("FF      03021"));
    EXPECT_EQ(cfg().Opt_ColorText.left(15), before.left(15));
    EXPECT_EQ(cfg().Opt_ColorText.mid(28), before.mid(28));
    EXPECT_EQ(dlg.CmdWin_Color(), 0xFF);
    EXPECT_GT(playBack().Print_Count, prints);
    PictureBox want(100, 60);
    FormBack_Print_Color(cfg().Opt_ColorText, want);
    EXPECT_EQ(back->PicPrint().image(), want.image()); // red circles from white to black

    // While the dialog loads, a click is ignored.
    sys().Sys_Loading = 0;
    dlg.CmdWin_Click();
    sys().Sys_Loading = -1;
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PlayBackTest, ListsWriteTheModeAndTheSwitchTime)
{
    QWidget ws;
    ws.resize(100, 60);
    ws.show();
    Play_Back_Show(&ws);
    cfg().Opt_ColorText =
        colourText(0, QStringLiteral("FF"), QStringLiteral("00000"), QStringLiteral("001x"));
    QM__PlayBack dlg;
    timers().Back_SwitchCount = 4;
    dlg.ComboWin(0)->setCurrentIndex(2);
    int prints = playBack().Print_Count;
    dlg.ComboWin_Click(0);
    EXPECT_EQ(columns(cfg().Opt_ColorText, 3, 1), QStringLiteral("2"));
    EXPECT_GT(playBack().Print_Count, prints);
    dlg.ComboWin(1)->setCurrentIndex(45);
    prints = playBack().Print_Count;
    dlg.ComboWin_Click(1);
    EXPECT_EQ(columns(cfg().Opt_ColorText, 4, 4), QStringLiteral("0045"));
    EXPECT_EQ(playBack().Print_Count, prints); // no repaint
    EXPECT_EQ(timers().Back_SwitchCount, 4);   // the countdown is not touched
}

TEST_F(PlayBackTest, PictureButtonTakesTheChoosersList)
{
    QWidget ws;
    ws.resize(120, 80);
    ws.show();
    Form_Play_Back *back = Play_Back_Show(&ws);
    cfg().Opt_ColorText = colourText(1, QStringLiteral("FF"), QStringLiteral("00000"));
    QM__PlayBack dlg;
    const QString pic = save(QStringLiteral("p.png"), solid(8, 8, qRgb(0, 255, 0)));
    std::vector<QString> asked;
    QString answer = QStringLiteral("001") + pic;
    menuCmdHooks().QM_FileChoose = [&](const QString &filter, const QString &title, const QString &name) {
        asked.push_back(filter);
        asked.push_back(title);
        asked.push_back(name);
        return answer;
    };
    dlg.SSCmdPic_Click();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[0].startsWith(QM_ProPlay_Lang_Text(548) + QStringLiteral("(*.bmp;")));
    EXPECT_EQ(asked[1], QM_ProPlay_Lang_Text(549));
    EXPECT_TRUE(asked[2].isEmpty());
    EXPECT_EQ(cfg().Opt_ColorText.mid(50), answer);
    EXPECT_EQ(cfg().Opt_ColorText.size(), 50 + answer.size());
    EXPECT_TRUE(dlg.ComboWin(0)->isEnabled());
    EXPECT_EQ(dlg.SSCmdPic()->toolTip(), pic);
    EXPECT_EQ(back->PicPrint().point(60, 40), 0x00FF00);

    // Cancel (the chooser gives back the old list): nothing changes.
    const QString before = cfg().Opt_ColorText;
    const int prints = playBack().Print_Count;
    answer = before.mid(50);
    dlg.SSCmdPic_Click();
    EXPECT_EQ(asked.back(), before.mid(50));
    EXPECT_EQ(cfg().Opt_ColorText, before);
    EXPECT_EQ(playBack().Print_Count, prints);
}

TEST_F(PlayBackTest, CloseByTheUserHides)
{
    QWidget parent;
    QM__PlayBack *dlg = IDD_QM_PlayBack(&parent);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(playBack().dialog, dlg); // kept, shown again on the next opening
    EXPECT_EQ(IDD_QM_PlayBack(&parent), dlg);
    EXPECT_TRUE(dlg->isVisible());
}

// Until the colour picker is there a plain colour dialog stands in: its
// cancel changes nothing, its choice writes the colour and keeps the gradient.
TEST_F(PlayBackTest, ColourDialogStandsInForThePicker)
{
    cfg().Opt_ColorText = colourText(0, QStringLiteral("FF0000"), QStringLiteral("01000"));
    QM__PlayBack dlg;
    const QString before = cfg().Opt_ColorText;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        seen = d != nullptr;
        if (d) {
            EXPECT_EQ(d->currentColor(), QColor(0, 0, 255));
            d->reject();
        }
    });
    dlg.CmdWin_Click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(cfg().Opt_ColorText, before);

    seen = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        seen = d != nullptr;
        if (d) {
            d->setCurrentColor(QColor(0, 255, 0));
            d->accept();
        }
    });
    dlg.CmdWin_Click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(columns(cfg().Opt_ColorText, 16, 13), QStringLiteral("FF00    01000"));
    EXPECT_EQ(dlg.CmdWin_Color(), 0xFF00);
}

// A colour text shorter than its 50 columns: a cancel leaves it as it is,
// a choice fills it with blanks before the picture list.
TEST_F(PlayBackTest, ShortColourTextIsFilledOnlyWhenWritten)
{
    cfg().Opt_ColorText = QStringLiteral("  1");
    QM__PlayBack dlg;
    playBack().LIST_Show = [](ColorPick &) { return false; };
    menuCmdHooks().QM_FileChoose = [](const QString &, const QString &, const QString &name) { return name; };
    dlg.CmdWin_Click();
    dlg.SSCmdPic_Click();
    EXPECT_EQ(cfg().Opt_ColorText, QStringLiteral("  1"));
    menuCmdHooks().QM_FileChoose = [](const QString &, const QString &, const QString &) {
        return QStringLiteral("001/p/a.png");
    };
    dlg.SSCmdPic_Click();
    EXPECT_EQ(cfg().Opt_ColorText, QStringLiteral("  1") + QString(47, u' ') + QStringLiteral("001/p/a.png"));
}

} // namespace
