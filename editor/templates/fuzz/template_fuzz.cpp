// Fuzzes the page templates: the table loader on damaged data files, and
// sessions of settings texts, screen sizes, applications and drags. Whatever
// the bytes: no crash, at most 31 windows and 11 list entries, and every
// rectangle laid out or dragged stays within 32 bits.
#include "editor/templates/geometry.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace qm::editor::templates;

namespace {

// Aborting makes the fuzzer treat a broken rule like a crash and keep the input.
void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A cursor over the input that never runs out: past the end each byte reads as 0, so callers need
// no length checks.
struct Reader {
    const uint8_t *p;
    size_t n;
    uint8_t byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    // Lowest byte first: 01 02 00 00 gives 513. All bit patterns are possible, negative numbers
    // included.
    int32_t int32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(byte()) << (8 * i);
        int32_t s;
        std::memcpy(&s, &v, 4);
        return s;
    }
};

// Takes 64 bits so that callers can add two 32-bit values before the test without overflow.
bool inside32(int64_t v)
{
    return v >= INT32_MIN && v <= INT32_MAX;
}

// A refused application must leave no rectangles; a laid one must give exactly n, each at least 1
// by 1 with its right and bottom ends within 32 bits.
void checkLaid(const ApplyResult &r)
{
    if (r.n < 0 || r.n > Template_MaxSlots)
        fail("more than 31 windows");
    if (r.outcome != ApplyOutcome::Laid) {
        if (!r.rects.empty())
            fail("a refused application gave rectangles");
        return;
    }
    if (int(r.rects.size()) != r.n)
        fail("rectangles and window count differ");
    for (const WinRect &q : r.rects)
        if (q.width < 1 || q.height < 1 || !inside32(int64_t(q.left) + q.width) ||
            !inside32(int64_t(q.top) + q.height))
            fail("a laid-out rectangle is empty or beyond 32 bits");
}

// Every window of every template needs a drag row for each of the four edge codes, and the rows
// may name only windows of that template: with n = 3, entries 0 to 2.
void checkTables(const TemplateTables &tables)
{
    for (int t = 0; t < Template_Count; ++t) {
        const int n = templateCount(tables, t);
        if (n < 1 || n > Template_MaxSlots)
            fail("a template without 1 to 31 windows");
        for (int e : {2, 4, 6, 8})
            for (int k = 0; k < n; ++k) {
                const DragRule *r = dragRule(tables, t, e, k);
                if (!r)
                    fail("an edge of a window without a drag row");
                for (const std::vector<int> *l : {&r->L, &r->R, &r->T, &r->B}) {
                    if (l->size() > size_t(Template_MaxList))
                        fail("a list of more than 11 entries");
                    for (int w : *l)
                        if (w < 0 || w >= n)
                            fail("a list entry outside the template");
                }
            }
    }
}

// Plays one input as settings, screen size and up to 64 steps. The reader is a copy, so the
// caller's position does not move.
void session(const TemplateTables &tables, Reader in)
{
    QString S;
    // Each byte becomes one character from 0 to 255; a short input is filled up with zero
    // characters, so the text has its full width.
    for (int i = 0; i < ModePage_TextWidth; ++i)
        S += QChar(char16_t(in.byte()));
    const Settings settings = parseSettings(S);
    if (settings.G < 0 || settings.G > 50 || settings.E < 0 || settings.E > 4)
        fail("a settings field outside its range");
    // Repairing must settle in one pass: the repaired text, parsed again, gives no message.
    if (!parseSettings(settings.text).message.isEmpty())
        fail("the repaired settings text is still damaged");
    int32_t W = in.int32(), H = in.int32();
    if (in.byte() & 1) { // mostly plausible screens
        // The remainder is taken unsigned, so the result is 0 to 7999 even for negative input: -1
        // becomes 7295.
        W = int32_t(uint32_t(W) % 8000u);
        H = int32_t(uint32_t(H) % 8000u);
    }
    std::vector<WinRect> page;
    int applied = 0;
    for (int step = 0; step < 64 && in.n; ++step) {
        const uint8_t op = in.byte();
        // About a third of the steps apply a template, the others drag.
        if (op % 3 == 0) {
            // From -1 to 22, so a number below the first template is tried too.
            applied = int(in.byte() % 24) - 1;
            const ApplyResult r = apply(tables, applied, W, H, settings);
            checkLaid(r);
            // A refused application changes applied but keeps the old page. Later drags can then
            // meet a page with fewer windows than the template's rows name, hence the size checks
            // below.
            if (r.outcome == ApplyOutcome::Laid)
                page = r.rects;
        } else {
            // Edge codes 0 to 9 and windows -1 to 32, both reaching past what a template of at
            // most 31 windows can have.
            const int e = in.byte() % 10;
            const int k = int(in.byte() % 34) - 1;
            int X = in.int32(), Y = in.int32();
            // From 0.1 to 4.0 in steps of 0.1.
            const double zoom = 0.1 + (in.byte() % 40) / 10.0;
            // One bit of the step byte decides whether the point goes through the zoom or is used
            // raw, over the full 32-bit range.
            if (op & 4) {
                X = pagePixel(X, zoom);
                Y = pagePixel(Y, zoom);
            }
            const int d = dragMinimum(zoom);
            const DragResult r = drag(tables, applied, e, k, X, Y, settings, page, W, H, d);
            if (r.rects.size() != page.size())
                fail("a drag changed the window count");
            const DragRule *rule = dragRule(tables, applied, e, k);
            // Only the windows named by the rule are checked, and only after a change: L and R
            // across, T and B down.
            if (r.changed && rule) {
                for (const std::vector<int> *l : {&rule->L, &rule->R})
                    for (int w : *l)
                        if (w < int(page.size()) && (r.rects[w].width < d || r.rects[w].left < 0 ||
                                                     int64_t(r.rects[w].left) + r.rects[w].width > W))
                            fail("a drag left a window below the least width or off the screen");
                for (const std::vector<int> *l : {&rule->T, &rule->B})
                    for (int w : *l)
                        if (w < int(page.size()) && (r.rects[w].height < d || r.rects[w].top < 0 ||
                                                     int64_t(r.rects[w].top) + r.rects[w].height > H))
                            fail("a drag left a window below the least height or off the screen");
            }
            // The next step starts from this result, so the effects of several drags add up.
            page = r.rects;
        }
    }
}

} // namespace

// Runs once before the first input; being static, the application object lasts until the process
// ends.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The context is kept between runs: it holds only the shipped tables and
    // the text table, which no run changes.
    if (size == 0)
        return 0;
    // The first byte picks the route. Here it is part of the file and stays in; on the other route
    // it is dropped.
    if (data[0] == '#' || data[0] == 't') { // a data file
        const LoadResult r = loadTemplates(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        if (!r.tables) {
            if (r.error.isEmpty())
                fail("a refused table without an error");
            return 0;
        }
        checkTables(*r.tables);
        // A small session on the loaded tables, from the file's own bytes.
        session(*r.tables, Reader{data, size});
        return 0;
    }
    const LoadResult &shipped = shippedLoad();
    if (!shipped.tables)
        fail("the shipped tables do not load");
    session(*shipped.tables, Reader{data + 1, size - 1});
    return 0;
}
