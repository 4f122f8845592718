#pragma once
// The reader of the bridge script's reply lines: one line of JSON in, one
// reply or the reason it is not one out. It trusts nothing of the line: the
// length, every count and every size are bounded before anything is kept.

#include "hosted/office/officebridge.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace qm::hosted::office {

// The longest reply line kept (a workbook's row heights make long lines).
inline constexpr int64_t kMaxReplyBytes = 64LL * 1024 * 1024;
// The largest row height or column width taken (100 m).
inline constexpr int32_t kMaxLength = 10000000;
// The longest advance time of a slide, in seconds (a day).
inline constexpr double kMaxAdvanceSeconds = 86400.0;

// What the script said.
enum class ReplyCode : int8_t {
    None = 0,   // done
    Missing,    // the file does not exist
    Unreadable, // no filter reads it (or only the plain-text one, and it is not text)
    Encrypted,  // it needs a password
    Failed,     // LibreOffice failed on it
    Lost,       // LibreOffice went away; the script ends
};

struct BridgeReply {
    bool valid = false; // the line is a reply; else problem says why
    QString problem;
    int64_t id = -1;
    bool ok = false;
    ReplyCode code = ReplyCode::None;
    QString detail;       // the script's words on a failure
    bool restart = false; // the script ends after this reply
    bool ready = false;   // the script's first line: connected to LibreOffice
    int32_t pages = 0;    // capped at kMaxPages
    int32_t pageWidth = 0;
    int32_t pageHeight = 0;
    std::vector<double> advance;
    std::vector<ExcelSheet> sheets;
    // A read-back block: texts and bold marks, rows of equal length.
    std::vector<std::vector<QString>> cellTexts;
    std::vector<std::vector<bool>> cellBold;
};

// Reads one reply line (without or with its line break).
BridgeReply Bridge_ReadReply(const QByteArray &line);

} // namespace qm::hosted::office
