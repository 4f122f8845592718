// Reading a 50 KB rich text with five pictures, as the rich-text items hold
// it, and writing it back; reported next to reading its bytes alone (one
// pass over the same bytes) measured in the same run.
#include "render/rtf/rtf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray sampleRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                     "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
                     "\\viewkind4\\uc1\\pard\\qc\\f0\\fs48 ";
    int picture = 0;
    while (rtf.size() < 50 * 1024) {
        rtf += "\\pard\\ql\\li240\\sl360\\slmult1\\f0\\fs32\\cf1 \\'d6\\'d0\\'ce\\'c4\\'b2\\'e2\\'ca\\'d4 "
               "{\\b\\cf2 bold} {\\i italic} \\f1\\fs24 Latin text and \\u9731? more\\par\r\n";
        if (picture < 5 && rtf.size() > (picture + 1) * 9000) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.fillRect(10 + picture * 10, 10, 60, 60, QColor(200, 40 * picture, 30));
            p.end();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, "PNG").write(image);
            rtf += "{\\pict\\pngblip\\picw160\\pich120\\picwgoal2400\\pichgoal1800\r\n" + png.toHex() + "}\\par\r\n";
            ++picture;
        }
    }
    return rtf + "}";
}

// Baseline: one pass over the bytes, counting braces.
void BM_ReadBytes(benchmark::State &state)
{
    const QByteArray rtf = sampleRtf();
    for (auto _ : state) {
        int depth = 0;
        for (char c : rtf)
            depth += (c == '{') - (c == '}');
        benchmark::DoNotOptimize(depth);
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_ReadRtf(benchmark::State &state)
{
    const QByteArray rtf = sampleRtf();
    for (auto _ : state) {
        QTextDocument doc;
        const qm::rtf::ReadResult r = qm::rtf::read(rtf, doc);
        if (r.pictures != 5)
            state.SkipWithError("pictures not read");
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_WriteRtf(benchmark::State &state)
{
    QTextDocument doc;
    qm::rtf::read(sampleRtf(), doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(qm::rtf::write(doc));
}

BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
