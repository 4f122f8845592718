// Every file that a program opens for reading from a name it did not make
// itself goes through the regular-file helper (platform/files.h), so that a
// pipe, a device or a folder in its place is refused at once and never read
// beyond a cap. This looks over the sources of the programs for readers that
// open a file another way: a QFile opened for reading, a picture reader or
// image loaded from a name, a POSIX open for reading that may wait, C stdio
// and streams. A reader of a file that is never named from outside (the
// system's process table, a file the program wrote itself) says so on its
// line or the line above: "not from outside: <why>".
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString kMarker = QStringLiteral("not from outside:");

// Types whose open() is no file's: their variables are left alone.
const QRegularExpression &deviceTypes()
{
    static const QRegularExpression re(
        QStringLiteral(R"(\b(QBuffer|QSerialPort|QTcpSocket|QSslSocket|QLocalSocket|QProcess|QSaveFile)\b)"));
    return re;
}

// The readers of one source text: "line: text" for each line that opens a
// file for reading other than through the helper. `declarations` is the text
// in which the variables' types are looked up (the file and its header).
QStringList rawReaders(const QString &source, const QString &declarations)
{
    static const QRegularExpression qfileRead(QStringLiteral(
        R"(\b(\w+)\s*(?:\.|->)\s*open\s*\(\s*(?:QIODevice|QFile|QFileDevice)::(?:ReadOnly|ReadWrite))"));
    static const QRegularExpression imageReaderByName(
        QStringLiteral(R"(\bQImageReader\s*(?:\w+\s*)?\(\s*(?!&|\)|\w+\s*\.\s*get\(\)|\w+\s*,)[^)])"));
    static const QRegularExpression imageLoad(QStringLiteral(R"(\b(\w+)\s*\.\s*load\s*\()"));
    static const QRegularExpression posixOpen(QStringLiteral(R"((?:^|[^\w.>])(?:::)?open(?:at)?\s*\()"));
    static const QRegularExpression stdio(QStringLiteral(R"(\bfopen\s*\(|\bstd::i?fstream\b)"));
    const QStringList lines = source.split(u'\n');
    QStringList out;
    // The type of the last declaration of var before line `before` (in the
    // source, else in the declarations: a member); empty when none is seen.
    auto typeOf = [&](const QString &var, int before) {
        const QRegularExpression decl(QStringLiteral(R"(\b(\w+(?:\s*<[^<>;]*>)?)[\s\*&]+)") +
                                      QRegularExpression::escape(var) + QStringLiteral(R"(\s*[;({=\[,)])"));
        QString type;
        const QString head = lines.mid(0, before + 1).join(u'\n');
        for (auto it = decl.globalMatch(head); it.hasNext();) {
            const QString t = it.next().captured(1);
            if (t != QLatin1String("return") && t != QLatin1String("else"))
                type = t;
        }
        if (type.isEmpty())
            for (auto it = decl.globalMatch(declarations); it.hasNext();)
                type = it.next().captured(1);
        return type;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1Char('*')) ||
            trimmed.startsWith(QLatin1String("/*")) || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (line.contains(kMarker) || (i > 0 && lines[i - 1].contains(kMarker)))
            continue;
        // A call's arguments may go on over the next lines.
        const QString statement = line + lines.mid(i + 1, 2).join(u' ');
        bool raw = false;
        if (const QRegularExpressionMatch m = qfileRead.match(line); m.hasMatch())
            raw = !deviceTypes().match(typeOf(m.captured(1), i)).hasMatch();
        if (imageReaderByName.match(line).hasMatch())
            raw = true;
        if (const QRegularExpressionMatch m = imageLoad.match(line); m.hasMatch()) {
            static const QRegularExpression imageTypes(
                QStringLiteral(R"(\b(QImage|QPixmap|QPicture|QMovie)\b)"));
            raw = raw || imageTypes.match(typeOf(m.captured(1), i)).hasMatch();
        }
        if (posixOpen.match(line).hasMatch() && !line.contains(QLatin1String("bool open")) &&
            QRegularExpression(QStringLiteral(R"(\bO_(RDONLY|RDWR)\b)")).match(statement).hasMatch() &&
            !QRegularExpression(QStringLiteral(R"(\bO_(NONBLOCK|DIRECTORY|PATH)\b)"))
                 .match(statement)
                 .hasMatch())
            raw = true;
        if (stdio.match(line).hasMatch())
            raw = true;
        // A save of its own replaces what stands under the name, whatever it
        // is (a link to a device is followed): file::saveWhole looks first.
        static const QRegularExpression ownSave(QStringLiteral(R"(\bQSaveFile\s+\w+\s*[({])"));
        if (ownSave.match(line).hasMatch())
            raw = true;
        if (raw)
            out << QStringLiteral("%1: %2").arg(i + 1).arg(trimmed);
    }
    return out;
}

// The sources of the programs: every room's code, no tests, benchmarks, fuzz
// targets or developer tools.
QStringList programSources()
{
    const QString root = QStringLiteral(QM_SOURCE_DIR);
    static const QRegularExpression skip(
        QStringLiteral(R"((^|/)(tests|bench|fuzz|tools|build[^/]*|cmake|scripts|\.git)(/|$))"));
    QStringList out;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = QDir(root).relativeFilePath(it.next());
        if (skip.match(rel).hasMatch() || rel == QLatin1String("platform/files.cpp"))
            continue;
        out << rel;
    }
    out.sort();
    return out;
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The check itself on snippets: what it must find and what it must let be.
TEST(FileReaders, TheCheckFindsARawReaderAndLetsTheHelperAndDevicesBe)
{
    struct Case {
        const char *name;
        const char *code;
        bool raw;
    };
    const Case cases[] = {
        {"qfile read", "QFile f(path);\nif (!f.open(QIODevice::ReadOnly))\n    return;", true},
        {"qfile read text", "QFile f(p);\nf.open(QIODevice::ReadOnly | QIODevice::Text);", true},
        {"qfile member", "job->file.setFileName(path);\nif (!job->file.open(QIODevice::ReadOnly)) {", true},
        {"qfile write", "QFile f(log);\nf.open(QIODevice::WriteOnly | QIODevice::Append);", false},
        {"buffer", "QBuffer buffer(&bytes);\nbuffer.open(QIODevice::ReadOnly);", false},
        {"serial port", "QSerialPort *port_ = nullptr;\nport_->open(QIODevice::ReadWrite);", false},
        {"helper", "QFile f;\nif (!file::openRegular(path, cap, f).ok())\n    return;", false},
        {"marked",
         "QFile f(\"/proc/self/stat\");\nf.open(QIODevice::ReadOnly); // not from outside: the system's",
         false},
        {"marked above", "// not from outside: written just above\nf.open(QIODevice::ReadOnly);", false},
        {"picture by name", "QImageReader reader(path);\nreader.read();", true},
        {"picture by device", "QImageReader reader(&f);\nreader.read();", false},
        {"image load", "QImage img;\nimg.load(path, \"BMP\");", true},
        {"posix blocking", "const int fd = ::open(name, O_RDONLY | O_CLOEXEC);", true},
        {"posix over lines", "const int fd = ::open(name,\n    O_RDWR | O_CLOEXEC);", true},
        {"posix nonblocking", "const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);", false},
        {"posix folder", "int fd = ::open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);", false},
        {"posix write", "fd = ::open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);", false},
        {"stdio", "FILE *f = fopen(name, \"rb\");", true},
        {"stream", "std::ifstream in(name);", true},
        {"comment", "// f.open(QIODevice::ReadOnly) is never used here", false},
        {"own save", "QSaveFile f(path);\nif (!f.open(QIODevice::WriteOnly))", true},
        {"helper save", "if (!file::saveWhole(path, bytes).ok)", false},
        {"marked save", "QSaveFile f(ready); // not from outside: the test's mark", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(!rawReaders(code, code).isEmpty(), c.raw)
            << rawReaders(code, code).join(u'\n').toStdString();
    }
}

// The programs' sources hold no reader that goes around the helper.
TEST(FileReaders, EveryFileNamedFromOutsideOpensThroughTheRegularFileHelper)
{
    const QStringList sources = programSources();
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " QM_SOURCE_DIR;
    QStringList found;
    for (const QString &rel : sources) {
        const QString root = QStringLiteral(QM_SOURCE_DIR "/");
        const QString text = readText(root + rel);
        QString declarations = text;
        if (rel.endsWith(QLatin1String(".cpp")))
            declarations += readText(root + rel.chopped(4) + QStringLiteral(".h"));
        for (const QString &hit : rawReaders(text, declarations))
            found << rel + QLatin1Char(':') + hit;
    }
    EXPECT_TRUE(found.isEmpty())
        << "readers and writers that do not go through platform/files.h (open through "
           "qm::file::openRegular or readRegular, save through saveWhole, or mark a file that is never named "
           "from outside with \"not from outside: <why>\"):\n"
        << found.join(u'\n').toStdString();
}
