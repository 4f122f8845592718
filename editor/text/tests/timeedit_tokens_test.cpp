// The clock's token menu in English and Simplified Chinese, and the template
// files: clear, import, export and their round trip.
#include "editor/text/tests/timeedit_fixture.h"

#include "editor/text/clocktokens.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <sys/stat.h>

namespace {

using namespace qm;
using namespace qm::editor::clock;
using qm::test::u8;

using ClockTemplate = qm::test::ClockItemTest;

// Runs without a fixture and switches Sys_Lang[0] directly, so the language left behind is the
// 1033 set for the captions. The tests further down that check translated prompts therefore set
// their own language first.
TEST(ClockTokens, EveryEntryInEnglishAndSimplifiedChinese)
{
    struct Case {
        int16_t entry;
        const char *english;
        const char *chinese;
    };
    // Each row gives one entry's text in both languages. The blanks at both ends belong to the
    // token and are compared too. The Chinese Celsius row expects the single character ℃, where
    // the English one expects a degree sign followed by C. Numbers without a token must give an
    // empty string rather than an error, also for -1 and 19.
    const Case cases[] = {
        {1, " #YYY-#M-#D #H:#N:#S #W# ", " #YYY年#M月#D日 #H:#N:#S 星期#W "},
        {2, " #YYY-#M-#D ", " #YYY年#M月#D日 "},
        {3, " #H:#N:#S ", " #H:#N:#S "},
        {5, "Temperature: #C1.0\u00B0C ", "温度: #C1.0℃ "},
        {6, "Temperature: #C2.0F ", "温度: #C2.0F "},
        {15, " #T1 Days #T2 ", " #T1天 #T2 "},
        {16, " #T3 Hours ", " #T3时 "},
        {17, " #T4 Minutes ", " #T4分 "},
        {18, " #T5 Seconds ", " #T5秒 "},
        // Separators, the entries never shown and numbers outside the menu.
        {4, "", ""},
        {14, "", ""},
        {7, "", ""},
        {13, "", ""},
        {0, "", ""},
        {19, "", ""},
        {-1, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // The language changes between two calls for the same entry, so Token_Insert has to look
        // it up at each call. A text remembered from the first call would fail the Chinese
        // comparison.
        lang().Sys_Lang[0] = 1033;
        EXPECT_EQ(Token_Insert(c.entry), u8(c.english));
        lang().Sys_Lang[0] = 2052;
        EXPECT_EQ(Token_Insert(c.entry), u8(c.chinese));
    }
    // The captions of the shown entries.
    lang().Sys_Lang[0] = 1033;
    const std::pair<int16_t, const char *> captions[] = {
        {1, "Clock mode"},     {2, "Date"},           {3, "Time"},
        {5, "Temperature(C)"}, {6, "Temperature(F)"}, {15, "Count up/down mode"},
        {16, " Hours"},        {17, " Minutes"},      {18, " Seconds"}};
    for (const auto &[entry, caption] : captions)
        EXPECT_EQ(QM_ProPlay_Lang_Text(Token_CaptionText(entry)), u8(caption)) << entry;
    // The two properties exclude each other: 13 is hidden but no separator, 14 is a separator but
    // not hidden. Code that builds the menu has to ask both questions.
    for (int16_t e = 1; e <= Token_MenuEntries; ++e) {
        EXPECT_EQ(Token_IsSeparator(e), e == 4 || e == 14) << e;
        EXPECT_EQ(Token_IsHidden(e), e >= 7 && e <= 13) << e;
    }
}

TEST_F(ClockTemplate, TheMenuReplacesTheSelectionThenMarksAndRedraws)
{
    // A box holding "abc" with "abc" selected.
    QString box = u8("xabc");
    // Plays the edit box: it keeps the x before the selection, puts the token in place of abc and
    // then reports the change as a real box would. That report is what stores the text, because
    // Insert_Format only hands the token over.
    auto replace = [&](const QString &t) {
        box = box.left(1) + t;
        editor::clock::TextWord_Change(box);
    };
    // Button 7 is the one that delivers tokens, here entry 3. Two steps mark the item, yet
    // modified() stays at 1 because it is a flag, while draws counts each redraw.
    Insert_Format(7, 3, replace);
    EXPECT_EQ(box, u8("x #H:#N:#S "));
    EXPECT_EQ(item().FileText, u8("x #H:#N:#S "));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 2); // the box's change and the menu's own redraw

    // Another button inserts nothing but still marks and redraws.
    unmark();
    // The starting value tells a callback that received empty text apart from one that was never
    // called. Button 6 must still call it, with an empty string, although 1 is a valid entry.
    QString got = u8("unset");
    Insert_Format(6, 1, [&](const QString &t) { got = t; });
    EXPECT_EQ(got, QString());
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 1);
}

TEST(ClockTemplateText, BoxAndStoredLineBreaks)
{
    // CR LF has to be taken as one break before a lone CR is looked at. Otherwise "a\r\nb" would
    // come out with an empty line between a and b.
    EXPECT_EQ(Template_ToBox(u8("a\r\nb\rc\nd")), u8("a\nb\nc\nd"));
    // U+2029 is the paragraph separator Qt uses in text taken from a cursor's selection, so it
    // counts as a line break beside LF.
    EXPECT_EQ(Template_FromBox(u8("a\nb\u2029c")), u8("a\r\nb\r\nc"));
    EXPECT_EQ(Template_FromBox(Template_ToBox(u8("a\r\nb\r\n"))), u8("a\r\nb\r\n"));
    // The exported bytes end with a CR LF that the template itself did not have. The import keeps
    // it, so a template without a final break comes back one break longer.
    EXPECT_EQ(Template_ExportBytes(u8("#H\r\n温度")), cp::toAnsi(u8("#H\r\n温度\r\n")));
}

class ClockTemplateFiles : public qm::test::ClockItemTest {
protected:
    void SetUp() override
    {
        ClockItemTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Stands in for the file dialog: it notes what was asked and returns whatever answer holds
        // at that moment, so a test can change the answer between calls. The hook keeps a pointer
        // to the fixture and must not run after the fixture is gone.
        timeEdit().hooks.File_Dialog = [this](bool save, const QString &filter, const QString &title,
                                              const QString &fileName, const QString &) {
            asked.push_back({save, filter, title, fileName});
            return answer;
        };
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. If the
    // file does not open, the failure is reported and the result is empty.
    static QByteArray bytesOf(const QString &p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The file is closed when f goes out of scope, so the bytes are on disk before the import
    // reads them. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void writeBytes(const QString &p, const QByteArray &b)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }

    struct Asked {
        bool save;
        QString filter, title, fileName;
    };
    QTemporaryDir dir;
    // Without a value the dialog counts as cancelled.
    std::optional<QString> answer;
    std::vector<Asked> asked;
};

TEST_F(ClockTemplateFiles, ExportThenImportGivesTheTemplateBack)
{
    lang().Sys_Lang[0] = 1033;
    item().FileText = u8("#H:#N:#S\r\n温度 #C1.0");
    item().FilePath = u8("old.txt");
    answer = path("clock.txt");
    // The result tells whether the template was replaced, not whether the work succeeded. Export
    // (3) gives false even after writing the file, while import (2) and a confirmed clear (1) give
    // true.
    EXPECT_FALSE(OpenFile_Do(3));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].filter, u8("text file(*.txt)|*.txt"));
    EXPECT_EQ(asked[0].title, u8("text export"));
    // The path remembered from the last file is offered as the name, and after the export it is
    // replaced by the chosen one.
    EXPECT_EQ(asked[0].fileName, u8("old.txt"));
    EXPECT_EQ(bytesOf(*answer), cp::toAnsi(u8("#H:#N:#S\r\n温度 #C1.0\r\n")));
    EXPECT_EQ(item().FilePath, *answer);
    EXPECT_EQ(modified(), 0); // an export changes nothing that is drawn
    EXPECT_EQ(draws, 0);

    // Changes the template so that the import has something to restore. The dialog's answer is
    // still the file just exported.
    item().FileText = u8("other");
    EXPECT_TRUE(OpenFile_Do(2));
    EXPECT_FALSE(asked.back().save);
    EXPECT_EQ(asked.back().title, u8("fold text"));
    EXPECT_EQ(item().FileText, u8("#H:#N:#S\r\n温度 #C1.0\r\n"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 1);
}

TEST_F(ClockTemplateFiles, ImportsTakeTheBytesInTheCodePage)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString expected;
    };
    const QByteArray utf8 = u8("é温").toUtf8();
    const Case cases[] = {
        {"empty file empties the template", QByteArray(), QString()},
        {"LF breaks kept as they are", QByteArray("a\nb"), u8("a\nb")},
        {"UTF-8 read as the code page, no mark recognised", QByteArray("\xEF\xBB\xBF") + utf8,
         cp::fromAnsi(QByteArray("\xEF\xBB\xBF") + utf8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A text that differs from each expected one, so the empty file is seen to clear the
        // template and not merely to leave it alone.
        item().FileText = u8("before");
        writeBytes(path("in.txt"), c.bytes);
        answer = path("in.txt");
        OpenFile_Do(2);
        EXPECT_EQ(item().FileText, c.expected);
        EXPECT_EQ(item().FilePath, *answer);
    }
    // Guards the last row: an import that recognised the UTF-8 mark and dropped it would give
    // exactly this text, so the expected value must differ from it.
    EXPECT_NE(cases[2].expected, u8("é温"));
}

TEST_F(ClockTemplateFiles, CancelsAndFailuresChangeNothing)
{
    // These values are compared once, after all the attempts, so any cancel or failure that
    // touched the text or the path shows up at the end. Cancels return false, failures throw.
    item().FileText = u8("keep");
    item().FilePath = u8("keep.txt");
    // Cancelled dialogs.
    answer.reset();
    EXPECT_FALSE(OpenFile_Do(2));
    EXPECT_FALSE(OpenFile_Do(3));
    // A file that is not there, and one beyond the import cap.
    answer = path("missing.txt");
    EXPECT_THROW(OpenFile_Do(2), std::runtime_error);
    {
        QFile big(path("big.txt"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size to be refused. Resizing sets the length
        // without writing the content, and the block closes the file before the import looks at
        // it.
        ASSERT_TRUE(big.resize(Template_MaxBytes + 1));
    }
    answer = path("big.txt");
    EXPECT_THROW(OpenFile_Do(2), std::runtime_error);
    // What is not a file is refused before a byte is read: a pipe without
    // a writer (whose open would wait for ever), a folder, a device.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.txt")).constData(), 0600), 0);
    // The size limit alone would not catch /dev/zero, which reports a length of 0 but never stops
    // delivering bytes. The kind of file has to be checked as well.
    for (const QString &p : {path("pipe.txt"), dir.path(), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(p.toStdString());
        answer = p;
        EXPECT_THROW(OpenFile_Do(2), std::runtime_error);
    }
    // A folder that cannot be written.
    answer = path("no/such/folder/out.txt");
    // The path may be remembered only once the file has been written, or a failed export would
    // leave out.txt in FilePath.
    EXPECT_THROW(OpenFile_Do(3), std::runtime_error);
    EXPECT_EQ(item().FileText, u8("keep"));
    EXPECT_EQ(item().FilePath, u8("keep.txt"));
    EXPECT_EQ(modified(), 0);
    EXPECT_EQ(draws, 0);
}

TEST_F(ClockTemplateFiles, AnExportOfCharactersOutsideTheCodePageAsksFirst)
{
    std::vector<QString> questions;
    bool yes = false;
    // Text and title are joined with a bar so that one comparison covers both. The lambda reads
    // yes by reference, so setting it later changes the next answer.
    timeEdit().hooks.Ask_YesNo = [&](const QString &text, const QString &title) {
        questions.push_back(text + u8("|") + title);
        return yes;
    };
    lang().Sys_Lang[0] = 1033;
    // The code page holds the Chinese, not the snowman or the emoji.
    item().FileText = u8("温度 \u2603 \U0001F600 \u2603 #H");
    item().FilePath = u8("keep.txt");
    answer = path("out.txt");
    EXPECT_FALSE(OpenFile_Do(3));
    ASSERT_EQ(questions.size(), 1u);
    // The question lists the characters that would be lost in the order they first appear, without
    // the blanks between them. The emoji takes two UTF-16 units in a QString and has to be kept
    // together as one character.
    EXPECT_TRUE(questions[0].contains(u8("\u2603\U0001F600"))) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].endsWith(u8("|Prompt Window")));
    // The question comes before the file is opened, so a No leaves no empty file behind and keeps
    // the old path.
    EXPECT_FALSE(QFile::exists(*answer));
    EXPECT_EQ(item().FilePath, u8("keep.txt"));

    yes = true;
    EXPECT_FALSE(OpenFile_Do(3));
    EXPECT_EQ(bytesOf(*answer), cp::toAnsi(item().FileText + u8("\r\n")));
    // After a Yes, characters the code page lacks are written as question marks. The template in
    // memory keeps the originals.
    EXPECT_TRUE(bytesOf(*answer).contains('?'));
    EXPECT_EQ(item().FilePath, *answer);
    // A template the code page holds whole is written without a question.
    item().FileText = u8("温度 #H");
    EXPECT_FALSE(OpenFile_Do(3));
    // Still two: the count would be three had the last export asked.
    EXPECT_EQ(questions.size(), 2u);
}

TEST_F(ClockTemplateFiles, ClearAsksFirst)
{
    std::vector<QString> questions;
    bool yes = false;
    timeEdit().hooks.Ask_YesNo = [&](const QString &text, const QString &title) {
        questions.push_back(text + u8("|") + title);
        return yes;
    };
    lang().Sys_Lang[0] = 1033;
    item().FileText = u8("#H");
    item().FilePath = u8("p.txt");
    EXPECT_FALSE(OpenFile_Do(1));
    EXPECT_EQ(item().FileText, u8("#H"));
    EXPECT_EQ(modified(), 0);
    yes = true;
    EXPECT_TRUE(OpenFile_Do(1));
    EXPECT_EQ(item().FileText, QString());
    // Clearing empties the text only. The remembered path stays, so a later dialog can still offer
    // it.
    EXPECT_EQ(item().FilePath, u8("p.txt"));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 1);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0], u8("Do clean the edit window ?|Prompt Window"));
}

} // namespace
