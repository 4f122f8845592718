#pragma once
// The media player window's headless part: the play list of the files chosen
// in its open dialog and the commands of its one menu.
//
// The window plays video and sound files on the operator's desktop, apart
// from the screens and their layouts. Its File menu opens (the dialog allows
// several files), closes the media and exits. The files chosen together play
// one after the other in the order the dialog gave them: a new player per
// file, all drawing into the window's one picture, so that the next file
// starts over the last picture of the one before. A file that cannot be
// played is passed over (its reason kept) and the next one starts; the last
// file's last picture stays when the list is through.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qm::media {
class MediaPlayer;
}

namespace qm::consoles {

class QM_Look_VCD; // consoles/mediawin_ui.h

// The open dialog's filter in the stored program's form (names and patterns,
// each followed by "|"), built from the texts in force.
QString MediaWin_Filter();

// What the open dialog is asked with.
struct MediaOpenAsk {
    QString filter; // MediaWin_Filter()
    QString title;  // text 423
};

struct MediaWinHooks {
    // The open dialog (several files may be chosen, each must exist): the
    // chosen files in the dialog's order, nothing when cancelled. Unset:
    // every dialog is cancelled.
    std::function<std::optional<QStringList>(const MediaOpenAsk &)> Files_Choose;
    // A plain warning box titled text 1. Unset: the program's message box.
    std::function<void(const QString &text)> Error_Box;
};

// Module state: the window while it is loaded and the hooks of its dialogs.
struct MediaWinState {
    QPointer<QM_Look_VCD> window;
    MediaWinHooks hooks;
};

MediaWinState &mediaWin();

// Shows text in the warning box (MediaWinHooks::Error_Box).
void MediaWin_Error(const QString &text);

// The files of one choice, played in order by players of the media layer.
class MediaPlayList {
public:
    MediaPlayList();
    ~MediaPlayList(); // the media ends with the list
    MediaPlayList(const MediaPlayList &) = delete;
    MediaPlayList &operator=(const MediaPlayList &) = delete;

    // Where the pictures show: the window's widget and the place in it.
    void setVideoWindow(QWidget *parent, const QRect &place);
    void setVideoPlace(const QRect &place);

    // Plays files from the first, in place of what played before.
    void Play(const QStringList &files);
    // Ends the media: the player stops and lets go of its file, the list
    // empties. A new Play starts afresh.
    void Close();
    // Moves on to the next file once the current one has played to its end
    // (the window calls it on a short timer).
    void Poll();

    const QStringList &files() const { return files_; }
    // The file playing or last played, -1 when none.
    int current() const { return index_; }
    // The player of the current file; null when none is open.
    media::MediaPlayer *player() const { return player_.get(); }
    // True while a player waits for its file to open; the list must not be
    // deleted then.
    bool opening() const { return opening_; }
    // The files passed over, each as "<path>: <reason>", in order.
    const QStringList &failures() const { return failures_; }
    // Called after each change of file (a test or the window may look).
    std::function<void()> changed;

private:
    void advance();
    void drop();

    QStringList files_;
    QStringList failures_;
    int index_ = -1;
    std::unique_ptr<media::MediaPlayer> player_;
    QPointer<QWidget> parent_;
    QRect place_;
    bool opening_ = false;
    uint64_t generation_ = 0; // counts Play and Close
};

// What the window does after a menu entry.
enum class MediaWinAfter { Stay, Unload };

// The File menu's entries: 0 open (the dialog, then the chosen files play in
// order; cancel does nothing), 1 close the media, 3 exit (unload the window,
// its media with it). Other entries do nothing.
MediaWinAfter MediaWin_Menu(MediaPlayList &list, int16_t entry);

} // namespace qm::consoles
