#include "platform/autostart.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// No module state: the entry folder is taken from the environment at each call.

namespace qm::autostart {

namespace {

QString autostartFolder()
{
    // $XDG_CONFIG_HOME when it is set to an absolute path, else ~/.config.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

// A value name fit for a file name: no folder separators, not "." or "..".
bool validName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// The escapes of a desktop entry string value: backslash, line breaks, tab.
QString escapeString(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString entryPath(const QString &name)
{
    return autostartFolder() + u'/' + name + QStringLiteral(".desktop");
}

QString execValue(const QString &programPath)
{
    // Exec rules: an argument holding a reserved character is enclosed in double
    // quotes, and inside them '"', '`', '$' and '\' get a backslash; a literal
    // '%' is written "%%". The whole value is then a string value, whose own
    // escapes double every backslash.
    const QLatin1String reserved(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = programPath.isEmpty();
    for (QChar c : programPath) {
        if (reserved.contains(c)) {
            quote = true;
            break;
        }
    }
    QString arg;
    if (quote) {
        arg += u'"';
        for (QChar c : programPath) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                arg += u'\\';
            arg += c;
        }
        arg += u'"';
    } else {
        arg = programPath;
    }
    arg.replace(u'%', QLatin1String("%%"));
    return escapeString(arg);
}

int runKey(int action, const QString &name, const QString &data)
{
    if (!validName(name))
        return kInvalidParameter;
    const QString file = entryPath(name);
    if (action == 0) {
        if (!QDir().mkpath(autostartFolder()))
            return kAccessDenied;
        QByteArray text;
        text += "[Desktop Entry]\n";
        text += "Type=Application\n";
        text += "Name=" + escapeString(name).toUtf8() + '\n';
        text += "Exec=" + execValue(data).toUtf8() + '\n';
        text += "X-GNOME-Autostart-enabled=true\n";
        return file::saveWhole(file, text).ok ? 0 : kAccessDenied;
    }
    if (action == 1) {
        const QFileInfo info(file);
        if (!info.exists() && !info.isSymLink())
            return kNotFound;
        return QFile::remove(file) ? 0 : kAccessDenied;
    }
    return kInvalidParameter;
}

} // namespace qm::autostart
