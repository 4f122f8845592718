#pragma once
// Our dialog for composing an ODBC connection string: the data sources and
// drivers that unixODBC knows (its odbc.ini and odbcinst.ini files), the
// database file for a driver without a data source, the user name and the
// password (masked), and the connection string itself, which the operator
// may edit (shown with its password masked). OK gives the string, Cancel "".

#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QLineEdit;
class QLabel;

namespace qm::editor::table {

struct OdbcEntry {
    QString name;
    QString description; // the driver of a data source, the description of a driver
};

struct OdbcLists {
    std::vector<OdbcEntry> dataSources; // user and system data sources (SQLDataSources)
    std::vector<OdbcEntry> drivers;     // installed drivers (SQLDrivers)
    QString error;                      // why the lists could not be read; empty when they were
};

// Reads the lists from the driver manager.
OdbcLists Odbc_List();

// The dialog's values.
struct OdbcChoice {
    QString dataSource; // a data source name; empty: the driver below
    QString driver;
    QString database; // the database file for the driver
    QString user;
    QString password;
};

// The connection string of the values: DSN=name or DRIVER={name} with the
// database file (DBQ for the Access driver, Database for others), then UID
// and PWD when given; values that need it are put in braces.
QString Odbc_Compose(const OdbcChoice &c);

class OdbcDialog : public QDialog {
    Q_OBJECT
public:
    OdbcDialog(const OdbcLists &lists, const QString &current, QWidget *parent = nullptr);

    // The whole connection string (with its password).
    QString connectionString() const { return connect_; }

    QComboBox *dataSourceBox() const { return dsn_; }
    QComboBox *driverBox() const { return driver_; }
    QLineEdit *databaseBox() const { return database_; }
    QLineEdit *userBox() const { return user_; }
    QLineEdit *passwordBox() const { return password_; }
    QLineEdit *connectBox() const { return connectBox_; }

private:
    void compose();
    void connectEdited(const QString &shown);

    QComboBox *dsn_ = nullptr;
    QComboBox *driver_ = nullptr;
    QLineEdit *database_ = nullptr;
    QLineEdit *user_ = nullptr;
    QLineEdit *password_ = nullptr;
    QLineEdit *connectBox_ = nullptr;
    QLabel *error_ = nullptr;
    QString connect_;
    bool composing_ = false;
};

// Shows the dialog (modal); the connection string, or "" when cancelled.
QString Odbc_Prompt(QWidget *parent, const QString &current);

} // namespace qm::editor::table
