// The command splitter: the quoted program, the shortest leading words that
// name a program (on real files made here), and the quoting of the arguments.
#include "hosted/program/cmdsplit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qm::hosted;

namespace {

// Checks how Program_SplitCommand turns a command line into a program and its arguments. The table
// rows run as separate tests and pass in tableExists, so the names that count as programs do not
// depend on the machine. The last test omits that argument and runs the default lookup on files
// made in a temporary directory. A new parsing rule fits the table, a new lookup rule the files.
struct SplitCase {
    const char *name;
    const char *line;
    const char *program;
    QStringList arguments;
};

// Programs that "exist" for the table: "a", "C:\My Tools\run.exe", "run x".
bool tableExists(const QString &c)
{
    // Matches are exact. "run" alone is not among them, which makes the splitter go on to "run x".
    return c == u"a" || c == u"C:\\My Tools\\run.exe" || c == u"run x";
}

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, Splits)
{
    const SplitCase &k = GetParam();
    // The quoted rows expect their program back although tableExists rejects it: quotes settle the
    // program without its having to exist.
    const SplitCommand r = Program_SplitCommand(QString::fromUtf8(k.line), tableExists);
    EXPECT_EQ(r.program, QString::fromUtf8(k.program));
    EXPECT_EQ(r.arguments, k.arguments);
}

const SplitCase SplitCases[] = {
    {"empty", "", "", {}},
    {"blanks_only", "  \t ", "", {}},
    {"bare", "a", "a", {}},
    {"leading_blanks", "   a  b", "a", {"b"}},
    {"quoted_program", R"("C:\My Tools\x.exe" -f 1)", R"(C:\My Tools\x.exe)", {"-f", "1"}},
    {"quoted_unclosed", R"("C:\My Tools\x.exe -f)", R"(C:\My Tools\x.exe -f)", {}},
    {"quoted_empty", R"("" b)", "", {"b"}},
    {"words_name_program", R"(C:\My Tools\run.exe --full)", R"(C:\My Tools\run.exe)", {"--full"}},
    {"shortest_wins", "run x y z", "run x", {"y", "z"}},
    {"none_names_first_word", "nothing here", "nothing", {"here"}},
    {"arg_quoted_blank", R"(a "one two" three)", "a", {"one two", "three"}},
    {"arg_empty_quotes", R"(a "" b)", "a", {"", "b"}},
    {"arg_escaped_quote", R"(a \"x\")", "a", {"\"x\""}},
    {"arg_even_backslashes", R"(a \\"x y")", "a", {"\\x y"}},
    {"arg_odd_backslashes", R"(a \\\"x)", "a", {"\\\"x"}},
    {"arg_backslashes_plain", R"(a C:\dir\ b)", "a", {"C:\\dir\\", "b"}},
    {"arg_doubled_quote_inside", R"(a "say ""hi""")", "a", {"say \"hi\""}},
    {"arg_quote_joins", R"(a x"y z"w)", "a", {"xy zw"}},
    {"shell_signs_are_words",
     "a ; rm -rf / | cat $HOME `id`",
     "a",
     {";", "rm", "-rf", "/", "|", "cat", "$HOME", "`id`"}},
};

// GoogleTest makes the test's name from this string, so row names must be unique and keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SplitTable, ::testing::ValuesIn(SplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The default test looks at the files: in "<dir>/my tools/run prog" only an
// executable file names a program, a folder or a plain file does not, and
// "x.exe" names the bare "x".
TEST(SplitFiles, ShortestLeadingWordsNamingAProgram)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString d = tmp.path();
    ASSERT_TRUE(QDir(d).mkpath(QStringLiteral("my tools")));
    ASSERT_TRUE(QDir(d).mkpath(QStringLiteral("my dir")));
    // A failed ASSERT in here leaves only the lambda; the test itself goes on.
    auto make = [](const QString &path, bool exec) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/true\n");
        f.close();
        f.setPermissions(exec ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                              : QFile::ReadOwner | QFile::WriteOwner);
    };
    make(d + QStringLiteral("/my tools/run prog"), true);
    make(d + QStringLiteral("/my tools/run prog longer"), true);
    // It is the first word of the lines under "/my tools", so if it were executable it would win
    // as the shortest program.
    make(d + QStringLiteral("/my"), false);  // a plain file: not a program
    make(d + QStringLiteral("/tool"), true); // started as "tool.exe"

    struct FileCase {
        const char *name;
        QString line;
        QString program;
        QStringList arguments;
    };
    // The expected program is the text as written, not the file found: "/tool.exe" keeps its
    // suffix though only "tool" exists, and backslashes stay. Where no leading words name a
    // program, as in "/my dir a", the first word is taken.
    const FileCase cases[] = {
        {"shortest_of_two",
         d + QStringLiteral("/my tools/run prog longer -x"),
         d + QStringLiteral("/my tools/run prog"),
         {"longer", "-x"}},
        {"whole_line",
         d + QStringLiteral("/my tools/run prog"),
         d + QStringLiteral("/my tools/run prog"),
         {}},
        {"folder_is_not_program", d + QStringLiteral("/my dir a"), d + QStringLiteral("/my"), {"dir", "a"}},
        {"exe_suffix_dropped", d + QStringLiteral("/tool.exe 5"), d + QStringLiteral("/tool.exe"), {"5"}},
        {"windows_separators",
         QDir::toNativeSeparators(d).replace(u'/', u'\\') + QStringLiteral("\\my tools\\run prog q"),
         QString(d).replace(u'/', u'\\') + QStringLiteral("\\my tools\\run prog"),
         {"q"}},
        {"on_path", QStringLiteral("sleep 5"), QStringLiteral("sleep"), {"5"}},
    };
    for (const FileCase &k : cases) {
        SCOPED_TRACE(k.name);
        const SplitCommand r = Program_SplitCommand(k.line);
        EXPECT_EQ(r.program, k.program);
        EXPECT_EQ(r.arguments, k.arguments);
    }
}

} // namespace
