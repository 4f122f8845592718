// The item-editor chooser as a state machine: one row per selection, with
// the editor calls it makes, the kind shown and the place kept.
#include "screens/itemchooser.h"

#include "layout/layoutmodel.h"
#include "render/controls.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace qm;
using namespace qm::screens;

namespace {

// Replaces three editors with recorders that write their calls to log, and lays out one page of
// nine windows for the chooser to select from. The chooser reads and updates shown, left and top
// through the ChooserPlace built from them, so the tests can look at its state directly after a
// call.
class ItemChooserTest : public ::testing::Test {
protected:
    QStringList log;
    QString shown;
    // The place where the first editor opens; the first step expects it back as "move 100 200".
    int32_t left = 100, top = 200;

    void SetUp() override
    {
        // The layout is shared state that the chooser reads too, so the tests select an item by
        // setting its Cur_ fields before a call.
        LayoutState &st = layout();
        st.Cur_Screen = 1;
        st.Cur_Page = 1;
        // Window kinds: 0 two texts, 1 rich text, 2 no item, 3 graphic, 4 blank
        // kind, 5 chart, 6 table text, 7 Word (no editor yet), 8 unknown kind.
        const char *kinds[] = {"01", "02", nullptr, "11", "  ", "20", "19", "05", "99"};
        st.Page_WinCount(1, 1) = 9;
        for (int w = 0; w < 9; ++w) {
            // Window 2 is skipped, so it gets no item count and no record; it stands for a window
            // without items.
            if (!kinds[w])
                continue;
            // Window 0 gets two items, so a step can change the item while window and kind stay
            // the same.
            st.Win_FileCount(w, 1, 1) = w == 0 ? 2 : 1;
            // The kind is the first two characters of the item record, "01" in "010000"; the zeros
            // only fill the columns behind it.
            for (int f = 0; f < st.Win_FileCount(w, 1, 1); ++f)
                st.Page_Rec(1, 1).FileInfo(itemSlot(f, w)) =
                    QString::fromLatin1(kinds[w]) + QStringLiteral("0000");
        }
        // The fractions test the rounding of a kept place: 1500.4 becomes 1500 and 3000.6 becomes
        // 3001, so cutting off the fraction would fail.
        fill(ItemEditor::Font, "Font", QPointF(1500.4, 3000.6));
        // Exact halves go to the even number here: 4500.5 is kept as 4500 and 6000.5 as 6000.
        // Rounding halves up would give 4501 and 6001 and break the steps after the Rtf editor
        // closes.
        fill(ItemEditor::Rtf, "Rtf", QPointF(4500.5, 6000.5));
        fill(ItemEditor::Table, "Table", QPointF(7000, 8000));
        // An error message lands in the same log, so an unexpected one makes the comparison of the
        // calls fail.
        itemChooser().Error_Box = [this](const QString &t) { log << QStringLiteral("error ") + t; };
    }

    // Fills one editor entry with recorders. Kinds whose editor is not filled here, such as 05
    // with Word, serve as the editors that are not there yet.
    void fill(ItemEditor e, const char *name, QPointF at)
    {
        const QString n = QString::fromLatin1(name);
        ItemEditorEntry &en = ItemEditor_Entry(e);
        // Held by shared pointer because show, hide and visible must see the same flag after this
        // function has returned.
        auto visible = std::make_shared<bool>(false);
        en.show = [this, n, visible] {
            *visible = true;
            log << n + QStringLiteral(".show");
        };
        en.hide = [this, n, visible] {
            *visible = false;
            log << n + QStringLiteral(".hide");
        };
        // Only records the call. The place reported by position stays fixed, so Font, though moved
        // to 100 200, is kept as 1500 3001 when it closes.
        en.move = [this, n](int32_t l, int32_t t) { log << n + QStringLiteral(".move %1 %2").arg(l).arg(t); };
        en.position = [at] { return at; };
        // Lets the chooser find out that an editor is hidden already; the last step of the state
        // machine depends on it.
        en.visible = [visible] { return *visible; };
        en.LIST_UpDn = [this, n] { log << n + QStringLiteral(".load"); };
        en.raise = [this, n] { log << n + QStringLiteral(".raise"); };
        en.added = [this, n](int16_t step, const QString &text, int16_t size, int32_t colour) {
            log << n + QStringLiteral(".added %1 %2 %3 %4").arg(step).arg(text).arg(size).arg(colour);
        };
    }

    void call(int16_t mode) { Win_Opt_Tools(mode, ChooserPlace{shown, left, top}); }
};

} // namespace

// The steps form one sequence: each starts with the shown kind, place and loaded pair left by the
// one before. Moving, adding or removing a step changes what the later ones must expect.
TEST_F(ItemChooserTest, StateMachine)
{
    struct Step {
        const char *name;
        int16_t win, file, mode;
        const char *fileKind; // Cur_FileKind afterwards
        const char *shown;    // Cur_FileKindShown afterwards
        // The exact calls in their order; an empty list means that no editor may be touched.
        QStringList calls;
        int32_t left, top;             // the place kept afterwards
        // Stays as it was when a step loads nothing: the graphic, the chart and the kind without
        // an editor keep the earlier pair.
        int16_t dialogWin, dialogFile; // the pair last loaded
    };
    const QString F = QStringLiteral("Font"), R = QStringLiteral("Rtf"), T = QStringLiteral("Table");
    auto c = [](const QString &ed, const char *what) { return ed + QLatin1Char('.') + QLatin1String(what); };
    // Opening a hidden editor gives move, show, show, load, raise; one already open is shown, and
    // loaded and raised only if window or item changed. On a change of kind the old editor is
    // hidden and its place passed on: Font at 1500.4, 3000.6 closes, so Rtf moves to 1500 3001.
    // The place outlasts steps without an editor: Table closes for the chart at 7000 8000, and two
    // steps later Font opens there.
    const Step steps[] = {
        {"a text item opens the text editor at the kept place",
         0,
         0,
         1,
         "01",
         "01",
         {c(F, "move 100 200"), c(F, "show"), c(F, "show"), c(F, "load"), c(F, "raise")},
         100,
         200,
         0,
         0},
        {"the same window and item again: shown, not reloaded",
         0,
         0,
         1,
         "01",
         "01",
         {c(F, "show")},
         100,
         200,
         0,
         0},
        {"another item of the same kind reloads in place",
         0,
         1,
         1,
         "01",
         "01",
         {c(F, "show"), c(F, "load"), c(F, "raise")},
         100,
         200,
         0,
         1},
        {"another kind hides the old editor and opens at its place",
         1,
         0,
         1,
         "02",
         "02",
         {c(F, "hide"), c(R, "move 1500 3001"), c(R, "show"), c(R, "show"), c(R, "load"), c(R, "raise")},
         1500,
         3001,
         1,
         0},
        {"a window without items closes the editor", 2, 0, 1, "", "", {c(R, "hide")}, 4500, 6000, 1, 0},
        {"a graphic opens nothing", 3, 0, 1, "11", "11", {}, 4500, 6000, 1, 0},
        {"a text after the graphic opens at the remembered place",
         0,
         0,
         1,
         "01",
         "01",
         {c(F, "move 4500 6000"), c(F, "show"), c(F, "show"), c(F, "load"), c(F, "raise")},
         4500,
         6000,
         0,
         0},
        {"a blank kind is text",
         4,
         0,
         1,
         "01",
         "01",
         {c(F, "show"), c(F, "load"), c(F, "raise")},
         4500,
         6000,
         4,
         0},
        {"a table text opens the table editor",
         6,
         0,
         1,
         "19",
         "19",
         {c(F, "hide"), c(T, "move 1500 3001"), c(T, "show"), c(T, "show"), c(T, "load"), c(T, "raise")},
         1500,
         3001,
         6,
         0},
        {"a chart closes the table editor and opens none",
         5,
         0,
         1,
         "20",
         "20",
         {c(T, "hide")},
         7000,
         8000,
         6,
         0},
        {"a kind whose editor is not there yet acts like a graphic",
         7,
         0,
         1,
         "05",
         "05",
         {},
         7000,
         8000,
         6,
         0},
        {"then a text opens at the place kept",
         0,
         1,
         1,
         "01",
         "01",
         {c(F, "move 7000 8000"), c(F, "show"), c(F, "show"), c(F, "load"), c(F, "raise")},
         7000,
         8000,
         0,
         1},
        {"mode 0 closes", 0, 1, 0, "01", "", {c(F, "hide")}, 1500, 3001, 0, 1},
        {"mode 0 with nothing open only sets the kind", 1, 0, 0, "02", "", {}, 1500, 3001, 0, 1},
        {"an unknown kind opens none", 8, 0, 1, "99", "99", {}, 1500, 3001, 0, 1},
        {"a text after an unknown kind: the text editor, hidden already, is not hidden again",
         0,
         0,
         1,
         "01",
         "01",
         {c(F, "move 1500 3001"), c(F, "show"), c(F, "show"), c(F, "load"), c(F, "raise")},
         1500,
         3001,
         0,
         0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        log.clear();
        // Reset so that the 2 expected below must come from this call, even when the mode is 0 or
        // no editor opens.
        renderState().Cur_OptTab = 0;
        layout().Cur_Win = s.win;
        layout().Cur_File = s.file;
        call(s.mode);
        EXPECT_EQ(renderState().Cur_OptTab, 2);
        EXPECT_EQ(layout().Cur_FileKind, QString::fromLatin1(s.fileKind));
        EXPECT_EQ(shown, QString::fromLatin1(s.shown));
        // Compares order and count as well, so a second load or a needless hide fails.
        EXPECT_EQ(log, s.calls);
        EXPECT_EQ(left, s.left);
        EXPECT_EQ(top, s.top);
        EXPECT_EQ(itemChooser().Opt_DialogWin, s.dialogWin);
        EXPECT_EQ(itemChooser().Opt_DialogFile, s.dialogFile);
    }
}

TEST_F(ItemChooserTest, OpeningAndClosingTables)
{
    struct Row {
        const char *kind;
        ItemEditor opens, closes;
    };
    // Opening and closing are separate tables that differ in the last two rows: 20 and an unknown
    // kind open nothing but close Font. That is why the state machine's last step may ask for Font
    // to be hidden while it is hidden already. An empty or blank kind counts as text in both.
    const Row rows[] = {
        {"01", ItemEditor::Font, ItemEditor::Font},   {"", ItemEditor::Font, ItemEditor::Font},
        {" ", ItemEditor::Font, ItemEditor::Font},    {"02", ItemEditor::Rtf, ItemEditor::Rtf},
        {"03", ItemEditor::Rtf, ItemEditor::Rtf},     {"04", ItemEditor::Font, ItemEditor::Font},
        {"05", ItemEditor::Word, ItemEditor::Word},   {"06", ItemEditor::Excel, ItemEditor::Excel},
        {"07", ItemEditor::Avi, ItemEditor::Avi},     {"08", ItemEditor::Avi, ItemEditor::Avi},
        {"09", ItemEditor::Avi, ItemEditor::Avi},     {"10", ItemEditor::Time, ItemEditor::Time},
        {"11", ItemEditor::None, ItemEditor::None},   {"12", ItemEditor::Capture, ItemEditor::Capture},
        {"13", ItemEditor::IEWeb, ItemEditor::IEWeb}, {"14", ItemEditor::Table, ItemEditor::Table},
        {"15", ItemEditor::Point, ItemEditor::Point}, {"16", ItemEditor::Access, ItemEditor::Access},
        {"17", ItemEditor::Order, ItemEditor::Order}, {"18", ItemEditor::Font, ItemEditor::Font},
        {"19", ItemEditor::Table, ItemEditor::Table}, {"20", ItemEditor::None, ItemEditor::Font},
        {"x9", ItemEditor::None, ItemEditor::Font},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(ItemEditor_Opening(QString::fromLatin1(r.kind)), r.opens);
        EXPECT_EQ(ItemEditor_Closing(QString::fromLatin1(r.kind)), r.closes);
    }
}

TEST_F(ItemChooserTest, WildSelectionsAreTrappedOrHarmless)
{
    // Each row is page, file, window. The first number does double duty: a negative one is used as
    // the page, and 99 stands for screen 999; otherwise both are 1. So {0, 40, 0} is a file number
    // far beyond the two items of window 0.
    const int16_t wild[][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, 99}, {0, 0, -5}, {99, 0, 0}, {0, 40, 0}};
    for (const auto &w : wild) {
        layout().Cur_Page = w[0] < 0 ? w[0] : 1;
        layout().Cur_Screen = w[0] == 99 ? 999 : 1;
        layout().Cur_Win = w[2];
        layout().Cur_File = w[1];
        log.clear();
        call(1);
        // The loop asks just that the call returns and still selects the tab; which kind is shown
        // is left open.
        EXPECT_EQ(renderState().Cur_OptTab, 2);
    }
    // A selection outside the layout has no item: the editor is closed.
    layout().Cur_Screen = 1;
    // Back to a valid text item first, so that shown holds "01" and the empty value after window
    // 99 proves a change.
    layout().Cur_Page = 1;
    layout().Cur_Win = 0;
    layout().Cur_File = 0;
    call(1);
    EXPECT_EQ(shown, QStringLiteral("01"));
    layout().Cur_Win = 99;
    call(1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(layout().Cur_FileKind.isEmpty());
}

// The adder opens the new item's editor where it stands, reloads it, lets it
// take its step and leaves the chooser holding it: the next follow of the
// same item does not reload it again, a kind without an editor opens nothing.
TEST_F(ItemChooserTest, TheAdderOpensTheNewItemsEditorInPlace)
{
    layout().Cur_Win = 1;
    layout().Cur_File = 0;
    // The step, text, size and colour are handed on to the editor's added callback unchanged, as
    // the log entry shows.
    ItemEditor_OpenAdded(QStringLiteral("02"), 2, QStringLiteral("Enter the word"), 23, 16777215,
                         ChooserPlace{shown, left, top});
    // No move call: unlike a normal opening, the editor stays where it is. The load comes before
    // added, so the step works on the new item's data.
    EXPECT_EQ(log, (QStringList{QStringLiteral("Rtf.show"), QStringLiteral("Rtf.load"),
                                QStringLiteral("Rtf.added 2 Enter the word 23 16777215")}));
    EXPECT_EQ(shown, QStringLiteral("02"));
    EXPECT_EQ(left, 100); // the place editors open at stays
    log.clear();
    // A normal follow of the same window and item finds the kind and the loaded pair already set,
    // so it gives a single show.
    call(1);
    EXPECT_EQ(log, QStringList{QStringLiteral("Rtf.show")});

    log.clear();
    layout().Cur_Win = 7;
    ItemEditor_OpenAdded(QStringLiteral("05"), 0, QString(), 0, 0, ChooserPlace{shown, left, top});
    EXPECT_TRUE(log.isEmpty());
    // Win_Opt_Tools would set the shown kind to "05" here; the adder leaves "02" in place, so the
    // chooser still knows that the Rtf editor is the open one.
    EXPECT_EQ(shown, QStringLiteral("02"));
}
