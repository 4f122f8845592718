#pragma once
// Where a peer's path lands on this PC. Every path a controller names (file
// targets, file checks) resolves beneath one root folder, NetRoot of section
// "Linux" in qmplay.ini (default: the copy folder). A path that would leave
// the root is refused with its reason; nothing is opened through a symbolic
// link (every folder and the file itself are opened without following one).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <sys/types.h>

namespace qm::net {

inline constexpr int Net_PathMaxBytes = 4096;     // a whole mapped path
inline constexpr int Net_PathNameMaxBytes = 255;  // one folder or file name

// A peer path taken apart beneath the root.
struct NetPeerPath {
    bool ok = false;
    QString root;       // the root folder, ending with "/"
    QStringList parts;  // folders and the file name below it (at least one)
    QString error;      // why the path was refused (when !ok)
    QString local() const { return root + parts.join(u'/'); }
};

// The root folder: NetRoot of qmplay.ini or the copy folder; ends with "/".
QString Net_RootFolder();
// The same with a given copy folder in place of Sys_PathCopy.
QString Net_RootFolderOf(const QString &pathCopy);

// Maps a peer path beneath root (ending with "/"). Accepted: a path below the
// root (the copy folder the verification named lies there), a relative path, a drive path "C:\a\b" (its folders below the root: a/b)
// and a UNC path "\\host\share\a" (share/a below the root). Refused: NUL, an
// empty name, "..", any other absolute path, a name over 255 bytes or a path
// over 4096 bytes.
NetPeerPath Net_MapPeerPath(const QString &peer, const QString &root);

// Maps a peer's folder (the copy folder of a verification) beneath root as
// Net_MapPeerPath maps a file's folders; no parts is the root itself, and
// local() then ends with "/" like the other folders: root + parts + "/".
NetPeerPath Net_MapPeerFolder(const QString &peer, const QString &root);
// The folder path of a mapped folder, ending with "/".
QString Net_FolderLocal(const NetPeerPath &folder);

// Opens the folder that holds the path's file (every folder from the root
// down opened without following links); the descriptor or -1 with err set.
int Net_OpenParent(const NetPeerPath &p, QString *err);
// The same, making what is missing: the root (with its parents), then each
// folder below it, mode 0755, none through a symbolic link. With isFile
// the last part is the file and is not made. The descriptor of the deepest
// folder, or -1 with err set ("path: reason").
int Net_MakeFolders(const NetPeerPath &p, bool isFile, QString *err);
// Opens the path's file with flags (O_NOFOLLOW added) and mode; -1 with err.
int Net_OpenBeneath(const NetPeerPath &p, int flags, mode_t mode, QString *err);

} // namespace qm::net
