#pragma once
// The capture window of a window's grabber as the capture editor talks to
// it: the driver's capabilities and the capture status, each copied into a
// caller's structure of the old capture window's layout, and the format,
// source and display dialogs. A handle is the window's handle
// (Host_WindowHandle of its container): it names the grabber of that
// window's WinTVBox slot, looked up again at every call.
//
// QM_Cap_Combo_Fill fills a combo box from a list text whose entries each
// end in CR LF.

#include "hosted/hostwindow.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;

namespace qm::hosted::capture {

// The driver's capabilities: eleven 32-bit fields, 44 bytes.
struct CapDriverCaps {
    uint32_t deviceIndex = 0;
    int32_t hasOverlay = 0;
    int32_t hasSourceDialog = 0;
    int32_t hasFormatDialog = 0;
    int32_t hasDisplayDialog = 0;
    int32_t captureInitialised = 0;
    int32_t driverPalettes = 0;
    uint32_t videoIn = 0, videoOut = 0, videoExtIn = 0, videoExtOut = 0;
};
static_assert(sizeof(CapDriverCaps) == 44);

// The capture status: 76 bytes, the picture's size first. What this system
// does not know stays 0.
struct CapStatus {
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    int32_t liveWindow = 0;
    int32_t overlayWindow = 0;
    int32_t scale = 0;
    int32_t scrollX = 0, scrollY = 0;
    int32_t usingDefaultPalette = 0;
    int32_t audioHardware = 0;
    int32_t capFileExists = 0;
    uint32_t currentVideoFrame = 0;
    uint32_t currentVideoFramesDropped = 0;
    uint32_t currentWaveSamples = 0;
    uint32_t currentTimeElapsedMs = 0;
    uint32_t palette = 0;
    int32_t capturingNow = 0;
    uint32_t returnCode = 0;
    uint32_t videoAllocated = 0;
    uint32_t audioAllocated = 0;
};
static_assert(sizeof(CapStatus) == 76);

// What a grabber answers on its capture window.
class CaptureWindow {
public:
    virtual ~CaptureWindow() = default;
    virtual CapDriverCaps driverCaps() const = 0;
    virtual CapStatus status() const = 0;
    // The dialogs on the running picture; false when there is none.
    virtual bool formatDialog() = 0;
    virtual bool sourceDialog() = 0;
    virtual bool displayDialog() = 0;
};

// The capture window a handle names now; null when none.
CaptureWindow *Cap_WindowOf(HostHandle handle);

// True when the window answered. A size below the structure's is refused
// (false, nothing written); only the structure's own bytes are written.
bool QM_Cap_Driver_Caps(HostHandle handle, void *caps, int32_t size);
bool QM_Cap_Get_Status(HostHandle handle, void *status, int32_t size);
bool QM_Cap_Dlg_VideoFormat(HostHandle handle);
bool QM_Cap_Dlg_VideoSource(HostHandle handle);
bool QM_Cap_Dlg_VideoDisplay(HostHandle handle);

// The entries of a list text: the pieces that end in CR (the LF after it
// skipped), at most count of them (count 0 or less: no limit); text after
// the last CR is no entry.
QStringList Cap_ComboEntries(const QString &list, int32_t count);
// Clears the combo box, adds the entries and selects index when it is one
// of them (else nothing is selected). A missing combo box is reported in the
// warning box titled with text 1.
void QM_Cap_Combo_Fill(QComboBox *combo, const QString &list, int32_t index, int32_t count);

} // namespace qm::hosted::capture
