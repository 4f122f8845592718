/*
 * Supplies the layout tests with document bytes, read from the fixture directory or composed line
 * by line, and runs them through doc::readDocument. A Read keeps the reader's result together with
 * the layout and screen fields it filled, so one call gives a test all it has to check. Composed
 * documents are chained on the builder and turned into ANSI bytes at the end.
 */
#pragma once
// Helpers of the layout tests: fixture documents and a small document builder.
#include "layout/document.h"
#include "platform/codepage.h"
#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace qm::test {

inline QString fixturePath(const char *name)
{
    // QM_LAYOUT_FIXTURES has to be a string literal, because it is joined to the slash at compile
    // time.
    return QStringLiteral(QM_LAYOUT_FIXTURES "/") + QLatin1String(name);
}
inline QByteArray fixture(const char *name)
{
    return readFile(fixturePath(name));
}

// The product title the old fixtures begin with.
inline QString oldTitle()
{
    return QString::fromUtf8("QMPLAY多媒体显示系统");
}

struct Read {
    doc::ReadResult result;
    ScreenLayout layout;
    DocScreenFields fields;
};

inline Read readBytes(const QByteArray &bytes, QSize screen = QSize(1024, 768),
                      bool acceptUnrecognised = false)
{
    Read r;
    doc::ReadOptions opt;
    opt.screenSize = screen;
    opt.productTitle = oldTitle();
    // The callback is set only on request; otherwise opt keeps what ReadOptions starts with.
    if (acceptUnrecognised)
        opt.acceptUnrecognised = [] { return true; };
    r.result = doc::readDocument(bytes, opt, r.layout, r.fields);
    return r;
}

inline Read readFixture(const char *name, QSize screen = QSize(1024, 768))
{
    const QByteArray bytes = fixture(name);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. An
    // empty fixture is recorded as a failure and the read still goes on.
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return readBytes(bytes, screen);
}

// A string of width blanks with texts put at 1-based columns.
inline QString cols(int width, std::initializer_list<std::pair<int, QString>> fields = {})
{
    QString s(width, u' ');
    // Column 11 with "01" overwrites indexes 10 and 11. A text that runs past width makes the
    // string longer.
    for (const auto &[col, value] : fields)
        s.replace(col - 1, value.size(), value);
    return s;
}

// Builds a current document line by line (texts are quoted as given).
class DocBuilder {
public:
    DocBuilder &line(const QStringList &fields)
    {
        text_ += fields.join(u',') + QStringLiteral("\r\n");
        return *this;
    }
    static QString q(const QString &s) { return u'"' + s + u'"'; }
    DocBuilder &header(const QString &version = QStringLiteral("NOVK QMPLAY 0008.70"))
    {
        return line({q(QStringLiteral("x")), q(version), q(QStringLiteral("2021/1/9 8:05:03"))});
    }
    DocBuilder &screen(qint64 n,
                       const QString &screenText = QStringLiteral("10240768") + QStringLiteral("04"))
    {
        return line({QString::number(n), q(screenText), q(QStringLiteral(" ")), q(QString()),
                     q(QStringLiteral(" ")), q(QStringLiteral(" "))});
    }
    DocBuilder &page(qint64 wins, const QString &info = QString())
    {
        // A page takes two lines, the count with its info and then three empty texts. The count is
        // not compared with the window() calls that follow, so a test can state one that does not
        // match.
        line({QString::number(wins), q(info)});
        return line({q(QString()), q(QString()), q(QString())});
    }
    DocBuilder &window(qint64 items, qint64 left = 0, qint64 top = 0, qint64 width = 10, qint64 height = 10,
                       const QString &info = QString())
    {
        return line({QString::number(items), q(info), QString::number(left), QString::number(top),
                     QString::number(width), QString::number(height), q(QString())});
    }
    DocBuilder &item(const QString &info = QStringLiteral("01"), const QString &text = QString())
    {
        return line({q(info), q(QString()), q(QString()), q(QString()), q(QString()), q(text), q(QString())});
    }
    QByteArray bytes() const { return cp::toAnsi(text_); }

private:
    QString text_;
};

} // namespace qm::test
