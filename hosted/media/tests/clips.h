#pragma once
// Short media clips for tests, made with GStreamer's test sources through
// gst-launch-1.0 (started with an argument list). Each clip is made once per
// test process into a temporary folder and reused by later tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace qm::test {

struct ClipRecipe {
    int ms = 2000;                // length
    QSize size = QSize(320, 240); // empty: sound only (an MP3 file)
    // videotestsrc pattern ("smpte", "ball", ...), or a colour 0xRRGGBB as
    // "#RRGGBB" for a solid picture.
    QString picture = QStringLiteral("smpte");
    // "mp4": H.264 + AAC; "avi": MPEG-4 + MP3; "webm": VP8 + Vorbis; "ogg":
    // Theora + Vorbis.
    QString format = QStringLiteral("mp4");
    bool sound = true;
    int fps = 25;
};

namespace clipdetail {

inline QString key(const ClipRecipe &c)
{
    return QStringLiteral("%1_%2x%3_%4_%5_%6_%7")
        .arg(c.ms)
        .arg(c.size.width())
        .arg(c.size.height())
        .arg(QString(c.picture).remove(u'#'), c.format)
        .arg(c.sound ? 1 : 0)
        .arg(c.fps);
}

inline QStringList videoSource(const ClipRecipe &c)
{
    QStringList a{QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=%1").arg(c.ms * c.fps / 1000)};
    if (c.picture.startsWith(u'#')) {
        a << QStringLiteral("pattern=solid-color")
          << QStringLiteral("foreground-color=%1").arg(0xFF000000u | c.picture.mid(1).toUInt(nullptr, 16));
    } else {
        a << QStringLiteral("pattern=") + c.picture;
    }
    a << QStringLiteral("!")
      << QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1")
             .arg(c.size.width())
             .arg(c.size.height())
             .arg(c.fps);
    return a;
}

inline QStringList audioSource(const ClipRecipe &c)
{
    // 100 buffers a second.
    return {QStringLiteral("audiotestsrc"),
            QStringLiteral("num-buffers=%1").arg(c.ms / 10),
            QStringLiteral("samplesperbuffer=441"),
            QStringLiteral("volume=0.2"),
            QStringLiteral("!"),
            QStringLiteral("audio/x-raw,rate=44100,channels=2")};
}

inline QStringList pipeline(const ClipRecipe &c, const QString &file)
{
    const QStringList sink{QStringLiteral("!"), QStringLiteral("filesink"),
                           QStringLiteral("location=") + file};
    if (c.size.isEmpty())
        return audioSource(c) +
               QStringList{QStringLiteral("!"), QStringLiteral("lamemp3enc"), QStringLiteral("!"),
                           QStringLiteral("xingmux")} +
               sink;
    QStringList a;
    const QString &f = c.format;
    a << videoSource(c) << QStringLiteral("!");
    if (f == u"mp4") {
        a << QStringLiteral("x264enc") << QStringLiteral("speed-preset=ultrafast")
          << QStringLiteral("key-int-max=%1").arg(c.fps) << QStringLiteral("!") << QStringLiteral("h264parse")
          << QStringLiteral("!") << QStringLiteral("mp4mux");
    } else if (f == u"webm") {
        a << QStringLiteral("vp8enc") << QStringLiteral("deadline=1") << QStringLiteral("!")
          << QStringLiteral("webmmux");
    } else if (f == u"ogg") {
        a << QStringLiteral("theoraenc") << QStringLiteral("!") << QStringLiteral("oggmux");
    } else {
        a << QStringLiteral("avenc_mpeg4") << QStringLiteral("bitrate=2000000") << QStringLiteral("!")
          << QStringLiteral("avimux");
    }
    a << QStringLiteral("name=mux") << sink;
    if (c.sound) {
        a << audioSource(c) << QStringLiteral("!");
        if (f == u"mp4")
            a << QStringLiteral("voaacenc") << QStringLiteral("!") << QStringLiteral("aacparse");
        else if (f == u"webm" || f == u"ogg")
            a << QStringLiteral("audioconvert") << QStringLiteral("!") << QStringLiteral("vorbisenc");
        else
            a << QStringLiteral("lamemp3enc") << QStringLiteral("!") << QStringLiteral("mpegaudioparse");
        a << QStringLiteral("!") << QStringLiteral("mux.");
    }
    return a;
}

struct Cache {
    QTemporaryDir dir;
    QHash<QString, QString> made;
};

inline Cache &cache()
{
    // One per test process: the clips outlive the per-test state on purpose.
    static Cache c;
    return c;
}

} // namespace clipdetail

// The clip made from recipe, as a file path; empty when it could not be made (no
// gst-launch-1.0 or a missing element), with the reason in error.
inline QString makeClip(const ClipRecipe &recipe, QString *error = nullptr)
{
    clipdetail::Cache &c = clipdetail::cache();
    const QString key = clipdetail::key(recipe);
    if (c.made.contains(key))
        return c.made.value(key);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (tool.isEmpty() || !c.dir.isValid()) {
        if (error)
            *error = QStringLiteral("gst-launch-1.0 not found");
        return QString();
    }
    const QString ext = recipe.size.isEmpty() ? QStringLiteral("mp3") : recipe.format;
    const QString file = c.dir.filePath(key + u'.' + ext);
    QProcess p;
    p.start(tool, QStringList{QStringLiteral("-q")} + clipdetail::pipeline(recipe, file));
    const bool done = p.waitForFinished(60000);
    if (!done || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || QFile(file).size() == 0) {
        if (!done)
            p.kill();
        if (error)
            *error =
                QStringLiteral("gst-launch-1.0 failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        QFile::remove(file);
        return QString();
    }
    c.made.insert(key, file);
    return file;
}

// A file that looks like a clip by its name but holds no media.
inline QString makeBrokenClip()
{
    clipdetail::Cache &c = clipdetail::cache();
    const QString file = c.dir.filePath(QStringLiteral("broken.mp4"));
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(64 * 1024, '\x5A'));
    return file;
}

} // namespace qm::test
