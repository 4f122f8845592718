#pragma once
// Where the address of a web item leads. Addresses come from documents, so
// they are outside input: http and https addresses are shown as given; a
// path naming a file is shown only when the file canonically lies in the
// screen's data folder or below it (the loopback server then serves it); a
// bare host goes as http; everything else (other schemes such as file: or
// javascript:, files outside the data folder, missing files, folders) is
// refused.

#include <QString>
#include <QUrl>

namespace qm::hosted::web {

enum class WebTarget {
    Remote, // url: an http or https address
    Local,  // file: a file of the data folder, served by the loopback server
    Refused
};

struct WebAddress {
    WebTarget target = WebTarget::Refused;
    QUrl url;     // Remote: the address to open
    QString file; // Local: the file, canonical
    QString root; // Local: the data folder, canonical
};

// Classifies an item's address. dataFolder is the screen's data folder
// (Screen_Path); bare file names and stored paths of another machine are
// looked for in it as item files are.
WebAddress Web_Classify(const QString &address, const QString &dataFolder);

} // namespace qm::hosted::web
