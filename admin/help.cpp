#include "admin/help.h"

#include "platform/context.h"
#include "services/lang.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qm::admin {

HelpState &help()
{
    return ctx().get<HelpState>();
}

QM_HelpInfo::QM_HelpInfo(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("QM_HelpInfo"));
    auto *box = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("TextHelp"));
    text_->setReadOnly(true);
    box->addWidget(text_);
    resize(480, 320);
    setModal(true);
}

void QM_HelpInfo::closeEvent(QCloseEvent *e)
{
    // A close by the operator only hides the window; the modal wait ends.
    e->ignore();
    reject();
}

void Help_Info(const QString &text)
{
    HelpState &st = help();
    if (!st.window)
        st.window = new QM_HelpInfo(st.parent);
    QM_HelpInfo *w = st.window;
    w->setWindowTitle(QM_ProPlay_Lang_Text(49).trimmed());
    w->TextHelp()->setPlainText(text);
    w->show();
    if (auto shown = st.Shown)
        shown(*w);
    if (w && w->isVisible())
        w->exec();
}

void Help_Info(int32_t textNumber)
{
    Help_Info(QM_ProPlay_Lang_Text(textNumber));
}

} // namespace qm::admin
