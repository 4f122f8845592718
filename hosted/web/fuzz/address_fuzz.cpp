// Fuzzes the web item's address classifier with junk addresses (UTF-8).
// Whatever the text: nothing crashes; an address to open is http or https
// with a host; a local file exists and lies canonically below the data
// folder (a folder with a page, made once in a temporary folder, beside a
// page outside it and a link to that page).
#include "hosted/web/webaddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

using namespace qm::hosted::web;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Fixture {
    QTemporaryDir tmp;
    QString data;

    Fixture()
    {
        QDir(tmp.path()).mkpath(QStringLiteral("data/sub"));
        for (const char *name : {"data/index.html", "data/sub/a.htm", "outside.html"}) {
            QFile f(tmp.path() + u'/' + QLatin1String(name));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
        QFile::link(tmp.path() + QStringLiteral("/outside.html"),
                    tmp.path() + QStringLiteral("/data/link.html"));
        data = tmp.path() + QStringLiteral("/data/");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture fx;
    const QString address = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const WebAddress a = Web_Classify(address, fx.data);
    if (a.target == WebTarget::Remote) {
        check(a.url.isValid());
        check(a.url.scheme() == u"http" || a.url.scheme() == u"https");
        check(!a.url.host().isEmpty());
    } else if (a.target == WebTarget::Local) {
        const QString root = QFileInfo(fx.data).canonicalFilePath();
        check(a.root == root);
        check(a.file.startsWith(root + u'/'));
        check(QFileInfo(a.file).isFile());
        check(QFileInfo(a.file).canonicalFilePath() == a.file);
    }
    return 0;
}
