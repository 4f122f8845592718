/*
 * Checks which address texts the classifier turns into a remote url, which into a file below the
 * data folder, and which it refuses. The answers for files depend on what is on disk, so SetUp
 * builds a real folder for each test, with pages, a link that leads out and a page outside. One
 * test runs a table of addresses against that folder; the other passes no folder at all.
 */
#include "hosted/web/webaddress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qm::hosted::web;

namespace {

// A data folder with a page, a page in a sub-folder, a link to a page
// outside, and that page outside.
class WebAddressTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // `data` has no slash at its end; the table test adds one when it hands the folder to the
    // classifier.
    QString data, outside;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("data/sub"));
        data = tmp.path() + QStringLiteral("/data");
        outside = tmp.path() + QStringLiteral("/secret.html");
        for (const QString &f :
             {data + QStringLiteral("/index.html"), data + QStringLiteral("/sub/a b.htm"), outside}) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<p>x</p>");
        }
        // The link's own path lies inside the data folder and only its target outside, so a
        // comparison of the unresolved path would let it through.
        ASSERT_TRUE(QFile::link(outside, data + QStringLiteral("/link.html")));
    }
};

// `expect` stays empty for a refused address, where there is nothing more to compare.
struct Case {
    const char *name;
    QString address;
    WebTarget target;
    QString expect; // Remote: the url; Local: the file below the data folder
};

TEST_F(WebAddressTest, Classifies)
{
    const Case cases[] = {
        {"http_as_given", QStringLiteral("http://example.com/a?b=1#c"), WebTarget::Remote,
         QStringLiteral("http://example.com/a?b=1#c")},
        {"https_upper_scheme", QStringLiteral("HTTPS://Example.com/"), WebTarget::Remote,
         QStringLiteral("https://example.com/")},
        {"bare_host", QStringLiteral("www.example.com"), WebTarget::Remote,
         QStringLiteral("http://www.example.com")},
        {"bare_host_path", QStringLiteral("example.com/news?id=2"), WebTarget::Remote,
         QStringLiteral("http://example.com/news?id=2")},
        {"bare_host_port", QStringLiteral("localhost:8080/x"), WebTarget::Remote,
         QStringLiteral("http://localhost:8080/x")},
        {"bare_ip", QStringLiteral("192.168.1.20"), WebTarget::Remote, QStringLiteral("http://192.168.1.20")},
        {"bare_ipv6", QStringLiteral("[::1]:81/"), WebTarget::Remote, QStringLiteral("http://[::1]:81/")},
        {"spaces_trimmed", QStringLiteral("  http://example.com/ "), WebTarget::Remote,
         QStringLiteral("http://example.com/")},
        {"bare_name_in_folder", QStringLiteral("index.html"), WebTarget::Local, QStringLiteral("index.html")},
        {"windows_path_of_another_machine", QStringLiteral("D:\\show\\index.html"), WebTarget::Local,
         QStringLiteral("index.html")},
        {"relative_with_folder", QStringLiteral("sub\\a b.htm"), WebTarget::Local,
         QStringLiteral("sub/a b.htm")},
        {"file_scheme", QStringLiteral("file:///etc/passwd"), WebTarget::Refused, {}},
        {"file_scheme_in_folder",
         QStringLiteral("file:") + QStringLiteral("index.html"),
         WebTarget::Refused,
         {}},
        {"javascript", QStringLiteral("javascript:alert(1)"), WebTarget::Refused, {}},
        {"data_url", QStringLiteral("data:text/html,<b>x</b>"), WebTarget::Refused, {}},
        {"ftp", QStringLiteral("ftp://example.com/"), WebTarget::Refused, {}},
        {"about_blank", QStringLiteral("about:blank"), WebTarget::Refused, {}},
        {"http_without_host", QStringLiteral("http:///x"), WebTarget::Refused, {}},
        {"outside_file", outside, WebTarget::Refused, {}},
        {"dotdot_out", data + QStringLiteral("/../secret.html"), WebTarget::Refused, {}},
        {"symlink_out", QStringLiteral("link.html"), WebTarget::Refused, {}},
        {"folder", data + QStringLiteral("/sub"), WebTarget::Refused, {}},
        {"missing_page", QStringLiteral("missing.html"), WebTarget::Refused, {}},
        {"missing_windows_path", QStringLiteral("C:\\pages\\missing.htm"), WebTarget::Refused, {}},
        {"control_character", QStringLiteral("http://example.com/\nx"), WebTarget::Refused, {}},
        {"word_without_dot", QStringLiteral("intranet"), WebTarget::Refused, {}},
        {"port_out_of_range", QStringLiteral("example.com:70000"), WebTarget::Refused, {}},
        {"empty", QStringLiteral("   "), WebTarget::Refused, {}},
    };
    // The classifier returns resolved paths, so the expected root is resolved too; a temporary
    // folder reached through a link would otherwise compare unequal.
    const QString root = QDir(data).canonicalPath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WebAddress a = Web_Classify(c.address, data + u'/');
        // EXPECT and not ASSERT, so one wrong case does not keep the rest of the table from
        // running.
        EXPECT_EQ(int(a.target), int(c.target));
        if (c.target == WebTarget::Remote) {
            EXPECT_EQ(a.url.toString(), c.expect);
        }
        if (c.target == WebTarget::Local) {
            // Backslashes come back as slashes: sub\a b.htm is expected as the root followed by
            // /sub/a b.htm.
            EXPECT_EQ(a.file, root + u'/' + c.expect);
            EXPECT_EQ(a.root, root);
        }
    }
}

TEST_F(WebAddressTest, NoDataFolderServesNoFile)
{
    // This page exists and is given by its full path, so only the empty folder text can be the
    // reason for the refusal.
    EXPECT_EQ(int(Web_Classify(data + QStringLiteral("/index.html"), QString()).target),
              int(WebTarget::Refused));
    EXPECT_EQ(int(Web_Classify(QStringLiteral("index.html"), QString()).target), int(WebTarget::Refused));
}

} // namespace
