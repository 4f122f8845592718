/*
 * Exercises the table parser on its own, and the text lookup and language switch in a temporary
 * program folder with a small fixed table in place of the compiled-in one. Lookup tests set
 * Sys_Lang directly; switch tests call QM_ProPlay_Lang_Set and then compare the language state,
 * the ini entry, the window callbacks and the captured warnings and boxes. The library file has to
 * be written before the switch, because the switch is what loads it; without the file the lookups
 * fall back to the fixed table.
 */
#include "services/lang.h"

#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "services/cpsetting.h"
#include "services/globals.h"
#include "services/ledctrl.h"
#include "services/msgbox.h"
#include "services/runlog.h"
#include "services/tests/printers.h"
#include "services/texttable.h"
#include "tests/support/testsupport.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each row holds a number and the English, Simplified and Traditional texts, split by tabs. A
// field of backslash and hyphen is a gap, so text 55 exists in Simplified only and text 1563 lacks
// it.
const QByteArray kOwnTable = "# the program's own table\n"
                             "1\tError Prompt\t出错提示\t出錯提示\n"
                             "4\tArial\t宋体\t新細明體\n"
                             "7\tPrompt Window\t提示窗口\t提示窗口\n"
                             "9\tThe language file error!\t语言文件错误！\t語言文件錯誤！\n"
                             "55\t\\-\t密码\t\\-\n"
                             "1563\tE1563\t\\-\tT1563\n"
                             "2430\tcommunication succeed!\t通讯成功！\t通訊成功！\n"
                             "2431\tcommunication failing!\t通讯失败！\t通訊失敗！\n";

class LangTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + QLatin1Char('/');
        qm::path::setAppPath(app);
        qm::Lang_SetOwnTable(kOwnTable);
        // One warning adds two entries, text and title, so a single warning makes the list size 2.
        qm::lang().warn = [this](const QString &text, const QString &title) { warnings << text << title; };
        qm::msgBox().show = [this](const QString &text, const QString &title, int32_t style) {
            boxes << QStringLiteral("%1|%2|%3").arg(text, title).arg(style);
        };
    }
    void installLibrary()
    {
        // The library holds a zero character in text 21 and a long text 22.
        QByteArray lib = kLibraryWithNul();
        // Both texts are longer than a lookup returns: 12000 single-byte characters in English and
        // 6000 double-byte ones in Simplified, which test the cut for each width.
        lib += "22\t" + QByteArray(12000, 'x') + "\t" + QString(6000, QChar(0x4E2D)).toUtf8() + "\tx\n";
        ASSERT_TRUE(qm::test::writeFile(app + "qmnet/qmplay.lang", lib));
    }
    static QByteArray kLibraryWithNul()
    {
        // An array with an explicit size keeps the zero character in text 21; a length taken up to
        // the first zero would end the library at "ab". The minus 1 drops only the closing zero of
        // the literal. The escape ends after the 0, as c is no octal digit.
        static const char data[] = "1\tLib Error\t库出错\t庫出錯\n"
                                   "4\tLibArial\t库宋体\t庫細明體\n"
                                   "7\tLib Prompt\t库提示\t庫提示\n"
                                   "20\tonly English\t\\-\t\\-\n"
                                   "21\tab\0cd\tx\tx\n"
                                   "2430\tLib ok\t库成功\t庫成功\n"
                                   "2431\tLib fail\t库失败\t庫失敗\n";
        return QByteArray(data, sizeof data - 1);
    }
    QString aboutShow() const
    {
        return qm::ini::getString(app + "qmplay.ini", QStringLiteral("About"), QStringLiteral("About Show"),
                                  QStringLiteral("(none)"));
    }
    QStringList runLogLines() const
    {
        const QByteArray log = qm::test::readFile(QM_RunLog_Path(QDate::currentDate().year()));
        QStringList lines = QString::fromLatin1(log).split(QStringLiteral("\r\n"));
        // Each line ends with CR LF, so the split leaves an empty last piece. For an empty log
        // that piece is the only one and the list becomes empty.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    QTemporaryDir dir;
    QString app;
    QStringList warnings;
    QStringList boxes;
};

TEST(TextTable, ParsesTheSharedFormat)
{
    qm::texts::Table t;
    const int bad = t.parse("# comment\n"
                            "\n"
                            "10\ta\\tb\\r\\nc\\\\d\\x\t\\-\t\r\n"
                            "11\t lead and trail \tzh\ttw\n"
                            "10\tsecond\tno\tno\n"
                            "12\tonly three\tfields\n"
                            "13\tfive\tfields\tare\ttoo many\n"
                            "x14\tnot\ta\tnumber\n"
                            "99999999999\ttoo\tlarge\tnumber\n"
                            "15\tlast line\twithout\tbreak");
    // The four bad lines are 12 with three fields, 13 with five, x14 and the number too large to
    // hold. The comment, the blank line and the repeated 10 are not counted, and the first text
    // for 10 stays, which leaves 10, 11 and 15.
    EXPECT_EQ(bad, 4);
    EXPECT_EQ(t.size(), 3);
    const qm::texts::Entry *e = t.find(10);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e->text[0], QStringLiteral("a\tb\r\nc\\d\\x")); // unknown escapes stay
    EXPECT_FALSE(e->text[1].has_value());                      // a gap
    // The CR LF at the end of row 10 belongs to the line break, so its last text is empty and not
    // a lone CR.
    ASSERT_TRUE(e->text[2].has_value());
    EXPECT_TRUE(e->text[2]->isEmpty()); // an empty text, not a gap
    EXPECT_EQ(*t.find(11)->text[0], QStringLiteral(" lead and trail "));
    EXPECT_EQ(*t.find(15)->text[2], QStringLiteral("break"));
    EXPECT_EQ(t.find(12), nullptr);
}

TEST(TextTable, CompiledInTableAndBuiltLibraryAgree)
{
    const qm::texts::Table own = qm::texts::loadOwnTable();
    ASSERT_FALSE(own.isEmpty());
    const qm::texts::Entry *e = own.find(701);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e->text[qm::texts::English], QStringLiteral("Text Window"));

    qm::texts::Table lib;
    const QByteArray joined = qm::test::readFile(QStringLiteral(QM_LANG_FILE));
    ASSERT_FALSE(joined.isEmpty()) << QM_LANG_FILE;
    EXPECT_EQ(lib.parse(joined), 0);
    EXPECT_EQ(lib.size(), own.size());
}

TEST_F(LangTest, OwnTableByLanguageWithSimplifiedForGaps)
{
    // Locale 2052 picks Simplified, 1028 and 3076 Traditional, and the others here English. A gap
    // falls back to Simplified only: 55 is answered for 1033 and 1028, while 1563 is empty for
    // 2052 although the other two columns have it.
    struct Case {
        int32_t locale;
        int32_t number;
        QString expected;
    } cases[] = {
        {1033, 1, "Error Prompt"}, {2052, 1, "出错提示"},   {1028, 1, "出錯提示"}, {3076, 1, "出錯提示"},
        {1041, 1, "Error Prompt"}, {0, 7, "Prompt Window"}, {1033, 55, "密码"},    {1028, 55, "密码"},
        {2052, 1563, ""},          {1028, 1563, "T1563"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.locale << " " << c.number);
        qm::lang().Sys_Lang[0] = c.locale;
        EXPECT_EQ(QM_ProPlay_Lang_Text(c.number), c.expected);
    }
}

TEST_F(LangTest, MissingNumberIsEmptyAndLoggedOnce)
{
    qm::sys().Sys_WorkMode = 4;
    EXPECT_EQ(QM_ProPlay_Lang_Text(777), QString());
    EXPECT_EQ(QM_ProPlay_Lang_Text(777), QString());
    EXPECT_EQ(QM_ProPlay_Lang_Text(778), QString());
    EXPECT_TRUE(QM_RunLog_Path(2024).endsWith(QStringLiteral("/qmdata/QmNet2024.txt")));
    const QStringList lines = runLogLines();
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression form(QStringLiteral("^\\(\\d\\d:\\d\\d:\\d\\d\\) .*777$"));
    EXPECT_TRUE(form.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("778")));
}

TEST_F(LangTest, LibraryTakesPrecedenceAndAnswersAlone)
{
    installLibrary();
    QM_ProPlay_Lang_Set(2);
    ASSERT_EQ(qm::lang().Sys_LangDll, 1);
    EXPECT_EQ(QM_ProPlay_Lang_Text(1), QStringLiteral("库出错"));
    EXPECT_EQ(QM_ProPlay_Lang_Text(20), QString()); // lacks it in this language
    EXPECT_EQ(QM_ProPlay_Lang_Text(55), QString()); // only the own table has it
    EXPECT_TRUE(runLogLines().isEmpty());           // neither is reported
    // 6000 double-byte characters are cut whole to 9998 bytes.
    EXPECT_EQ(QM_ProPlay_Lang_Text(22), QString(4999, QChar(0x4E2D)));

    QM_ProPlay_Lang_Set(1);
    EXPECT_EQ(QM_ProPlay_Lang_Text(1), QStringLiteral("Lib Error"));
    EXPECT_EQ(QM_ProPlay_Lang_Text(20), QStringLiteral("only English"));
    EXPECT_EQ(QM_ProPlay_Lang_Text(21), QStringLiteral("ab")); // ends at the zero character
    // The limit is 9999 bytes: single-byte text fills it, while 4999 double-byte characters take
    // 9998 and one more would not fit.
    EXPECT_EQ(QM_ProPlay_Lang_Text(22), QString(9999, u'x'));
    EXPECT_EQ(QM_ProPlay_Lang_Text(5000), QString());
    EXPECT_EQ(runLogLines().size(), 1); // in neither table

    // The start-up may name the library the Windows way.
    qm::lang().Sys_NetDll = app + QStringLiteral("qmnet\\qmplay.dll");
    EXPECT_EQ(qm::Lang_LibraryPath(), app + QStringLiteral("qmnet/qmplay.lang"));
    QM_ProPlay_Lang_Set(2);
    EXPECT_EQ(qm::lang().Sys_LangDll, 1);
}

TEST_F(LangTest, SwitchWithLibrarySetsLanguageKeyAndAboutShow)
{
    installLibrary();
    // Number 0 takes the system language as it is, so 3076 stays 3076 with key 03. For the other
    // numbers the key follows the number: 1041 gives key 01 through number 0 but 04 through number
    // 4. In the rows for 5 and 6 the language equals the one before the switch. The controller's
    // code depends on the language: 0 for 2052, 2 for 1028 and 3076, 1 for the rest.
    struct Case {
        int16_t number;
        int32_t before; // Sys_Lang(0) before the switch
        int32_t system; // Sys_Lang(1)
        int32_t lang;   // Sys_Lang(0) after
        const char *key;
        int32_t ledCode; // SetLanguage code in variant 21
    } cases[] = {
        {0, 1033, 3076, 3076, "03", 2}, {0, 1033, 1028, 1028, "03", 2}, {0, 1033, 2052, 2052, "02", 0},
        {0, 2052, 1033, 1033, "01", 1}, {0, 2052, 1041, 1041, "01", 1}, {1, 2052, 2052, 1033, "01", 1},
        {2, 1033, 1033, 2052, "02", 0}, {3, 1033, 1033, 1028, "03", 2}, {4, 1033, 1033, 1041, "04", 1},
        {5, 2052, 1033, 2052, "05", 0}, {6, 1028, 1033, 1028, "06", 2},
    };
    qm::sys().Sys_Variant = 21;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << c.number << " system " << c.system);
        qm::lang().Sys_Lang[0] = c.before;
        qm::lang().Sys_Lang[1] = c.system;
        boxes.clear();
        QM_ProPlay_Lang_Set(c.number);
        EXPECT_EQ(qm::lang().Sys_Lang[0], c.lang);
        EXPECT_EQ(qm::lang().Lang_ThreadUi, c.lang);
        EXPECT_EQ(qm::lang().Sys_LangNo, c.number);
        EXPECT_EQ(qm::lang().Sys_LangKey, QString::fromLatin1(c.key));
        EXPECT_EQ(aboutShow(), QString::number(c.number));
        EXPECT_EQ(qm::ctx().get<qm::LedCtrlState>().lastLanguage, c.ledCode);
        // The stand-in controller answers "not available".
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("|48"))) << boxes[0].toStdString();
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(LangTest, LedControllerSuccessShowsInformation)
{
    // Returning 0 counts as success, which picks text 2430 and style 64 in place of the failure
    // box with 48.
    struct Ok : qm::LedCtrl {
        int32_t SetLanguage(int32_t) override { return 0; }
    };
    installLibrary();
    qm::ctx().get<qm::LedCtrlState>().impl = std::make_shared<Ok>();
    qm::sys().Sys_Variant = 21;
    QM_ProPlay_Lang_Set(1);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], QStringLiteral("Lib ok|Lib Prompt|64"));

    qm::sys().Sys_Variant = 0; // other variants leave the controller alone
    // None of the languages gives -1 as its code, so the value surviving the switch shows that no
    // code was recorded.
    qm::ctx().get<qm::LedCtrlState>().lastLanguage = -1;
    QM_ProPlay_Lang_Set(2);
    EXPECT_EQ(qm::ctx().get<qm::LedCtrlState>().lastLanguage, -1);
}

TEST_F(LangTest, MissingLibraryWarnsAndKeepsTheLanguage)
{
    // The start state differs from the requested number 1 in language, number and ini entry, so
    // each value that a failed switch leaves alone can be told from one it sets.
    qm::lang().Sys_Lang[0] = 2052;
    qm::lang().Sys_LangNo = 2;
    qm::lang().Sys_LangKey = QStringLiteral("02");
    ASSERT_TRUE(qm::ini::writeString(app + "qmplay.ini", QStringLiteral("About"),
                                     QStringLiteral("About Show"), QStringLiteral("2")));
    QM_ProPlay_Lang_Set(1);
    EXPECT_EQ(qm::lang().Sys_LangDll, 0);
    EXPECT_EQ(qm::lang().Sys_Lang[0], 2052);
    EXPECT_EQ(qm::lang().Sys_LangNo, 2);
    EXPECT_EQ(aboutShow(), QStringLiteral("2"));
    // The key is the exception: it takes the requested number even though the switch failed.
    EXPECT_EQ(qm::lang().Sys_LangKey, QStringLiteral("01"));
    // A plain warning, from the own table: text 9, a line break, the library path.
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[0], QStringLiteral("语言文件错误！\n") + app + QStringLiteral("qmnet/qmplay.lang"));
    EXPECT_EQ(warnings[1], QStringLiteral("出错提示"));
    EXPECT_TRUE(boxes.isEmpty()); // not the self-closing message box
    // Texts now come from the own table.
    EXPECT_EQ(QM_ProPlay_Lang_Text(7), QStringLiteral("提示窗口"));
    EXPECT_EQ(qm::lang().Sys_FontName, QStringLiteral("宋体")); // text 4 in Simplified Chinese

    // A library that was loaded is freed by a failing switch.
    installLibrary();
    QM_ProPlay_Lang_Set(1);
    EXPECT_EQ(QM_ProPlay_Lang_Text(1), QStringLiteral("Lib Error"));
    QFile::remove(app + "qmnet/qmplay.lang");
    // This switch fails, so language and number stay those of the last good switch to 1, and text
    // 1 comes from the fixed table in English.
    QM_ProPlay_Lang_Set(2);
    EXPECT_EQ(qm::lang().Sys_LangDll, 0);
    EXPECT_EQ(qm::lang().Sys_LangNo, 1);
    EXPECT_EQ(QM_ProPlay_Lang_Text(1), QStringLiteral("Error Prompt"));
}

TEST_F(LangTest, FontNameFromSystemOrTextFour)
{
    installLibrary();
    QM_ProPlay_Lang_Set(2);
    EXPECT_EQ(qm::lang().Sys_FontName, QStringLiteral("库宋体"));
    QM_ProPlay_Lang_Set(1);
    EXPECT_FALSE(qm::lang().Sys_FontName.isEmpty());
    EXPECT_NE(qm::lang().Sys_FontName, QStringLiteral("库宋体"));
}

TEST_F(LangTest, RecaptionsLoadedWindowsButThePlayWindows)
{
    installLibrary();
    QStringList calls;
    int a = 0, play = 0, gone = 0, late = 0, last = 0;
    // The callback reads Sys_Loading when it runs and not when it is made, so each entry shows the
    // value that window met.
    auto rec = [&calls](const char *what) {
        return
            [&calls, what] { calls << QStringLiteral("%1 loading=%2").arg(what).arg(qm::sys().Sys_Loading); };
    };
    qm::lang().beforeRecaption = [&calls] { calls << QStringLiteral("main"); };
    qm::QM_ProPlay_Window_Register(
        &a, QStringLiteral("QM__MDI"),
        [&] {
            calls << QStringLiteral("mdi info loading=%1").arg(qm::sys().Sys_Loading);
            qm::sys().Sys_Loading = -1; // a window may set it back; the next one gets 0 again
            // The list of windows changes while it is walked: a window added now is not called in
            // this pass, and one removed before its turn is not called at all, yet QM_Sys after it
            // still is.
            qm::QM_ProPlay_Window_Register(&late, QStringLiteral("QM_Late"), rec("late info"),
                                           rec("late updn"));
            qm::QM_ProPlay_Window_Unregister(&gone);
        },
        rec("mdi updn"));
    qm::QM_ProPlay_Window_Register(&play, QStringLiteral("Form_Play"), rec("play info"), rec("play updn"));
    qm::QM_ProPlay_Window_Register(&gone, QStringLiteral("QM_Gone"), rec("gone info"), rec("gone updn"));
    qm::QM_ProPlay_Window_Register(&last, QStringLiteral("QM_Sys"), rec("sys info"), rec("sys updn"));

    // Before the start-up is complete nothing is re-captioned.
    QM_ProPlay_Lang_Set(1);
    EXPECT_TRUE(calls.isEmpty());

    qm::sys().Sys_Started = -1;
    QM_ProPlay_Lang_Set(2);
    // The reset to 0 happens once per window before its first callback: mdi updn still sees the -1
    // set by mdi info, and sys info gets 0 again. Form_Play gets no call.
    EXPECT_EQ(calls, (QStringList{"main", "mdi info loading=0", "mdi updn loading=-1", "sys info loading=0",
                                  "sys updn loading=0"}));
    EXPECT_EQ(qm::sys().Sys_Loading, -1);

    // The failed load re-captions too.
    calls.clear();
    QFile::remove(app + "qmnet/qmplay.lang");
    QM_ProPlay_Lang_Set(1);
    EXPECT_TRUE(calls.contains(QStringLiteral("late info loading=0")));
}

TEST_F(LangTest, CodePageSetting)
{
    // The three calls build on each other. An accepted number replaces the page; a refused one
    // returns false and leaves 950 in force, with no return to 936.
    EXPECT_TRUE(QM_ProPlay_Load_CodePage()); // no setting: GBK stays
    EXPECT_EQ(qm::cp::codePage(), 936);
    qm::ini::writeString(app + "qmplay.ini", QStringLiteral("Linux"), QStringLiteral("CodePage"),
                         QStringLiteral("950"));
    EXPECT_TRUE(QM_ProPlay_Load_CodePage());
    EXPECT_EQ(qm::cp::codePage(), 950);
    qm::ini::writeString(app + "qmplay.ini", QStringLiteral("Linux"), QStringLiteral("CodePage"),
                         QStringLiteral("12345"));
    EXPECT_FALSE(QM_ProPlay_Load_CodePage());
    EXPECT_EQ(qm::cp::codePage(), 950);
}

} // namespace
