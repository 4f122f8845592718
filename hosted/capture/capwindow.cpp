/*
 * Resolves a window handle to the capture window in that window's grabber slot and passes the
 * editor's questions and dialog requests on to it, keeping nothing between calls. The list-text
 * helpers at the end also serve the grabber's own source dialog.
 */
#include "hosted/capture/capwindow.h"

#include "render/controls.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QComboBox>

#include <cstring>

namespace qm::hosted::capture {

namespace {

// A text of our own.
constexpr int32_t Text_NoCombo = 30750;

// The size is compared as signed, so a negative one is refused as well as a short one. For
// CapDriverCaps a size of 43 writes nothing, while 44 or 100 writes 44 bytes.
template <class T> bool copyOut(const T &value, void *to, int32_t size)
{
    if (!to || size < int32_t(sizeof(T)))
        return false;
    std::memcpy(to, &value, sizeof(T));
    return true;
}

} // namespace

CaptureWindow *Cap_WindowOf(HostHandle handle)
{
    WinContainer *c = Host_ContainerOf(handle);
    if (!c)
        return nullptr;
    return dynamic_cast<CaptureWindow *>(c->WinTVBox.existing());
}

bool QM_Cap_Driver_Caps(HostHandle handle, void *caps, int32_t size)
{
    CaptureWindow *w = Cap_WindowOf(handle);
    return w && copyOut(w->driverCaps(), caps, size);
}

bool QM_Cap_Get_Status(HostHandle handle, void *status, int32_t size)
{
    CaptureWindow *w = Cap_WindowOf(handle);
    return w && copyOut(w->status(), status, size);
}

bool QM_Cap_Dlg_VideoFormat(HostHandle handle)
{
    CaptureWindow *w = Cap_WindowOf(handle);
    return w && w->formatDialog();
}

bool QM_Cap_Dlg_VideoSource(HostHandle handle)
{
    CaptureWindow *w = Cap_WindowOf(handle);
    return w && w->sourceDialog();
}

bool QM_Cap_Dlg_VideoDisplay(HostHandle handle)
{
    CaptureWindow *w = Cap_WindowOf(handle);
    return w && w->displayDialog();
}

QStringList Cap_ComboEntries(const QString &list, int32_t count)
{
    int32_t n = count <= 0 ? 99999 : count;
    QStringList out;
    qsizetype start = 0;
    qsizetype cr = list.indexOf(QChar(13));
    while (cr >= 0 && n > 0) {
        out << list.mid(start, cr - start);
        // Steps over CR and LF without looking at the second character. "A\r\nB\r\n" gives A (CR
        // at 1, next start 3) and B (CR at 4, next start 6, the end).
        start = cr + 2;
        cr = start < list.size() ? list.indexOf(QChar(13), start) : -1;
        --n;
    }
    return out;
}

void QM_Cap_Combo_Fill(QComboBox *combo, const QString &list, int32_t index, int32_t count)
{
    if (!combo) {
        QString title = QM_ProPlay_Lang_Text(1);
        QM_ProPlay_MsgBox_Info(QM_ProPlay_Lang_Text(Text_NoCombo), MB_Warning, title);
        return;
    }
    combo->clear();
    combo->addItems(Cap_ComboEntries(list, count));
    // After addItems, since an index can only be checked against entries that are there.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace qm::hosted::capture
