#include "screens/transform.h"

#include "screens/screens.h"
#include "services/lang.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <QWindow>

namespace qm::screens {

namespace {

// Texts of the wrong-target box.
constexpr int Text_ShapeMe_Target = 30170;
constexpr int Text_ShapeMe_Title = 30171;

QRgb keyRgb(ColorRef key)
{
    return rgbFromColorRef(key) & 0x00FFFFFFu;
}

// The region of a w × h picture less the pixels marked in cut (row-major,
// one byte a pixel), built in the banded form of QRegion: the uncut
// stretches of each row, consecutive rows with the same stretches joined
// into one band.
QRegion regionLess(int w, int h, const std::vector<unsigned char> &cut)
{
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> band, row; // stretches (first, last) of the band and of a row
    int bandTop = 0;
    auto closeBand = [&](int bottom) {
        for (const auto &[x0, x1] : band)
            rects.emplace_back(QPoint(x0, bandTop), QPoint(x1, bottom));
        band.clear();
    };
    for (int y = 0; y < h; ++y) {
        row.clear();
        const unsigned char *c = cut.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w;) {
            if (c[x]) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < w && !c[x])
                ++x;
            row.emplace_back(x0, x - 1);
        }
        if (row != band || row.empty()) {
            closeBand(y - 1);
            band = row;
            bandTop = y;
        }
    }
    closeBand(h - 1);
    QRegion r;
    if (!rects.empty())
        r.setRects(rects.data(), int(rects.size()));
    return r;
}

void wrongTarget()
{
    const QString text = QM_ProPlay_Lang_Text(Text_ShapeMe_Target);
    const QString title = QM_ProPlay_Lang_Text(Text_ShapeMe_Title);
    if (auto show = screens().plainWarning) {
        show(text, title);
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

TransRuns ShapeMe_Runs(const QImage &picture, ColorRef key, bool rowScan)
{
    TransRuns runs;
    if (picture.isNull())
        return runs;
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb want = keyRgb(key);
    const int w = img.width(), h = img.height();
    auto isKey = [&](int x, int y) {
        return (reinterpret_cast<const QRgb *>(img.constScanLine(y))[x] & 0x00FFFFFFu) == want;
    };
    // One open run at most; a pixel of another colour, or the end of the
    // scan line, closes it.
    const int lines = rowScan ? h : w, along = rowScan ? w : h;
    for (int l = 0; l < lines; ++l) {
        int first = -1;
        for (int a = 0; a <= along; ++a) {
            const bool key = a < along && (rowScan ? isKey(a, l) : isKey(l, a));
            if (key) {
                if (first < 0)
                    first = a;
            } else if (first >= 0) {
                runs.push_back(TransRun{l, first, a - 1});
                first = -1;
            }
        }
    }
    return runs;
}

QRegion ShapeMe_Region(const QImage &picture, ColorRef key, bool rowScan)
{
    if (picture.isNull())
        return QRegion();
    const int w = picture.width(), h = picture.height();
    std::vector<unsigned char> cut(size_t(w) * size_t(h), 0);
    for (const TransRun &r : ShapeMe_Runs(picture, key, rowScan)) {
        for (int a = r.first; a <= r.last; ++a) {
            const int x = rowScan ? a : r.line, y = rowScan ? r.line : a;
            cut[size_t(y) * size_t(w) + size_t(x)] = 1;
        }
    }
    return regionLess(w, h, cut);
}

bool QM_TransForm::ShapeMe(ColorRef key, bool scan, QWidget *form, PictureBox *box)
{
    if ((form == nullptr) == (box == nullptr)) {
        wrongTarget();
        return false;
    }
    const QImage picture = form ? form->grab(form->rect()).toImage() : box->image();
    // The grab is in device pixels; the region is in the window's own.
    const QImage pixels = form && picture.size() != form->size() ? picture.scaled(form->size()) : picture;
    runs_ = ShapeMe_Runs(pixels, key, scan);
    region_ = ShapeMe_Region(pixels, key, scan);
    if (box) {
        box->setWindowRegion(region_);
        return true;
    }
    // An empty mask would mean no mask at all (the whole window): a window
    // with nothing left keeps one pixel outside itself, so shows nothing.
    form->setMask(region_.isEmpty() ? QRegion(-1, -1, 1, 1) : region_);
    form->update();
    return true;
}

bool QM_TransForm::DragForm(QWidget *form, int button)
{
    if (button != 1 || !form)
        return false;
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QWindow *window = form->window()->windowHandle();
    return window && window->startSystemMove();
}

} // namespace qm::screens
