/*
 * Reads a text table of window layouts and computes from it where a template's windows lie, how
 * they move when an edge is dragged, and which division lines a preview shows. Loader takes the
 * table row by row and has CellParser turn each formula into a tree of nodes, which eval later
 * works out for the given sizes and settings. A load yields complete tables or an error, so the
 * layout code can rely on every slot and edge rule being there. The overloads without a tables
 * argument share one result, loaded by shippedLoad on first use. parseSettings turns fixed-column
 * option text into the Settings used by apply and drag.
 */
#include "editor/templates/geometry.h"

#include "platform/context.h"
#include "platform/files.h"
#include "services/lang.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

// The compiled-in data file lives in this static library: bring it in.
static void initTemplateResource()
{
    // The macro declares an external function, so it has to be used outside a namespace; that is
    // why this wrapper stands at global scope.
    Q_INIT_RESOURCE(templates);
}

namespace qm::editor::templates {

namespace {

// ---------------------------------------------------------------------------
// Exact arithmetic for the cells: whole numbers, and fractions only inside
// round(). Every step is checked, so a damaged table can never overflow.

using Wide = __int128;

// A fraction n/d that is never reduced: 4/2 stays 4/2 until round() turns it into 2/1. The
// denominator stays positive, because it starts at 1 and is multiplied only by other denominators
// and by divisors of at least 1.
struct Q {
    Wide n = 0;
    Wide d = 1;
};

// Well below the 127 value bits of Wide, so negating a kept value or doubling a remainder in
// roundHalfEven cannot overflow.
constexpr Wide WideLimit = Wide(1) << 100;

bool fits(Wide v)
{
    return v < WideLimit && v > -WideLimit;
}

// Half to even, as std::nearbyint in the default rounding mode, done exactly.
Wide roundHalfEven(Wide n, Wide d)
{
    // Division truncates towards zero, so a negative remainder is moved up by d to get the floor.
    // For -5/2 this gives q = -3 and r = 1; the tie meets an odd q, and the result is -2.
    Wide q = n / d;
    Wide r = n % d;
    if (r < 0) { // floor
        r += d;
        q -= 1;
    }
    const Wide twice = 2 * r;
    // On an exact tie only an odd q goes up: 5/2 gives 2 and 7/2 gives 4.
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += 1;
    return q;
}

// The order is shared with the Syms names in CellParser::primary and with the list apply puts into
// env.sym; a change here must be made in both.
enum Symbol { Sym_W, Sym_H, Sym_G, Sym_M, Sym_E, Sym_Count };

// One step of a formula. Operands are named by their index in Expr::nodes, not by pointer, so the
// vector may grow while parsing.
struct Node {
    enum Kind : uint8_t { Num, Sym, Val, LeftOf, TopOf, Add, Sub, Mul, Div, Neg, Round } kind = Num;
    // For Val it indexes Env::vals, for LeftOf and TopOf it is a slot in Env::cells, and for Sym
    // an entry of Env::sym.
    int64_t v = 0; // number, symbol, value index or slot
    int a = -1;
    int b = -1;
};

// A parsed formula. The parser adds operands before the node that uses them, so a, b and root
// point at nodes already in the vector.
struct Expr {
    std::vector<Node> nodes;
    int root = -1;
};

// A slot's rectangle while it is being worked out. The order of f matches the field numbers of
// CellParser and the cells of a slot row.
struct SlotRect64 {
    int64_t f[4] = {0, 0, 0, 0}; // left, top, width, height
};

// What a formula can read during one apply call. vals and cells fill up as the evaluation goes on,
// in the order in which the parser allowed them to be read back.
struct Env {
    std::array<int64_t, Sym_Count> sym{};
    std::vector<int64_t> vals;
    std::vector<SlotRect64> cells;
    // Set on the first overflow and not cleared; from then on eval returns 0/1 at once, so callers
    // must test it before they use a result.
    bool bad = false;
};

// Works out node i and its operands by recursion. Fractions come only from Div, which the parser
// accepts only inside round(), so a whole formula ends with denominator 1.
Q eval(const Expr &x, int i, Env &env)
{
    if (env.bad || i < 0)
        return {};
    const Node &nd = x.nodes[i];
    // Holds a result to under 100 bits, so that the next operation starts from operands of known
    // size.
    auto check = [&](Q q) {
        if (!fits(q.n) || !fits(q.d))
            env.bad = true;
        return q;
    };
    switch (nd.kind) {
    case Node::Num:
        return {nd.v, 1};
    case Node::Sym:
        return {env.sym[nd.v], 1};
    case Node::Val:
        return {env.vals[nd.v], 1};
    case Node::LeftOf:
        return {env.cells[nd.v].f[0], 1};
    case Node::TopOf:
        return {env.cells[nd.v].f[1], 1};
    case Node::Neg: {
        Q a = eval(x, nd.a, env);
        return {-a.n, a.d};
    }
    case Node::Round: {
        Q a = eval(x, nd.a, env);
        if (env.bad)
            return {};
        // The rounding needs a positive d, which holds for each fraction built here; leaving on
        // bad first keeps a failed operand out of it.
        return {roundHalfEven(a.n, a.d), 1};
    }
    default:
        break;
    }
    Q a = eval(x, nd.a, env);
    Q b = eval(x, nd.b, env);
    if (env.bad)
        return {};
    // Each product and sum is checked before it is taken: two values of
    // up to 100 bits multiply beyond the 128 bits of Wide.
    const auto mul = [&](Wide u, Wide v) {
        Wide r = 0;
        if (__builtin_mul_overflow(u, v, &r))
            env.bad = true;
        return r;
    };
    const auto sum = [&](Wide u, Wide v, bool minus) {
        Wide r = 0;
        if (minus ? __builtin_sub_overflow(u, v, &r) : __builtin_add_overflow(u, v, &r))
            env.bad = true;
        return r;
    };
    Q r;
    switch (nd.kind) {
    case Node::Add:
    case Node::Sub:
        // Cross-multiplied without a common denominator: 1/2 + 1/3 becomes (3 + 2)/6, and 1/2 +
        // 1/2 becomes 4/4.
        r = {sum(mul(a.n, b.d), mul(b.n, a.d), nd.kind == Node::Sub), mul(a.d, b.d)};
        break;
    case Node::Mul:
        r = {mul(a.n, b.n), mul(a.d, b.d)};
        break;
    case Node::Div: // the divisor is a positive whole number (the loader sees to it)
        // b comes from a literal and so has denominator 1. Its numerator moves into the
        // denominator: W/3 with W = 100 gives 100/3, which round() makes 33.
        r = {mul(a.n, b.d), mul(a.d, b.n)};
        break;
    default:
        return {};
    }
    if (env.bad)
        return {};
    return check(r);
}

// ---------------------------------------------------------------------------
// The loaded tables.

struct Fraction {
    int64_t num = 0;
    int64_t den = 1;
};

// A division line in fractions of the preview's sides. Without a stated range it runs from 0/1 to
// 1/1, the full length.
struct LineRow {
    bool vertical = true;
    Fraction at, from, to{1, 1};
};

// One layout as loaded. After Loader::finish, cells has n entries and ruleOf holds a valid index
// into rules for each edge of windows 0 to n - 1.
struct Template {
    bool present = false;
    int n = 0;
    std::vector<QString> valueNames;
    std::vector<Expr> values;
    std::vector<std::array<Expr, 4>> cells;
    std::vector<DragRule> rules;
    // Several windows can share one rule, since a drag row may name more than one; -1 marks an
    // edge that no row has named yet.
    std::array<std::array<int, Template_MaxSlots>, 4> ruleOf; // edge index (top, right, bottom, left), window
    std::vector<LineRow> lines;

    Template()
    {
        for (auto &e : ruleOf)
            e.fill(-1);
    }
};

// Maps the edge codes 2, 4, 6 and 8 to the rows of ruleOf, in the order of EdgeWords; -1 for other
// codes.
int edgeIndex(int e)
{
    switch (e) {
    case 2:
        return 0;
    case 4:
        return 1;
    case 6:
        return 2;
    case 8:
        return 3;
    default:
        return -1;
    }
}

const char *const EdgeWords[4] = {"top", "right", "bottom", "left"};

} // namespace

struct TemplateTables {
    std::array<Template, Template_Count> t;
};

namespace {

// ---------------------------------------------------------------------------
// The loader.

struct LoadError {
    // The 1-based row of the table. Errors found when a template ends carry the row of its header
    // instead of the last row read.
    int line = 0;
    int t = -1;
    QString reason;
};

// The general message for a malformed row, quoting at most 80 characters so that a very long row
// stays readable.
QString rowText(const QString &s)
{
    return QM_ProPlay_Lang_Text(30683).arg(s.trimmed().left(80));
}

// A recursive descent parser for one formula: expr handles + and -, term * and /, factor signs and
// numbers, primary names and parentheses. An object serves for one parse call, as pos and depth
// are not reset. On failure the nodes added so far stay in out, and the caller drops them.
class CellParser {
public:
    CellParser(const QString &text, const Template &tpl, int slot, int field, Expr &out)
        : s(text), tpl(tpl), slot(slot), field(field), out(out)
    {
    }

    // Empty on success, else the reason.
    QString parse()
    {
        // Long sums build a deep tree on the left side without raising depth, so this length is
        // what bounds the recursion of eval for them.
        if (s.size() > 400)
            return rowText(s);
        QString why;
        const int root = expr(why);
        if (!why.isEmpty())
            return why;
        skip();
        // Text left over means the formula ended early. In "2 M" the blank stops the implied
        // product, so M is left and the row is refused.
        if (pos != s.size())
            return rowText(s.mid(pos));
        out.root = root;
        return {};
    }

private:
    const QString &s;
    const Template &tpl;
    int slot;  // the slot being written, -1 for a named value
    int field; // 0 left, 1 top, 2 width, 3 height
    Expr &out;
    int pos = 0;
    int depth = 0;
    // Counts the open round() calls; term accepts a division only while it is above 0.
    int roundDepth = 0;

    void skip()
    {
        while (pos < s.size() && s[pos].isSpace())
            ++pos;
    }
    bool take(QChar c)
    {
        skip();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    int add(Node nd)
    {
        out.nodes.push_back(nd);
        return int(out.nodes.size()) - 1;
    }
    // Takes up to ten digits, so the value fits easily in 64 bits. An eleventh digit is refused
    // instead of being read as a second number.
    bool number(int64_t &v)
    {
        skip();
        const int start = pos;
        while (pos < s.size() && s[pos].isDigit() && pos - start < 10)
            ++pos;
        if (pos == start)
            return false;
        if (pos < s.size() && s[pos].isDigit()) // too long
            return false;
        v = s.mid(start, pos - start).toLongLong();
        return true;
    }
    // An ASCII letter followed by ASCII letters or digits; returns an empty text, with only blanks
    // passed over, when no letter stands there.
    QString ident()
    {
        skip();
        const int start = pos;
        while (pos < s.size() && s[pos].isLetterOrNumber() && s[pos].unicode() < 128 &&
               (pos > start || s[pos].isLetter()))
            ++pos;
        return s.mid(start, pos - start);
    }

    int expr(QString &why)
    {
        // expr and factor both count, so a pair of parentheses costs two levels and at most 19 can
        // nest. Error exits leave depth raised, which does no harm as the parse ends there.
        if (++depth > 40) {
            why = rowText(s);
            return -1;
        }
        int a = term(why);
        while (why.isEmpty()) {
            Node::Kind k;
            if (take(u'+'))
                k = Node::Add;
            else if (take(u'-'))
                k = Node::Sub;
            else
                break;
            const int b = term(why);
            // The earlier result becomes the left operand, so W-G-E is read as (W-G)-E. If term
            // failed, b is -1, but why is set and the tree is never evaluated.
            a = add({k, 0, a, b});
        }
        --depth;
        return a;
    }
    int term(QString &why)
    {
        int a = factor(why);
        while (why.isEmpty()) {
            if (take(u'*')) {
                const int b = factor(why);
                a = add({Node::Mul, 0, a, b});
            } else if (take(u'/')) {
                int64_t v = 0;
                // The divisor must be a literal from 1 to 1000, which rules out division by zero
                // and keeps denominators small. A symbol or a parenthesis after the slash is
                // refused.
                if (roundDepth == 0 || !number(v) || v < 1 || v > 1000) {
                    why = rowText(s);
                    return -1;
                }
                const int b = add({Node::Num, v});
                a = add({Node::Div, 0, a, b});
            } else {
                break;
            }
        }
        return a;
    }
    int factor(QString &why)
    {
        if (++depth > 40) {
            why = rowText(s);
            return -1;
        }
        int r = -1;
        if (take(u'-')) {
            const int a = factor(why);
            r = add({Node::Neg, 0, a});
        } else {
            skip();
            int64_t v = 0;
            if (pos < s.size() && s[pos].isDigit()) {
                if (!number(v)) {
                    why = rowText(s);
                    return -1;
                }
                r = add({Node::Num, v});
                // A number written before a symbol or a parenthesis multiplies it: 2M.
                if (pos < s.size() && (s[pos].isLetter() || s[pos] == u'(')) {
                    const int b = primary(why);
                    r = add({Node::Mul, 0, r, b});
                }
            } else {
                r = primary(why);
            }
        }
        --depth;
        return r;
    }
    int primary(QString &why)
    {
        if (take(u'(')) {
            const int a = expr(why);
            if (why.isEmpty() && !take(u')'))
                why = rowText(s);
            return a;
        }
        const QString id = ident();
        if (id.isEmpty()) {
            why = rowText(s.mid(pos));
            return -1;
        }
        static constexpr const char *Syms[Sym_Count] = {"W", "H", "G", "M", "E"};
        for (int i = 0; i < Sym_Count; ++i)
            if (id == QLatin1String(Syms[i]))
                return add({Node::Sym, i});
        if (id == u"round") {
            if (!take(u'(')) {
                why = rowText(s);
                return -1;
            }
            ++roundDepth;
            const int a = expr(why);
            // Lowered before the closing parenthesis is checked, so a division after it, as in
            // round(W/2)/2, is refused again.
            --roundDepth;
            if (why.isEmpty() && !take(u')'))
                why = rowText(s);
            return add({Node::Round, 0, a});
        }
        if (id == u"left" || id == u"top") {
            const bool isLeft = id == u"left";
            int64_t k = 0;
            if (!take(u'(') || !number(k) || !take(u')')) {
                why = rowText(s);
                return -1;
            }
            // Only a field already written can be read back: an earlier slot,
            // or this slot's left (and top) once written.
            const int own = isLeft ? 0 : 1;
            // In slot 2, the width may use left(2) and top(2), the top may use left(2) but not
            // top(2), and left(1) is open to all four. apply fills the fields in this same order.
            // Named values have slot -1 and can read none.
            const bool written = slot >= 0 && (k < slot || (k == slot && field > own));
            if (!written) {
                why = QM_ProPlay_Lang_Text(30684).arg(QStringLiteral("%1(%2)").arg(id).arg(k));
                return -1;
            }
            return add({isLeft ? Node::LeftOf : Node::TopOf, k});
        }
        // Only values from earlier rows are found, because Loader::value adds a name after its
        // formula is parsed; a value can therefore not refer to itself.
        for (size_t i = 0; i < tpl.valueNames.size(); ++i)
            if (tpl.valueNames[i] == id)
                return add({Node::Val, int64_t(i)});
        why = QM_ProPlay_Lang_Text(30684).arg(id);
        return -1;
    }
};

// Reads "1/3" or a plain "0" or "1". The result lies between 0 and 1, with a denominator of at
// most 1000; f is left as it was on failure.
bool parseFraction(const QString &text, Fraction &f)
{
    const QStringList p = text.trimmed().split(u'/');
    if (p.size() > 2)
        return false;
    bool ok1 = false, ok2 = true;
    const qlonglong n = p[0].toLongLong(&ok1);
    const qlonglong d = p.size() == 2 ? p[1].toLongLong(&ok2) : 1;
    if (!ok1 || !ok2 || d < 1 || d > 1000 || n < 0 || n > d)
        return false;
    f = {n, d};
    return true;
}

// Reads the table in one pass and stops at the first error. It works on its own TemplateTables and
// hands them over only at the end, so a half-read table never reaches a caller.
class Loader {
public:
    LoadResult run(const QByteArray &bytes)
    {
        auto tables = std::make_shared<TemplateTables>();
        const QList<QByteArray> lines = bytes.split('\n');
        int current = -1;
        int currentLine = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QString row = QString::fromUtf8(lines[i]).trimmed();
            line = i + 1;
            if (row.isEmpty() || row.startsWith(u'#'))
                continue;
            const int sp = row.indexOf(u' ');
            const QString word = sp < 0 ? row : row.left(sp);
            const QString rest = sp < 0 ? QString() : row.mid(sp + 1).trimmed();
            if (word == u"template") {
                // A template has no closing row: the next header, or the end of the text, closes
                // it and triggers the check for completeness.
                if (current >= 0 && !finish(tables->t[current], current, currentLine))
                    return failed();
                const QStringList p = rest.split(u' ', Qt::SkipEmptyParts);
                bool ok1 = false, ok2 = false;
                const int t = p.size() == 3 ? p[0].toInt(&ok1) : -1;
                const int n = p.size() == 3 ? p[2].toInt(&ok2) : -1;
                // With other than three parts ok1 and ok2 stay false, and the test ends before it
                // reads p[1]. A good header looks like "template 3 n 4".
                if (!ok1 || !ok2 || p[1] != u"n")
                    return fail(current, rowText(row));
                if (t < 0 || t >= Template_Count || tables->t[t].present)
                    return fail(t, QM_ProPlay_Lang_Text(30689).arg(p[0]));
                // The upper limit also protects ruleOf, whose rows have Template_MaxSlots entries.
                if (n < 1 || n > Template_MaxSlots)
                    return fail(t, QM_ProPlay_Lang_Text(30685).arg(n).arg(Template_MaxSlots - 1));
                current = t;
                currentLine = line;
                tables->t[t].present = true;
                tables->t[t].n = n;
                continue;
            }
            if (current < 0)
                return fail(-1, rowText(row));
            Template &tpl = tables->t[current];
            QString why;
            if (word == u"value")
                why = value(tpl, rest);
            else if (word == u"slot")
                why = slotRow(tpl, rest);
            else if (word == u"drag")
                why = dragRow(tpl, rest);
            else if (word == u"line")
                why = lineRow(tpl, rest);
            else
                why = QM_ProPlay_Lang_Text(30684).arg(word.left(40));
            if (!why.isEmpty())
                return fail(current, why);
        }
        if (current >= 0 && !finish(tables->t[current], current, currentLine))
            return failed();
        // Templates may come in any order, but all numbers from 0 to Template_Count - 1 must be
        // there.
        for (int t = 0; t < Template_Count; ++t)
            if (!tables->t[t].present)
                return fail(t, QM_ProPlay_Lang_Text(30689).arg(t));
        LoadResult r;
        r.tables = std::move(tables);
        return r;
    }

private:
    int line = 0;
    LoadError err;

    // Reports at the row being read; finish fills err itself, with the header's row, and then run
    // calls failed directly.
    LoadResult fail(int t, const QString &reason)
    {
        err = {line, t, reason};
        return failed();
    }
    LoadResult failed()
    {
        LoadResult r;
        r.errorLine = err.line;
        r.errorTemplate = err.t;
        r.error = QM_ProPlay_Lang_Text(Text_TableError).arg(err.line).arg(err.t).arg(err.reason);
        return r;
    }

    // The template ends: every slot written, every edge of every window named once.
    bool finish(const Template &tpl, int t, int headerLine)
    {
        if (int(tpl.cells.size()) != tpl.n) {
            err = {headerLine, t, rowText(QStringLiteral("slot %1").arg(tpl.cells.size()))};
            return false;
        }
        for (int e = 0; e < 4; ++e)
            for (int k = 0; k < tpl.n; ++k)
                if (tpl.ruleOf[e][k] < 0) {
                    err = {headerLine, t,
                           QM_ProPlay_Lang_Text(30688).arg(QLatin1String(EdgeWords[e])).arg(k)};
                    return false;
                }
        return true;
    }

    QString value(Template &tpl, const QString &rest)
    {
        // Values must stand before the first slot row, because apply works out all of them before
        // any slot.
        if (!tpl.cells.empty())
            return rowText(rest);
        const int eq = rest.indexOf(u'=');
        if (eq < 0)
            return rowText(rest);
        const QString name = rest.left(eq).trimmed();
        bool plain = !name.isEmpty() && name[0].isLetter() && name.size() <= 8;
        for (QChar c : name)
            plain = plain && c.unicode() < 128 && c.isLetterOrNumber();
        static constexpr const char *Reserved[] = {"W", "H", "G", "M", "E", "round", "left", "top"};
        // A value with one of these names could never be read, as primary looks for the built-in
        // words first.
        for (const char *r : Reserved)
            plain = plain && name != QLatin1String(r);
        for (const QString &v : tpl.valueNames)
            plain = plain && name != v;
        if (!plain)
            return QM_ProPlay_Lang_Text(30684).arg(name.left(40));
        Expr x;
        const QString why = CellParser(rest.mid(eq + 1), tpl, -1, 0, x).parse();
        if (!why.isEmpty())
            return why;
        tpl.valueNames.push_back(name);
        tpl.values.push_back(std::move(x));
        return {};
    }

    // Reads "k | left | top | width | height". The number must be the next free one, so that the
    // position in tpl.cells is the slot number and left(k) and top(k) can look back.
    QString slotRow(Template &tpl, const QString &rest)
    {
        const QStringList cells = rest.split(u'|');
        if (cells.size() != 5)
            return rowText(rest);
        bool ok = false;
        const int k = cells[0].trimmed().toInt(&ok);
        if (!ok)
            return rowText(rest);
        if (k < 0 || k >= tpl.n)
            return QM_ProPlay_Lang_Text(30685).arg(k).arg(tpl.n - 1);
        if (k != int(tpl.cells.size())) // slots in ascending order, each once
            return rowText(QStringLiteral("slot %1").arg(tpl.cells.size()));
        std::array<Expr, 4> cellsX;
        for (int f = 0; f < 4; ++f) {
            const QString why = CellParser(cells[f + 1], tpl, k, f, cellsX[f]).parse();
            if (!why.isEmpty())
                return why;
        }
        // Added only once all four formulas are good, so cells.size() counts complete slots.
        tpl.cells.push_back(std::move(cellsX));
        return {};
    }

    // A list of windows: "-" or "0, 1, 2".
    QString list(const Template &tpl, const QString &cell, std::vector<int> &out, int limit)
    {
        const QString c = cell.trimmed();
        if (c == u"-" || c == u"\u2013")
            return {};
        const QStringList p = c.split(u',');
        if (p.size() > limit)
            return QM_ProPlay_Lang_Text(30686);
        for (const QString &e : p) {
            bool ok = false;
            const int w = e.trimmed().toInt(&ok);
            if (!ok)
                return rowText(cell);
            if (w < 0 || w >= tpl.n)
                return QM_ProPlay_Lang_Text(30685).arg(w).arg(tpl.n - 1);
            out.push_back(w);
        }
        return {};
    }

    // Reads "edge | grabbed windows | L | R | T | B | adjustment". Each grabbed window gets the
    // same rule index, so dragging that edge of any of them moves the same line.
    QString dragRow(Template &tpl, const QString &rest)
    {
        const QStringList cells = rest.split(u'|');
        if (cells.size() != 7)
            return rowText(rest);
        const QString edge = cells[0].trimmed();
        int e = -1;
        for (int i = 0; i < 4; ++i)
            if (edge == QLatin1String(EdgeWords[i]))
                e = i;
        if (e < 0)
            return QM_ProPlay_Lang_Text(30687).arg(edge.left(40));
        std::vector<int> grabbed;
        DragRule rule;
        QString why = list(tpl, cells[1], grabbed, Template_MaxSlots);
        if (why.isEmpty())
            why = list(tpl, cells[2], rule.L, Template_MaxList);
        if (why.isEmpty())
            why = list(tpl, cells[3], rule.R, Template_MaxList);
        if (why.isEmpty())
            why = list(tpl, cells[4], rule.T, Template_MaxList);
        if (why.isEmpty())
            why = list(tpl, cells[5], rule.B, Template_MaxList);
        if (!why.isEmpty())
            return why;
        // A rule without a grabbed window could never be reached through ruleOf.
        if (grabbed.empty())
            return rowText(rest);
        // A window follows a line with one side only.
        auto overlap = [](const std::vector<int> &a, const std::vector<int> &b) {
            return std::any_of(a.begin(), a.end(),
                               [&](int w) { return std::find(b.begin(), b.end(), w) != b.end(); });
        };
        if (overlap(rule.L, rule.R) || overlap(rule.T, rule.B))
            return rowText(rest);
        QString adj = cells[6].simplified();
        // With the blanks gone, the spacing inside the words of this cell does not matter.
        adj.remove(u' ');
        if (adj == u"-" || adj == u"\u2013")
            rule.adjust = Adjust::None;
        else if (adj == u"G'=0")
            rule.adjust = Adjust::GapZero;
        else if (adj == u"XreducedbyG'")
            rule.adjust = Adjust::XReduced;
        else if (adj == u"YreducedbyG'")
            rule.adjust = Adjust::YReduced;
        else
            return QM_ProPlay_Lang_Text(30684).arg(cells[6].trimmed().left(40));
        // The index the rule will have after the push below. If a window is refused halfway, some
        // entries already point there, but the load fails and the tables are dropped.
        const int index = int(tpl.rules.size());
        for (int k : grabbed) {
            // Also catches a window listed twice in this row, as its first mention has already set
            // the entry.
            if (tpl.ruleOf[e][k] >= 0)
                return QM_ProPlay_Lang_Text(30688).arg(QLatin1String(EdgeWords[e])).arg(k);
            tpl.ruleOf[e][k] = index;
        }
        tpl.rules.push_back(std::move(rule));
        return {};
    }

    // Reads "v 1/2" for a line of full length or "h 1/3 0 1/2" for a part of one; three fields are
    // refused, and so is a seventeenth line.
    QString lineRow(Template &tpl, const QString &rest)
    {
        const QStringList p = rest.split(u' ', Qt::SkipEmptyParts);
        if ((p.size() != 2 && p.size() != 4) || (p[0] != u"v" && p[0] != u"h") || tpl.lines.size() >= 16)
            return rowText(rest);
        LineRow l;
        l.vertical = p[0] == u"v";
        if (!parseFraction(p[1], l.at))
            return rowText(rest);
        if (p.size() == 4 && (!parseFraction(p[2], l.from) || !parseFraction(p[3], l.to)))
            return rowText(rest);
        tpl.lines.push_back(l);
        return {};
    }
};

// ---------------------------------------------------------------------------
// The settings text.

const QString DefaultText = QStringLiteral("      1000000FF00000001     ");

// The module's state: the shipped tables, loaded on first use.
struct GeomState {
    std::optional<LoadResult> shipped; // the compiled-in data file as loaded
};

bool wideInInt32(Wide v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

bool inInt32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// A number field: digits (hexadecimal ones when hex) and blanks; blanks are
// passed over and an empty field reads 0. False when another character stands.
bool readField(const QString &s, int from, int width, bool hex, uint64_t &value)
{
    value = 0;
    for (int i = from; i < from + width; ++i) {
        const QChar c = s[i];
        if (c == u' ')
            continue;
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (hex && c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else if (hex && c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + uint64_t(digit);
    }
    return true;
}

} // namespace

// The column constant counts from 1. An option string that is too short yields blanks, so it ends
// with the default text just as a blank one does.
QString ModePage_ReadText(const QString &optionString)
{
    QString s = optionString.mid(ModePage_OptionColumn - 1, ModePage_TextWidth)
                    .leftJustified(ModePage_TextWidth, u' ', true);
    if (s.trimmed().isEmpty())
        s = DefaultText;
    return s;
}

void ModePage_WriteText(QString &optionString, const QString &S)
{
    const int end = ModePage_OptionColumn - 1 + ModePage_TextWidth;
    // Padded first so that the replacement lands in its own columns; S is then cut or filled to
    // the exact width, which keeps the columns behind it in place.
    if (optionString.size() < end)
        optionString = optionString.leftJustified(end, u' ');
    optionString.replace(ModePage_OptionColumn - 1, ModePage_TextWidth,
                         S.leftJustified(ModePage_TextWidth, u' ', true));
}

Settings parseSettings(const QString &text)
{
    Settings s;
    s.text = text.leftJustified(ModePage_TextWidth, u' ', true);
    bool damaged = false;
    // One number field (0-based column, width): its value, or its default put
    // back into the text when it holds another character or is beyond max.
    auto field = [&](int from, int width, bool hex, uint64_t max, const char *defaultText) -> uint64_t {
        uint64_t v = 0;
        if (readField(s.text, from, width, hex, v) && v <= max)
            return v;
        const QString d = QLatin1String(defaultText);
        s.text.replace(from, width, d);
        damaged = true;
        readField(s.text, from, width, hex, v);
        return v;
    };
    // Anything but a 1 means off, and unlike the number fields it is not repaired in the text.
    s.centre = s.text[2] == u'1';
    s.G = int(field(3, 2, false, 50, "00"));
    s.E = int(field(6, 1, false, 4, "1"));
    s.borderColour = uint32_t(field(7, 8, true, 0xFFFFFFFFu, "000000FF"));
    s.background = uint32_t(field(15, 8, true, 0xFFFFFFFFu, "00000001"));
    s.gradientMode = int(field(23, 2, false, 99, "00"));
    s.gradientShow = int(field(25, 2, false, 99, "00"));
    s.gradientCheck = int(field(27, 1, false, 9, "0"));
    // One message covers any number of repaired fields, and the settings are usable either way.
    if (damaged)
        s.message = QM_ProPlay_Lang_Text(Text_SettingsDamaged);
    return s;
}

LoadResult loadTemplates(const QByteArray &bytes)
{
    return Loader().run(bytes);
}

LoadResult loadTemplatesFile(const QString &path)
{
    QByteArray bytes;
    if (!qm::file::readRegular(path, 1 << 20, bytes).ok()) {
        // No row was read, so the error names row 0 and template -1, in the same form as the
        // loader's own messages.
        LoadResult r;
        r.error =
            QM_ProPlay_Lang_Text(Text_TableError).arg(0).arg(-1).arg(QM_ProPlay_Lang_Text(30683).arg(path));
        return r;
    }
    return loadTemplates(bytes);
}

const LoadResult &shippedLoad()
{
    auto &st = qm::ctx().get<GeomState>();
    // A failed load is kept too, so a broken table is not read again on each call. The resource
    // must be registered before its path can be opened.
    if (!st.shipped) {
        initTemplateResource();
        st.shipped = loadTemplatesFile(QStringLiteral(":/qm/templates/templates.txt"));
    }
    return *st.shipped;
}

int templateCount(const TemplateTables &tables, int t)
{
    if (t < 0 || t >= Template_Count)
        return 0;
    return tables.t[t].n;
}

int templateCount(int t)
{
    const LoadResult &l = shippedLoad();
    return l.tables ? templateCount(*l.tables, t) : 0;
}

// Returns null for an unknown template, edge code or window. The pointer leads into tables and is
// valid only as long as they are.
const DragRule *dragRule(const TemplateTables &tables, int t, int e, int k)
{
    const int ei = edgeIndex(e);
    if (t < 0 || t >= Template_Count || ei < 0 || k < 0 || k >= tables.t[t].n)
        return nullptr;
    const int r = tables.t[t].ruleOf[ei][k];
    return r < 0 ? nullptr : &tables.t[t].rules[r];
}

// Works out the named values, then the slots in ascending order and their fields from left to
// height, which is the order the parser's look-back rule assumes. The result is all or nothing: a
// single bad number refuses the whole layout and no rectangles are returned.
ApplyResult apply(const TemplateTables &tables, int t, int W, int H, const Settings &S)
{
    ApplyResult r;
    if (t < 0 || t >= Template_Count) {
        r.outcome = ApplyOutcome::NoTemplate;
        return r;
    }
    const Template &tpl = tables.t[t];
    Env env;
    env.sym = {W, H, S.G, S.M(), S.E};
    env.cells.assign(tpl.n, SlotRect64{});
    for (const Expr &x : tpl.values) {
        const Q q = eval(x, x.root, env);
        const bool whole = q.d == 1 && wideInInt32(q.n);
        // Something is added even after a failure, so that the positions in vals keep matching the
        // value numbers in the nodes.
        env.vals.push_back(whole ? int64_t(q.n) : 0);
        if (!whole)
            env.bad = true;
    }
    // Stays true while each number is whole and within 32 bits, each width and height is at least
    // 1, and the right and bottom edges fit in 32 bits. Positions are not compared with W and H.
    bool fitsScreen = !env.bad;
    for (int k = 0; k < tpl.n && fitsScreen; ++k) {
        for (int f = 0; f < 4 && fitsScreen; ++f) {
            const Expr &x = tpl.cells[k][f];
            const Q q = eval(x, x.root, env);
            if (env.bad || q.d != 1 || !wideInInt32(q.n))
                fitsScreen = false;
            else
                env.cells[k].f[f] = int64_t(q.n);
        }
        const SlotRect64 &s = env.cells[k];
        if (fitsScreen &&
            (s.f[2] < 1 || s.f[3] < 1 || !inInt32(s.f[0] + s.f[2]) || !inInt32(s.f[1] + s.f[3])))
            fitsScreen = false;
    }
    if (!fitsScreen) {
        r.outcome = ApplyOutcome::Refused;
        r.message = QM_ProPlay_Lang_Text(Text_ApplyRefused).arg(t).arg(W).arg(H);
        return r;
    }
    r.outcome = ApplyOutcome::Laid;
    r.n = tpl.n;
    for (const SlotRect64 &s : env.cells)
        r.rects.push_back({int32_t(s.f[0]), int32_t(s.f[1]), int32_t(s.f[2]), int32_t(s.f[3])});
    return r;
}

ApplyResult apply(int t, int W, int H, const Settings &S)
{
    const LoadResult &l = shippedLoad();
    if (!l.tables) {
        ApplyResult r;
        r.outcome = ApplyOutcome::NoTables;
        r.message = l.error;
        return r;
    }
    return apply(*l.tables, t, W, H, S);
}

// Divides by the zoom and rounds to a whole pixel, ties to even: 5 at zoom 2 gives 2, and 7 gives
// 4. A zoom that is zero, negative or not finite leaves the value as it is; a very small one is
// caught by the clamp.
int pagePixel(int canvas, double zoom)
{
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        return canvas;
    const double v = std::nearbyint(double(canvas) / zoom);
    return int(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                          double(std::numeric_limits<int32_t>::max())));
}

// Rounds 8 times the zoom to a whole number and converts it back. Zoom 1.5 gives 12 and then 8;
// zoom 0.1 gives 0.8, rounded to 1, and then 10; at zoom 0.05 the first step gives 0, and the
// result is raised to 1.
int dragMinimum(double zoom)
{
    if (!(zoom > 0.0) || !std::isfinite(zoom) || zoom > 1e6)
        return 8;
    const double d = std::nearbyint(8.0 * zoom);
    return std::max(1, int(std::min(1e6, std::nearbyint(d / zoom))));
}

// Moves the line behind edge e of window k. Windows in L and T have their left or top edge at the
// line plus the gap, those in R and B end at the line, and the opposite edges stay put. Without a
// rule, or with k outside rects, position and rectangles come back unchanged.
DragResult drag(const TemplateTables &tables, int t, int e, int k, int X, int Y, const Settings &S,
                const std::vector<WinRect> &rects, int W, int H, int d)
{
    DragResult r;
    r.X = X;
    r.Y = Y;
    r.rects = rects;
    const DragRule *rule = dragRule(tables, t, e, k);
    if (!rule || k >= int(rects.size()))
        return r;
    // rects may hold fewer windows than the template, so each list entry is checked against this
    // before use.
    const int64_t size = int64_t(rects.size());
    int64_t gap = S.G;
    int64_t x = X, y = Y;
    switch (rule->adjust) {
    case Adjust::GapZero:
        gap = 0;
        break;
    case Adjust::XReduced:
        // The reduced position is what is held, applied and returned, so r.X can differ from X
        // without held being set.
        x -= gap;
        break;
    case Adjust::YReduced:
        y -= gap;
        break;
    case Adjust::None:
        break;
    }
    const int64_t dd = std::max(1, d);
    // The position is held so that every window in the lists keeps dd pixels
    // and none leaves the screen.
    constexpr int64_t Far = int64_t(1) << 40;
    // Far lies beyond the 32-bit range, so a direction without windows in its lists is in practice
    // not limited.
    int64_t xlo = -Far, xhi = Far, ylo = -Far, yhi = Far;
    for (int w : rule->L)
        if (w < size) {
            // With a right edge at 300, dd = 8 and a gap of 4 the line may go to 288: the window
            // then starts at 292 and is 8 wide. The lower limit of -gap puts its left edge at 0.
            xhi = std::min(xhi, int64_t(rects[w].left) + rects[w].width - dd - gap);
            xlo = std::max(xlo, -gap);
        }
    for (int w : rule->R)
        if (w < size) {
            // The mirror case: the window keeps its left edge and at least dd pixels, and its
            // right edge, the line itself, goes no further than W.
            xlo = std::max(xlo, int64_t(rects[w].left) + dd);
            xhi = std::min(xhi, int64_t(W));
        }
    for (int w : rule->T)
        if (w < size) {
            yhi = std::min(yhi, int64_t(rects[w].top) + rects[w].height - dd - gap);
            ylo = std::max(ylo, -gap);
        }
    for (int w : rule->B)
        if (w < size) {
            ylo = std::max(ylo, int64_t(rects[w].top) + dd);
            yhi = std::min(yhi, int64_t(H));
        }
    // No position suits all the windows, for instance when they are already too narrow, so nothing
    // moves; this also keeps clamp from getting a lower bound above its upper one.
    if (xlo > xhi || ylo > yhi) {
        r.held = true;
        return r;
    }
    const int64_t hx = std::clamp(x, xlo, xhi);
    const int64_t hy = std::clamp(y, ylo, yhi);
    r.held = hx != x || hy != y;
    r.X = int(
        std::clamp<int64_t>(hx, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    r.Y = int(
        std::clamp<int64_t>(hy, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    auto set = [](int32_t &field, int64_t v) {
        field = int32_t(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    for (int w : rule->L)
        if (w < size) {
            // The width is set before left because it needs the old left edge to keep the right
            // one. From left 104 and width 196, a line at 150 with gap 4 gives width 146 and left
            // 154, still ending at 300.
            WinRect &q = r.rects[w];
            set(q.width, int64_t(q.width) + q.left - hx - gap);
            set(q.left, hx + gap);
        }
    for (int w : rule->R)
        if (w < size)
            set(r.rects[w].width, hx - r.rects[w].left);
    for (int w : rule->T)
        if (w < size) {
            // As with L, the height is worked out from the old top before top is overwritten, so
            // the bottom edge stays.
            WinRect &q = r.rects[w];
            set(q.height, int64_t(q.height) + q.top - hy - gap);
            set(q.top, hy + gap);
        }
    for (int w : rule->B)
        if (w < size)
            set(r.rects[w].height, hy - r.rects[w].top);
    // Compared with the input, so a drag that ends where the line already was reports no change.
    r.changed = r.rects != rects;
    return r;
}

DragResult drag(int t, int e, int k, int X, int Y, const Settings &S, const std::vector<WinRect> &rects,
                int W, int H, int d)
{
    const LoadResult &l = shippedLoad();
    // Without tables there is no rule to follow, so the call hands back its input.
    if (!l.tables) {
        DragResult r;
        r.X = X;
        r.Y = Y;
        r.rects = rects;
        return r;
    }
    return drag(*l.tables, t, e, k, X, Y, S, rects, W, H, d);
}

// Scales the stored fractions to a box of a by b. A "v 1/3 0 1/2" line in a box of 90 by 60 lies
// at 30 and runs from 0 to 30. An unknown template gives no lines.
std::vector<PreviewLine> previewLines(const TemplateTables &tables, int t, int a, int b)
{
    std::vector<PreviewLine> out;
    if (t < 0 || t >= Template_Count)
        return out;
    for (const LineRow &l : tables.t[t].lines) {
        const int along = l.vertical ? a : b; // the side the line's place is measured on
        const int across = l.vertical ? b : a;
        PreviewLine p;
        p.vertical = l.vertical;
        // The place is rounded to a whole pixel exactly, with ties to even, so 1/2 of 5 gives 2
        // and 1/2 of 7 gives 4; the two ends stay unrounded.
        p.at = int(roundHalfEven(Wide(l.at.num) * along, l.at.den));
        p.from = double(l.from.num) * across / double(l.from.den);
        p.to = double(l.to.num) * across / double(l.to.den);
        out.push_back(p);
    }
    return out;
}

std::vector<PreviewLine> previewLines(int t, int a, int b)
{
    const LoadResult &l = shippedLoad();
    return l.tables ? previewLines(*l.tables, t, a, b) : std::vector<PreviewLine>{};
}

} // namespace qm::editor::templates
