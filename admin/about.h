#pragma once
// The about box QM_About: version label, three information lines, a band in
// which the information text scrolls, a close and a help button. It is also
// the start-up splash. Everything it shows may be replaced per installation
// in section "About" of qmplay.ini; the maker's site comes from "MakerSite"
// of section "Linux" (empty by default: no site line, no link).
//
// The version label's text is published as Sys_AboutLine, the same after
// the splash and after an opening from the menus: the configured
// "About Copyright" value, else "V9.0".

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QUrl;
class QWidget;

namespace qm::admin {

// What the information text and the help button are built from.
struct AboutInputs {
    QString title;       // program title
    QString info1;       // the configured first paragraph (empty: title + text 10002)
    QString versionDate; // the version date line
    QString credits;     // text 10003
    QString site;        // the maker's site, or empty
    int16_t hideFirst = 0;   // variant switch 1: no first paragraph
    int16_t hideCredits = 0; // variant switch 2: no credits
    int16_t noHelp = 0;      // variant switch 3: help button disabled
    int16_t noSite = 0;      // the variant keeps the maker's site out
    int32_t variant = 0;     // customer variant number
};

// What the box shows for the inputs (headless).
struct AboutFace {
    QString infoText;  // the scrolling information text
    QString helpText;  // the text the help button shows
    bool helpEnabled = true;
    bool siteLink = false; // the version label opens the site
};
AboutFace About_Face(const AboutInputs &in, const QString &text10002, const QString &text10000,
                     const QString &text10001);

// The maker's site as it may be opened: "https://host" (an optional port),
// nothing else; anything else gives an empty text.
QString Maker_SiteCheck(const QString &value);
// "MakerSite" of section "Linux" of the settings file, checked.
QString Maker_Site(const QString &iniFile);

class QM_About : public QDialog {
public:
    explicit QM_About(QWidget *parent = nullptr);

    // Fills the whole box from the settings file and the variant.
    void StatusBarList_Info();
    // Sys_AboutLine := the version label's text.
    void Show_CopyRight();
    // The help button: the program's description through the help window.
    void SSPlay_Help();
    // Fades out over 500 ms, then closes.
    void FadeClose();

    QLabel *LabList() const { return labList_; }
    QLabel *LabelInfo(int i) const { return info_[size_t(i)]; }
    QPlainTextEdit *TextInfo() const { return text_; }
    QPushButton *SSCmdOk(int i) const { return i == 0 ? close_ : help_; }
    const AboutFace &face() const { return face_; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void scroll();

    QLabel *labList_ = nullptr;
    std::array<QLabel *, 3> info_{};
    QWidget *band_ = nullptr;
    QPlainTextEdit *text_ = nullptr;
    QPushButton *close_ = nullptr;
    QPushButton *help_ = nullptr;
    QTimer *scroll_ = nullptr;
    AboutFace face_;
    bool fading_ = false;
    bool closing_ = false;
};

struct AboutState {
    QString Sys_AboutLine;     // the version label's text
    QPointer<QM_About> splash; // the start-up splash while it shows
    QPointer<QWidget> parent;
    // Opens the maker's site (tests). Unset: QDesktopServices.
    std::function<void(const QUrl &url)> Open_Url;
    // Called once the modal box shows (tests). Unset: nothing.
    std::function<void(QM_About &box)> Shown;
};

AboutState &about();

// The box shown modally from the menus.
void IDD_QM_About_Show();
// The splash of the start-up: shown (true) and unloaded without the fade.
bool About_Show();
void About_Unload();

} // namespace qm::admin
