/*
 * Builds a small slide deck for the tests without needing any binary fixture. The deck is first
 * composed as flat OpenDocument XML in memory, then written to the caller's temporary folder and
 * converted there by a separate soffice process. The slides carry no text or shapes, only a
 * background fill, so a test can tell which one is shown from its colour alone. The resulting path
 * is good only as long as the caller's QTemporaryDir lives.
 */
#pragma once
// A presentation of three slides filled red, green and blue, written flat
// and made a .pptx by soffice --convert-to (no .pptx writer is packaged).

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace qm::hosted::office {

// A flat presentation of three slides, each filled by one colour.
inline QByteArray flatPresentation()
{
    // The pages are empty elements; each gets its colour through the style of the same number, so
    // page s2 uses dp2, which is green.
    QByteArray slides;
    const char *colours[] = {"#ff0000", "#00ff00", "#0000ff"};
    for (int i = 0; i < 3; ++i) {
        slides += QByteArrayLiteral("<draw:page draw:name=\"s") + QByteArray::number(i + 1) +
                  QByteArrayLiteral("\" draw:master-page-name=\"M\" draw:style-name=\"dp") +
                  QByteArray::number(i + 1) + QByteArrayLiteral("\"/>");
    }
    QByteArray styles;
    for (int i = 0; i < 3; ++i)
        styles += QByteArrayLiteral("<style:style style:name=\"dp") + QByteArray::number(i + 1) +
                  QByteArrayLiteral("\" style:family=\"drawing-page\"><style:drawing-page-properties "
                                    "draw:fill=\"solid\" draw:fill-color=\"") +
                  colours[i] + QByteArrayLiteral("\" presentation:background-visible=\"true\"/></style:style>");
    // Page layout PM is 25.4 by 14.29 cm, which is 16:9, and has no margins. Master page M refers
    // to it, and every slide refers to M.
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
               "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
               "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
               "<office:styles/><office:automatic-styles>"
               "<style:page-layout style:name=\"PM\"><style:page-layout-properties fo:page-width=\"25.4cm\" "
               "fo:page-height=\"14.29cm\" fo:margin-top=\"0cm\" fo:margin-bottom=\"0cm\" fo:margin-left=\"0cm\" "
               "fo:margin-right=\"0cm\"/></style:page-layout>") +
           styles +
           QByteArrayLiteral("</office:automatic-styles><office:master-styles>"
                             "<style:master-page style:name=\"M\" style:page-layout-name=\"PM\"/>"
                             "</office:master-styles><office:body><office:presentation>") +
           slides + QByteArrayLiteral("</office:presentation></office:body></office:document>");
}


// The .pptx made in dir (empty when soffice made none).
inline QString threeSlidePptx(const QTemporaryDir &dir)
{
    const QString fodp = dir.filePath(QStringLiteral("deck.fodp"));
    {
        // The scope closes the file, and so flushes it, before soffice reads it.
        QFile f(fodp);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(flatPresentation());
    }
    QProcess p;
    p.setProgram(QStringLiteral("soffice"));
    // The profile folder of its own keeps this run apart from any other LibreOffice; with a shared
    // profile, soffice would pass the job to the instance already running.
    p.setArguments({QStringLiteral("--headless"), QStringLiteral("--norestore"),
                    QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("conv")),
                    QStringLiteral("--convert-to"), QStringLiteral("pptx"), QStringLiteral("--outdir"), dir.path(),
                    fodp});
    p.start();
    // False both when soffice could not be started and when it takes longer than three minutes.
    if (!p.waitForFinished(180000))
        return {};
    const QString pptx = dir.filePath(QStringLiteral("deck.pptx"));
    // The file's presence decides, not the exit code. soffice keeps the base name, so deck.fodp
    // becomes deck.pptx.
    return QFileInfo::exists(pptx) ? pptx : QString();
}

} // namespace qm::hosted::office
