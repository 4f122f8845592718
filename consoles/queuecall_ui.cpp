/*
 * Builds the queue-calling window and joins it to the headless functions in both directions.
 * Signals of the controls and the filtered key and focus events go to the QueueCall_ functions,
 * and these answer through the View hooks that the constructor installs. Refresh copies the state
 * into the controls under filling_, so that the copying is not taken for typing.
 * QueueCall_ShowForm makes, captions, places, registers and loads the window once; a close only
 * hides it, so later calls bring back the same object.
 */
#include "consoles/queuecall_ui.h"

#include "consoles/queuecall.h"
#include "mainwin/config.h"
#include "platform/context.h"
#include "services/globals.h"
#include "services/lang.h"
#include "services/msgbox.h"
#include "services/textfields.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

namespace qm::consoles {

namespace {

QSize screenSize()
{
    // There may be no primary screen; the fixed size still gives the opening place and F12
    // something to reckon with.
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return QSize(1024, 768);
}

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// "name|*.a;*.b" as a Qt filter "name (*.a *.b)".
QString qtFilter(const QString &filter)
{
    const qsizetype bar = filter.indexOf(u'|');
    // Text without a bar goes to Qt unchanged. Only the first bar splits name from patterns.
    if (bar < 0)
        return filter;
    QString patterns = filter.mid(bar + 1);
    patterns.replace(u';', u' ');
    return filter.left(bar) + QStringLiteral(" (") + patterns + u')';
}

QMessageBox::Icon iconOf(int32_t style)
{
    // The style is compared as a whole, so a value that joins an icon with other flags falls to
    // the default and shows no icon.
    switch (style) {
    case MB_Stop:
        return QMessageBox::Critical;
    case MB_Warning:
        return QMessageBox::Warning;
    case MB_Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

QueueCallWindowState &queueCallWindow()
{
    return ctx().get<QueueCallWindowState>();
}

// CustomizeWindowHint switches off the default title bar parts, so only the title and the close
// button named here appear. The size is fixed because the children are laid out by absolute
// pixels.
QM__PlayNumber::QM__PlayNumber(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("QM__PlayNumber"));
    setFixedSize(QueueCall_Width, QueueCall_Height);

    toolbarNo_ = new QToolBar(this);
    toolbarNo_->setObjectName(QStringLiteral("ToolbarNo"));
    toolbarNo_->setGeometry(0, 0, QueueCall_Width, 32);
    toolbarNo_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The numbers passed on are 1, 3 and 4, while buttons_ is indexed 0 to 2; ToolbarButton maps
    // between them. Captions stay empty until StatusBarList_Info runs.
    buttons_[0] = toolbarNo_->addAction(QString(), this, [] { QueueCall_Toolbar(1); });
    toolbarNo_->addSeparator();
    buttons_[1] = toolbarNo_->addAction(QString(), this, [] { QueueCall_Toolbar(3); });
    buttons_[2] = toolbarNo_->addAction(QString(), this, [] { QueueCall_Toolbar(4); });

    // Two columns of four rows.
    for (int i = 0; i < QueueCall_Fields; ++i) {
        // Fields run left to right, then down: i = 5 gives row 2, column 1, so x = 190 and y =
        // 124, and the field covers 236 to 362 of the 372 pixels.
        const int row = i / 2, column = i % 2;
        const int x = 8 + column * 182, y = 40 + row * 42;
        QLabel *lab = new QLabel(QStringLiteral("NO.%1").arg(i + 1), this);
        lab->setObjectName(QStringLiteral("LabNo%1").arg(i));
        lab->setGeometry(x, y, 44, 34);
        QLineEdit *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("TextNo%1").arg(i));
        field->setGeometry(x + 46, y, 126, 34);
        field->setAlignment(Qt::AlignCenter);
        // The filter sees the loss of focus and the Enter and F12 keys before the line edit does.
        field->installEventFilter(this);
        // textChanged also fires on setText; without the filling_ test Refresh would report its
        // own texts back as edits.
        connect(field, &QLineEdit::textChanged, this, [this, i](const QString &t) {
            if (!filling_)
                QueueCall_TextChange(i, t);
        });
        labNo_[size_t(i)] = lab;
        textNo_[size_t(i)] = field;
    }

    frameSet_ = new QFrame(this);
    frameSet_->setObjectName(QStringLiteral("FrameSet"));
    frameSet_->setFrameShape(QFrame::StyledPanel);
    // The frame covers the fields but starts below the tool bar (y 38 against its 32), so the bar
    // stays usable. The filled background keeps the fields from showing through.
    frameSet_->setAutoFillBackground(true);
    frameSet_->setGeometry(10, 38, QueueCall_Width - 20, QueueCall_Height - 46);
    const int rowH = 26;
    for (int b = 0; b < 3; ++b) {
        textMode_[size_t(b)] = new QLineEdit(frameSet_);
        textMode_[size_t(b)]->setObjectName(QStringLiteral("TextMode%1").arg(b));
        connect(textMode_[size_t(b)], &QLineEdit::textChanged, this, [this, b](const QString &t) {
            if (!filling_)
                QueueCall_TextMode(b, t);
        });
        labMode_[size_t(b)] = new QLabel(frameSet_);
        labMode_[size_t(b)]->setObjectName(QStringLiteral("LabMode%1").arg(b));
        cmdNo_[size_t(b)] = new QToolButton(frameSet_);
        cmdNo_[size_t(b)]->setObjectName(QStringLiteral("CmdNo%1").arg(b));
        connect(cmdNo_[size_t(b)], &QToolButton::clicked, this, [b] { QueueCall_Command(b); });
    }
    cmdNo_[0]->setText(QStringLiteral("..."));
    cmdNo_[1]->setText(QStringLiteral("→"));
    textMode_[0]->setGeometry(6, 6, 270, rowH);
    cmdNo_[0]->setGeometry(280, 6, 30, rowH);
    cmdNo_[1]->setGeometry(314, 6, 30, rowH);
    labMode_[0]->setGeometry(6, 38, 90, rowH);
    textMode_[1]->setGeometry(100, 38, 244, rowH);
    labMode_[1]->setGeometry(6, 70, 90, rowH);
    textMode_[2]->setGeometry(100, 70, 244, rowH);
    labMode_[2]->setGeometry(6, 102, 60, rowH);
    comboMode_ = new QComboBox(frameSet_);
    comboMode_->setObjectName(QStringLiteral("ComboMode0"));
    comboMode_->setGeometry(70, 102, 60, rowH);
    for (int n = 1; n <= QueueCall_Fields; ++n)
        comboMode_->addItem(QString::number(n));
    // activated comes only from the user's choice, not from setCurrentIndex, so no filling_ test
    // is needed. The same holds for clicked and setChecked on the check box.
    connect(comboMode_, &QComboBox::activated, this, [](int index) { QueueCall_ComboMode(index); });
    cmdNo_[2]->setGeometry(140, 102, 90, rowH);
    checkMode_ = new QCheckBox(frameSet_);
    checkMode_->setObjectName(QStringLiteral("CheckMode0"));
    checkMode_->setGeometry(6, 134, 230, rowH);
    connect(checkMode_, &QCheckBox::clicked, this, [](bool on) { QueueCall_CheckMode(on); });
    ssCmdNo_ = new QToolButton(frameSet_);
    ssCmdNo_->setObjectName(QStringLiteral("SSCmdNo0"));
    ssCmdNo_->setText(QStringLiteral("×"));
    ssCmdNo_->setGeometry(314, 134, 30, rowH);
    connect(ssCmdNo_, &QToolButton::clicked, this, [] { QueueCall_FrameClose(); });
    frameSet_->hide();

    QueueCallView &v = queueCall().view;
    // The hooks live in the shared state and can outlast the window. The guarded pointer turns
    // null when the window is destroyed: then the refresh, focus and frame hooks do nothing, and
    // the boxes open without a parent.
    QPointer<QM__PlayNumber> self(this);
    v.Refresh = [self] {
        if (self)
            self->Refresh();
    };
    v.Focus_Field = [self](int field) {
        if (!self || field < 0 || field >= QueueCall_Fields)
            return;
        QLineEdit *e = self->TextNo(field);
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    };
    v.Ask_YesNo = [self](const QString &question, const QString &title) {
        QMessageBox box(QMessageBox::Information, title, question, QMessageBox::Yes | QMessageBox::No, self);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    v.Box = [self](const QString &message, int32_t style, const QString &title) {
        QMessageBox box(iconOf(style), title, message, QMessageBox::Ok, self);
        box.exec();
    };
    v.Open_File = [self](const QString &title, const QString &filter, const QString &file,
                         const QString &folder) {
        QFileDialog dialog(self, title, folder, qtFilter(filter));
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Keeps the dialog from renaming or deleting files or making folders; it is there just to
        // pick one.
        dialog.setOption(QFileDialog::ReadOnly, true);
        if (!file.isEmpty())
            dialog.selectFile(file);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    v.Frame_Show = [self](bool shown) {
        if (!self)
            return;
        self->FrameSet()->setVisible(shown);
        if (shown)
            self->FrameSet()->raise();
    };
}

QM__PlayNumber::~QM__PlayNumber()
{
    // QueueCall_ShowForm registered this pointer, so it is withdrawn before the object is gone.
    QM_ProPlay_Window_Unregister(this);
}

// Takes the tool bar's own numbers, not array indexes. Number 2 and other unknown numbers give
// null, which the caller must expect.
QAction *QM__PlayNumber::ToolbarButton(int button) const
{
    switch (button) {
    case 1:
        return buttons_[0];
    case 3:
        return buttons_[1];
    case 4:
        return buttons_[2];
    default:
        return nullptr;
    }
}

void QM__PlayNumber::StatusBarList_Info()
{
    setWindowTitle(text(1760));
    buttons_[0]->setText(text(1708));
    buttons_[1]->setText(text(1707));
    buttons_[2]->setText(text(303));
    cmdNo_[0]->setToolTip(text(703));
    cmdNo_[1]->setToolTip(text(729));
    cmdNo_[2]->setText(text(2852));
    cmdNo_[2]->setToolTip(text(2852));
    labMode_[0]->setText(text(766));
    labMode_[1]->setText(text(767));
    labMode_[2]->setText(text(1761));
    checkMode_->setText(text(1762));
    // With no font name the control keeps its family; the size is 14 points either way, and each
    // label gets its field's font.
    const QString fontName = lang().Sys_FontName;
    for (int i = 0; i < QueueCall_Fields; ++i) {
        QFont f = textNo_[size_t(i)]->font();
        if (!fontName.isEmpty())
            f.setFamily(fontName);
        f.setPointSize(14);
        textNo_[size_t(i)]->setFont(f);
        labNo_[size_t(i)]->setFont(f);
    }
}

void QM__PlayNumber::Refresh()
{
    const QueueCallState &st = queueCall();
    const TextFieldState &tf = textFields();
    // Must stay set until the last setText below, as each of them fires textChanged at once.
    filling_ = true;
    for (int i = 0; i < QueueCall_Fields; ++i) {
        // With Number_Count 3, fields 0 to 2 show and 3 to 7 are hidden, but the hidden ones still
        // receive their texts.
        const bool used = i < st.Number_Count;
        textNo_[size_t(i)]->setVisible(used);
        labNo_[size_t(i)]->setVisible(used);
        // Setting an equal text would still move the cursor to the end and drop the undo history,
        // which would disturb someone typing in the middle.
        if (textNo_[size_t(i)]->text() != st.Field_Text[size_t(i)])
            textNo_[size_t(i)]->setText(st.Field_Text[size_t(i)]);
    }
    comboMode_->setCurrentIndex(st.Count_Index);
    checkMode_->setChecked(st.Enter_Stays);
    const std::array<QString, 3> source{tf.IniDef_File[1], tf.IniDef_Section[1], tf.IniDef_Key[1]};
    for (int b = 0; b < 3; ++b)
        if (textMode_[size_t(b)]->text() != source[size_t(b)])
            textMode_[size_t(b)]->setText(source[size_t(b)]);
    filling_ = false;
}

int QM__PlayNumber::fieldOf(QObject *o) const
{
    for (int i = 0; i < QueueCall_Fields; ++i)
        if (textNo_[size_t(i)] == o)
            return i;
    return -1;
}

bool QM__PlayNumber::eventFilter(QObject *watched, QEvent *event)
{
    const int field = fieldOf(watched);
    if (field >= 0) {
        // The event is passed on below, so the line edit still handles its own loss of focus. It
        // also comes when another window is activated, so that triggers the write too.
        if (event->type() == QEvent::FocusOut) {
            QueueCall_LostFocus(field);
        } else if (event->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // The returned field number is not used: this window sets the focus only in the
                // Focus_Field hook. Returning true keeps the key from the line edit.
                QueueCall_Enter(field);
                return true;
            }
            if (k->key() == Qt::Key_F12) {
                move(x(), QueueCall_F12(y(), screenSize().height()));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QM__PlayNumber::closeEvent(QCloseEvent *event)
{
    // An accepted close event would let Qt close the window by itself. It is ignored first, so
    // that the headless answer alone decides about hiding.
    event->ignore();
    if (QueueCall_CloseAsked(pos()))
        hide();
}

QM__PlayNumber *QueueCall_ShowForm(QWidget *parent)
{
    QueueCallWindowState &ws = queueCallWindow();
    QueueCallState &st = queueCall();
    try {
        // The guarded pointer is null before the first call and again after the window was
        // destroyed, for instance with its parent; a new one is then made.
        if (!ws.window) {
            auto *w = new QM__PlayNumber(parent);
            ws.window = w;
            st.Loaded = true;
            w->StatusBarList_Info();
            // Placed before it is first shown, so that it does not jump on the screen.
            w->move(QueueCall_OpenPlace(screenSize()));
            QPointer<QM__PlayNumber> p(w);
            QM_ProPlay_Window_Register(
                w, QStringLiteral("QM__PlayNumber"),
                [p] {
                    if (p)
                        p->StatusBarList_Info();
                },
                [] { QueueCall_ListUpDn(); });
            w->show();
            // Loading empties every field, so it runs here for a new window only; showing a hidden
            // one again keeps the typed texts. Later loads come through the registered callback.
            QueueCall_ListUpDn();
        }
        QM__PlayNumber *w = ws.window;
        if (w->isMinimized())
            w->showNormal();
        w->show();
        w->raise();
        w->activateWindow();
        mainwin::cfg().Opt_PlayShow[2] = 1;
        return w;
    } catch (const std::exception &e) {
        QMessageBox::warning(parent, text(1), QString::fromLocal8Bit(e.what()));
        // Null when the constructor itself threw, since the pointer is set after it; the caller
        // must allow for that.
        return ws.window;
    }
}

std::optional<QPoint> QueueCall_WindowPlace()
{
    const QM__PlayNumber *w = queueCallWindow().window;
    // Not made, hidden and minimised all give no place. Otherwise pos() counts the frame, as
    // move() expects.
    if (!w || !w->isVisible() || w->isMinimized())
        return std::nullopt;
    return w->pos();
}

} // namespace qm::consoles
