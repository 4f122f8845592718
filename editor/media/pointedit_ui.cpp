// The window of the PowerPoint item editor, thin over its presenter.
#include "editor/media/pointedit.h"

#include "screens/toolfaces.h"
#include "services/lang.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm::editor {

namespace {

QString T(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// Holds the presenter and the controls that mirror its view. Clicks and Enter call the presenter
// and then refresh(), while the two text boxes only pass their text on, since they already show
// it.
class PointWindow : public ItemFrame {
public:
    explicit PointWindow(QWidget *parent) : ItemFrame(QStringLiteral("QM_Opt_ToolsPoint"), parent)
    {
        auto *top = new QVBoxLayout(this);
        // The window keeps the size its controls need, in whatever language
        // they show.
        top->setSizeConstraint(QLayout::SetFixedSize);
        auto *row = new QHBoxLayout;
        filePlay_ = new QToolButton(this);
        filePlay_->setObjectName(QStringLiteral("SSCmdFilePlay"));
        filePlay_->setText(QStringLiteral("..."));
        path_ = new QLineEdit(this);
        path_->setObjectName(QStringLiteral("TextFilePlay_0"));
        auto *bar = new QToolBar(this);
        bar->setObjectName(QStringLiteral("ToolbarOpt"));
        // The number doubles as the index that Toolbar_Click switches on and as the slot in
        // actions_. Number 3 is the separator, so that slot stays null.
        for (int i = 1; i <= 6; ++i) {
            if (i == 3) {
                bar->addSeparator();
                continue;
            }
            QAction *a = bar->addAction(QString::number(i));
            a->setObjectName(QStringLiteral("ToolbarOpt_%1").arg(i));
            Tool_FaceSet(a, i == 1   ? ToolFace::Preview
                            : i == 2 ? ToolFace::Stop
                            : i == 4 ? ToolFace::OpenFiles
                            : i == 5 ? ToolFace::New
                                     : ToolFace::Help);
            actions_[i] = a;
            // The index is captured by value, because the loop variable is gone by the time the
            // button is pressed.
            connect(a, &QAction::triggered, this, [this, i] {
                ed_.Toolbar_Click(i);
                refresh();
            });
        }
        Tool_BarCompact(bar);
        row->addWidget(filePlay_);
        row->addWidget(path_, 1);
        row->addWidget(bar);
        top->addLayout(row);

        auto *low = new QHBoxLayout;
        frame_ = new QGroupBox(this);
        frame_->setObjectName(QStringLiteral("Frame1"));
        auto *g = new QHBoxLayout(frame_);
        hide_ = new QCheckBox(frame_);
        hide_->setObjectName(QStringLiteral("CheckList_0"));
        lock_ = new QCheckBox(frame_);
        lock_->setObjectName(QStringLiteral("CheckList_1"));
        labPage_ = new QLabel(frame_);
        sspSum_ = new QLabel(frame_);
        sspSum_->setObjectName(QStringLiteral("SspSum"));
        g->addWidget(hide_);
        g->addWidget(lock_);
        g->addWidget(labPage_);
        g->addWidget(sspSum_);
        low->addWidget(frame_, 1);
        // The starting "0" matches the view's default and is set before textChanged is connected,
        // so it never reaches Stay_Change.
        stay_ = new QLineEdit(QStringLiteral("0"), this);
        stay_->setObjectName(QStringLiteral("TextMode_0"));
        stay_->setAlignment(Qt::AlignCenter);
        stay_->setMaximumWidth(80);
        spinDown_ = new QToolButton(this);
        spinDown_->setObjectName(QStringLiteral("SpinMode_Down"));
        spinDown_->setArrowType(Qt::DownArrow);
        spinUp_ = new QToolButton(this);
        spinUp_->setObjectName(QStringLiteral("SpinMode_Up"));
        spinUp_->setArrowType(Qt::UpArrow);
        low->addWidget(stay_);
        low->addWidget(spinDown_);
        low->addWidget(spinUp_);
        top->addLayout(low);

        // textChanged also fires when code sets the text. refresh() therefore blocks the box's
        // signals, or showing an item would store its path again and mark it as changed.
        connect(path_, &QLineEdit::textChanged, this, [this](const QString &t) { ed_.Path_Change(t); });
        connect(path_, &QLineEdit::returnPressed, this, [this] {
            ed_.Path_Enter();
            refresh();
        });
        connect(filePlay_, &QToolButton::clicked, this, [this] {
            ed_.FilePlay_Click();
            refresh();
        });
        // clicked comes only from the user's action, not from setChecked, so showing a stored flag
        // does not write it back.
        connect(hide_, &QCheckBox::clicked, this, [this](bool on) {
            ed_.Check_Click(0, on);
            refresh();
        });
        connect(lock_, &QCheckBox::clicked, this, [this](bool on) {
            ed_.Check_Click(1, on);
            refresh();
        });
        connect(stay_, &QLineEdit::textChanged, this, [this](const QString &t) { ed_.Stay_Change(t); });
        connect(spinDown_, &QToolButton::clicked, this, [this] {
            ed_.Spin(false);
            refresh();
        });
        connect(spinUp_, &QToolButton::clicked, this, [this] {
            ed_.Spin(true);
            refresh();
        });
    }

    PointEdit &presenter() { return ed_; }

protected:
    void Texts_Show() override
    {
        setWindowTitle(T(875));
        filePlay_->setToolTip(T(802));
        path_->setToolTip(T(803));
        QFont f = path_->font();
        // Only the family is replaced, so size and weight stay those of the box. An empty name
        // keeps the box's own family.
        if (!lang().Sys_FontName.isEmpty())
            f.setFamily(lang().Sys_FontName);
        path_->setFont(f);
        actions_[1]->setToolTip(T(531));
        actions_[2]->setToolTip(T(533));
        actions_[6]->setToolTip(T(303));
        // Buttons 4 and 5 both depend on this one hook. Without it they are disabled and their
        // tips say why. The hook is looked up again whenever the texts are shown, so one set later
        // takes effect then.
        const bool ready = bool(docEdit().hooks.MyPoint_List);
        for (int i : {4, 5}) {
            actions_[i]->setEnabled(ready);
            actions_[i]->setToolTip(ready ? T(i == 4 ? 837 : 836) : T(Text_DocOfficeLater));
        }
        frame_->setTitle(T(804));
        hide_->setText(T(876));
        lock_->setText(T(956));
        labPage_->setText(T(832));
        stay_->setToolTip(T(550));
        spinDown_->setToolTip(T(550));
        spinUp_->setToolTip(T(550));
    }

    // The loading scope inside LIST_UpDn has ended when refresh() runs. From there on only the
    // signal blockers keep the new texts from being handled as edits.
    void Item_Show() override
    {
        ed_.LIST_UpDn();
        refresh();
    }

private:
    void refresh()
    {
        const PointView &v = ed_.view();
        // The blockers hold until the function returns, so they must come before the first setter.
        const QSignalBlocker b1(path_), b2(hide_), b3(lock_), b4(stay_);
        // Setting the text moves the cursor to the end, so a box that already shows the right text
        // is left alone. The seconds box below is treated the same way.
        if (path_->text() != v.path)
            path_->setText(v.path);
        hide_->setChecked(v.hideScroll);
        lock_->setChecked(v.lock);
        sspSum_->setText(v.sspSum);
        if (stay_->text() != v.stay)
            stay_->setText(v.stay);
    }

    PointEdit ed_;
    QToolButton *filePlay_ = nullptr, *spinDown_ = nullptr, *spinUp_ = nullptr;
    QLineEdit *path_ = nullptr, *stay_ = nullptr;
    // Seven slots let the button numbers 1 to 6 be used as indexes directly. Slots 0 and 3 stay
    // null and must not be used.
    QAction *actions_[7] = {};
    QGroupBox *frame_ = nullptr;
    QCheckBox *hide_ = nullptr, *lock_ = nullptr;
    QLabel *labPage_ = nullptr, *sspSum_ = nullptr;
};

} // namespace

// Callers get the base class, since the window class is local to this source. A new window has
// neither captions nor item values until Texts_Show and Item_Show have run.
ItemFrame *QM_Opt_ToolsPoint_Make(QWidget *parent)
{
    return new PointWindow(parent);
}

} // namespace qm::editor
