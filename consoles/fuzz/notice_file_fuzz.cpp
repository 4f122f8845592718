// Fuzz target of the notice text reader: any bytes give a text without a lone
// CR (lines are joined by CR LF), and the text written back reads as itself.
#include "consoles/noticefile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace qm::consoles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (qint64(size) > NoticeFile_MaxBytes)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = NoticeText_FromBytes(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\r' && (i + 1 >= text.size() || text.at(i + 1) != u'\n'))
            std::abort();
    }
    if (NoticeText_FromBytes(NoticeText_ToBytes(text)) != text)
        std::abort();
    return 0;
}
