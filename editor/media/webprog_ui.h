#pragma once
// The windows of the web page (QM_Opt_ToolsIEWeb), external program
// (QM_Opt_ToolsOrder) and capture (QM_Opt_ToolsCapture) item editors: thin
// Qt Widgets windows on the item-editor frame over the presenters of
// webedit.h, orderedit.h and captureedit.h. Each forwards its widgets'
// user events (edits, clicks, activations; never the changes it makes
// itself) to its presenter and shows the presenter's state afterwards.

#include "editor/frame/itemframe.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QAction;

namespace qm::editor {

class WebEditWindow : public ItemFrame {
    Q_OBJECT
public:
    explicit WebEditWindow(QWidget *parent);
    void Show_State();     // the presenter's state onto the widgets
    void Address_Select(); // the adder's step: the whole address selected, the focus in it

    QLabel *label[4]{};
    QToolButton *browse = nullptr;
    QLineEdit *address = nullptr;
    QToolBar *toolbar = nullptr;
    QAction *preview = nullptr, *stop = nullptr, *help = nullptr;
    QGroupBox *frame1 = nullptr, *frame2 = nullptr;
    QLineEdit *xy[6]{};
    QCheckBox *check[2]{};
    QLineEdit *stay = nullptr;
    QToolButton *spinUp = nullptr, *spinDown = nullptr;

protected:
    void Texts_Show() override;
    void Item_Show() override;
};

class OrderEditWindow : public ItemFrame {
    Q_OBJECT
public:
    explicit OrderEditWindow(QWidget *parent);
    void Show_State();
    void Command_Focus();

    QToolButton *browse = nullptr;
    QLineEdit *command = nullptr;
    QToolBar *toolbar = nullptr;
    QAction *preview = nullptr, *stop = nullptr, *help = nullptr;
    QGroupBox *frame1 = nullptr;
    QLabel *label[2]{};
    QLabel *labNo[2]{};
    QLineEdit *xy[4]{};
    QCheckBox *check[2]{};
    QComboBox *combo[2]{};
    QLineEdit *stay = nullptr;
    QToolButton *spinUp = nullptr, *spinDown = nullptr;

protected:
    void Texts_Show() override;
    void Item_Show() override;
};

class CaptureEditWindow : public ItemFrame {
    Q_OBJECT
public:
    explicit CaptureEditWindow(QWidget *parent);
    void Show_State();

    QTabWidget *tab = nullptr;
    QLabel *labPlay[5]{};
    QComboBox *comboPlay[5]{};
    QComboBox *stay = nullptr;     // ComboMode(0), editable
    QPushButton *ok[3]{};          // SSCmdOk 1 preview, 2 stop, 5 help
    QComboBox *mode = nullptr;     // ComboNo(0)
    QPushButton *colour = nullptr; // SSCmdWordColor(0)

protected:
    void Texts_Show() override;
    void Item_Show() override;
    void Lists_Fill() override;
};

// Registers the three editors with the chooser and gives the presenters the
// platform's file dialog and the colour picker where no hook is installed.
void WebProg_Install();

} // namespace qm::editor
