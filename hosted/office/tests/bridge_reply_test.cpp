// The reader of the bridge script's replies: what it keeps of good lines and
// what it refuses of bad ones, without trusting any count or size.
#include "hosted/office/officebridge_reply.h"

#include <gtest/gtest.h>

using namespace qm::hosted::office;

namespace {

// Feeds single JSON lines to Bridge_ReadReply and checks the structure it returns. Two outcomes
// are kept apart: valid says whether the line could be read at all, ok whether the script did what
// was asked, so a well-formed failure is valid but not ok. Good lines are checked field by field,
// including the values the reader fills in or cuts down itself. Bad lines must come back with a
// problem text and without sheets or cells. This helper wraps sheet objects in an otherwise good
// reply.
QByteArray sheetLine(const QByteArray &sheet)
{
    return R"({"id":3,"ok":true,"sheets":[)" + sheet + "]}";
}

// The name appears in the failure message, since the lines themselves can be very long.
struct BadCase {
    const char *name;
    QByteArray line;
};

} // namespace

TEST(BridgeReply, KeepsWhatAGoodReplySays)
{
    // The order of the keys does not matter, and the newline that ends a line may still be
    // attached.
    const BridgeReply word = Bridge_ReadReply(R"({"pages": 3, "id": 7, "ok": true})" "\n");
    ASSERT_TRUE(word.valid) << word.problem.toStdString();
    EXPECT_EQ(word.id, 7);
    EXPECT_TRUE(word.ok);
    EXPECT_EQ(word.pages, 3);

    // The lists count from the origin even when the used area starts later: last_row 4 needs 5
    // heights although first_row is 3, and last_column 2 needs 3 widths. The second sheet is
    // empty, written as -1 for both last values with empty lists.
    const BridgeReply info = Bridge_ReadReply(sheetLine(
        R"({"name":"One","first_row":3,"first_column":2,"last_row":4,"last_column":2,)"
        R"("row_heights":[529,529,529,529,1058],"column_widths":[1699,1699,1700]},)"
        R"({"name":"Empty","first_row":0,"first_column":0,"last_row":-1,"last_column":-1,)"
        R"("row_heights":[],"column_widths":[]})"));
    ASSERT_TRUE(info.valid) << info.problem.toStdString();
    ASSERT_EQ(info.sheets.size(), 2u);
    const ExcelSheet &s = info.sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("One"));
    EXPECT_EQ((std::vector<int32_t>{s.firstRow, s.firstColumn, s.lastRow, s.lastColumn}),
              (std::vector<int32_t>{3, 2, 4, 2}));
    EXPECT_EQ(s.rowHeights, (std::vector<int32_t>{529, 529, 529, 529, 1058}));
    EXPECT_EQ(s.columnWidths, (std::vector<int32_t>{1699, 1699, 1700}));
    EXPECT_EQ(info.sheets[1].lastRow, -1);

    const BridgeReply marked = Bridge_ReadReply(sheetLine(
        R"({"name":"a\u0001b","first_row":0,"first_column":0,"last_row":-1,"last_column":-1,)"
        R"("row_heights":[],"column_widths":[]})"));
    ASSERT_EQ(marked.sheets.size(), 1u);
    // Character 1 ends each name in the sheet list that Excel_SheetNames builds, so one left
    // inside a name would split it in two.
    EXPECT_EQ(marked.sheets[0].name, QStringLiteral("a b")) << "character 1 becomes a blank";

    const BridgeReply excel = Bridge_ReadReply(R"({"id":1,"ok":true,"pages":2,"page_width":5147,"page_height":4282})");
    EXPECT_EQ((std::vector<int32_t>{excel.pages, excel.pageWidth, excel.pageHeight}),
              (std::vector<int32_t>{2, 5147, 4282}));

    // Slides: one advance time each; missing ones are 0 (the default time).
    const BridgeReply point = Bridge_ReadReply(R"({"id":1,"ok":true,"pages":3,"advance":[2.5,0]})");
    ASSERT_TRUE(point.valid);
    // The list is filled up to the page count: 3 pages with 2 times give a third entry of 0, so
    // there is a time for each page.
    EXPECT_EQ(point.advance, (std::vector<double>{2.5, 0, 0}));

    // A block read back: texts and bold marks row by row.
    const BridgeReply cells =
        Bridge_ReadReply(R"({"id":1,"ok":true,"cells":[["a","\u751f"],["",""]],"bold":[[true,false],[false,false]]})");
    ASSERT_TRUE(cells.valid) << cells.problem.toStdString();
    EXPECT_EQ(cells.cellTexts, (std::vector<std::vector<QString>>{{"a", QStringLiteral("生")}, {"", ""}}));
    EXPECT_EQ(cells.cellBold, (std::vector<std::vector<bool>>{{true, false}, {false, false}}));
}

TEST(BridgeReply, FailuresKeepTheirKindAndALostOfficeRestarts)
{
    struct Case {
        const char *name;
        QByteArray line;
        ReplyCode code;
        bool restart;
    };
    // Only the lost case wants a restart, and the reader derives that from the code, as the line
    // carries no flag for it. The code "odd" is unknown and becomes Failed instead of making the
    // line invalid.
    const Case cases[] = {
        {"missing", R"({"id":2,"ok":false,"code":"missing","detail":"/x.docx"})", ReplyCode::Missing, false},
        {"unreadable", R"({"id":2,"ok":false,"code":"unreadable"})", ReplyCode::Unreadable, false},
        {"encrypted", R"({"id":2,"ok":false,"code":"encrypted"})", ReplyCode::Encrypted, false},
        {"lost without its flag", R"({"id":2,"ok":false,"code":"lost"})", ReplyCode::Lost, true},
        {"an unknown code is a failure", R"({"id":2,"ok":false,"code":"odd"})", ReplyCode::Failed, false},
    };
    for (const Case &c : cases) {
        const BridgeReply r = Bridge_ReadReply(c.line);
        // A reported failure is still a readable reply, so valid stays true while ok is false.
        EXPECT_TRUE(r.valid) << c.name;
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.restart, c.restart) << c.name;
    }
    const BridgeReply longDetail =
        Bridge_ReadReply(R"({"id":2,"ok":false,"code":"failed","detail":")" + QByteArray(100000, 'x') + "\"}");
    // The detail is cut and the reply kept: 100000 characters come back as 4000 at most.
    EXPECT_LE(longDetail.detail.size(), 4000);
}

TEST(BridgeReply, PageCountsOverTheLimitAreCapped)
{
    // 9999 is the highest count that passes unchanged; 10000 is lowered to it and not refused,
    // unlike a negative or fractional count.
    EXPECT_EQ(Bridge_ReadReply(R"({"id":1,"ok":true,"pages":9999})").pages, 9999);
    EXPECT_EQ(Bridge_ReadReply(R"({"id":1,"ok":true,"pages":10000})").pages, 9999);
    // 4e15 does not fit in 32 bits, so the limit has to be applied before the number is narrowed.
    EXPECT_EQ(Bridge_ReadReply(R"({"id":1,"ok":true,"pages":4e15})").pages, 9999);
}

TEST(BridgeReply, RefusesBadLines)
{
    // Each of these hundred sheets is a valid empty one, as in the good reply above, so it is
    // their number that gets the line refused.
    const QByteArray tooManySheets = [] {
        QByteArray s;
        for (int i = 0; i < 100; ++i)
            s += QByteArray(i ? "," : "") +
                 R"({"name":"s","first_row":0,"first_column":0,"last_row":-1,"last_column":-1,"row_heights":[],"column_widths":[]})";
        return sheetLine(s);
    }();
    // The cases go from lines that are no JSON object, through wrong types and ranges, to parts
    // that contradict each other. For example, last_row 5 asks for 6 heights but the list holds 1,
    // and last_row -1 says empty while last_column 3 does not. In the last case the detail alone
    // is kMaxReplyBytes long, so the line as a whole is over the limit.
    const BadCase cases[] = {
        {"empty", ""},
        {"not JSON", "pages 3"},
        {"cut short", R"({"id":1,"ok":true,"pages":)"},
        {"an array", "[1,2]"},
        {"no id", R"({"ok":true})"},
        {"negative id", R"({"id":-1,"ok":true})"},
        {"no ok", R"({"id":1})"},
        {"ok as a number", R"({"id":1,"ok":1})"},
        {"negative pages", R"({"id":1,"ok":true,"pages":-1})"},
        {"fractional pages", R"({"id":1,"ok":true,"pages":1.5})"},
        {"pages as text", R"({"id":1,"ok":true,"pages":"3"})"},
        {"negative page width", R"({"id":1,"ok":true,"page_width":-5})"},
        {"absurd page height", R"({"id":1,"ok":true,"page_height":1e12})"},
        {"negative advance", R"({"id":1,"ok":true,"pages":1,"advance":[-1]})"},
        {"advance over a day", R"({"id":1,"ok":true,"pages":1,"advance":[1e9]})"},
        {"advance not a list", R"({"id":1,"ok":true,"pages":1,"advance":5})"},
        {"sheets not a list", R"({"id":1,"ok":true,"sheets":{}})"},
        {"a hundred sheets", tooManySheets},
        {"sheet not an object", sheetLine("3")},
        {"negative row height",
         sheetLine(R"({"first_row":0,"first_column":0,"last_row":0,"last_column":0,"row_heights":[-5],"column_widths":[1]})")},
        {"absurd column width",
         sheetLine(R"({"first_row":0,"first_column":0,"last_row":0,"last_column":0,"row_heights":[1],"column_widths":[1e10]})")},
        {"heights short of the rows",
         sheetLine(R"({"first_row":0,"first_column":0,"last_row":5,"last_column":0,"row_heights":[1],"column_widths":[1]})")},
        {"absurd last row",
         sheetLine(R"({"first_row":0,"first_column":0,"last_row":2000000000,"last_column":0,"row_heights":[1],"column_widths":[1]})")},
        {"area inverted",
         sheetLine(R"({"first_row":4,"first_column":0,"last_row":2,"last_column":0,"row_heights":[1,1,1],"column_widths":[1]})")},
        {"half empty",
         sheetLine(R"({"first_row":0,"first_column":0,"last_row":-1,"last_column":3,"row_heights":[],"column_widths":[1,1,1,1]})")},
        {"cells without bold", R"({"id":1,"ok":true,"cells":[["a"]]})"},
        {"cell rows of two widths", R"({"id":1,"ok":true,"cells":[["a"],["b","c"]],"bold":[[true],[true,true]]})"},
        {"bold of another shape", R"({"id":1,"ok":true,"cells":[["a","b"]],"bold":[[true]]})"},
        {"a cell as a number", R"({"id":1,"ok":true,"cells":[[1]],"bold":[[true]]})"},
        {"bold as a number", R"({"id":1,"ok":true,"cells":[["a"]],"bold":[[1]]})"},
        {"too long", R"({"id":1,"ok":true,"detail":")" + QByteArray(kMaxReplyBytes, 'x') + "\"}"},
    };
    for (const BadCase &c : cases) {
        const BridgeReply r = Bridge_ReadReply(c.line);
        EXPECT_FALSE(r.valid) << c.name;
        // A refusal must give its reason, not just a false flag.
        EXPECT_FALSE(r.problem.isEmpty()) << c.name;
        // Nothing half-read may remain: a caller that looks at the sheets or cells of a refused
        // line finds them empty.
        EXPECT_TRUE(r.sheets.empty()) << c.name;
        EXPECT_TRUE(r.cellTexts.empty()) << c.name;
    }
}
