#pragma once
// The command line of a program item, split into the program and its
// arguments as the old desktop split it:
// - a first token in double quotes is the program ("C:\My Tools\a.exe" -x);
// - otherwise the program is the shortest run of leading words that names a
//   program here (C:\My Tools\a.exe -x tries "C:\My", then "C:\My Tools\a.exe"),
//   and the first word when none does;
// - the arguments after it follow the usual quoting: blanks separate, double
//   quotes group, a run of backslashes before a quote is halved (an odd one
//   leaves the quote literal), "" inside quotes is a literal quote.
// No shell ever reads the line: its words go to the program as they are.

#include <QString>
#include <QStringList>

#include <functional>

namespace qm::hosted {

struct SplitCommand {
    QString program; // as written (separators not yet made native)
    QStringList arguments;
};

// Whether a candidate names a program that can be started (the default
// looks the name up as the start does).
using ProgramExists = std::function<bool(const QString &candidate)>;

// The default test: an executable file (a Windows path made native, ".exe"
// dropped when only the bare file exists, a bare name looked up on PATH).
bool Program_Startable(const QString &candidate);

SplitCommand Program_SplitCommand(const QString &commandLine,
                                  const ProgramExists &exists = Program_Startable);

// The arguments of a command line by the quoting above (no program part).
QStringList Program_SplitArguments(const QString &text);

} // namespace qm::hosted
