// Writes the demo layouts of the program folder: "01demo.zpp" (English),
// "02demo.zpp" (Simplified Chinese) and "03demo.zpp" (Traditional Chinese),
// the documents the file menu's demo entry opens. Each has three pages of
// a title window and a text window, designed at 1024 x 768.
//
//   qm_make_demo <program folder>

#include "layout/document.h"
#include "layout/layoutmodel.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QStringList>

#include <cstdio>

using namespace qm;

namespace {

// The three texts of one page: demo puts the title into the page record, the head into window 0
// and the body into window 1.
struct Page {
    QString title; // page name (PageInfo columns 1-10)
    QString head;  // text of the title window
    QString body;  // text of the text window
};

// Window with one text item: background colour of the window, font, text colour.
void textWindow(PageRecord &rec, int w, QRect r, const QString &back, const QString &font, int size,
                const QString &colour, const QString &text)
{
    // Each record string gets its full width first, because setColumns then writes into fixed
    // positions, counted from 1.
    rec.WinInfo(w) = fixedWidth(QString(), 50);
    setColumns(rec.WinInfo(w), 16, 8, fixedWidth(back, 8));
    rec.WinLeft(w) = r.x();
    rec.WinTop(w) = r.y();
    rec.WinWidth(w) = r.width();
    rec.WinHeight(w) = r.height();
    // Item strings are indexed by slot, not by window. Only item 0 of the window is filled, which
    // matches the item count of 1 that demo sets.
    const int k = itemSlot(0, w);
    rec.FileInfo(k) = fixedWidth(QStringLiteral("01"), 200);
    setColumns(rec.FileInfo(k), 4, 8, fixedWidth(back, 8));
    rec.FileMove(k) = fixedWidth(QStringLiteral("0001"), 50);
    setColumns(rec.FileMove(k), 21, 6, QStringLiteral("000005"));
    setColumns(rec.FileMove(k), 32, 4, QStringLiteral("0001"));
    // The font name takes columns 1-20 and the size columns 21-23, so size 48 is written as "048".
    // The string is then widened to 100 columns so the fields further right have a place.
    QString ff = fixedWidth(font, 20) + zeroPadded(size, 3);
    ff = fixedWidth(ff, 100);
    setColumns(ff, 24, 3, QStringLiteral("100")); // bold
    setColumns(ff, 28, 8, fixedWidth(colour, 8));
    setColumns(ff, 36, 8, fixedWidth(back, 8));
    setColumns(ff, 45, 2, QStringLiteral("22")); // centred, middle
    setColumns(ff, 47, 8, QStringLiteral("00000000"));
    rec.FileFont(k) = ff;
    rec.FileText(k) = text;
}

// Builds one layout in memory and returns the bytes of the finished document; main does the file
// writing.
QByteArray demo(const QString &font, const QList<Page> &pages)
{
    ScreenLayout l;
    const int n = int(pages.size());
    l.Screen_PageCount = int16_t(n);
    // Three pages give records 0 to 7. The blank PageInfo must exist before the loop below writes
    // the title into its first ten columns.
    for (int p = 0; p <= n + 4; ++p) {
        PageRecord &rec = l.page(p);
        rec.PageInfo = QString(100, u' ');
        rec.PageInfo1 = QString(50, u' ');
    }
    // The layout counts pages from 1, the list from 0.
    for (int p = 1; p <= n; ++p) {
        const Page &pg = pages.at(p - 1);
        PageRecord &rec = l.page(p);
        setColumns(rec.PageInfo, 1, 10, fixedWidth(pg.title, 10));
        // The window count and the item counts must agree with the two textWindow calls below,
        // which fill windows 0 and 1 with one item each.
        l.Page_WinCount[p] = 2;
        l.Win_FileCount[p][0] = 1;
        l.Win_FileCount[p][1] = 1;
        // The title window ends at row 160, where the text window starts; 160 + 608 = 768, so the
        // two fill the design height without a gap.
        textWindow(rec, 0, QRect(0, 0, 1024, 160), QStringLiteral("800000"), font, 48,
                   QStringLiteral("00FFFF"), pg.head);
        textWindow(rec, 1, QRect(0, 160, 1024, 608), QStringLiteral("000000"), font, 32,
                   QStringLiteral("FFFFFF"), pg.body);
    }
    DocScreenFields f;
    doc::putScreenSize(f.Doc_ScreenText, QSize(1024, 768));
    doc::WriteOptions opt;
    // A fixed time, so this option does not carry the clock of the run into the document.
    opt.when = QDateTime(QDate(2021, 1, 9), QTime(8, 0, 0));
    return doc::writeDocument(l, f, opt);
}

} // namespace

int main(int argc, char **argv)
{
    // Exit status 2 means wrong usage, 1 a demo that could not be written, 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: qm_make_demo <program folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    struct Demo {
        const char *file;
        QString font;
        QList<Page> pages;
    };
    const QList<Demo> demos = {
        {"01demo.zpp",
         QStringLiteral("Arial"),
         {{QStringLiteral("Welcome"), QStringLiteral("QMPLAY"),
           QStringLiteral("Multimedia display system\r\nfor LED large screens")},
          {QStringLiteral("Pages"), QStringLiteral("Pages and windows"),
           QStringLiteral("Each page holds up to 31 windows,\r\neach window a list of items.")},
          {QStringLiteral("Play"), QStringLiteral("Play"),
           QStringLiteral("Press F9 to play the layout\r\non every display screen.")}}},
        {"02demo.zpp",
         QStringLiteral("宋体"),
         {{QStringLiteral("欢迎"), QStringLiteral("QMPLAY"), QStringLiteral("LED大屏幕多媒体显示系统")},
          {QStringLiteral("页面"), QStringLiteral("页面与窗口"),
           QStringLiteral("每页最多31个窗口，\r\n每个窗口一列项目。")},
          {QStringLiteral("播放"), QStringLiteral("播放"), QStringLiteral("按F9在每个显示屏上播放。")}}},
        {"03demo.zpp",
         QStringLiteral("細明體"),
         {{QStringLiteral("歡迎"), QStringLiteral("QMPLAY"), QStringLiteral("LED大屏幕多媒體顯示系統")},
          {QStringLiteral("頁面"), QStringLiteral("頁面與窗口"),
           QStringLiteral("每頁最多31個窗口，\r\n每個窗口一列項目。")},
          {QStringLiteral("播放"), QStringLiteral("播放"), QStringLiteral("按F9在每個顯示屏上播放。")}}},
    };
    for (const Demo &d : demos) {
        QFile f(folder + QLatin1Char('/') + QString::fromLatin1(d.file));
        const QByteArray bytes = demo(d.font, d.pages);
        // A write that takes fewer bytes than given counts as a failure. The first failure ends
        // the run, and the demos written before it stay in the folder.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "qm_make_demo: cannot write %s\n", qPrintable(f.fileName()));
            return 1;
        }
    }
    return 0;
}
