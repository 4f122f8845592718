// The text editor's files: imports by byte-order mark or the ANSI code page
// (GBK), capped at 64 MiB; exports with CR LF, in ANSI when every character
// fits, else UTF-8 with its mark; the clear question; a text field's INI
// source joined with characters 1, 2 and 3, named by an import but never by
// an export; and the INI file viewed without a shell.
#include "fontedit_fixture.h"

#include "platform/codepage.h"
#include "platform/ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace fonttest;

namespace {

// Runs the editor's file commands against real files in a temporary folder, with the file dialog
// replaced by a hook. A test puts its answer in chosen, calls OpenFile_Do with 1 to clear, 2 to
// import or 3 to export, and then compares the item, the view and the bytes on disk. An empty
// chosen stands for a cancelled dialog, and each request is kept in dialogs so that its title,
// filter and proposed name can be checked. SetUp installs the hook and loads the item, so a test
// that changes the item's kind or source loads again before it acts.
class FontEditFiles : public FontEditFixture {
protected:
    void SetUp() override
    {
        FontEditFixture::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on
        // without its folder.
        ASSERT_TRUE(dir.isValid());
        // The settings file lies in the temporary folder too, so the editor entry written by the
        // viewing test disappears with it.
        lang().Sys_IniPlay = dir.filePath(QStringLiteral("qmplay.ini"));
        // The hook reads chosen at the time of the call, so a test can change the answer between
        // two commands.
        textIo().hooks.File_Dialog = [this](const TextFileDialog &d) -> std::optional<QString> {
            dialogs.push_back(d);
            return chosen;
        };
        FontEdit_Load();
    }
    // Replaces a file of the same name. The QFile closes when the function returns, so the bytes
    // are on disk before the path is used for an import.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // Opened without the text flag, so CR LF comes back as two bytes on every platform and the
    // exports can be compared exactly.
    QByteArray read(const QString &p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QTemporaryDir dir;
    std::optional<QString> chosen;
    std::vector<TextFileDialog> dialogs;
};

// The input is a QByteArray and not a plain literal because the UTF-16 cases hold zero bytes. The
// expected text is written with bare LF breaks.
struct ImportCase {
    const char *name;
    QByteArray bytes;
    const char *text; // UTF-8
};

class FontEditImport : public FontEditFiles, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(FontEditImport, ReadsByMarkOrInTheAnsiCodePage)
{
    const ImportCase &c = GetParam();
    chosen = write(QStringLiteral("in.txt"), c.bytes);
    OpenFile_Do(2);
    // The message may call front() because it is evaluated just when the assertion fails, that is,
    // when there is an error in the list.
    ASSERT_TRUE(errors.empty()) << errors.front().toStdString();
    // The item keeps CR LF breaks, so the expected text is converted first: a bare LF after 你好
    // becomes CR LF, the same as the CR LF in the input, which must not be doubled.
    EXPECT_EQ(item().FileText, FontEdit_CrLf(QString::fromUtf8(c.text)));
    EXPECT_EQ(view().caption, QStringLiteral("Text File ") + *chosen);
    EXPECT_EQ(fontEdit().Preview_Page, 1);
    EXPECT_EQ(modified(), 1);
}

// The two UTF-16 inputs pass their length, 10 and 8 bytes, because QByteArray would otherwise stop
// at the first zero byte. The one-byte and empty inputs are shorter than any mark, so looking for
// a mark must not read past their end.
INSTANTIATE_TEST_SUITE_P(
    Encodings, FontEditImport,
    ::testing::Values(
        ImportCase{"Utf8Mark", QByteArray("\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD\r\nab"), "你好\nab"},
        ImportCase{"Utf16LittleEndian", QByteArray("\xFF\xFE\x60\x4F\x7D\x59\x0D\x00\x0A\x00", 10), "你好\n"},
        ImportCase{"Utf16BigEndian", QByteArray("\xFE\xFF\x4F\x60\x59\x7D\x00\x41", 8), "你好A"},
        ImportCase{"Gbk", QByteArray("\xC4\xE3\xBA\xC3 GBK"), "你好 GBK"},
        ImportCase{"OneByte", QByteArray("x"), "x"}, ImportCase{"Empty", QByteArray(), ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontEditFiles, ATextFileImportKeepsThePathAndACancelChangesNothing)
{
    setKind(QStringLiteral("04"));
    item().FilePath = QStringLiteral("/old/news.txt");
    FontEdit_Load();
    // An empty answer is a cancel: the dialog has been asked, but neither a mark nor an error may
    // follow.
    chosen.reset();
    OpenFile_Do(2);
    EXPECT_EQ(dialogs.back().fileName, QStringLiteral("/old/news.txt"));
    EXPECT_EQ(dialogs.back().title, QStringLiteral("fold text"));
    EXPECT_EQ(dialogs.back().filter, QStringLiteral("text file|*.txt;*.ini"));
    EXPECT_FALSE(dialogs.back().save);
    EXPECT_EQ(modified(), 0);
    EXPECT_TRUE(errors.empty());

    chosen = write(QStringLiteral("news.txt"), QByteArray("fresh"));
    OpenFile_Do(2);
    EXPECT_EQ(item().FileText, QStringLiteral("fresh"));
    // An item of kind 04 holds the path of its file, so the import replaces the path along with
    // the text.
    EXPECT_EQ(item().FilePath, *chosen);
}

TEST_F(FontEditFiles, BadImportsAreSaidAndLeaveTheItem)
{
    const QString before = item().FileText;
    // A path that does not exist and then a folder: each must give one error, which makes two
    // before the large file is tried.
    chosen = dir.filePath(QStringLiteral("missing.txt"));
    OpenFile_Do(2);
    chosen = dir.path(); // a folder
    OpenFile_Do(2);
    EXPECT_EQ(errors.size(), 2u);

    // Larger than 64 MiB: refused before anything is read.
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    {
        // The inner block closes the file before the import opens it.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that has to be refused. resize sets the
        // length without the test having to write the data.
        ASSERT_TRUE(f.resize(Import_MaxBytes + 1));
    }
    chosen = big;
    OpenFile_Do(2);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_TRUE(errors.back().contains(QStringLiteral("64 MiB")));
    EXPECT_EQ(item().FileText, before);
    EXPECT_EQ(modified(), 0);
}

TEST_F(FontEditFiles, ExportsWithCrLfInAnsiOrUtf8WithItsMark)
{
    chosen = dir.filePath(QStringLiteral("out.txt"));
    // The export ends the text with a break of its own, so two lines come out as a, CR LF, b, CR
    // LF.
    FontEdit_TextChanged(QStringLiteral("a\nb"));
    OpenFile_Do(3);
    EXPECT_TRUE(dialogs.back().save);
    EXPECT_EQ(dialogs.back().title, QStringLiteral("text export"));
    EXPECT_EQ(read(*chosen), QByteArray("a\r\nb\r\n"));

    FontEdit_TextChanged(u8("你好"));
    OpenFile_Do(3);
    EXPECT_EQ(read(*chosen), QByteArray("\xC4\xE3\xBA\xC3\r\n")); // GBK holds it

    // One character outside GBK switches the whole text to UTF-8. The mark in front is what an
    // import goes by; without it the bytes would be read in the ANSI code page.
    FontEdit_TextChanged(u8("你好 ☃"));
    OpenFile_Do(3);
    EXPECT_EQ(read(*chosen), QByteArray("\xEF\xBB\xBF") + u8("你好 ☃\r\n").toUtf8());
    // An empty text still yields the closing break, not an empty file.
    EXPECT_EQ(Text_ExportBytes(QString()), QByteArray("\r\n"));
}

TEST_F(FontEditFiles, ExportingATextFileElsewhereRenamesItsNodeAndTakesThePath)
{
    QStringList nodes;
    fontEdit().hooks.Tree_FileNodeText = [&](const QString &t) { nodes << t; };
    setKind(QStringLiteral("04"));
    item().FilePath = dir.filePath(QStringLiteral("own.txt"));
    FontEdit_Load();
    // Exporting onto the item's own path changes nothing in the document, so there is no new node
    // text and no mark.
    chosen = item().FilePath;
    OpenFile_Do(3);
    EXPECT_TRUE(nodes.isEmpty()); // its own path: the tree is left alone
    EXPECT_EQ(modified(), 0);

    chosen = dir.filePath(QStringLiteral("copy.txt"));
    // With another path the item follows the export: the tree node, the path and the caption all
    // change, and the document is marked.
    OpenFile_Do(3);
    EXPECT_EQ(nodes, QStringList{*chosen});
    EXPECT_EQ(item().FilePath, *chosen);
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(view().caption, QStringLiteral("Text File ") + *chosen);
}

TEST_F(FontEditFiles, FieldSourceIsJoinedWithCharactersOneTwoThree)
{
    setKind(QStringLiteral("18"));
    FontEdit_Load();
    // Each box change rebuilds the whole source from the three boxes, so the last call leaves it
    // complete, with character 3 at its end.
    FieldBox_Changed(0, QStringLiteral("play.ini"));
    FieldBox_Changed(1, QStringLiteral("Play View"));
    FieldBox_Changed(2, QStringLiteral("Play_Num0"));
    EXPECT_EQ(item().FilePath, QStringLiteral("play.ini") + QChar(1) + QStringLiteral("Play View") +
                                   QChar(2) + QStringLiteral("Play_Num0") + QChar(3));
    EXPECT_EQ(item().FilePath, Field_SourceJoin(QStringLiteral("play.ini"), QStringLiteral("Play View"),
                                                QStringLiteral("Play_Num0")));
    EXPECT_EQ(modified(), 1);
    EXPECT_EQ(draws, 0); // no redraw until the preview
    // The changes leave a reflow pending instead of drawing.
    EXPECT_EQ(fontEdit().Preview_Reflow, 1);

    // While loading the boxes write nothing.
    {
        // The guard holds for this block and is released at its end. Without it, a box filled by
        // the loader would write back into the item.
        Editor_LoadingScope loading;
        FieldBox_Changed(2, QStringLiteral("lost"));
    }
    EXPECT_TRUE(item().FilePath.contains(QStringLiteral("Play_Num0")));
}

TEST_F(FontEditFiles, AFieldImportNamesTheIniFileAnExportDoesNot)
{
    setKind(QStringLiteral("18"));
    const QString source =
        Field_SourceJoin(QStringLiteral("led.ini"), QStringLiteral("LED_name"), QStringLiteral("LED_Nnm0"));
    item().FilePath = source;
    FontEdit_Load();
    const QString before = item().FileText;

    chosen = dir.filePath(QStringLiteral("exported.txt"));
    // The export changes neither the source nor the file box, although the dialog proposed the
    // source's file part as its name.
    OpenFile_Do(3);
    EXPECT_EQ(dialogs.back().fileName, QStringLiteral("led.ini"));
    // Latin-1 is enough for the expected bytes because the fixture's text is plain ASCII.
    EXPECT_EQ(read(*chosen), FontEdit_CrLf(before + QStringLiteral("\n")).toLatin1());
    EXPECT_EQ(item().FilePath, source);
    EXPECT_EQ(view().field[0], QStringLiteral("led.ini"));

    chosen = write(QStringLiteral("values.ini"), QByteArray("[LED_name]\r\nLED_Nnm0=7\r\n"));
    OpenFile_Do(2);
    EXPECT_EQ(item().FileText, before); // nothing is read into the text
    // Just the file part is replaced; section and key stay as they were, so the field points at
    // the same entry in another file.
    EXPECT_EQ(item().FilePath,
              Field_SourceJoin(*chosen, QStringLiteral("LED_name"), QStringLiteral("LED_Nnm0")));
    EXPECT_EQ(view().field[0], *chosen);
}

TEST_F(FontEditFiles, ClearAsksAndEmptiesOnlyOnYes)
{
    // The hook holds this by reference, so setting it to true later changes the answer without a
    // new hook.
    bool yes = false;
    QString asked;
    textIo().hooks.Ask_YesNo = [&](const QString &q, const QString &title) {
        asked = q + u'|' + title;
        return yes;
    };
    OpenFile_Do(1);
    EXPECT_EQ(asked, QStringLiteral("Do clean the edit window ?|Prompt Window"));
    EXPECT_EQ(item().FileText, QStringLiteral("Enter the word"));
    EXPECT_EQ(modified(), 0);
    yes = true;
    OpenFile_Do(1);
    EXPECT_TRUE(item().FileText.isEmpty());
    EXPECT_TRUE(view().text.isEmpty());
    EXPECT_EQ(modified(), 1);
}

TEST_F(FontEditFiles, ViewingOpensARegularFileOrTheConfiguredEditorWithoutAShell)
{
    QStringList opened;
    std::vector<std::pair<QString, QStringList>> started;
    // Both hooks record the call and report success, so nothing is started on the machine that
    // runs the tests.
    textIo().hooks.Open_Url = [&](const QString &p) {
        opened << p;
        return true;
    };
    textIo().hooks.Start = [&](const QString &prog, const QStringList &args) -> int64_t {
        started.emplace_back(prog, args);
        return 4242;
    };
    setKind(QStringLiteral("18"));
    FontEdit_Load();
    FieldFile_View(); // empty box: nothing
    EXPECT_TRUE(opened.isEmpty());

    // A bare name is taken from the screen's data folder.
    layout().Screen_Path[1] = dir.path() + u'/';
    write(QStringLiteral("v.ini"), QByteArray("[a]\r\n"));
    // Set in the view alone, without changing the item's source: viewing goes by what the box
    // shows.
    view().field[0] = QStringLiteral("v.ini");
    FieldFile_View();
    EXPECT_EQ(opened, QStringList{dir.filePath(QStringLiteral("v.ini"))});

    // Not a regular file: said, not opened.
    view().field[0] = QStringLiteral("no such.ini; rm -rf x");
    // The whole string is one file name, spaces and semicolon included. No such file exists, so
    // the list of opened files stays at one entry.
    FieldFile_View();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(errors.size(), 1u);

    // The configured editor gets the path as its one argument.
    ASSERT_TRUE(ini::writeString(lang().Sys_IniPlay, QStringLiteral("Linux"), QStringLiteral("TextEditor"),
                                 QStringLiteral("mousepad")));
    // This file is not created either, yet the configured editor is started with its path. The
    // list holds a single argument, so the spaces and the $(x) arrive unchanged.
    view().field[0] = QStringLiteral("odd name; $(x).ini");
    FieldFile_View();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, QStringLiteral("mousepad"));
    EXPECT_EQ(started[0].second, QStringList{dir.path() + QStringLiteral("/odd name; $(x).ini")});
}

} // namespace
