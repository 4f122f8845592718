/*
 * Gathers the ODBC data sources and drivers, lets the operator choose among them, and turns the
 * choice into one connection string. Odbc_Prompt runs the whole path: Odbc_List reads the lists,
 * the dialog shows them, and connect_ holds the full string that is returned. A change in a field
 * rebuilds connect_ through compose() and Odbc_Compose, while typing in the connection box goes
 * through connectEdited(). The connection box only ever receives the masked form, so connect_, and
 * not the box, is the source of the result.
 */
#include "editor/table/odbcdialog.h"

#include "services/lang.h"
#include "tables/adodb.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <sql.h>
#include <sqlext.h>

namespace qm::editor::table {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

QString fromSql(const SQLCHAR *s, SQLSMALLINT len, size_t cap)
{
    // The driver manager reports the full length even when the text was cut to fit the buffer, so
    // the length is held to what the buffer can contain: 600 for a 512-byte name gives 511,
    // leaving out the end mark. A negative length gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char *>(s), qBound<int>(0, len, int(cap) - 1));
}

// A value of a connection string: in braces when it holds what would end
// or open one.
QString odbcValue(const QString &v)
{
    if (!v.contains(u';') && !v.contains(u'{') && !v.contains(u'}') && !v.startsWith(u' ') &&
        !v.endsWith(u' '))
        return v;
    // A closing brace inside a braced value is doubled so that it doesn't end the value: a;b
    // becomes {a;b} and p}w becomes {p}}w}.
    QString inner = v;
    inner.replace(u'}', QStringLiteral("}}"));
    return u'{' + inner + u'}';
}

} // namespace

OdbcLists Odbc_List()
{
    OdbcLists out;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        out.error = QStringLiteral("SQLAllocHandle");
        return out;
    }
    // The version must be set before the environment is used; without it the two list calls below
    // fail with a sequence error.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[512], desc[1024];
    SQLSMALLINT nameLen = 0, descLen = 0;
    // The first call starts at the beginning and the later ones step on, until the call reports no
    // more data. A name cut short still counts as a success and is listed.
    for (SQLUSMALLINT dir = SQL_FETCH_FIRST;; dir = SQL_FETCH_NEXT) {
        const SQLRETURN r = SQLDataSources(env, dir, name, SQLSMALLINT(sizeof name), &nameLen, desc,
                                           SQLSMALLINT(sizeof desc), &descLen);
        if (!SQL_SUCCEEDED(r))
            break;
        out.dataSources.push_back({fromSql(name, nameLen, sizeof name), fromSql(desc, descLen, sizeof desc)});
    }
    for (SQLUSMALLINT dir = SQL_FETCH_FIRST;; dir = SQL_FETCH_NEXT) {
        const SQLRETURN r = SQLDrivers(env, dir, name, SQLSMALLINT(sizeof name), &nameLen, desc,
                                       SQLSMALLINT(sizeof desc), &descLen);
        if (!SQL_SUCCEEDED(r))
            break;
        // The second text of SQLDrivers holds the driver's attributes, not a description, so it
        // isn't kept.
        out.drivers.push_back({fromSql(name, nameLen, sizeof name), QString()});
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return out;
}

// A data source wins over a driver, and the database is then left out. Driver mdb with database
// /d/a.mdb and user u gives DRIVER={mdb};DBQ=/d/a.mdb;UID=u. With all values empty the result is
// empty.
QString Odbc_Compose(const OdbcChoice &c)
{
    QStringList parts;
    if (!c.dataSource.isEmpty()) {
        parts << QStringLiteral("DSN=") + odbcValue(c.dataSource);
    } else if (!c.driver.isEmpty()) {
        QString inner = c.driver;
        inner.replace(u'}', QStringLiteral("}}"));
        parts << QStringLiteral("DRIVER={") + inner + u'}';
        if (!c.database.isEmpty()) {
            const bool access = c.driver.contains(QStringLiteral("mdb"), Qt::CaseInsensitive) ||
                                c.driver.contains(QStringLiteral("access"), Qt::CaseInsensitive);
            parts << (access ? QStringLiteral("DBQ=") : QStringLiteral("Database=")) + odbcValue(c.database);
        }
    }
    if (!c.user.isEmpty())
        parts << QStringLiteral("UID=") + odbcValue(c.user);
    if (!c.password.isEmpty())
        parts << QStringLiteral("PWD=") + odbcValue(c.password);
    return parts.join(u';');
}

OdbcDialog::OdbcDialog(const OdbcLists &lists, const QString &current, QWidget *parent)
    : QDialog(parent), connect_(current)
{
    setWindowTitle(text(30644));
    auto *form = new QFormLayout;
    dsn_ = new QComboBox(this);
    // The blank first entry means no choice: it has no item data, so compose() reads an empty name
    // from it.
    dsn_->addItem(QString());
    for (const OdbcEntry &e : lists.dataSources)
        dsn_->addItem(
            e.name + (e.description.isEmpty() ? QString() : QStringLiteral("  (") + e.description + u')'),
            e.name);
    driver_ = new QComboBox(this);
    driver_->addItem(QString());
    for (const OdbcEntry &e : lists.drivers)
        driver_->addItem(e.name, e.name);
    database_ = new QLineEdit(this);
    user_ = new QLineEdit(this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    connectBox_ = new QLineEdit(this);
    // The string passed in isn't split into the fields, which start blank. OK without any change
    // returns it as it came.
    connectBox_->setText(db::maskSecrets(connect_));
    form->addRow(text(30645), dsn_);
    form->addRow(text(30646), driver_);
    form->addRow(text(30647), database_);
    form->addRow(text(30648), user_);
    form->addRow(text(30649), password_);
    form->addRow(text(30650), connectBox_);
    error_ = new QLabel(this);
    error_->setWordWrap(true);
    if (!lists.error.isEmpty())
        error_->setText(text(30651).arg(lists.error));
    error_->setVisible(!lists.error.isEmpty());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(error_);
    box->addWidget(buttons);

    // Connected only after the boxes are filled: adding the first entry already changes the
    // current index, and compose() would then replace the given string with an empty one.
    for (QComboBox *c : {dsn_, driver_})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { compose(); });
    for (QLineEdit *e : {database_, user_, password_})
        connect(e, &QLineEdit::textEdited, this, [this] { compose(); });
    connect(connectBox_, &QLineEdit::textEdited, this, &OdbcDialog::connectEdited);
}

// Builds the string from the five fields alone, so text typed into the connection box before is
// replaced.
void OdbcDialog::compose()
{
    OdbcChoice c;
    // The item data is the bare name; the visible text may have the description added.
    c.dataSource = dsn_->currentData().toString();
    c.driver = driver_->currentData().toString();
    c.database = database_->text();
    c.user = user_->text();
    c.password = password_->text();
    // Odbc_Compose ignores the database when a data source is chosen, so the box is closed for
    // that time.
    database_->setEnabled(c.dataSource.isEmpty());
    connect_ = Odbc_Compose(c);
    const QSignalBlocker block(connectBox_);
    connectBox_->setText(db::maskSecrets(connect_));
}

void OdbcDialog::connectEdited(const QString &shown)
{
    // The text typed over has the mask in it, so the full string from before the edit is handed in
    // as well to restore what the mask hides.
    connect_ = db::unmaskSecrets(shown, connect_);
}

QString Odbc_Prompt(QWidget *parent, const QString &current)
{
    OdbcDialog d(Odbc_List(), current, parent);
    // Cancel gives an empty string, and so does OK on an empty connection.
    if (d.exec() != QDialog::Accepted)
        return {};
    return d.connectionString();
}

} // namespace qm::editor::table
