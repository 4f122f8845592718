// Fuzzes the loopback server's request reader and path mapping: the input
// is a request head; when it reads as a request its target is mapped, else
// the whole input is mapped as a target. Whatever the bytes: nothing
// crashes, a status is one the server sends, and a mapped file lies
// canonically below its root (a folder with a page, a sub-folder and a
// link out, made once in a temporary folder).
#include "hosted/web/webserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace qm::hosted::web;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Fixture {
    QTemporaryDir tmp;
    std::vector<WebRoot> roots;
    QByteArray token = "0123456789abcdef0123456789abcdef";

    Fixture()
    {
        QDir(tmp.path()).mkpath(QStringLiteral("data/sub"));
        for (const char *name : {"data/index.html", "data/sub/a.js", "secret.txt"}) {
            QFile f(tmp.path() + u'/' + QLatin1String(name));
            f.open(QIODevice::WriteOnly);
            f.write("x");
        }
        QFile::link(tmp.path() + QStringLiteral("/secret.txt"), tmp.path() + QStringLiteral("/data/out.txt"));
        roots.push_back(
            {QStringLiteral("r1"), QFileInfo(tmp.path() + QStringLiteral("/data")).canonicalFilePath()});
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture fx;
    const QByteArray in(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype end = Web_HeadEnd(in);
    QByteArray target = in;
    if (end >= 0) {
        const WebRequest r = Web_ReadRequest(in.left(end));
        check(r.status == 0 || r.status == 400 || r.status == 405 || r.status == 431 || r.status == 505);
        if (r.status == 0) {
            check(r.target.startsWith('/'));
            target = r.target;
        }
    }
    // The token in front, as a browser would send it, and the input as it is.
    for (const QByteArray &t : {target, '/' + fx.token + '/' + target}) {
        const WebMapped m = Web_MapPath(t, fx.token, fx.roots);
        check(m.status == 200 || m.status == 400 || m.status == 403 || m.status == 404);
        if (m.status == 200) {
            check(m.file.startsWith(fx.roots.front().dir + u'/'));
            check(QFileInfo(m.file).isFile());
            check(QFileInfo(m.file).canonicalFilePath() == m.file);
        }
    }
    return 0;
}
