#include "hosted/web/webaddress.h"

#include "platform/paths.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qm::hosted::web {

namespace {

// "name:" at the start of an address, as a URL scheme is spelled.
QString schemeOf(const QString &a)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch m = re.match(a);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Endings of file names that are no top-level domains: an address ending so
// names a file that is missing, not a host.
bool fileEnding(const QString &label)
{
    static const QStringList endings = {
        QStringLiteral("htm"),  QStringLiteral("html"),  QStringLiteral("shtml"), QStringLiteral("asp"),
        QStringLiteral("aspx"), QStringLiteral("php"),   QStringLiteral("jsp"),   QStringLiteral("swf"),
        QStringLiteral("mht"),  QStringLiteral("mhtml"), QStringLiteral("xml"),   QStringLiteral("txt"),
        QStringLiteral("pdf"),  QStringLiteral("jpg"),   QStringLiteral("png"),   QStringLiteral("gif")};
    return endings.contains(label.toLower());
}

// A host with an optional port and path, as typed without a scheme:
// "www.example.com", "example.com/news?id=1", "localhost:8080", "[::1]:80/".
bool bareHost(const QString &a)
{
    static const QRegularExpression re(QStringLiteral(
        "^((?:[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?\\.)*[A-Za-z0-9](?:[A-Za-z0-9\\-]*[A-Za-z0-9])?"
        "|\\[[0-9A-Fa-f:.]+\\])(?::(\\d{1,5}))?(?:[/?#].*)?$"));
    const QRegularExpressionMatch m = re.match(a);
    if (!m.hasMatch())
        return false;
    const QString host = m.captured(1);
    if (!m.captured(2).isEmpty() && m.captured(2).toInt() > 65535)
        return false;
    if (host.startsWith(u'['))
        return true;
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const qsizetype dot = host.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return !fileEnding(host.mid(dot + 1));
}

bool hasControl(const QString &a)
{
    for (QChar c : a)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// The file an address names, "" when it names none: found as item files
// are, never in the working folder.
QString fileOf(const QString &a, const QString &dataFolder)
{
    const QString found = path::resolve(a, dataFolder.isEmpty() ? QStringList() : QStringList{dataFolder});
    if (!path::isAbsolute(found) || (found.size() >= 2 && found.at(1) == u':'))
        return QString();
    const QFileInfo fi(found);
    return fi.isFile() ? fi.absoluteFilePath() : QString();
}

} // namespace

WebAddress Web_Classify(const QString &address, const QString &dataFolder)
{
    WebAddress out;
    const QString a = address.trimmed();
    if (a.isEmpty() || hasControl(a))
        return out;

    const QString scheme = schemeOf(a);
    // A scheme of one letter is a drive ("C:\pages\a.htm"); "host:port" is a
    // bare host.
    static const QRegularExpression hostPort(QStringLiteral("^[^:]+:\\d{1,5}(?:[/?#].*)?$"));
    if (scheme.size() > 1 && !hostPort.match(a).hasMatch()) {
        const QString s = scheme.toLower();
        if (s != u"http" && s != u"https")
            return out;
        const QUrl url(a, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            return out;
        out.target = WebTarget::Remote;
        out.url = url;
        return out;
    }

    const QString file = fileOf(a, dataFolder);
    if (!file.isEmpty()) {
        const QString canonical = QFileInfo(file).canonicalFilePath();
        const QString root = dataFolder.isEmpty() ? QString() : QFileInfo(dataFolder).canonicalFilePath();
        if (canonical.isEmpty() || root.isEmpty())
            return out;
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if (!canonical.startsWith(prefix))
            return out;
        out.target = WebTarget::Local;
        out.file = canonical;
        out.root = root;
        return out;
    }

    if (a.contains(u'\\') || a.contains(u' ') || !bareHost(a))
        return out;
    const QUrl url(QStringLiteral("http://") + a, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return out;
    out.target = WebTarget::Remote;
    out.url = url;
    return out;
}

} // namespace qm::hosted::web
