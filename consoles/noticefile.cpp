/*
 * Turns notice files into text and text back into bytes, and works out what opening an entry of
 * the file list yields. NoticeList_Open joins the path, then lets the tab and the last letters of
 * the path choose between NoticeText_Read and a picture decoded from memory. Results come back by
 * value, with a failure carried as a flag or the Error kind plus a message, so the functions keep
 * no state between calls.
 */
#include "consoles/noticefile.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "services/filemsg.h"
#include "services/lang.h"

#include <QBuffer>
#include <QImageReader>

namespace qm::consoles {

QString NoticeText_FromBytes(const QByteArray &bytes)
{
    // CR and LF are never part of a double-byte character of the code page,
    // so the lines are cut on the bytes and each decoded on its own.
    QString text;
    // "A", CR, LF, "B", CR gives "A" CR LF "B": the final CR moves start to n, so the loop ends
    // without adding an empty line.
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    bool first = true;
    while (start < n) {
        qsizetype cr = bytes.indexOf('\r', start);
        const qsizetype end = cr < 0 ? n : cr;
        // The flag, not an empty text, decides about the separator, so a file that begins with CR
        // keeps its empty first line.
        if (!first)
            text += QStringLiteral("\r\n");
        first = false;
        text += qm::cp::fromAnsi(bytes.constData() + start, end - start);
        if (cr < 0)
            break;
        start = cr + 1;
        // The bound comes first because a CR may be the last byte.
        if (start < n && bytes.at(start) == '\n')
            ++start;
    }
    return text;
}

QByteArray NoticeText_ToBytes(const QString &text)
{
    // Reading drops one final line end, so the pair added here does not pile up over repeated
    // saving and loading.
    return qm::cp::toAnsi(text) + QByteArrayLiteral("\r\n");
}

NoticeTextRead NoticeText_Read(const QString &path)
{
    NoticeTextRead r;
    QByteArray bytes;
    const qm::file::Result fr = qm::file::readRegular(path, NoticeFile_MaxBytes, bytes);
    if (!fr.ok()) {
        r.error = QM_File_ErrorText(fr, NoticeFile_MaxBytes);
        return r;
    }
    r.ok = true;
    r.text = NoticeText_FromBytes(bytes);
    return r;
}

NoticeTextWrite NoticeText_Write(const QString &path, const QString &text)
{
    NoticeTextWrite w;
    const qm::file::SaveResult sr = qm::file::saveWhole(path, NoticeText_ToBytes(text));
    w.ok = sr.ok;
    if (!sr.ok)
        w.error = sr.error.isEmpty() ? QStringLiteral("Path/File access error") : sr.error;
    return w;
}

QString NoticeList_Path(const QString &folder, const QString &name)
{
    // An empty folder must not gain a separator, which would turn a relative name into a path from
    // the root.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

NoticeListOpen NoticeList_Open(int tab, const QString &folder, const QString &name)
{
    NoticeListOpen o;
    o.path = NoticeList_Path(folder, name);
    // The video path is handed on without opening the file, so a missing file is not noticed here.
    if (tab == 2) {
        o.kind = NoticeListOpen::VideoPath;
        return o;
    }
    if (tab != 1)
        return o;
    if (o.path.right(3).compare(QStringLiteral("TXT"), Qt::CaseInsensitive) == 0) {
        NoticeTextRead r = NoticeText_Read(o.path);
        if (!r.ok) {
            o.kind = NoticeListOpen::Error;
            o.error = r.error;
            return o;
        }
        o.kind = NoticeListOpen::Text;
        o.text = r.text;
        return o;
    }
    // A picture: read whole within the cap of its kind, then decoded with the
    // decoder's memory limited and the declared size checked first.
    QByteArray bytes;
    // Widening before the multiplication keeps the byte count in 64 bits even if the megabyte
    // constant grows to 2048 or more.
    const qm::file::Result fr = qm::file::readRegular(o.path, qint64(NoticePicture_MaxMB) * 1024 * 1024, bytes);
    if (!fr.ok()) {
        o.kind = NoticeListOpen::Error;
        o.error = QM_File_ErrorText(fr, qint64(NoticePicture_MaxMB) * 1024 * 1024);
        return o;
    }
    // QBuffer works on bytes itself without a copy, so bytes must stay declared before the buffer
    // and the reader and live longer than both.
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setDecideFormatFromContent(true);
    // This Qt limit is static and counts megabytes: it stays in force for other image readers of
    // the process too.
    reader.setAllocationLimit(NoticePicture_MaxMB);
    const QSize declared = reader.canRead() ? reader.size() : QSize();
    // 8192 x 8192 still passes and 8193 x 8192 is refused. A format that reports no size skips
    // this test and is held by the allocation limit alone. The 64-bit product keeps large declared
    // sizes from overflowing.
    if (declared.isValid() && qint64(declared.width()) * declared.height() > NoticePicture_MaxPixels) {
        o.kind = NoticeListOpen::Error;
        o.error = QM_ProPlay_Lang_Text(31921).arg(o.path).arg(declared.width()).arg(declared.height());
        return o;
    }
    QImage img = reader.canRead() ? reader.read() : QImage();
    if (img.isNull()) {
        o.kind = NoticeListOpen::Error;
        o.error = QM_ProPlay_Lang_Text(31920).arg(o.path);
        return o;
    }
    o.kind = NoticeListOpen::Picture;
    o.picture = std::move(img);
    return o;
}

} // namespace qm::consoles
