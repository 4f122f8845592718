#pragma once
// The ANSI code page setting: section "Linux", key "CodePage" of qmplay.ini
// names the Windows code page number of the stored files (936 when absent).

// Reads the setting and switches the code page when it names another number.
// False when the number is not a code page that this machine can convert
// (the code page then stays as it is).
bool QM_ProPlay_Load_CodePage();
