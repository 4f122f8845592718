// A small item editor built on the frame, opened through the item-editor
// chooser and driven with QTest: it opens at the shared place, loads the
// current item with the guard down, writes a typed name into the item, hides
// when its close box is used (keeping its place), unloads when the program
// ends, and follows a language switch.
#include "editor/frame/itemframe.h"

#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/config.h"
#include "mainwin/menucmds.h"
#include "mainwin/screenlist.h"
#include "screens/itemchooser.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/layoutfixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace qm;
using namespace qm::editor;

namespace {

// Decodes the literal as UTF-8, which the Chinese caption in the language test depends on.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// The sample: a caption (text 701) and one box showing the item's name.
class SampleEditor : public ItemFrame {
public:
    explicit SampleEditor(QWidget *parent) : ItemFrame(QStringLiteral("QM_Sample_Edit"), parent)
    {
        auto *l = new QVBoxLayout(this);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("TextWordFile"));
        l->addWidget(name);
        // The pattern of a handler: leave while loading, otherwise write into the current item and
        // call Item_Written inside the trap. The trap turns an exception into a message through
        // Error_Box instead of letting it escape into Qt's signal code.
        connect(name, &QLineEdit::textChanged, this, [this](const QString &t) {
            if (Editor_Loading())
                return;
            Editor_Trap([&] {
                Current_Item().FileTitle = t;
                Item_Written();
            });
        });
    }

    QLineEdit *name = nullptr;
    int loads = 0, captions = 0, fills = 0;
    bool failLoad = false;
    // Kept as values, not as a flag, so that a test can check both the number of loads and the
    // guard's value in each.
    std::vector<int16_t> loadingSeen; // Sys_Loading during each load

protected:
    void Texts_Show() override
    {
        ++captions;
        setWindowTitle(QM_ProPlay_Lang_Text(701));
    }
    // Runs when the window is made, not at each load: after a second item is opened the count is
    // still 1.
    void Lists_Fill() override
    {
        ++fills;
        // At 15 twips to the pixel this gives 6500 / 15 = 433.3, so 433, and 3400 / 15 = 226.7, so
        // 227.
        sizeTwips(6500, 3400);
    }
    void Item_Show() override
    {
        ++loads;
        loadingSeen.push_back(sys().Sys_Loading);
        name->setText(Current_Item().FileTitle); // raises textChanged: the guard keeps it out
        // Thrown after the box has been filled, so a failed load still leaves the new item's name
        // in it. The load-error test types onto that text.
        if (failLoad)
            throw std::runtime_error("cannot load");
    }
};

class ItemFrameWindow : public ::testing::Test {
protected:
    // Lays out one window with two items of the same kind, "first" and "second". A test moves from
    // one to the other by setting Cur_File alone, and both use the one registered editor.
    void SetUp() override
    {
        lang().Sys_Lang[0] = 1033;
        LayoutState &lay = qm::test::oneScreenPage();
        lay.Page_WinCount(1, 1) = 1;
        lay.Win_FileCount(0, 1, 1) = 2;
        PageRecord &rec = lay.Page_Rec(1, 1);
        for (int f = 0; f < 2; ++f) {
            blankItem(rec, itemSlot(f, 0), lay);
            // Writes the kind code into columns 1 and 2. Both items need the same code, or the
            // second would not come back to the same window.
            setColumns(rec.FileInfo(itemSlot(f, 0)), 1, 2, s("01"));
        }
        rec.FileTitle(itemSlot(0, 0)) = s("first");
        rec.FileTitle(itemSlot(1, 0)) = s("second");
        lay.Cur_Win = 0;
        lay.Cur_File = 0;
        // Starts at 0 so that a 1 seen later can only come from a write made by the test.
        lay.Screen_Modified[1] = 0;

        mainwin::cfg().Opt_DialogLeft = 1500; // 100 pixels
        mainwin::cfg().Opt_DialogTop = 3000;  // 200 pixels
        // An empty kind means that no editor is shown, so the first open in each test is a real
        // one.
        mainwin::view().Cur_FileKindShown.clear();
        mainwin::menuCmdHooks().Item_Draw = [this](int16_t, int16_t, int16_t, int16_t) { ++draws; };
        itemFrame().hooks.Error_Box = [this](const QString &t) { errors.push_back(t); };
        itemFrame().hooks.Parent_Window = [this]() -> QWidget * { return &main; };

        // The factory counts its calls in made, which tells a reused window from a new one. The
        // last member, the adder's step, stays null here; the adder test registers its own.
        ItemFrame_Register({screens::ItemEditor::Font, QStringLiteral("QM_Sample_Edit"),
                            [this](QWidget *parent) {
                                ++made;
                                return new SampleEditor(parent);
                            },
                            nullptr});
    }

    // Reads the kind and the place afresh at each call, so a place stored by an earlier close is
    // the one used by the next open.
    static void open()
    {
        mainwin::ConfigState &c = mainwin::cfg();
        screens::Win_Opt_Tools(1, {mainwin::view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop});
    }
    // Passing false asks for the window without making it, so this gives null before the first
    // open and after an unload. The cast holds because both factories registered under this id
    // make a SampleEditor.
    static SampleEditor *editor()
    {
        return static_cast<SampleEditor *>(ItemFrame_Window(screens::ItemEditor::Font, false));
    }

    // Parent of the editor window. Qt deletes children along with their parent, so no editor
    // outlives its test.
    QWidget main;
    int made = 0;
    int draws = 0;
    std::vector<QString> errors;
};

TEST_F(ItemFrameWindow, OpensThroughTheChooserAtTheSharedPlace)
{
    EXPECT_EQ(editor(), nullptr); // made on first use only
    open();
    SampleEditor *ed = editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->parentWidget(), &main);
    EXPECT_TRUE(ed->windowFlags() & Qt::Tool);
    EXPECT_FALSE(ed->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(ed->pos(), QPoint(100, 200));
    EXPECT_EQ(ed->size(), QSize(433, 227));          // 6500 x 3400 twips
    EXPECT_EQ(ed->minimumSize(), ed->maximumSize()); // a fixed border
    EXPECT_EQ(ed->windowTitle(), s("Text Window"));
    EXPECT_EQ(mainwin::view().Cur_FileKindShown, s("01"));

    // Loaded with the guard down, which is up again afterwards.
    EXPECT_EQ(ed->loads, 1);
    // One load, and the guard was 0 during it; -1 is its value when handlers may write.
    EXPECT_EQ(ed->loadingSeen, (std::vector<int16_t>{0}));
    EXPECT_EQ(sys().Sys_Loading, -1);
    EXPECT_EQ(ed->name->text(), s("first"));
    EXPECT_EQ(layout().Screen_Modified[1], 0); // loading never marks modified
    EXPECT_EQ(draws, 0);

    // Another item of the same kind: the same window, loaded again.
    layout().Cur_File = 1;
    open();
    EXPECT_EQ(editor(), ed);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(ed->fills, 1);
    EXPECT_EQ(ed->name->text(), s("second"));
    // The same item again: not reloaded.
    open();
    // Two loads for three opens: one for "first", one for "second", none for the repeat.
    EXPECT_EQ(ed->loads, 2);
}

TEST_F(ItemFrameWindow, TypingWritesTheItemMarksAndRedraws)
{
    open();
    SampleEditor *ed = editor();
    ASSERT_NE(ed, nullptr);
    // Clearing "first" raises textChanged once and so counts as a write of an empty name. Each of
    // the four keys adds one more, which makes the five draws below.
    ed->name->clear();
    QTest::keyClicks(ed->name, s("News"));
    EXPECT_EQ(layout().Page_Rec(1, 1).FileTitle(itemSlot(0, 0)), s("News"));
    EXPECT_EQ(layout().Screen_Modified[1], 1);
    EXPECT_EQ(draws, 5); // the clear and four keys, each written and drawn
    EXPECT_TRUE(errors.empty());
}

TEST_F(ItemFrameWindow, CloseBoxHidesAndKeepsThePlace)
{
    open();
    // A QPointer turns null when its object is destroyed, so it can tell a hidden window from a
    // deleted one.
    QPointer<SampleEditor> ed = editor();
    ASSERT_TRUE(ed);
    ed->move(321, 123);
    // close() returns false when the window refuses the close event.
    EXPECT_TRUE(ed->close() == false); // the close is cancelled
    EXPECT_FALSE(ed->isVisible());
    EXPECT_TRUE(mainwin::view().Cur_FileKindShown.isEmpty());
    // The place is stored in twips, so 321 pixels become 4815 and 123 become 1845.
    EXPECT_EQ(mainwin::cfg().Opt_DialogLeft, 321 * 15);
    EXPECT_EQ(mainwin::cfg().Opt_DialogTop, 123 * 15);
    QApplication::processEvents();
    ASSERT_TRUE(ed); // hidden, not destroyed

    // Opened again: the same window, at the kept place, loaded anew.
    ed->move(0, 0);
    open();
    EXPECT_EQ(editor(), ed.data());
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(ed->isVisible());
    // The move to 0, 0 was made while the window was hidden and leaves no trace: opening applies
    // the stored place.
    EXPECT_EQ(ed->pos(), QPoint(321, 123));
    // Loaded again although the item is the same. The skip for an unchanged item applies only
    // while its editor is open.
    EXPECT_EQ(ed->loads, 2);
}

TEST_F(ItemFrameWindow, ProgramEndUnloadsAndTheNextUseMakesItAgain)
{
    open();
    QPointer<SampleEditor> ed = editor();
    ASSERT_TRUE(ed);
    ed->move(40, 60);
    ItemFrame_UnloadAll();
    EXPECT_EQ(mainwin::cfg().Opt_DialogLeft, 40 * 15);
    EXPECT_TRUE(mainwin::view().Cur_FileKindShown.isEmpty());
    // Deferred deletes normally wait for the event loop, which does not run here. Sending them by
    // hand destroys the window now, so the null check below can hold.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ed);
    EXPECT_EQ(editor(), nullptr);
    open();
    EXPECT_EQ(made, 2);
    ASSERT_NE(editor(), nullptr);
    // The unload stored 600 and 900 twips, which the new window turns back into 40 and 60 pixels.
    EXPECT_EQ(editor()->pos(), QPoint(40, 60));
}

TEST_F(ItemFrameWindow, LoadErrorIsShownAndTheGuardComesBack)
{
    open();
    SampleEditor *ed = editor();
    ASSERT_NE(ed, nullptr);
    // Set after the first open, so only the next load fails. Cur_File must change as well, since
    // an unchanged item would not be loaded at all.
    ed->failLoad = true;
    layout().Cur_File = 1;
    open();
    EXPECT_EQ(errors, (std::vector<QString>{s("cannot load")}));
    EXPECT_EQ(sys().Sys_Loading, -1);
    // A handler still writes afterwards.
    QTest::keyClicks(ed->name, s("x"));
    // The box held "second" when the load threw, so the typed key gives "secondx". Had the guard
    // stayed at 0, the handler would have returned without writing.
    EXPECT_EQ(layout().Page_Rec(1, 1).FileTitle(itemSlot(1, 0)), s("secondx"));
}

TEST_F(ItemFrameWindow, TheAdderOpensItWhereItStandsAndTakesItsStep)
{
    std::vector<QString> steps;
    // Takes the place of the fixture's entry for the same id and adds a step function. This
    // factory does not count in made.
    ItemFrame_Register(
        {screens::ItemEditor::Font, QStringLiteral("QM_Sample_Edit"),
         [](QWidget *parent) { return new SampleEditor(parent); },
         [&steps](ItemFrame &w, int16_t step, const QString &text, int16_t size, int32_t colour) {
             auto &ed = static_cast<SampleEditor &>(w);
             // Records the load count at the moment of the step, which shows whether the item was
             // loaded before the step ran.
             steps.push_back(QStringLiteral("%1 %2 %3 %4 loads=%5")
                                 .arg(step)
                                 .arg(text)
                                 .arg(size)
                                 .arg(colour)
                                 .arg(ed.loads));
             if (step == 9)
                 throw std::runtime_error("step failed");
         }});
    open();
    SampleEditor *ed = editor();
    ASSERT_NE(ed, nullptr);
    ed->move(70, 80);
    mainwin::ConfigState &c = mainwin::cfg();
    const screens::ChooserPlace place{mainwin::view().Cur_FileKindShown, c.Opt_DialogLeft, c.Opt_DialogTop};
    layout().Cur_File = 1;
    screens::ItemEditor_OpenAdded(s("01"), 1, s("Enter the word"), 23, 255, place);
    EXPECT_EQ(ed->pos(), QPoint(70, 80)); // not moved
    EXPECT_EQ(ed->name->text(), s("second"));
    // loads=2 is the opening plus the adder's own load, so the step already sees the added item.
    EXPECT_EQ(steps, (std::vector<QString>{s("1 Enter the word 23 255 loads=2")}));
    // A failing step is shown through the trap; the guard stays up.
    screens::ItemEditor_OpenAdded(s("01"), 9, QString(), 0, 0, place);
    EXPECT_EQ(errors, (std::vector<QString>{s("step failed")}));
    EXPECT_EQ(sys().Sys_Loading, -1);
}

TEST_F(ItemFrameWindow, LanguageSwitchRecaptionsAndReloads)
{
    open();
    SampleEditor *ed = editor();
    ASSERT_NE(ed, nullptr);
    // Compared as differences below, so the test does not depend on how many calls the opening
    // itself took.
    const int loads = ed->loads, captions = ed->captions;
    // A language library with the caption in each language.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile lib(dir.filePath(s("qmplay.lang")));
    ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
    // One row of the library: the text number, then English, simplified and traditional Chinese,
    // split by tabs. Language 2 picks the simplified column, as the title check shows.
    lib.write("701\tText Window\t简单文本\t簡單文本\n");
    lib.close();
    lang().Sys_NetDll = lib.fileName();
    lang().Sys_IniPlay = dir.filePath(s("qmplay.ini"));
    sys().Sys_Started = -1;
    QM_ProPlay_Lang_Set(2);
    EXPECT_EQ(ed->captions, captions + 1);
    EXPECT_EQ(ed->loads, loads + 1);
    EXPECT_EQ(ed->windowTitle(), s("简单文本"));
    EXPECT_EQ(sys().Sys_Loading, -1);
    // The reload fills the name box again, but under the guard, so the switch does not count as an
    // edit.
    EXPECT_EQ(layout().Screen_Modified[1], 0);
}

} // namespace
