/*
 * Builds the modal export dialog and connects the window side to the hook table through which the
 * USB-stick code reaches the screen. The play mode lives outside the dialog: opening reads it from
 * column 11 of the shared Opt_ScreenText, and a click on an option button writes it there. Saving
 * points the two log hooks at the dialog's list for one export and then puts the former ones back.
 * The key controls go through Udisk_Key and Udisk_Key_Store, so Udisk_Install has to run before a
 * dialog is built; otherwise it opens with the key entry disabled.
 */
#include "queue/udisk_ui.h"

#include "layout/layoutmodel.h"
#include "mainwin/config.h"
#include "mainwin/dialogkeys.h"
#include "mainwin/mainwindow.h"
#include "mainwin/startup.h"
#include "mainwin/timers.h"
#include "queue/udisk.h"
#include "screens/playwindow.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

#include <exception>

namespace qm::queue {

namespace {

constexpr int kTwips = 15; // twips per pixel at 96 dpi

int px(int twips)
{
    return twips / kTwips;
}

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

void trapped(QWidget *parent, const std::exception &e)
{
    QMessageBox::warning(parent, text(1), QString::fromUtf8(e.what()));
}

} // namespace

QM_FileUdisk::QM_FileUdisk(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QM_FileUdisk"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(px(5745), px(4065));
    setFont(QFont(QStringLiteral("Arial"), 9));

    ToolbarNo = new QToolBar(this);
    ToolbarNo->setObjectName(QStringLiteral("ToolbarNo"));
    ToolbarNo->setGeometry(0, 0, width(), px(555));
    ToolbarNo->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ButtonSave = ToolbarNo->addAction(QString());
    ButtonAll = ToolbarNo->addAction(QString());
    ToolbarNo->addSeparator();
    ButtonHelp = ToolbarNo->addAction(QString());
    connect(ButtonSave, &QAction::triggered, this, [this] { ToolbarNo_ButtonClick(1); });
    connect(ButtonAll, &QAction::triggered, this, [this] { ToolbarNo_ButtonClick(2); });
    connect(ButtonHelp, &QAction::triggered, this, [this] { ToolbarNo_ButtonClick(4); });

    FrameMode = new QFrame(this);
    FrameMode->setFrameShape(QFrame::StyledPanel);
    FrameMode->setGeometry(px(90), px(660), px(2010), px(1125));
    OptNo[0] = new QRadioButton(FrameMode);
    OptNo[0]->setGeometry(px(120), px(210), px(1515), px(285));
    OptNo[1] = new QRadioButton(FrameMode);
    OptNo[1]->setGeometry(px(120), px(570), px(1395), px(285));
    for (int i = 0; i < 2; ++i) {
        OptNo[i]->setObjectName(QStringLiteral("OptNo%1").arg(i));
        connect(OptNo[i], &QRadioButton::clicked, this, [this, i] { OptNo_Click(i); });
    }

    // The key of signed packages, right of the play modes.
    LabelKey = new QLabel(this);
    LabelKey->setGeometry(px(2190), px(660), px(3225), px(270));
    TextKey = new QLineEdit(this);
    TextKey->setObjectName(QStringLiteral("TextKey"));
    TextKey->setEchoMode(QLineEdit::Password);
    TextKey->setGeometry(px(2190), px(960), px(3225), px(330));
    LabelKeyState = new QLabel(this);
    LabelKeyState->setObjectName(QStringLiteral("LabelKeyState"));
    LabelKeyState->setGeometry(px(2190), px(1395), px(1185), px(330));
    ButtonKeyStore = new QPushButton(this);
    ButtonKeyStore->setObjectName(QStringLiteral("ButtonKeyStore"));
    ButtonKeyStore->setGeometry(px(3420), px(1380), px(960), px(360));
    ButtonKeyClear = new QPushButton(this);
    ButtonKeyClear->setObjectName(QStringLiteral("ButtonKeyClear"));
    ButtonKeyClear->setGeometry(px(4455), px(1380), px(960), px(360));
    connect(ButtonKeyStore, &QPushButton::clicked, this, [this] { Key_Store(); });
    connect(ButtonKeyClear, &QPushButton::clicked, this, [this] { Key_Clear(); });
    connect(TextKey, &QLineEdit::returnPressed, this, [this] { Key_Store(); });
    // Return in the key box stores the key, and presses no button as well
    // (the clear button, once clicked, would take the key away again).
    qm::mainwin::Dialog_EnterPressesNoButton(*this);

    TextList = new QPlainTextEdit(this);
    TextList->setObjectName(QStringLiteral("TextList"));
    TextList->setReadOnly(true);
    TextList->setGeometry(px(90), px(1920), px(5325), px(1965));

    // Form_Load
    StatusBarList_Info();
    LIST_UpDn();
}

void QM_FileUdisk::LIST_UpDn_ShowForm()
{
    try {
        exec();
    } catch (const std::exception &e) {
        trapped(this, e);
    }
}

void QM_FileUdisk::StatusBarList_Info()
{
    try {
        setWindowTitle(text(3320));
        ButtonSave->setText(text(3321));
        ButtonAll->setText(text(3322));
        ButtonHelp->setText(text(303));
        OptNo[0]->setText(text(3327));
        OptNo[1]->setText(text(3328));
        LabelKey->setText(text(31420));
        ButtonKeyStore->setText(text(31423));
        ButtonKeyClear->setText(text(31424));
        Key_Info();
        const QString font = lang().Sys_FontName;
        if (!font.isEmpty())
            TextList->setFont(QFont(font, 9));
    } catch (const std::exception &e) {
        trapped(this, e);
    }
}

void QM_FileUdisk::LIST_UpDn()
{
    SysGlobals &st = sys();
    st.Sys_Loading = 0;
    try {
        ButtonAll->setEnabled(false);
        const QString &t = mainwin::cfg().Opt_ScreenText;
        // The length test keeps at(10) in range. A text of 10 characters, or one with anything but
        // '1' in column 11, means 0, copy play.
        const int v = t.size() >= 11 && t.at(10) == u'1' ? 1 : 0;
        OptNo[v]->setChecked(true);
        // setChecked does not emit clicked, so the handler is called here; it also gives a text
        // that was too short its column 11.
        OptNo_Click(v);
    } catch (const std::exception &e) {
        trapped(this, e);
    }
    st.Sys_Loading = -1;
}

void QM_FileUdisk::OptNo_Click(int index)
{
    SysGlobals &st = sys();
    st.Sys_Loading = 0;
    try {
        if (index == 0 || index == 1) {
            QString &t = mainwin::cfg().Opt_ScreenText;
            // t[10] must exist before it is assigned, so the text is brought to its full width
            // first; index 1 then stores '1'.
            fillTo(t, mainwin::Opt_ScreenText_Width);
            t[10] = QChar(u'0' + index);
        }
    } catch (const std::exception &e) {
        trapped(this, e);
    }
    st.Sys_Loading = -1;
}

void QM_FileUdisk::ToolbarNo_ButtonClick(int button)
{
    if (button == 1) {
        UdiskHooks &h = udiskHooks();
        const auto set = h.Log_Set, add = h.Log_Add;
        // The export can run the event loop through Yield. Should the list be destroyed meanwhile,
        // the QPointer turns null and the log calls do nothing.
        QPointer<QPlainTextEdit> log(TextList);
        h.Log_Set = [log](const QString &t) {
            if (log)
                log->setPlainText(t);
        };
        h.Log_Add = [log](const QString &t) {
            if (log) {
                // insertPlainText writes at the cursor, which a click in the log can move, so it
                // goes to the end first.
                log->moveCursor(QTextCursor::End);
                log->insertPlainText(t);
            }
        };
        QM_ProPlay_Udisk_Play_Do(0, qm::layout().Cur_Screen);
        h.Log_Set = set;
        h.Log_Add = add;
    } else if (button == 4) {
        if (udiskHooks().Help_Info)
            udiskHooks().Help_Info(10034);
    }
}

void QM_FileUdisk::Key_Info()
{
    const UdiskHooks &h = udiskHooks();
    // An empty std::function throws when called, so the hook is tested first. The key is fetched
    // just to see whether it is empty. With a key but no store hook, the label says it is set
    // while the entry and both buttons stay disabled.
    const bool set = h.Udisk_Key && !h.Udisk_Key().isEmpty();
    LabelKeyState->setText(text(set ? 31421 : 31422));
    const bool canStore = bool(h.Udisk_Key_Store);
    TextKey->setEnabled(canStore);
    ButtonKeyStore->setEnabled(canStore);
    ButtonKeyClear->setEnabled(canStore && set);
}

void QM_FileUdisk::Key_Store()
{
    const UdiskHooks &h = udiskHooks();
    // The text is taken as typed, in UTF-8 and untrimmed, so blanks count as part of the key.
    const QByteArray key = TextKey->text().toUtf8();
    // The typed key leaves the entry at once, stored or not.
    TextKey->clear();
    if (key.isEmpty() || !h.Udisk_Key_Store)
        return;
    if (!h.Udisk_Key_Store(key))
        QM_ProPlay_MsgBox_Info(text(31425), MB_Warning, text(1));
    // Runs after a refusal too: it asks for the key again, so the label shows what is held and not
    // what was tried.
    Key_Info();
}

void QM_FileUdisk::Key_Clear()
{
    const UdiskHooks &h = udiskHooks();
    TextKey->clear();
    if (!h.Udisk_Key_Store)
        return;
    // An empty array is the request to remove the key. Key_Store must therefore turn an empty
    // entry away, or Return in an empty box would delete the key.
    if (!h.Udisk_Key_Store(QByteArray()))
        QM_ProPlay_MsgBox_Info(text(31426), MB_Warning, text(1));
    Key_Info();
}

QString Udisk_QtFilter(const QString &filter)
{
    // "Text(*.txt)|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log);;All (*.*)". Qt reads the
    // patterns from the parentheses, so those in the description are cut off first. A last part
    // without a partner is dropped.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts).join(u' ');
        QString desc = parts.at(i);
        const qsizetype paren = desc.indexOf(u'(');
        if (paren >= 0)
            desc = desc.left(paren);
        out << desc + QStringLiteral(" (") + patterns + u')';
    }
    return out.join(QStringLiteral(";;"));
}

void Udisk_Install(QM__MDI *mdi, std::function<QByteArray()> key,
                   std::function<bool(const QByteArray &)> store)
{
    // The hooks outlive this call and may outlive the window, so they hold a QPointer and not the
    // bare pointer.
    QPointer<QM__MDI> window(mdi);
    mainwin::timerHooks().Udisk_Play = [](int16_t screen) { QM_ProPlay_Udisk_Play_Do(5, screen); };
    mainwin::laterHooks().Udisk_Show = [window] {
        QM_FileUdisk dialog(window);
        dialog.LIST_UpDn_ShowForm();
    };
    UdiskHooks &h = udiskHooks();
    h.Save_Dialog = [window](const QString &start, const QString &filter, const QString &title) {
        return QFileDialog::getSaveFileName(window, title, start, Udisk_QtFilter(filter));
    };
    // When the label is not null the window is not null either, so callers test the label alone. A
    // missing window and an exception both come out as no panel.
    auto panel = [window](int16_t s) -> std::pair<QLabel *, screens::Form_Playing *> {
        if (!window)
            return {nullptr, nullptr};
        try {
            screens::Form_Playing *w = window->Form_Playing(s);
            return {w ? w->SspShow() : nullptr, w};
        } catch (const std::exception &) {
            return {nullptr, nullptr};
        }
    };
    h.Panel_Show = [panel](int16_t s, const QString &caption) {
        const auto [p, w] = panel(s);
        if (!p)
            return;
        p->setText(caption);
        // Bottom right corner: a panel of 400 by 60 in a window of 1920 by 1080 goes to 1520,
        // 1020. Each call places it anew, so it follows a resized window.
        p->move(w->width() - p->width(), w->height() - p->height());
        p->raise();
        p->show();
    };
    h.Panel_Hide = [panel](int16_t s) {
        if (QLabel *p = panel(s).first)
            p->hide();
    };
    // Timers and repaints run here, but clicks and key presses stay queued, so the user cannot
    // press the save button again in the middle of a copy.
    h.Yield = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    h.Udisk_Key = std::move(key);
    h.Udisk_Key_Store = std::move(store);
}

} // namespace qm::queue
