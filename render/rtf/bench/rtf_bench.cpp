// Reading a 50 KB rich text with five pictures, as the rich-text items hold
// it, and writing it back; reported next to reading the file's bytes, measured
// in the same run.
#include "render/rtf/rtf.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Builds a body of text runs until it passes 50 KB, mixing two-byte characters as hex escapes,
// bold, italic, a second font and a Unicode escape, so that the reader meets many kinds of run.
QByteArray sampleRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                     "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
                     "\\viewkind4\\uc1\\pard\\qc\\f0\\fs48 ";
    int picture = 0;
    while (rtf.size() < 50 * 1024) {
        rtf += "\\pard\\ql\\li240\\sl360\\slmult1\\f0\\fs32\\cf1 \\'d6\\'d0\\'ce\\'c4\\'b2\\'e2\\'ca\\'d4 "
               "{\\b\\cf2 bold} {\\i italic} \\f1\\fs24 Latin text and \\u9731? more\\par\r\n";
        // One picture goes in each time the text passes another 9000 bytes: the first after 9000,
        // the fifth after 45000, which is still below the loop's end at 51200. The timed loop
        // counts on exactly five.
        if (picture < 5 && rtf.size() > (picture + 1) * 9000) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            // The square's place and colour change with the picture number, so no two pictures
            // hold the same bytes.
            p.fillRect(10 + picture * 10, 10, 60, 60, QColor(200, 40 * picture, 30));
            p.end();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, "PNG").write(image);
            // Picture data is written as hex digits, two per byte. The goal size is in twips: 2400
            // by 1800 at 15 twips a pixel is the same 160 by 120.
            rtf += "{\\pict\\pngblip\\picw160\\pich120\\picwgoal2400\\pichgoal1800\r\n" + png.toHex() + "}\\par\r\n";
            ++picture;
        }
    }
    return rtf + "}";
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Reading the file's bytes (the baseline), reading the rich text from those
// bytes into a document and writing it back, each timed within every
// iteration; the ratios are to the baseline of the same iterations.
void BM_RichText(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("item.rtf"));
    const QByteArray sample = sampleRtf();
    {
        // The enclosing block destroys the file object, which flushes and closes it before the
        // loop reads the path.
        QFile f(path);
        if (!dir.isValid() || !f.open(QIODevice::WriteOnly) || f.write(sample) != sample.size()) {
            state.SkipWithError("cannot write the sample");
            return;
        }
    }
    double bytesTime = 0, readTime = 0, writeTime = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const auto t1 = std::chrono::steady_clock::now();
        // Constructing the document counts towards the read time.
        QTextDocument doc;
        const qm::rtf::ReadResult r = qm::rtf::read(bytes, doc);
        const auto t2 = std::chrono::steady_clock::now();
        const QByteArray written = qm::rtf::write(doc);
        const auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(written.size());
        // Checked after the last clock reading, so it costs no measured time; a reader that
        // dropped pictures would otherwise look fast.
        if (r.pictures != 5) {
            state.SkipWithError("pictures not read");
            return;
        }
        bytesTime += seconds(t0, t1);
        readTime += seconds(t1, t2);
        writeTime += seconds(t2, t3);
        // The reported time spans all three steps, baseline included; it takes effect through
        // UseManualTime at the registration.
        state.SetIterationTime(seconds(t0, t3));
    }
    const double n = double(state.iterations());
    state.counters["read_ms"] = readTime / n * 1000;
    state.counters["write_ms"] = writeTime / n * 1000;
    // Both ratios divide summed times, so the iteration count cancels out.
    state.counters["read_ratio"] = readTime / bytesTime;
    state.counters["write_ratio"] = writeTime / bytesTime;
    state.SetBytesProcessed(int64_t(sample.size()) * state.iterations());
}

BENCHMARK(BM_RichText)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is built, which picks its platform then; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
