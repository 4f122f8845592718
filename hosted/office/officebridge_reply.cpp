/*
 * Turns one line of JSON from the bridge script into a BridgeReply, or into one that is not valid
 * and carries the reason. The line is checked from the outside in: its length, the JSON, the id
 * and ok, then the payload. A failure reply ends early with a code and a detail. A success goes on
 * through pages, page size, advance times, sheets and cells, which are read when their keys are
 * there. The helpers report through a bool and a problem text, and a value that fails its check
 * rejects the whole line.
 */
#include "hosted/office/officebridge_reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

namespace qm::hosted::office {

namespace {

// Longer texts are cut rather than refused: of 5000 characters the first 4000 stay and the reply
// is still valid.
constexpr int kMaxTextChars = 4000;

// A whole number in [lo, hi], else false.
bool intIn(const QJsonValue &v, int64_t lo, int64_t hi, int64_t &out)
{
    // A missing key arrives as an undefined value and fails here too, so callers need no separate
    // check for required numbers.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The bounds are compared before the cast, because converting a double outside the range of
    // int64_t is undefined. 3.0 passes as 3, while 3.5 differs from its floor and fails.
    if (!std::isfinite(d) || d != std::floor(d) || d < double(lo) || d > double(hi))
        return false;
    out = int64_t(d);
    return true;
}

// A value that is not a string gives an empty text and no error; where the type matters the caller
// checks it first, as the cells do.
QString boundedText(const QJsonValue &v)
{
    QString s = v.toString();
    if (s.size() > kMaxTextChars)
        s.truncate(kMaxTextChars);
    return s;
}

// Reads an array of exactly count sizes. On false, out may hold the sizes read so far, which does
// no harm because the caller then drops the whole sheet.
bool lengths(const QJsonValue &v, int64_t count, std::vector<int32_t> &out, QString &problem,
             const char *what)
{
    if (!v.isArray()) {
        problem = QStringLiteral("%1 missing").arg(QLatin1String(what));
        return false;
    }
    const QJsonArray a = v.toArray();
    if (a.size() != count) {
        problem = QStringLiteral("%1: %2 for %3").arg(QLatin1String(what)).arg(a.size()).arg(count);
        return false;
    }
    // Reserved only after the array proved to have count elements, so a large last_row alone
    // cannot ask for memory.
    out.reserve(size_t(count));
    for (const QJsonValue &x : a) {
        int64_t n = 0;
        if (!intIn(x, 0, kMaxLength, n)) {
            problem = QStringLiteral("%1: bad size").arg(QLatin1String(what));
            return false;
        }
        out.push_back(int32_t(n));
    }
    return true;
}

// Fills s in two steps: the used area first, then the sizes, whose expected number follows from
// that area.
bool readSheet(const QJsonValue &v, ExcelSheet &s, QString &problem)
{
    if (!v.isObject()) {
        problem = QStringLiteral("sheet not an object");
        return false;
    }
    const QJsonObject o = v.toObject();
    // A character 1 (which the sheet list's marks use) shows as a blank.
    s.name = boundedText(o.value(QLatin1String("name"))).replace(QChar(1), QLatin1Char(' '));
    int64_t fr = 0, fc = 0, lr = 0, lc = 0;
    if (!intIn(o.value(QLatin1String("first_row")), 0, kMaxRows - 1, fr) ||
        !intIn(o.value(QLatin1String("first_column")), 0, kMaxColumns - 1, fc) ||
        !intIn(o.value(QLatin1String("last_row")), -1, kMaxRows - 1, lr) ||
        !intIn(o.value(QLatin1String("last_column")), -1, kMaxColumns - 1, lc)) {
        problem = QStringLiteral("sheet area out of range");
        return false;
    }
    // An empty sheet has no last row and no last column; a used one ends at
    // or after its start.
    const bool empty = lr < 0 || lc < 0;
    // -1 and -1 mean empty; -1 with a last column of 3 is refused, as is an area from row 5 to row
    // 2.
    if (empty ? (lr != -1 || lc != -1) : (lr < fr || lc < fc)) {
        problem = QStringLiteral("sheet area inverted");
        return false;
    }
    s.firstRow = int32_t(fr);
    s.firstColumn = int32_t(fc);
    s.lastRow = int32_t(lr);
    s.lastColumn = int32_t(lc);
    // The sizes count from row 0 and column 0, not from the start of the used area: an area of
    // rows 5 to 9 needs ten heights. An empty sheet has a last row of -1 and so needs an empty
    // array.
    return lengths(o.value(QLatin1String("row_heights")), lr + 1, s.rowHeights, problem, "row heights") &&
           lengths(o.value(QLatin1String("column_widths")), lc + 1, s.columnWidths, problem,
                   "column widths");
}

// A code not listed here, or none at all, becomes Failed, so a failure reply never ends up with
// the code None.
ReplyCode codeOf(const QString &c)
{
    if (c == QLatin1String("missing"))
        return ReplyCode::Missing;
    if (c == QLatin1String("unreadable"))
        return ReplyCode::Unreadable;
    if (c == QLatin1String("encrypted"))
        return ReplyCode::Encrypted;
    if (c == QLatin1String("lost"))
        return ReplyCode::Lost;
    return ReplyCode::Failed;
}

// The new reply keeps valid at false and id at -1; nothing read before the problem is carried
// over.
BridgeReply bad(const QString &why)
{
    BridgeReply r;
    r.problem = why;
    return r;
}

} // namespace

BridgeReply Bridge_ReadReply(const QByteArray &line)
{
    if (line.size() > kMaxReplyBytes)
        return bad(QStringLiteral("reply of %1 bytes").arg(line.size()));
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed(), &err);
    if (err.error != QJsonParseError::NoError)
        return bad(QStringLiteral("not JSON: %1").arg(err.errorString()));
    if (!doc.isObject())
        return bad(QStringLiteral("not an object"));
    const QJsonObject o = doc.object();

    BridgeReply r;
    // JSON numbers are doubles here, and up to 2^52 a double holds every whole number exactly, so
    // the id survives the trip unchanged.
    if (!intIn(o.value(QLatin1String("id")), 0, INT64_C(1) << 52, r.id))
        return bad(QStringLiteral("no id"));
    const QJsonValue ok = o.value(QLatin1String("ok"));
    if (!ok.isBool())
        return bad(QStringLiteral("no ok"));
    r.ok = ok.toBool();
    r.ready = o.value(QLatin1String("ready")).toBool(false);
    r.restart = o.value(QLatin1String("restart")).toBool(false);
    // A failure is a valid reply: it returns before the payload, and payload keys that came with
    // it are not looked at.
    if (!r.ok) {
        r.code = codeOf(o.value(QLatin1String("code")).toString());
        if (r.code == ReplyCode::Lost)
            r.restart = true;
        r.detail = boundedText(o.value(QLatin1String("detail")));
        r.valid = true;
        return r;
    }

    if (o.contains(QLatin1String("pages"))) {
        int64_t pages = 0;
        // A document of more pages than we show is shown up to the limit.
        if (!intIn(o.value(QLatin1String("pages")), 0, INT64_C(1) << 52, pages))
            return bad(QStringLiteral("bad page count"));
        r.pages = int32_t(std::min<int64_t>(pages, kMaxPages));
    }
    // A size that is absent stays 0 in the reply.
    for (const auto &[key, out] : {std::pair{"page_width", &r.pageWidth}, std::pair{"page_height", &r.pageHeight}}) {
        if (!o.contains(QLatin1String(key)))
            continue;
        int64_t n = 0;
        if (!intIn(o.value(QLatin1String(key)), 0, kMaxLength, n))
            return bad(QStringLiteral("bad page size"));
        *out = int32_t(n);
    }
    // Needs pages to be read already, since the list is fitted to it. With 3 pages, the times 5
    // and 2 become 5, 2 and 0; without a page count the list ends empty.
    if (o.contains(QLatin1String("advance"))) {
        const QJsonValue a = o.value(QLatin1String("advance"));
        if (!a.isArray() || a.toArray().size() > kMaxPages)
            return bad(QStringLiteral("bad advance times"));
        for (const QJsonValue &x : a.toArray()) {
            const double d = x.toDouble(-1);
            if (!x.isDouble() || !std::isfinite(d) || d < 0 || d > kMaxAdvanceSeconds)
                return bad(QStringLiteral("bad advance time"));
            r.advance.push_back(d);
        }
        // One time a slide: missing ones advance by the default, extra ones go.
        r.advance.resize(size_t(r.pages), 0.0);
    }
    if (o.contains(QLatin1String("sheets"))) {
        const QJsonValue s = o.value(QLatin1String("sheets"));
        if (!s.isArray() || s.toArray().size() > kMaxSheets)
            return bad(QStringLiteral("bad sheet list"));
        for (const QJsonValue &x : s.toArray()) {
            ExcelSheet sheet;
            QString problem;
            if (!readSheet(x, sheet, problem))
                return bad(problem);
            r.sheets.push_back(std::move(sheet));
        }
    }
    if (o.contains(QLatin1String("cells"))) {
        const QJsonValue t = o.value(QLatin1String("cells"));
        const QJsonValue b = o.value(QLatin1String("bold"));
        if (!t.isArray() || !b.isArray() || t.toArray().size() != b.toArray().size())
            return bad(QStringLiteral("bad cells"));
        const QJsonArray rows = t.toArray(), marks = b.toArray();
        int64_t cells = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!rows[i].isArray() || !marks[i].isArray())
                return bad(QStringLiteral("bad cell row"));
            const QJsonArray row = rows[i].toArray(), mark = marks[i].toArray();
            // The running total is tested before the texts of the row are copied, and each row
            // must be as long as the first one, so the kept block is a rectangle.
            cells += row.size();
            if (row.size() != mark.size() || cells > kMaxWriteCells ||
                (i > 0 && row.size() != qsizetype(r.cellTexts[0].size())))
                return bad(QStringLiteral("bad cell row"));
            std::vector<QString> texts;
            std::vector<bool> bold;
            for (qsizetype k = 0; k < row.size(); ++k) {
                if (!row[k].isString() || !mark[k].isBool())
                    return bad(QStringLiteral("bad cell"));
                texts.push_back(boundedText(row[k]));
                bold.push_back(mark[k].toBool());
            }
            r.cellTexts.push_back(std::move(texts));
            r.cellBold.push_back(std::move(bold));
        }
    }
    r.valid = true;
    return r;
}

} // namespace qm::hosted::office
