#include "consoles/install.h"

#include "mainwin/mainwindow.h"

namespace qm::consoles {

// Wires the file panel and the layout file list into the program.
void FileList_Install(QM__MDI &mdi)
{
    (void)mdi;
}

} // namespace qm::consoles
