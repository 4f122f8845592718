// Drawing a rich-text item of 50 KB with five pictures into a 1920 x 1080
// window on the canvas, as the editor redraws it after every change: reading
// the RTF, laying it out, paging all of it and drawing the page shown (and,
// for the same text drawn again, paging and drawing alone). Timed
// next to one plain copy of a 1920 x 1080 picture in every iteration of the
// same run and reported as the ratio of the two (and in milliseconds: the
// editor's redraw must stay well under one frame, 16 ms).
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "services/globals.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace qm;

namespace {

constexpr int kW = 1920, kH = 1080;

// About 50 KB of Chinese and Latin paragraphs in two fonts and colours, with
// five PNG pictures of 160 x 120 among them.
QString sampleRtf()
{
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\viewkind4\\uc1\\pard\\f0\\fs48 ";
    int pictures = 0;
    while (rtf.size() < 50 * 1024) {
        rtf += "\\pard\\ql\\li240\\sl360\\slmult1\\f0\\fs32\\cf1 \\'d6\\'d0\\'ce\\'c4\\'b2\\'e2\\'ca\\'d4 "
               "{\\b\\cf2 bold} {\\i italic} \\f1\\fs24 Latin text on a large screen\\par\r\n";
        if (pictures < 5 && rtf.size() > (pictures + 1) * 9000) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.fillRect(10 + pictures * 10, 10, 60, 60, QColor(200, 40 * pictures, 30));
            p.end();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            rtf += "{\\pict\\pngblip\\picw160\\pich120\\picwgoal2400\\pichgoal1800 " + png.toHex() +
                   "}\\par\r\n";
            ++pictures;
        }
    }
    return QString::fromLatin1(rtf + "}");
}

QString columnsText(int width, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString s(width, QLatin1Char(' '));
    for (const auto &[col, text] : fields)
        setColumns(s, col, int(qstrlen(text)), QString::fromUtf8(text));
    return s;
}

// Screen 1, page 1, one full-screen window with the rich-text item, its
// controls on the canvas.
void prepare()
{
    ctx().reset();
    layout().Screen_Count = 1;
    QM_Global_Screen_Redim();
    layoutHooks().Screen_Size = [](int16_t) { return QSize(kW, kH); };
    layout().Screen_PageCount(1) = 1;
    layout().Screen_CurPage[1] = 1;
    layout().Page_WinCount(1, 1) = 1;
    PageRecord &rec = layout().Page_Rec(1, 1);
    rec.WinWidth(0) = kW;
    rec.WinHeight(0) = kH;
    rec.WinInfo(0) = columnsText(50, {{3, "0"}, {16, "00000000"}});
    const int k = itemSlot(0, 0);
    rec.FileInfo(k) = columnsText(200, {{1, "02"}, {4, "00000000"}});
    rec.FileFont(k) = columnsText(100, {{46, "0"}, {47, "0000"}});
    rec.FileText(k) = sampleRtf();
    layout().Win_FileCount(0, 1, 1) = 1;
    QM_Program_Screen_Controls(1, 0);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// range(0) 1: the text changes before every redraw (the editor stores each
// change: one letter of the first paragraph); 2: the first paragraph grows
// by a line and shrinks again in turn, so that every line below it moves;
// 0: the same text is drawn again (the next page, a repaint).
void BM_RichTextRedrawAgainstCopy(benchmark::State &state)
{
    prepare();
    const int64_t change = state.range(0);
    QString &text = layout().Page_Rec(1, 1).FileText(itemSlot(0, 0));
    const qsizetype at = text.indexOf(QStringLiteral("Latin text"));
    const QString longer = QStringLiteral(" and more Latin text, enough of it to take a second line of the page");
    int turn = 0;
    PictureBox src(kW, kH), dst(kW, kH);
    src.setBackColor(0x336699);
    double drawTime = 0, copyTime = 0;
    for (auto _ : state) {
        if (change == 1)
            text[at] = ++turn % 2 ? u'l' : u'L';
        else if (change == 2 && ++turn % 2)
            text.insert(at, longer.repeated(6));
        else if (change == 2)
            text.remove(at, longer.size() * 6);
        const auto t0 = std::chrono::steady_clock::now();
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        const auto t1 = std::chrono::steady_clock::now();
        dst.bitBlt(0, 0, kW, kH, src, 0, 0, rop::SRCCOPY);
        const auto t2 = std::chrono::steady_clock::now();
        drawTime += seconds(t0, t1);
        copyTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
        benchmark::DoNotOptimize(dst.image().constBits());
    }
    if (itemDraw().Item_DrawError != 0)
        state.SkipWithError("the drawing reported an error");
    const QString pages = columns(layout().Page_Rec(1, 1).FileInfo(itemSlot(0, 0)), 31, 4);
    const double n = double(state.iterations());
    state.counters["pages"] = pages.toDouble();
    state.counters["draw_ms"] = drawTime / n * 1000;
    state.counters["copy_ms"] = copyTime / n * 1000;
    state.counters["draw_to_copy"] = drawTime / copyTime;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_RichTextRedrawAgainstCopy", BM_RichTextRedrawAgainstCopy)
        ->ArgName("changed")
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
