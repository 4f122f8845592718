// The chooser's stretched preview of a 6000 x 4000 JPEG (a click on the file,
// shown in the preview box) against the full decode of the same file (the
// baseline).
#include "admin/filechoose.h"

#include "platform/paths.h"
#include "render/pictureitem.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace qm;
using namespace qm::admin;

struct Picture {
    QTemporaryDir dir;
    QString folder, file;
    Picture()
    {
        folder = QDir::cleanPath(dir.path()) + u'/';
        file = folder + QStringLiteral("big.jpg");
        // A photograph-like picture: gradients and shapes, so the coder has work.
        QImage img(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                line[x] = qRgb(x * 255 / 6000, y * 255 / 4000, (x ^ y) & 0xFF);
        }
        QPainter p(&img);
        for (int i = 0; i < 40; ++i)
            p.fillRect(QRect(i * 140, i * 90, 400, 300), QColor::fromHsv(i * 9, 200, 220));
        p.end();
        img.save(file, "JPEG", 90);
    }
};

// The baseline: the whole picture decoded.
void BM_FullDecode(benchmark::State &state, const QString &file)
{
    for (auto _ : state) {
        QImage img;
        if (QM_Picture_Read(file, img) != PictureRead::Loaded)
            state.SkipWithError("picture not read");
        benchmark::DoNotOptimize(img.constBits());
    }
}

// The chooser's preview: the file clicked, the picture stretched into the box.
void BM_ChooserPreview(benchmark::State &state, const Picture &pic)
{
    path::setAppPath(pic.folder);
    fileChoose().InitDir = pic.folder;
    fileChoose().Show_Off = 0;
    fileChoose().Show_Normal = 0;
    QM_FileChooseWin w;
    w.LIST_UpDn(QStringLiteral("pictures|*.jpg|"), QStringLiteral("preview"), QString());
    w.show();
    QApplication::processEvents();
    if (!w.goTo(pic.folder))
        state.SkipWithError("folder not shown");
    for (int i = 0; i < 200 && w.fileNames().isEmpty(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    w.selectFiles({QStringLiteral("big.jpg")});
    for (auto _ : state) {
        w.File_Show(0);
        benchmark::DoNotOptimize(w.ImagePicNo()->pixmap().cacheKey());
    }
    if (w.ImagePicNo()->pixmap().isNull())
        state.SkipWithError("no preview");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const Picture pic;
    benchmark::RegisterBenchmark("BM_FullDecode", BM_FullDecode, pic.file)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ChooserPreview", BM_ChooserPreview, std::cref(pic))
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
