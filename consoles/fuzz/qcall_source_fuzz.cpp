// Fuzzes the queue-calling console's INI source in the main window's place
// text: the input, split at its first NUL byte, is a place text as read from
// the main configuration and three box texts (split at further NUL bytes).
// Whatever the bytes, the reload shows one to eight fields; its split takes
// the parts exactly when characters 1, 2 and 3 follow each other behind
// column 50, else the parts stay; and the boxes written back into the place
// text keep its first 50 columns and split again into the same parts.
#include "consoles/queuecall.h"

#include "mainwin/config.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/textfields.h"
#include "tests/support/fuzzcontext.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>

#include <cstdlib>

namespace {

using namespace qm;
using namespace qm::consoles;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

QString without123(QString s)
{
    s.remove(QChar(1));
    s.remove(QChar(2));
    s.remove(QChar(3));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "qcall_source_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    qm::fuzz::Fuzz_ResetContext();
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
    const QString place = QString::fromUtf8(parts.value(0));

    TextFieldState &tf = textFields();
    tf.IniDef_File[1] = QStringLiteral("before.ini");
    tf.IniDef_Section[1] = QStringLiteral("S");
    tf.IniDef_Key[1] = QStringLiteral("K");
    mainwin::cfg().Opt_PlaceText = place;
    QueueCall_ListUpDn();

    const QueueCallState &st = queueCall();
    check(st.Number_Count >= 1 && st.Number_Count <= QueueCall_Fields);
    check(st.Count_Index == st.Number_Count - 1);
    check(sys().Sys_Loading == -1);
    const QString behind = place.mid(QueueCall_SourceFrom - 1);
    const qsizetype a = behind.indexOf(QChar(1));
    const qsizetype b = a < 0 ? -1 : behind.indexOf(QChar(2), a + 1);
    const qsizetype c = b < 0 ? -1 : behind.indexOf(QChar(3), b + 1);
    if (c >= 0) {
        check(tf.IniDef_File[1] == behind.left(a));
        check(tf.IniDef_Section[1] == behind.mid(a + 1, b - a - 1));
        check(tf.IniDef_Key[1] == behind.mid(b + 1, c - b - 1));
    } else {
        check(tf.IniDef_File[1] == QStringLiteral("before.ini"));
        check(tf.IniDef_Section[1] == QStringLiteral("S"));
        check(tf.IniDef_Key[1] == QStringLiteral("K"));
    }

    // The boxes written back.
    const QString head = mainwin::cfg().Opt_PlaceText.left(mainwin::Opt_PlaceText_Width);
    QStringList boxes;
    for (int i = 0; i < 3; ++i)
        boxes << QString::fromUtf8(parts.value(1 + i));
    for (int i = 0; i < 3; ++i)
        QueueCall_TextMode(i, boxes[i]);
    const QString written = mainwin::cfg().Opt_PlaceText;
    check(written.left(mainwin::Opt_PlaceText_Width) == head);
    tf.IniDef_File[1] = tf.IniDef_Section[1] = tf.IniDef_Key[1] = QString();
    QueueCall_SourceSplit(written);
    check(tf.IniDef_File[1] == without123(boxes[0]));
    check(tf.IniDef_Section[1] == without123(boxes[1]));
    check(tf.IniDef_Key[1] == without123(boxes[2]));
    return 0;
}
