#pragma once
// The PowerPoint item editor QM_Opt_ToolsPoint (kind "15").
//
// Fields: FilePath the presentation; FileMove 21-26 stay seconds (six
// digits, 0-999999, 0 stays until moved on); FileInfo 37 lock (the window
// takes no mouse input), 38 hide the scroll bar; FileInfo 31-34 the page
// count, only read for the page panel. The preview sets Win_State 1-4 to
// "0001", empties FileTitle and redraws; the flags redraw at once, the stay
// seconds and the path do not.

#include "editor/media/wordedit.h"

namespace qm::editor {

struct PointView {
    QString path;                       // TextFilePlay(0)
    QString sspSum;                     // page and count of the last preview
    bool hideScroll = false;            // CheckList(0)
    bool lock = false;                  // CheckList(1)
    QString stay = QStringLiteral("0"); // TextMode(0)
};

class PointEdit {
public:
    void LIST_UpDn();
    void LIST_UpDn_Show(); // trapped

    void Path_Change(const QString &text);
    void Path_Enter();
    void FilePlay_Click();
    void Check_Click(int i, bool on);
    void Stay_Change(const QString &text);
    void Spin(bool up);
    void Toolbar_Click(int index);

    const PointView &view() const { return v_; }

private:
    PointView v_;
};

} // namespace qm::editor
