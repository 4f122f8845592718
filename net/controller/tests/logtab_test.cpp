// The log tab's loader and writer: coloured lines through rich text and
// plain text, the size limit, the ANSI code page, what a rich-text file may
// bring in.
#include "net/controller/logtab.h"

#include "mainwin/startup.h"
#include "platform/codepage.h"
#include "services/globals.h"
#include "services/lang.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qm::netctl;
using qm::test::readFile;
using qm::test::writeFile;

namespace {

// Expected texts hold Chinese characters, so they are decoded as UTF-8. The file names in the
// tests are plain ASCII and go through fromLatin1 instead.
QString u(const char *t)
{
    return QString::fromUtf8(t);
}

// Runs keep a colour as an rgb() value, so the checks compare rgb() and not QColor objects. Green
// is 0x80, that is 128, the same shade as \green128 in the rich-text sample further down.
const QColor Black(0, 0, 0), Green(0, 0x80, 0), Red(0xFF, 0, 0), Blue(0, 0, 0xFF);

// Five appends that must give four runs, because the two red pieces follow each other. One line
// holds Chinese text, so a save has to get through the code page or the rich-text escapes as well
// as plain ASCII.
LogText sampleLog()
{
    LogText t;
    t.append(u("(10:00:01) start\r\n"), Blue);
    t.append(u("(10:00:02) 播放器 A: Send OK!\r\n"), Green);
    // No line end here: the next piece has the same colour and must carry on this very line.
    t.append(u("(10:00:03) refused "), Red);
    t.append(u("glued to the next\r\n"), Red);
    t.append(u("(10:00:04) plain line\r\n"), Black);
    return t;
}

} // namespace

TEST(LogTab, RunsMergeByColourAndGiveThePlainText)
{
    const LogText t = sampleLog();
    // An assertion and not an expectation, since runs[2] is indexed next.
    ASSERT_EQ(t.runs.size(), 4u);
    EXPECT_EQ(t.runs[2].text, u("(10:00:03) refused glued to the next\r\n"));
    EXPECT_EQ(t.runs[2].colour, Red.rgb());
    EXPECT_EQ(t.plain(), u("(10:00:01) start\r\n(10:00:02) 播放器 A: Send OK!\r\n(10:00:03) refused glued to the "
                           "next\r\n(10:00:04) plain line\r\n"));
}

TEST(LogTab, ColouredLinesSavedAndReopenedByTheNamesEnding)
{
    // Only the last ending counts, in any case of letters: "LOG.RTF" is rich text, "log.rtf.txt"
    // is plain text, and "logrtf" has no ending at all.
    struct Case {
        const char *name;
        bool rtf;
    } cases[] = {{"log.rtf", true}, {"LOG.RTF", true}, {"log.Rtf", true}, {"log.txt", false},
                 {"log.rtf.txt", false}, {"logrtf", false}};
    QTemporaryDir dir;
    const LogText log = sampleLog();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(Log_IsRtfName(path), c.rtf);
        // Log_Save answers with an empty string on success and with a message on failure. The
        // read-back below means nothing unless this holds.
        ASSERT_EQ(Log_Save(log, path), QString());
        const QByteArray bytes = readFile(path);
        // Looks at the written bytes too, so the name test and the writer cannot disagree
        // unnoticed.
        EXPECT_EQ(bytes.startsWith("{\\rtf"), c.rtf);
        const LogLoad back = Log_Load(path);
        ASSERT_TRUE(back.ok) << back.message.toStdString();
        EXPECT_EQ(back.text.plain(), log.plain());
        if (c.rtf) {
            // Rich text must bring back the same four runs, both text and colour.
            EXPECT_EQ(back.text.runs, log.runs);
        } else {
            // Plain text: the ANSI bytes of the lines, all black when read back.
            EXPECT_EQ(bytes, qm::cp::toAnsi(log.plain()));
            // Four runs went out and one comes back: the text file holds no colours, so the lines
            // are black and merge.
            ASSERT_EQ(back.text.runs.size(), 1u);
            EXPECT_EQ(back.text.runs[0].colour, Black.rgb());
        }
    }
}

TEST(LogTab, SaveThatFailsSaysSoAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/log.rtf"));
    // A missing folder is not created for the caller; the save reports the failure through its
    // message.
    EXPECT_FALSE(Log_Save(sampleLog(), missing).isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    // Over an existing file the new content replaces it whole.
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    // The old content is far longer than the sample log. A writer that did not cut the file would
    // leave x's behind the new text, and the comparison of the whole file would show them.
    ASSERT_TRUE(writeFile(path, QByteArray(10000, 'x')));
    ASSERT_EQ(Log_Save(sampleLog(), path), QString());
    EXPECT_EQ(readFile(path), qm::cp::toAnsi(sampleLog().plain()));
}

TEST(LogTab, OpensAtMostSixteenMebibytes)
{
    QTemporaryDir dir;
    // The limit itself still opens and one byte more is refused, whether the content is plain or
    // rich text.
    struct Case {
        const char *name;
        qint64 size;
        bool ok;
    } cases[] = {{"exact.txt", Log_MaxBytes, true}, {"over.txt", Log_MaxBytes + 1, false},
                 {"over.rtf", Log_MaxBytes + 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // ASCII letters take one byte each in the code page, so the character count can be
        // compared with the byte count below.
        QByteArray bytes(c.size, 'a');
        // Five bytes replace five bytes, so the file keeps its size of one byte over the limit.
        if (QByteArray(c.name).endsWith(".rtf"))
            bytes.replace(0, 5, "{\\rtf");
        ASSERT_TRUE(writeFile(path, bytes));
        const LogLoad r = Log_Load(path);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.text.plain().size(), c.size);
        } else {
            EXPECT_TRUE(r.text.empty());
            // The refusal names the path and the limit in mebibytes; a file that is not there gets
            // a different message, with the path alone.
            EXPECT_EQ(r.message, QM_ProPlay_Lang_Text(32311).arg(path).arg(16));
        }
    }
    const LogLoad missing = Log_Load(dir.filePath(QStringLiteral("none.txt")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, QM_ProPlay_Lang_Text(32312).arg(dir.filePath(QStringLiteral("none.txt"))));
    EXPECT_FALSE(Log_Load(dir.path()).ok); // a folder is no file
}

TEST(LogTab, TextFilesAreReadInTheAnsiCodePage)
{
    // The byte strings below are GBK. Under another code page the expected texts would not apply,
    // so the test stops here.
    ASSERT_EQ(qm::cp::codePage(), 936);
    // A null text means that the characters standing in for bad bytes are left open; only the "a"
    // before and the "b" after them must survive. The last case gives its length, 9, because the
    // data holds a zero byte that would otherwise end it.
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *text;
    } cases[] = {
        {"gbk lines", QByteArray("\xC8\xD5\xD6\xBE(12:00:00)\r\n\xB2\xA5\xB7\xC5\r\n"), "日志(12:00:00)\r\n播放\r\n"},
        {"ascii", QByteArray("Send OK!\r\n"), "Send OK!\r\n"},
        {"invalid byte pair", QByteArray("a\xFF\xFF" "b"), nullptr},
        {"empty", QByteArray(), ""},
        {"binary controls left out", QByteArray("a\0b\x01\tc\x1b\r\n", 9), "ab\tc\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LogText t = Log_FromBytes(c.bytes);
        if (c.text)
            EXPECT_EQ(t.plain(), u(c.text));
        else
            EXPECT_TRUE(t.plain().startsWith(u("a")) && t.plain().endsWith(u("b")));
    }
}

TEST(LogTab, RichTextBringsOnlyTextAndColours)
{
    // The colour table starts with an empty entry, so \cf1 is red and \cf2 is green. The four
    // escaped bytes near the end are GBK for 日志 and need the stated code page 936 to be decoded.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
                           "\\cf1 red {\\field{\\*\\fldinst HYPERLINK \"http://example.invalid/\"}{\\fldrslt link}}"
                           "{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a}{\\object\\objemb{\\*\\objdata 0102}}"
                           "\\par\\cf2 \\'c8\\'d5\\'d6\\'be\\par}";
    const LogText t = Log_FromBytes(rtf);
    const QString plain = t.plain();
    // Qt puts this character where a picture or object sits in the text, so finding none shows
    // that neither left a trace.
    EXPECT_FALSE(plain.contains(QChar::ObjectReplacementCharacter));
    EXPECT_TRUE(plain.startsWith(u("red link"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(u("日志")));
    // The number of runs is left open, but front() and back() below need a run to exist, and two
    // colours need at least two.
    ASSERT_GE(t.runs.size(), 2u);
    EXPECT_EQ(t.runs.front().colour, Red.rgb());
    EXPECT_EQ(t.runs.back().colour, Green.rgb());
    // Shown again, the document holds no link and no picture.
    QTextDocument doc;
    t.toDocument(doc);
    // Link and picture are properties of a fragment's character format, so the walk visits each
    // fragment of each block.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            EXPECT_FALSE(it.fragment().charFormat().isAnchor());
            EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
        }
}

TEST(LogTab, DialogStringsAndTheRunLogOfTheController)
{
    // Qt's filter form: the entries are split by ";;" and rich text comes first, ahead of plain
    // text.
    EXPECT_EQ(Log_DialogFilter(), QM_ProPlay_Lang_Text(410) + u(" (*.rtf);;") + QM_ProPlay_Lang_Text(728) + u(" (*.txt)"));
    EXPECT_EQ(Log_DialogTitle(false), QM_ProPlay_Lang_Text(726));
    EXPECT_EQ(Log_DialogTitle(true), QM_ProPlay_Lang_Text(727));
    auto &files = qm::mainwin::startup().Sys_LogFile;
    // Entry 4 is the one expected while the work mode is 4.
    files[4] = u("/tmp/x/qmdata/QmNet2026.txt");
    qm::sys().Sys_WorkMode = 4;
    EXPECT_EQ(Log_RunLogPath(), files[4]);
}
