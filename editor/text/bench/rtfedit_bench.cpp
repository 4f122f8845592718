// A keystroke in the rich-text editor on 50 KB of rich text with five
// pictures in a 1920 x 1080 window: the box changes, the editor stores the
// whole document as RTF into the item and the renderer redraws the item on
// the canvas. Timed next to one plain copy of a 1920 x 1080 picture in every
// iteration of the same run and reported as the ratio of the two (target: at
// most 10 copies). range(0) 1 keeps the pictures' encodings between stores
// (as the editor does), 0 encodes them at every store.
#include "editor/text/rtfedit.h"
#include "layout/docfile.h"
#include "layout/layoutmodel.h"
#include "layout/screentables.h"
#include "mainwin/menucmds.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "render/controls.h"
#include "render/itemdraw.h"
#include "render/rtf/rtf.h"
#include "services/globals.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QTextCursor>
#include <QTextDocument>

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
// controls on the canvas, the item loaded into the editor's box.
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
    LayoutState &lay = layout();
    lay.Cur_Screen = 1;
    lay.Cur_Page = 1;
    lay.Cur_Win = 0;
    lay.Cur_File = 0;
    lay.Cur_Layer = 1;
    lay.Cur_FileKind = QStringLiteral("02");
    mainwin::menuCmdHooks().Item_Draw = [](int16_t s, int16_t p, int16_t w, int16_t f) {
        int16_t mode = 0;
        QM_Program_Item_Draw(s, p, w, f, mode);
    };
    editor::Rtf_Form_Load();
    editor::Rtf_Box_Load(rec.FileText(k));
    int16_t mode = 0;
    QM_Program_Item_Draw(1, 1, 0, 0, mode);
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_RtfKeystrokeAgainstCopy(benchmark::State &state)
{
    prepare();
    const bool cached = state.range(0) != 0;
    QTextDocument &doc = editor::Rtf_Document();
    const int at = int(doc.toPlainText().indexOf(QStringLiteral("Latin text")));
    int turn = 0;
    PictureBox src(kW, kH), dst(kW, kH);
    src.setBackColor(0x336699);
    double keyTime = 0, copyTime = 0;
    const int32_t storesBefore = editor::rtfEdit().stores;
    for (auto _ : state) {
        if (!cached)
            editor::rtfEdit().pictures.entries.clear();
        const auto t0 = std::chrono::steady_clock::now();
        // One key: a letter typed, then taken back with Backspace.
        QTextCursor c(&doc);
        c.setPosition(at);
        if (++turn % 2) {
            c.insertText(QStringLiteral("x"));
        } else {
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        const auto t1 = std::chrono::steady_clock::now();
        dst.bitBlt(0, 0, kW, kH, src, 0, 0, rop::SRCCOPY);
        const auto t2 = std::chrono::steady_clock::now();
        keyTime += seconds(t0, t1);
        copyTime += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
        benchmark::DoNotOptimize(dst.image().constBits());
    }
    const double n = double(state.iterations());
    if (editor::rtfEdit().stores - storesBefore != int32_t(n))
        state.SkipWithError("a keystroke was not stored");
    if (itemDraw().Item_DrawError != 0)
        state.SkipWithError("the drawing reported an error");
    state.counters["text_kb"] = double(layout().Page_Rec(1, 1).FileText(itemSlot(0, 0)).size()) / 1024;
    state.counters["key_ms"] = keyTime / n * 1000;
    state.counters["copy_ms"] = copyTime / n * 1000;
    state.counters["key_to_copy"] = keyTime / copyTime;
}

// The parts of one keystroke's store, each on its own: the RTF writer (its
// pictures kept), the text into the item's code page form and the redraw.
void BM_RtfStoreParts(benchmark::State &state)
{
    prepare();
    QTextDocument &doc = editor::Rtf_Document();
    rtf::PictureCache cache;
    double writeTime = 0, ansiTime = 0, drawTime = 0, toAnsiTime = 0;
    QString &text = layout().Page_Rec(1, 1).FileText(itemSlot(0, 0));
    const qsizetype at = text.indexOf(QStringLiteral("Latin text"));
    int turn = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rtf::WriteOptions o;
        o.pictures = &cache;
        const QByteArray bytes = rtf::write(doc, o);
        const auto t1 = std::chrono::steady_clock::now();
        QString stored = cp::fromAnsi(bytes);
        const auto t2 = std::chrono::steady_clock::now();
        text[at] = ++turn % 2 ? u'l' : u'L';
        int16_t mode = 0;
        QM_Program_Item_Draw(1, 1, 0, 0, mode);
        const auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(stored);
        const auto t4 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(cp::toAnsi(text));
        const auto t5 = std::chrono::steady_clock::now();
        toAnsiTime += seconds(t4, t5);
        writeTime += seconds(t0, t1);
        ansiTime += seconds(t1, t2);
        drawTime += seconds(t2, t3);
        state.SetIterationTime(seconds(t0, t3));
    }
    const double n = double(state.iterations());
    state.counters["write_ms"] = writeTime / n * 1000;
    state.counters["ansi_ms"] = ansiTime / n * 1000;
    state.counters["draw_ms"] = drawTime / n * 1000;
    state.counters["toansi_ms"] = toAnsiTime / n * 1000;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_RtfKeystrokeAgainstCopy", BM_RtfKeystrokeAgainstCopy)
        ->ArgName("cached")
        ->Arg(1)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RtfStoreParts", BM_RtfStoreParts)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
