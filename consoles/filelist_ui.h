#pragma once
// The layout file list's window: a fixed tool window of 170 x 243 pixels
// holding one file panel ("*.zpp"), caption text 614. A close by the user
// hides it; it goes with the main window at the program's end.

#include "consoles/filepanel.h"

#include <QWidget>

class QCloseEvent;

namespace qm::consoles {

class QM_FileOpen : public QWidget {
    Q_OBJECT
public:
    explicit QM_FileOpen(QWidget *parent = nullptr);

    FilePanel *panel() const { return panel_; }

    // Caption and the three tool tips in the current language.
    void StatusBarList_Info();
    // The ready flag (Sys_Loading 0, then -1).
    void LIST_UpDn();

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    FilePanel *panel_ = nullptr;
};

} // namespace qm::consoles
