// The template data file: the shipped copy loads, and damaged copies are
// refused with an error that names the template and the row.

#include "editor/templates/geometry.h"
#include "services/lang.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::editor::templates;

namespace {

// The callers get their text from here and damage or copy it. The open is checked with EXPECT_TRUE
// because gtest's fatal assertions need a function that returns void. After a failed open the
// array is empty, and the damage tests then stop at their own ASSERT_GE on the search.
QByteArray shippedBytes()
{
    (void)shippedLoad(); // brings the compiled-in file in
    QFile f(QStringLiteral(":/qm/templates/templates.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The 1-based line of the first line holding `text` at or after `from`.
int lineOf(const QByteArray &bytes, const QByteArray &text, int from = 0)
{
    const int at = bytes.indexOf(text, from);
    return at < 0 ? -1 : int(bytes.left(at).count('\n')) + 1;
}

TEST(TemplateTable, TheShippedFileLoadsWithEveryTemplate)
{
    const LoadResult &l = shippedLoad();
    ASSERT_TRUE(l.tables) << l.error.toStdString();
    EXPECT_TRUE(l.error.isEmpty());
    // The expected number of slots, indexed by template number: template 0 has 1 slot, template 1
    // has 2 and template 19 has 9. A change to the shipped data file that alters a template's slot
    // count has to be repeated here.
    const int n[Template_Count] = {1, 2, 3, 3, 3, 4, 2, 3, 3, 3, 4, 5, 6, 8, 10, 4, 5, 7, 8, 9};
    for (int t = 0; t < Template_Count; ++t) {
        EXPECT_EQ(templateCount(t), n[t]) << "template " << t;
        for (int e : {2, 4, 6, 8})
            for (int k = 0; k < n[t]; ++k)
                EXPECT_NE(dragRule(*l.tables, t, e, k), nullptr) << t << " " << e << " " << k;
        // Slots count from 0, so index n[t] is one past the last and must give no rule. Edge 5 has
        // none either, even for slot 0, which exists in each template.
        EXPECT_EQ(dragRule(*l.tables, t, 4, n[t]), nullptr);
        EXPECT_EQ(dragRule(*l.tables, t, 5, 0), nullptr);
    }
    EXPECT_EQ(templateCount(20), 0);

    // The same bytes through a path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("templates.txt"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(shippedBytes());
    // Closing writes out what QFile still buffers; without it the load below could read a short
    // file.
    out.close();
    EXPECT_TRUE(loadTemplatesFile(path).tables);
    const LoadResult missing = loadTemplatesFile(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(missing.tables);
    EXPECT_FALSE(missing.error.isEmpty());
}

// One way to spoil the shipped text and the refusal expected for it. The text in find has to occur
// in the shipped file at or after the anchor, or the case stops at an ASSERT_GE.
struct Damage {
    const char *name;
    QByteArray find; // the first occurrence (after `after`) is replaced
    QByteArray replace;
    QByteArray after; // where to start looking ("" = the file's start)
    int template_;    // the template the error names
    bool atHeader;    // the error names the template's first line, not the damaged row
    int text;         // the text number of the reason
};

TEST(TemplateTable, DamagedCopiesAreRefusedNamingTemplateAndRow)
{
    const QByteArray good = shippedBytes();
    // Anchors such as "template 1 n" keep the trailing " n" so that they cannot match "template
    // 10" to "template 19". They are needed because the same row text may stand in an earlier
    // template. An example of a case: template 1 has two slots, 0 and 1, so renaming its slot 1 to
    // slot 2 goes one past the end and must be refused with text 30685.
    const Damage cases[] = {
        {"slot beyond n", "slot 1 | M + w", "slot 2 | M + w", "template 1 n", 1, false, 30685},
        {"slot beyond 30", "template 0 n 1", "template 0 n 32", "", 0, false, 30685},
        {"slot out of order", "slot 1 | M + w + G", "slot 0 | M + w + G", "template 1 n", 1, false, 30683},
        {"list of 12 entries", "| - | - | 0, 1, 2 | - | G' = 0",
         "| - | - | 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2 | - | G' = 0", "template 19 n", 19, false, 30686},
        {"list entry beyond n", "drag right | 0 | 1 | 0 |", "drag right | 0 | 2 | 0 |", "template 1 n", 1,
         false, 30685},
        {"unknown symbol", "round((W - G - 2M) / 2)", "round((W - Q - 2M) / 2)", "template 1 n", 1, false,
         30684},
        {"unknown function", "round((W - G - 2M) / 2)", "floor((W - G - 2M) / 2)", "template 1 n", 1, false,
         30684},
        {"unknown edge word", "drag right | 0 | 1 | 0", "drag rite | 0 | 1 | 0", "template 1 n", 1, false,
         30687},
        {"unknown adjustment", "| 1 | 0 | - | - | X reduced by G'", "| 1 | 0 | - | - | X halved",
         "template 1 n", 1, false, 30684},
        {"read back before written", "W - left(1) - M", "W - left(2) - M", "template 1 n", 1, false, 30684},
        {"quotient outside round", "| w | H - 2M", "| w | H / 2", "template 1 n", 1, false, 30683},
        {"pair not covered", "drag right | 1 | - | 1 | - | - | -\n", "", "template 1 n", 1, true, 30688},
        {"pair covered twice", "drag right | 1 | - | 1 | - | - | -\n",
         "drag right | 1, 1 | - | 1 | - | - | -\n", "template 1 n", 1, false, 30688},
        {"slot missing", "slot 1 | M + w + G - E - 1 | M | W - left(1) - M | H - 2M\n", "", "template 1 n", 1,
         true, 30683},
        {"template given twice", "template 19 n 9", "template 18 n 9", "", 18, false, 30689},
        {"template number beyond 19", "template 19 n 9", "template 20 n 9", "", 20, false, 30689},
        {"row of another kind", "line v 1/2\n", "lines v 1/2\n", "template 1 n", 1, false, 30684},
        {"preview fraction above 1", "line v 1/2\n", "line v 3/2\n", "template 1 n", 1, false, 30683},
        {"window on both sides of a line", "drag right | 0 | 1 | 0 |", "drag right | 0 | 0 | 0 |",
         "template 1 n", 1, false, 30683},
        {"cells missing", "slot 0 | M | M | w | H - 2M", "slot 0 | M | M | w", "template 1 n", 1, false,
         30683},
    };
    for (const Damage &c : cases) {
        // Each case starts from a fresh copy, so damage does not add up from case to case.
        QByteArray bad = good;
        const int from = c.after.isEmpty() ? 0 : good.indexOf(c.after);
        ASSERT_GE(from, 0) << c.name;
        const int at = good.indexOf(c.find, from);
        ASSERT_GE(at, 0) << c.name;
        bad.replace(at, c.find.size(), c.replace);
        const LoadResult r = loadTemplates(bad);
        EXPECT_FALSE(r.tables) << c.name;
        EXPECT_EQ(r.errorTemplate, c.template_) << c.name << ": " << r.error.toStdString();
        // The line is looked up in the undamaged bytes. That is valid for the damaged copy too,
        // because the replacement leaves everything before the damaged spot as it was, so the line
        // numbers up to there agree.
        const int wantLine = c.atHeader ? lineOf(good, "template " + QByteArray::number(c.template_) + " n")
                                        : lineOf(good, c.find, from);
        EXPECT_EQ(r.errorLine, wantLine) << c.name << ": " << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::number(r.errorLine))) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
        // The reason is the row's own text (its words before the first insert).
        const QString reason = QM_ProPlay_Lang_Text(c.text);
        // The message has its inserts filled in, so only the words before the first "%" can be
        // compared. A text "abc %1" gives the stem "abc"; a text without "%" makes indexOf return
        // -1, and left(-1) then keeps the whole text.
        const QString stem = reason.left(reason.indexOf(u'%')).trimmed();
        EXPECT_FALSE(reason.isEmpty()) << c.name;
        EXPECT_TRUE(r.error.contains(stem)) << c.name << ": " << r.error.toStdString();
    }

    // A file that stops early misses its last templates.
    const LoadResult cut = loadTemplates(good.left(good.indexOf("template 19 n")));
    // The cut falls right before the header of template 19, so that number must be the one
    // reported as missing.
    EXPECT_FALSE(cut.tables);
    EXPECT_EQ(cut.errorTemplate, 19);
    EXPECT_FALSE(loadTemplates(QByteArray()).tables);
    // A slot row with no template header before it is refused as well.
    EXPECT_FALSE(loadTemplates(QByteArray("slot 0 | M | M | W | H\n")).tables);
}

} // namespace

namespace {

// Cells that a table may hold but that go beyond 32 bits on the screen give
// a refusal, never a wrapped rectangle.
TEST(TemplateTable, CellsBeyond32BitsAreRefusedNotWrapped)
{
    const QByteArray good = shippedBytes();
    const Settings S = parseSettings(QStringLiteral("      0000000FF00000001     "));
    // The values are chosen to go wrong in different ways if a width were simply cut down.
    // 4294967296 is 2^32, so the first case is 2^64 + 500, whose low 32 or 64 bits are a
    // believable width of 500. The second is 2^160, too large even for 128-bit arithmetic. The
    // third is one more than the largest signed 32-bit number, 2147483647, and would wrap to a
    // negative width.
    struct Case {
        const char *name;
        QByteArray value;
    } cases[] = {
        {"2^64 + 500", "value w = 4294967296 * 4294967296 + 500"},
        {"beyond every width", "value w = 4294967296 * 4294967296 * 4294967296 * 4294967296 * 4294967296"},
        {"2^31", "value w = 2147483648"},
    };
    for (const Case &c : cases) {
        QByteArray bytes = good;
        // This takes the first such row in the whole file, and it has to belong to template 1, the
        // one applied below. If the shipped row is reworded, the search fails and the test stops
        // here.
        const int at = bytes.indexOf("value w = round((W - G - 2M) / 2)");
        ASSERT_GE(at, 0);
        bytes.replace(at, int(qstrlen("value w = round((W - G - 2M) / 2)")), c.value);
        const LoadResult l = loadTemplates(bytes);
        // Loading has to succeed, since the values are well formed. The refusal is expected from
        // apply, when the cells are worked out for a 1000 x 500 area, and it must come without any
        // rectangles.
        ASSERT_TRUE(l.tables) << c.name << ": " << l.error.toStdString();
        const ApplyResult r = apply(*l.tables, 1, 1000, 500, S);
        EXPECT_EQ(r.outcome, ApplyOutcome::Refused) << c.name;
        EXPECT_TRUE(r.rects.empty()) << c.name;
    }
}

} // namespace
