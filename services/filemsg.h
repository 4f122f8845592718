#pragma once
// The texts of file outcomes that the system's messages carry: why a file
// named from outside was not read, and the run-log line of a file written
// in place because its folder refused the temporary file.

#include "platform/files.h"

#include <QString>

// The error text of a failed read of a file capped at maxBytes: the
// system's text, or ours for a file that is no regular file or too large.
QString QM_File_ErrorText(const qm::file::Result &result, qint64 maxBytes);

// A file written in place (platform/files.h) gets its run-log line.
void QM_File_Hooks_Install();
