// The web page, program and capture editor windows opened through the
// item-editor chooser and driven with QTest: typed text and clicks reach the
// item, loading leaves the layout unmodified, the capture window's lists
// come from a fake grabber, and the close box only hides.
#include "editor/media/captureedit.h"
#include "editor/media/tests/webprog_fixture.h"
#include "editor/media/webprog_ui.h"
#include "hosted/grabber.h"
#include "mainwin/config.h"
#include "mainwin/screenlist.h"
#include "screens/itemchooser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace qm;
using namespace qm::editor;
using namespace webprog_test;

namespace {

class WebProgWindow : public EditorFixture {
protected:
    // Prepares the item, then opens its editor through the chooser as the program does. The
    // editors are installed before the chooser is called, and the kind shown is cleared so that no
    // kind left from before counts as already open.
    void Open(const char *kind, ItemHook hook)
    {
        Prepare(kind, hook);
        itemFrame().hooks.Parent_Window = [this]() -> QWidget * { return &main; };
        mainwin::view().Cur_FileKindShown.clear();
        WebProg_Install();
        mainwin::ConfigState &c = mainwin::cfg();
        screens::Win_Opt_Tools(1, {mainwin::view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop});
    }
    // The cast is not checked, so W has to be the window class that belongs to the editor asked
    // for.
    template <class W> W *Window(screens::ItemEditor e)
    {
        return static_cast<W *>(ItemFrame_Window(e, false));
    }
    QWidget main;
};

TEST_F(WebProgWindow, WebPageWindowWritesTypedAddressAndPositions)
{
    Open("13", ItemHook::Web);
    auto *w = Window<WebEditWindow>(screens::ItemEditor::IEWeb);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QM_ProPlay_Lang_Text(951));
    EXPECT_EQ(modified(), 0);
    // isVisibleTo asks for the frame's own state within the window. It is hidden at first because
    // the whole-window flag is off.
    EXPECT_FALSE(w->frame2->isVisibleTo(w));

    w->address->clear();
    QTest::keyClicks(w->address, s("http://example.org/"));
    EXPECT_EQ(item().FilePath, s("http://example.org/"));
    EXPECT_TRUE(item().FileTitle.isEmpty());
    // Each key is a change of its own, yet the value stays 1: it is a mark, not a count.
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(previews + redraws, 0);
    QTest::keyClick(w->address, Qt::Key_Return);
    EXPECT_EQ(previews, 1);

    // Selecting first makes the typed text replace the number shown instead of being added to it.
    // The steps on the way ("-", "-1") are written as well; only the last one is checked.
    w->xy[0]->selectAll();
    QTest::keyClicks(w->xy[0], s("-12"));
    EXPECT_EQ(info(31, 5), s("-0012"));

    QTest::mouseClick(w->check[0], Qt::LeftButton);
    EXPECT_EQ(info(51, 1), s("1"));
    EXPECT_TRUE(w->frame2->isVisibleTo(w));
    EXPECT_FALSE(w->xy[0]->isEnabled());
    EXPECT_EQ(previews + redraws, 2); // drawn once more (the name is empty since the address changed)

    // The close box hides and the kind shown is cleared.
    w->close();
    // The window can still be asked after close() because closing hides it and does not delete it.
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(mainwin::view().Cur_FileKindShown.isEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(WebProgWindow, ProgramWindowStoresPlacementAndCommand)
{
    Open("17", ItemHook::Program);
    auto *w = Window<OrderEditWindow>(screens::ItemEditor::Order);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->combo[0]->count(), 4);
    EXPECT_EQ(w->combo[0]->currentIndex(), 0);
    EXPECT_EQ(modified(), 0);
    QTest::keyClicks(w->command, s("/usr/bin/xeyes"));
    EXPECT_EQ(item().FilePath, s("/usr/bin/xeyes"));
    w->combo[0]->setCurrentIndex(3);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself.
    emit w->combo[0]->activated(3);
    EXPECT_EQ(info(73, 1), s("3"));
    EXPECT_EQ(previews + redraws, 1);
    // Choosing a placement next to it must leave the process number in columns 63-72 blank.
    EXPECT_EQ(info(63, 10).trimmed(), QString());
}

TEST_F(WebProgWindow, CaptureWindowListsTheFakeGrabberOnPreview)
{
    Open("12", ItemHook::Capture);
    ControlForm &form = Screen_Form(1, Form_Canvas);
    WinContainer *box = form.addContainer(1, 0);
    renderState().hooks.Host_Create = [](HostKind, ControlForm &, const QString &) {
        auto g = std::make_unique<hosted::FakeGrabber>();
        // One device name per line: two cameras and one microphone, which gives the list lengths
        // expected below.
        g->videoDevices = s("Cam A\r\nCam B\r\n");
        g->audioDevices = s("Mic\r\n");
        return std::unique_ptr<HostedControl>(std::move(g));
    };
    // Makes the fake grabber now, so that the window finds one when it looks through the control
    // set filled in next.
    box->WinTVBox.control();
    WinControlSet &set = Win_Controls(0, 1, 1);
    set.WinBox = box;
    set.WinTVBox = &box->WinTVBox;

    auto *w = Window<CaptureEditWindow>(screens::ItemEditor::Capture);
    ASSERT_NE(w, nullptr);
    w->LIST_UpDn();
    EXPECT_EQ(w->comboPlay[3]->count(), 101);
    EXPECT_EQ(w->mode->count(), 7);
    // Loading alone does not ask the grabber for its devices. The list stays empty until the
    // preview button is clicked, and then holds both cameras.
    EXPECT_EQ(w->comboPlay[0]->count(), 0);
    QTest::mouseClick(w->ok[0], Qt::LeftButton);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(w->comboPlay[0]->count(), 2);
    EXPECT_EQ(w->comboPlay[0]->currentIndex(), 0);
    w->comboPlay[0]->setCurrentIndex(1);
    emit w->comboPlay[0]->activated(1);
    EXPECT_EQ(info(41, 2), s("01"));
    // The choice goes two ways: as "01" into the item and at once into the running grabber.
    EXPECT_EQ(static_cast<hosted::FakeGrabber *>(hosted::Grabber_Of(&box->WinTVBox))->videoDevice, 1);
    EXPECT_EQ(modified(), 1);
    // The control set and the factory are shared state, so both are put back for whatever runs
    // next.
    set = WinControlSet{};
    renderState().hooks.Host_Create = nullptr;
}

} // namespace
