/*
 * Edits the rich text of the current layout item through one shared QTextDocument and keeps a view
 * of it for the window. Loading goes from the item's FileText into the document. A user's edit
 * raises contentsChanged, which runs Rtf_Change: it writes the document back as RTF and redraws
 * the page. Commands work on the cursor, so formatting changes reach storage by that same signal,
 * while settings outside the text (spacing, colours, shadow, placement) go straight into fixed
 * columns of FileFont and FileInfo. The rtfEdit() state holds document, cursor, hooks and the
 * shown values, and the window is told to read them by changed(). Filling the document runs in
 * loading mode, so that the signal does not store half-read text.
 */
#include "editor/text/rtfedit.h"

#include "editor/frame/itemframe.h"
#include "editor/frame/sizes.h"
#include "editor/text/colorpick.h"
#include "engine/playstate.h"
#include "layout/layoutmodel.h"
#include "mainwin/filecmds.h"
#include "mainwin/menucmds.h"
#include "mainwin/tablemenus.h"
#include "platform/codepage.h"
#include "platform/context.h"
#include "platform/files.h"
#include "render/fonts.h"
#include "render/pictureitem.h"
#include "render/richdraw.h"
#include "render/textdraw.h"
#include "services/filemsg.h"
#include "services/globals.h"
#include "services/lang.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <stdexcept>

namespace qm::editor {

namespace {

QString text(int32_t n)
{
    return QM_ProPlay_Lang_Text(n);
}

// The measuring device of the box: 96 pixels per inch, as the renderer lays
// rich text out, so that lines break where the display breaks them.
struct RtfDevice {
    // One pixel is enough, since nothing is drawn here; the layout takes just the resolution from
    // it.
    QImage image{1, 1, QImage::Format_RGB32};
    RtfDevice()
    {
        // 96 dots per inch is 96 / 0.0254 = 3779.5 dots per metre, rounded to 3780.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
    }
};

// The document's layout keeps a pointer to this image, so it lives in the context instead of being
// made per call.
RtfDevice &device()
{
    return ctx().get<RtfDevice>();
}

// Tells the window to show rtfEdit().shown again. Without a hook it does nothing, so the presenter
// also runs with no window.
void changed()
{
    if (auto &f = rtfEdit().hooks.Shown_Changed)
        f();
}

void focusBox()
{
    if (auto &f = rtfEdit().hooks.Box_Focus)
        f();
}

// With no hook set the window counts as hidden, which also keeps the focus and page counter
// updates off.
bool windowVisible()
{
    auto &f = rtfEdit().hooks.Window_Visible;
    return f && f();
}

// The name the document gives a format's font (the Windows name where the
// text is drawn in a family standing in for it).
QString fontNameOf(const QTextCharFormat &f)
{
    const QString named = f.stringProperty(rtf::DocumentFamilyProperty);
    if (!named.isEmpty())
        return named;
    // An empty result means the font is unknown; the callers then leave the font box as it is.
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

// The character formats of a selection: every fragment it touches, or the
// format at the caret when nothing is selected.
std::vector<QTextCharFormat> selectionFormats(const QTextCursor &c)
{
    // The result holds at least one format, and callers rely on that when they call front()
    // without a check.
    std::vector<QTextCharFormat> out;
    if (!c.hasSelection()) {
        out.push_back(c.charFormat());
        return out;
    }
    const int from = c.selectionStart(), to = c.selectionEnd();
    const QTextDocument *doc = c.document();
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid())
                continue;
            const int fs = fr.position(), fe = fr.position() + fr.length();
            // Both ranges are half open: for a selection from 5 to 10, a fragment starting at 10
            // or ending at 5 is left out.
            if (fe <= from || fs >= to)
                continue;
            out.push_back(fr.charFormat());
        }
    }
    // A selection can cover no fragment at all, such as the break after an empty paragraph; the
    // caret's format stands in so that the list is not empty.
    if (out.empty())
        out.push_back(c.charFormat());
    return out;
}

// The blocks a selection touches.
std::vector<QTextBlock> selectionBlocks(const QTextCursor &c)
{
    std::vector<QTextBlock> out;
    const QTextDocument *doc = c.document();
    const int from = c.selectionStart(), to = c.selectionEnd();
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        out.push_back(b);
        // A block's length counts its separator. Five letters at position 0 have length 6: a
        // selection ending at 5 stops here, while one ending at 6 also takes the next block,
        // though it touches just its start.
        if (b.position() + b.length() > to)
            break;
    }
    return out;
}

// Falls back from the format's own size to the document's default font, and to 12 when that has no
// point size either (a font set in pixels reports a value below zero).
double pointsOf(const QTextCharFormat &f, const QTextDocument &doc)
{
    const double p = f.fontPointSize();
    if (p > 0)
        return p;
    return doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 12;
}

// A size as the size box shows it: "10.5", "12".
QString sizeText(double points)
{
    return QString::number(points, 'g', 6);
}

// The window's play state text of the current window.
QString &currentWinState()
{
    // Returns a reference into the play state, so writes through it take effect there. It is
    // filled to 100 columns first, so that the page numbers written at columns 1 to 4 and 9 to 11
    // have their place.
    const LayoutState &lay = layout();
    QString &s = play::Win_State(lay.Cur_Win, lay.Cur_Layer, lay.Cur_Screen);
    fillTo(s, 100);
    return s;
}

// The selection's format merged with f, as the box does it (a caret takes
// it for what is typed next).
void mergeSelection(const QTextCharFormat &f)
{
    // Only the properties set in f are changed, the rest of each format stays. Rtf_Cursor gives a
    // copy, so the cursor has to be handed back, or a format merged at a bare caret would be lost
    // for the next typing. Text that changes is stored through the document's signal, which is why
    // callers do not store themselves.
    QTextCursor c = Rtf_Cursor();
    c.mergeCharFormat(f);
    Rtf_SetCursor(c);
}

// Hands edit a copy of each touched paragraph's format and writes it back. The edit block joins
// all paragraphs into one undo step and one change signal, hence one store.
void mergeBlocks(const std::function<void(QTextBlockFormat &)> &edit)
{
    QTextCursor c = Rtf_Cursor();
    c.beginEditBlock();
    for (const QTextBlock &b : selectionBlocks(c)) {
        QTextCursor at(b);
        QTextBlockFormat bf = b.blockFormat();
        edit(bf);
        at.setBlockFormat(bf);
    }
    c.endEditBlock();
    Rtf_SetCursor(c);
}

// Turns bullets on or off for the paragraphs of the selection. Switching on gathers them into a
// single list; switching off takes each out of whatever list it is in.
void setBullets(bool on)
{
    QTextCursor c = Rtf_Cursor();
    c.beginEditBlock();
    const std::vector<QTextBlock> blocks = selectionBlocks(c);
    if (on) {
        // A disc list already in the selection is reused, the last one found if there are several,
        // so that the paragraphs join it rather than start another.
        QTextList *list = nullptr;
        for (const QTextBlock &b : blocks)
            if (b.textList() && b.textList()->format().style() == QTextListFormat::ListDisc)
                list = b.textList();
        for (const QTextBlock &b : blocks) {
            if (b.textList() && b.textList() == list)
                continue;
            // A paragraph in another list, such as a numbered one, leaves it before it joins the
            // bullet list.
            if (b.textList())
                b.textList()->remove(b);
            if (!list) {
                QTextCursor at(b);
                QTextListFormat lf;
                lf.setStyle(QTextListFormat::ListDisc);
                // The first paragraph without a list to join creates it; the following ones take
                // the add branch.
                list = at.createList(lf);
            } else {
                list->add(b);
            }
        }
    } else {
        for (const QTextBlock &b : blocks) {
            if (QTextList *l = b.textList()) {
                // QTextList::remove adds the list's indent to the paragraph, so the format is read
                // again afterwards and its indent set to 0. A format read before the removal would
                // still belong to the list.
                l->remove(b);
                QTextCursor at(b);
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                at.setBlockFormat(bf);
            }
        }
    }
    c.endEditBlock();
    Rtf_SetCursor(c);
}

// The editor's own hook comes first, then the main window's dialog. With neither, the answer is
// the same as for a cancelled dialog, and callers do nothing.
std::optional<QString> fileDialog(const RtfFileAsk &ask)
{
    if (auto &f = rtfEdit().hooks.File_Dialog)
        return f(ask);
    if (auto &f = mainwin::fileHooks().Dialog) {
        mainwin::FileDialog d;
        d.save = ask.save;
        d.filter = ask.filter;
        d.title = ask.title;
        d.initDir = ask.initDir;
        d.fileName = ask.fileName;
        return f(d);
    }
    return std::nullopt;
}

// Each entry is a label and its pattern, split by a bar, and the entries are joined by bars too.
QString importFilter()
{
    return QStringLiteral("RTF") + text(429) + QStringLiteral("(*.rtf)|*.rtf|") + text(728) +
           QStringLiteral("(*.txt)|*.txt");
}

// Offers no plain text entry, because the export writes RTF whatever name is chosen.
QString exportFilter()
{
    return QStringLiteral("RTF") + text(429) + QStringLiteral("(*.rtf)|*.rtf|");
}

QString iconFilter()
{
    return mainwin::File_PictureFilter(text(548));
}

// The paths of a counted list: three digits, then the paths split by
// character 1.
QStringList countedPaths(const QString &list)
{
    // For "002", "a.png", character 1, "b.png" the count is 2 and both paths come back. Paths
    // beyond the count are dropped, and a count larger than the list stops at its end.
    const int n = int(textValue(list.left(3)));
    QStringList parts = list.mid(3).split(QChar(1));
    QStringList out;
    for (int i = 0; i < n && i < parts.size(); ++i)
        out.push_back(parts[i]);
    return out;
}

// A file that is not RTF, as text: its byte-order mark honoured, else the
// system's code page.
QString plainText(const QByteArray &bytes)
{
    // The mark picks the decoder and is cut off before decoding: 3 bytes for UTF-8, 2 for either
    // UTF-16 order.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.mid(2));
    }
    return cp::fromAnsi(bytes);
}

} // namespace

// ---- state ---------------------------------------------------------------------------

RtfEditState &rtfEdit()
{
    return ctx().get<RtfEditState>();
}

RtfEditState::~RtfEditState()
{
    // The window shows the document: it goes first.
    delete window.data();
    doc.reset();
}

// Gives the language text number of a button's tip, or 0 for no tip. Buttons count from 1, so
// entry 0 is a filler: button 2 gives 703, button 4 gives 0, and a number outside the bar gives 0
// as well.
int32_t RtfOpt_ToolTipText(int16_t button)
{
    static constexpr int32_t kTips[RtfOpt_Count + 1] = {0,   702, 703, 704, 0,   707, 708, 709,
                                                        710, 711, 712, 0,   752, 713, 753, 754};
    return button >= 1 && button <= RtfOpt_Count ? kTips[button] : 0;
}

// Works like RtfOpt_ToolTipText for the second bar; buttons 5, 7 and 10 have no tip.
int32_t RtfNext_ToolTipText(int16_t button)
{
    static constexpr int32_t kTips[RtfNext_Count + 1] = {0, 716, 718, 720, 721, 0,   722,
                                                         0, 189, 190, 0,   755, 756, 714};
    return button >= 1 && button <= RtfNext_Count ? kTips[button] : 0;
}

// Makes the document on first use, so callers need no set-up order. Its address stays the same
// afterwards: loading and importing refill this document instead of replacing it, which keeps
// cursors and the window's view attached.
QTextDocument &Rtf_Document()
{
    RtfEditState &st = rtfEdit();
    if (!st.doc) {
        st.doc = std::make_unique<QTextDocument>();
        st.doc->documentLayout()->setPaintDevice(&device().image);
        // Qt's default margin would take room from the wrap width on both sides and move the line
        // breaks.
        st.doc->setDocumentMargin(0);
        st.doc->setUndoRedoEnabled(true);
        // Connected after the settings above, so that none of them reaches Rtf_Change as an edit.
        QObject::connect(st.doc.get(), &QTextDocument::contentsChanged, st.doc.get(), [] { Rtf_Change(); });
        st.cursor = QTextCursor(st.doc.get());
    }
    return *st.doc;
}

// Prefers the live cursor of the text box, since the user moves it there; the stored one serves
// when no box is attached. The document is made first, so that the stored cursor belongs to one.
QTextCursor Rtf_Cursor()
{
    RtfEditState &st = rtfEdit();
    Rtf_Document();
    if (auto &f = st.hooks.Box_Cursor)
        return f();
    return st.cursor;
}

// Keeps the stored cursor and the box's in step; a change made on a copy from Rtf_Cursor takes
// effect as caret or selection just through this call.
void Rtf_SetCursor(const QTextCursor &c)
{
    RtfEditState &st = rtfEdit();
    st.cursor = c;
    if (auto &f = st.hooks.Box_SetCursor)
        f(c);
}

// ---- loading -------------------------------------------------------------------------

void Rtf_Form_Load()
{
    RtfEditState &st = rtfEdit();
    Rtf_Document();
    Editor_Trap([&] {
        Rtf_Texts();
        QStringList names = Font_EditorNames();
        names.sort(Qt::CaseInsensitive);
        st.shown.fontNames = names;
        QStringList spacing;
        // Rows run from -5 to 50, so a spacing v stands in row v + 5.
        for (int i = -5; i <= 50; ++i)
            spacing.push_back(QString::number(i));
        st.shown.spacingList = spacing;
    });
    // The amount one click on either indent button moves the left margin.
    st.Rtf_IndentStep = 16;
    // Any value but 0 lets Rtf_SelChange follow the selection.
    st.Rtf_SelShow = -1;
    // 0 means the spacing box holds nothing unstored; Rtf_ComboNo_Store returns at once on it.
    st.Rtf_NoChanged = 0;
    st.loaded = true;
}

void Rtf_Texts()
{
    RtfEditState &st = rtfEdit();
    st.shown.caption = text(Text_RtfCaption);
    st.shown.sizeRows = Size_Rows();
}

// Fills the document from an item's RTF text without storing it back. The storing check matters
// because Rtf_Change notifies others and redraws while it runs: a load brought about by that would
// replace the text under the user's caret.
void Rtf_Box_Load(const QString &fileText)
{
    RtfEditState &st = rtfEdit();
    if (st.storing)
        return; // the box holds what is being stored
    QTextDocument &doc = Rtf_Document();
    // Never stored back, whoever loads it.
    struct Loading {
        // Put back by the destructor, so the former value returns even if reading throws, and a
        // load inside another load does not end the outer one early.
        int16_t was = sys().Sys_Loading;
        Loading() { sys().Sys_Loading = 0; }
        ~Loading() { sys().Sys_Loading = was; }
    } loading;
    // Switching undo off empties its history. Without this an undo could bring the previous item's
    // text back into this one.
    doc.setUndoRedoEnabled(false);
    Rtf_ReadText(fileText, doc);
    doc.setUndoRedoEnabled(true);
    doc.setModified(false);
    QTextCursor c(&doc);
    Rtf_SetCursor(c);
}

// Rebuilds the whole view for the current item: caption, font and size, shadow, title, pages,
// background, spacing and placement. It also puts the caret at the start and goes back to page 1,
// so it is meant for a change of item, not for a mere change of selection.
void Rtf_LIST_UpDn()
{
    RtfEditState &st = rtfEdit();
    RtfShown &sh = st.shown;
    const LayoutState &lay = layout();
    // The caption by the kind; nothing else depends on it.
    const bool picture = lay.Cur_FileKind == u"03";
    sh.caption = text(picture ? Text_RtfPictureCaption : Text_RtfCaption);
    sh.pictureIcon = picture;
    const QTextCursor c = Rtf_Cursor();
    // The text's own formats at the selection: the box's caret may still
    // carry the typing format the box gave it when it took the document (its
    // own font), which is not the item's.
    QTextCursor text(c.document());
    // Anchor first, then position, so that the copy selects the same range in the same direction.
    text.setPosition(c.anchor());
    text.setPosition(c.position(), QTextCursor::KeepAnchor);
    const std::vector<QTextCharFormat> formats = selectionFormats(text);
    // Font and size: a selection that mixes them leaves the boxes.
    Editor_Ignore([&] {
        const QString name = fontNameOf(formats.front());
        for (const QTextCharFormat &f : formats)
            if (fontNameOf(f) != name)
                return;
        if (!name.isEmpty())
            sh.fontText = name;
    });
    Editor_Ignore([&] {
        // With the Chinese size names the row comes from the item's size at columns 21 to 23 of
        // FileFont, not from the text. A size without a row falls through to the point size.
        if (Size_Chinese()) {
            const ItemTexts &it = Current_Item();
            const int row = Size_PointsRow(textValue(columns(it.FileFont, 21, 3)));
            if (row >= 0) {
                sh.sizeRow = row;
                return;
            }
        }
        const double p = pointsOf(formats.front(), *c.document());
        for (const QTextCharFormat &f : formats)
            if (pointsOf(f, *c.document()) != p)
                return;
        // Row -1 says that no list row is chosen and the text beside it is what the box shows.
        sh.sizeRow = -1;
        sh.sizeText = sizeText(p);
    });
    ItemTexts &it = Current_Item();
    sh.shadowOn = Read_Flag(it.FileFont, 44);
    sh.title = it.FileTitle;
    sh.picturesTip = mainwin::SSCmdPic_ToolTip(it.FilePic);
    mainwin::SSCmdPic_ModeShow();
    // The page number is kept twice, here and in columns 1 to 4 of the window's play state, from
    // which the page is drawn; both have to start at 1. The total comes from FileInfo, columns 31
    // to 34.
    st.Rtf_PageNo = 1;
    setColumns(currentWinState(), 1, 4, QStringLiteral("0001"));
    st.Rtf_PageSum = Read_Number(it.FileInfo, 31, 4);
    sh.pagePanel = QString::number(st.Rtf_PageNo) + u'/' + QString::number(st.Rtf_PageSum);
    sh.boxBack = Read_Colour(it.FileInfo, 4);
    QTextCursor start(c);
    start.setPosition(0);
    Rtf_SetCursor(start);
    if (windowVisible())
        focusBox();
    sh.spacingText = QString::number(Read_Number(it.FileFont, RtfSpacing_Col, RtfSpacing_Width));
    const QString place = columns(it.FileFont, 46, 1);
    // "1" is bottom and "2" is middle, as Rtf_VPlace writes them; anything else, a blank included,
    // is shown as top.
    sh.vPlace = place == u"1" ? OptNo_Bottom : place == u"2" ? OptNo_Middle : OptNo_Top;
    sh.readOnly = Rtf_ReadOnly();
    // Comes last because it ends in changed(), which makes the window show everything set above.
    Rtf_CheckPage_Click();
}

// Shows font, size and pressed buttons for the selection. It reads the box's own cursor, so at a
// bare caret it shows the format that the next typed character will get.
void Rtf_SelFont_Show()
{
    RtfEditState &st = rtfEdit();
    RtfShown &sh = st.shown;
    // The window sets its controls inside changed(); in loading mode the handlers this sets off
    // return at once and do not format the text again.
    Editor_LoadingScope loading;
    const QTextCursor c = Rtf_Cursor();
    const std::vector<QTextCharFormat> formats = selectionFormats(c);
    Editor_Ignore([&] {
        const QString name = fontNameOf(formats.front());
        for (const QTextCharFormat &f : formats)
            if (fontNameOf(f) != name)
                return;
        if (!name.isEmpty())
            sh.fontText = name;
    });
    Editor_Ignore([&] {
        double p = pointsOf(formats.front(), *c.document());
        // 0 marks a selection of mixed sizes. No real size equals it, so once set it stays to the
        // end of the loop, and the size box then keeps what it had unless a named row matches.
        for (const QTextCharFormat &f : formats)
            if (pointsOf(f, *c.document()) != p)
                p = 0;
        if (Size_Chinese()) {
            const int row = Size_SelectionRow(roundHalfEven(p));
            if (row >= 0) {
                sh.sizeRow = row;
                return;
            }
        }
        if (p > 0) {
            sh.sizeRow = -1;
            sh.sizeText = sizeText(p);
        }
    });
    Editor_Trap([&] {
        // Bold, italic and underline show as pressed if any part of the selection has them, while
        // an alignment or the bullet needs all its paragraphs to agree.
        bool bold = false, italic = false, underline = false;
        for (const QTextCharFormat &f : formats) {
            bold = bold || f.fontWeight() >= QFont::DemiBold;
            italic = italic || f.fontItalic();
            underline = underline || f.fontUnderline();
        }
        sh.pressed[Opt_Bold] = bold;
        sh.pressed[Opt_Italic] = italic;
        sh.pressed[Opt_Underline] = underline;
        bool left = true, centre = true, right = true, bullet = true;
        for (const QTextBlock &b : selectionBlocks(c)) {
            const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            const bool isRight = a.testFlag(Qt::AlignRight);
            const bool isCentre = a.testFlag(Qt::AlignHCenter);
            // Left is found by ruling out the others, so a paragraph without a horizontal flag
            // counts as left; a justified one leaves all three buttons up.
            left = left && !isRight && !isCentre && !a.testFlag(Qt::AlignJustify);
            centre = centre && isCentre;
            right = right && isRight;
            bullet = bullet && b.textList() && b.textList()->format().style() == QTextListFormat::ListDisc;
        }
        sh.pressed[Opt_Left] = left;
        sh.pressed[Opt_Centre] = centre;
        sh.pressed[Opt_Right] = right;
        sh.pressed[Opt_Bullet] = bullet;
    });
    changed();
}

void Rtf_SelChange()
{
    if (Editor_Loading() || rtfEdit().Rtf_SelShow == 0)
        return;
    Rtf_SelFont_Show();
}

// ---- storing -------------------------------------------------------------------------

bool Rtf_ReadOnly()
{
    // Text is locked as long as Play_State is not 0. Commands ask again on each call, so the lock
    // holds even if the view has not been refreshed.
    return sys().Play_State != 0;
}

// Stores the document in the current item and redraws. It runs on each contentsChanged, and is
// called directly after an import or a picture insert, whose signals were held back by loading
// mode.
void Rtf_Change()
{
    RtfEditState &st = rtfEdit();
    if (Editor_Loading() || Rtf_ReadOnly() || st.storing || !st.doc)
        return;
    // Guards against coming back in: a change signal raised while storing is ignored, and
    // Rtf_Box_Load leaves the document alone.
    st.storing = true;
    Editor_Trap([&] {
        ItemTexts &it = Current_Item();
        rtf::WriteOptions o;
        o.pictures = &st.pictures;
        const QByteArray bytes = rtf::write(*st.doc, o);
        // The writer puts every character that is not ASCII as an escape.
        const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char b) { return uchar(b) < 0x80; });
        it.FileText = ascii ? QString::fromLatin1(bytes) : cp::fromAnsi(bytes);
        ++st.stores;
        Item_Written(false);
        Rtf_LIST_UpDn_Print();
    });
    // Stands outside the trap, so that an error trapped above does not leave storing switched on
    // and block later edits.
    st.storing = false;
}

// ---- commands ------------------------------------------------------------------------

void Rtf_FontName(const QString &name)
{
    if (Editor_Loading() || Rtf_ReadOnly())
        return;
    Editor_Trap([&] {
        if (name.trimmed().isEmpty())
            return;
        rtfEdit().shown.fontText = name;
        QTextCharFormat f;
        const QString family = fontFamilyFor(name);
        f.setFontFamilies(QStringList{family});
        // The document name is kept if another family stands in for it, so that the RTF can still
        // name the font asked for. If they are equal, the empty string overwrites an older name on
        // merging, and fontNameOf passes over it.
        f.setProperty(rtf::DocumentFamilyProperty, family == name ? QString() : name);
        mergeSelection(f);
    });
}

void Rtf_FontSize(const QString &sizeBox)
{
    if (Editor_Loading() || Rtf_ReadOnly())
        return;
    Editor_Trap([&] {
        const SizePick pick = Size_Pick(sizeBox);
        // The box keeps what was chosen or typed ("12" for no number).
        RtfShown &sh = rtfEdit().shown;
        sh.sizeText = pick.defaulted ? QStringLiteral("12") : sizeBox;
        // A typed size that is not in the list gives -1, which leaves the typed text showing.
        sh.sizeRow = int(sh.sizeRows.indexOf(sh.sizeText));
        changed();
        QTextCharFormat f;
        f.setFontPointSize(Size_BoxPoints(pick.points));
        mergeSelection(f);
    });
}

void Rtf_ToolbarOpt(int16_t button, bool pressed)
{
    // Stops the formatting buttons in read-only state but lets the file buttons through:
    // Rtf_OpenFile_Do checks for itself, as an export is still allowed then.
    if (Rtf_ReadOnly() && button >= Opt_Bold)
        return;
    RtfEditState &st = rtfEdit();
    Editor_Trap([&] {
        switch (button) {
        case Opt_New:
        case Opt_Import:
        case Opt_Export:
            // The button number is passed on as the mark, so clear, import and export have to stay
            // buttons 1, 2 and 3.
            Rtf_OpenFile_Do(button);
            return;
        case Opt_Bold: {
            QTextCharFormat f;
            f.setFontWeight(pressed ? QFont::Bold : QFont::Normal);
            st.shown.pressed[Opt_Bold] = pressed;
            mergeSelection(f);
            return;
        }
        case Opt_Italic: {
            QTextCharFormat f;
            f.setFontItalic(pressed);
            st.shown.pressed[Opt_Italic] = pressed;
            mergeSelection(f);
            return;
        }
        case Opt_Underline: {
            QTextCharFormat f;
            f.setFontUnderline(pressed);
            st.shown.pressed[Opt_Underline] = pressed;
            mergeSelection(f);
            return;
        }
        case Opt_Left:
        case Opt_Centre:
        case Opt_Right: {
            const Qt::Alignment a = button == Opt_Left     ? Qt::AlignLeft
                                    : button == Opt_Centre ? Qt::AlignHCenter
                                                           : Qt::AlignRight;
            // The three act as one group: whichever is clicked, the other two come up.
            for (int16_t b : {Opt_Left, Opt_Centre, Opt_Right})
                st.shown.pressed[b] = b == button ? pressed : false;
            mergeBlocks([a](QTextBlockFormat &bf) { bf.setAlignment(a); });
            changed();
            return;
        }
        case Opt_Bullet:
            st.shown.pressed[Opt_Bullet] = pressed;
            setBullets(pressed);
            return;
        case Opt_IndentLess:
        case Opt_IndentMore: {
            // With the step of 16, two clicks on the "more" button take a margin from 0 to 32, and
            // one on the "less" button brings it back to 16.
            const double step = button == Opt_IndentMore ? st.Rtf_IndentStep : -st.Rtf_IndentStep;
            mergeBlocks([step](QTextBlockFormat &bf) {
                const double m = bf.leftMargin() + step;
                if (m < 0)
                    throw std::range_error("Invalid property value");
                bf.setLeftMargin(m);
            });
            return;
        }
        default:
            return; // the boxes' place, the separator and "number" have no command
        }
    });
}

// Has no read-only check of its own, because several of these commands, such as paging and help,
// work during play; the ones that change the text check for themselves.
void Rtf_ToolbarNext(int16_t button)
{
    RtfEditState &st = rtfEdit();
    Editor_Trap([&] {
        switch (button) {
        case Next_BackColour:
            Rtf_Color_Do(2);
            return;
        case Next_FontColour:
            Rtf_Color_Do(0);
            return;
        case Next_SecondColour:
            Rtf_Color_Do(1);
            return;
        case Next_Shadow:
            // The view is switched first, and its new value is then what gets stored.
            st.shown.shadowOn = !st.shown.shadowOn;
            changed();
            Rtf_Shadow_Do(st.shown.shadowOn);
            return;
        case Next_Pictures:
            if (auto &f = st.hooks.Pictures_Choose)
                f();
            return;
        case Next_PageBack:
            Rtf_Page_Back();
            return;
        case Next_PageNext:
            Rtf_Page_Next();
            return;
        case Next_Icon:
            Rtf_SSCmdPic_Click_Icon();
            return;
        case Next_Function:
            Rtf_Frame_Toggle();
            return;
        case Next_Help:
            if (auto &f = st.hooks.Help_Info)
                f(Text_RtfHelp);
            return;
        default:
            return;
        }
    });
}

// Runs the colour picker for the text (0), the second colour (1) or the background (2). The
// picker's shared state carries the value both ways: it is set from the item before, and read back
// after a choice. Cancelling writes nothing to the item.
void Rtf_Color_Do(int16_t which)
{
    RtfEditState &st = rtfEdit();
    Editor_Trap([&] {
        color::EditColorState &cs = color::editColor();
        if (which == 0) {
            const std::vector<QTextCharFormat> formats = selectionFormats(Rtf_Cursor());
            const QBrush first = formats.front().foreground();
            bool one = true;
            for (const QTextCharFormat &f : formats)
                one = one && f.foreground() == first;
            // With several colours in the selection the picker keeps the value it had last.
            if (one) {
                // No brush means that the text has no colour of its own, which is drawn black.
                const QColor c = first.style() == Qt::NoBrush ? QColor(Qt::black) : first.color();
                // Red is the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 =
                // 33023.
                cs.Color_Value = int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
            }
            cs.Color_Flag = 1;
        } else if (which == 1) {
            cs.Color_Value = Read_Colour(Current_Item().FileFont, 36);
            cs.Color_Flag = 1;
        } else if (which == 2) {
            const ItemTexts &it = Current_Item();
            cs.Color_Value = Read_Colour(it.FileInfo, 4);
            cs.Color_Mode = Read_Number(it.FileInfo, 13, 2);
            cs.Color_Show = Read_Number(it.FileInfo, 15, 2);
            cs.Color_Check = Read_Number(it.FileInfo, 17, 1);
        } else {
            return;
        }
        auto &show = st.hooks.Color_Show;
        const bool chosen = show ? show() : color::LIST_Show();
        if (!chosen)
            return;
        const ColorRef v = cs.Color_Value;
        if (which == 0) {
            if (Rtf_ReadOnly())
                return;
            QTextCharFormat f;
            f.setForeground(QColor::fromRgb(rgbFromColorRef(v)));
            mergeSelection(f);
        } else if (which == 1) {
            ItemTexts &it = Current_Item();
            // Written before the text is touched, because changing the text runs Rtf_Change, whose
            // redraw should find the new colour in the item. In read-only state just the item's
            // column changes.
            Write_Colour(it.FileFont, 36, v);
            if (!Rtf_ReadOnly()) {
                QTextCursor c = Rtf_Cursor();
                QM_ProPlay_Rtf_BackColor(c, v);
                Rtf_SetCursor(c);
            }
            // FileFont is not part of the document, so no signal reports this change and it has to
            // be announced here; the same goes for FileInfo below.
            Item_Written(true);
        } else {
            ItemTexts &it = Current_Item();
            Write_Colour(it.FileInfo, 4, v);
            Write_Number(it.FileInfo, 13, 2, cs.Color_Mode);
            Write_Number(it.FileInfo, 15, 2, cs.Color_Show);
            Write_Number(it.FileInfo, 17, 1, cs.Color_Check);
            st.shown.boxBack = v;
            changed();
            Item_Written(true);
        }
        focusBox();
    });
}

void Rtf_Shadow_Do(bool on)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        // Column 44 is the one Rtf_LIST_UpDn reads the button's state from.
        Write_Flag(Current_Item().FileFont, 44, on);
        Item_Written(true);
        focusBox();
    });
}

void Rtf_Title(const QString &title)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        // Set before the hook runs, so that a listener reading the item finds the new title.
        Current_Item().FileTitle = title;
        rtfEdit().shown.title = title;
        if (auto &f = rtfEdit().hooks.Item_Renamed)
            f();
        Item_Written(false);
    });
}

void Rtf_VPlace(int16_t option)
{
    if (Editor_Loading())
        return;
    Editor_Trap([&] {
        // These codes have to match the ones Rtf_LIST_UpDn reads from column 46.
        const QString v = option == OptNo_Middle   ? QStringLiteral("2")
                          : option == OptNo_Bottom ? QStringLiteral("1")
                                                   : QStringLiteral("0");
        QString &font = Current_Item().FileFont;
        fillTo(font, layout().File_InfoWidth[2]); // a short font block keeps its width
        Write_Text(font, 46, 1, v);
        rtfEdit().shown.vPlace = option;
        Item_Written(false);
    });
    Rtf_LIST_UpDn_Print();
}

void Rtf_Frame_Toggle()
{
    RtfEditState &st = rtfEdit();
    st.shown.frameVisible = !st.shown.frameVisible;
    changed();
}

// Clears (1), imports (2) or exports (3) the text. Cancelling a dialog or answering no leaves
// everything as it was.
void Rtf_OpenFile_Do(int16_t mark)
{
    if (mark < 1 || mark > 3)
        return;
    RtfEditState &st = rtfEdit();
    Editor_Trap([&] {
        QTextDocument &doc = Rtf_Document();
        if (mark == 1) {
            if (Rtf_ReadOnly())
                return;
            auto &ask = st.hooks.Ask_YesNo;
            bool yes = false;
            if (ask) {
                yes = ask(text(Text_RtfClearAsk), text(7));
            } else {
                mainwin::Question q;
                q.text = text(Text_RtfClearAsk);
                q.title = text(7);
                q.buttons = mainwin::Buttons::YesNo;
                // Clearing needs a deliberate yes, as the default answer is no.
                q.defaultAnswer = mainwin::Answer::No;
                yes = mainwin::Ask(q) == mainwin::Answer::Yes;
            }
            if (!yes)
                return;
            QTextCursor c(&doc);
            // Removing the text through a cursor keeps the undo history, so a clear can be undone,
            // and the change signal stores the empty text.
            c.select(QTextCursor::Document);
            c.removeSelectedText();
            Rtf_SetCursor(c);
            focusBox();
            return;
        }
        RtfFileAsk ask;
        ask.save = mark == 3;
        ask.filter = mark == 2 ? importFilter() : exportFilter();
        ask.title = text(mark == 2 ? Text_RtfImportTitle : Text_RtfExportTitle);
        ask.fileName = Current_Item().FilePath;
        const QString &document = layout().Sys_FileName;
        // A layout without a file name has no folder to suggest, so the dialog gets an empty one.
        ask.initDir = document.isEmpty() ? QString() : QFileInfo(document).absolutePath();
        const std::optional<QString> path = fileDialog(ask);
        if (!path || path->isEmpty())
            return;
        if (mark == 3) {
            // Rich text whatever the name ends with.
            if (const file::SaveResult saved = file::saveWhole(*path, rtf::write(doc)); !saved.ok)
                throw std::runtime_error(saved.error.toStdString());
            return;
        }
        // Placed after the export has returned, so that just the import is refused in read-only
        // state.
        if (Rtf_ReadOnly())
            return;
        QByteArray bytes;
        const file::Result read = file::readRegular(*path, Rtf_ImportMax, bytes);
        if (read.status == file::Status::TooLarge)
            throw std::runtime_error(text(30440).arg(*path).toStdString());
        if (!read.ok())
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(*path, QM_File_ErrorText(read, Rtf_ImportMax)).toStdString());
        {
            // The inner braces end loading mode before Rtf_Change is called below; inside them it
            // would return without storing.
            Editor_LoadingScope loading;
            doc.setUndoRedoEnabled(false);
            // The content decides, not the file's ending: RTF saved under a .txt name is still
            // read as RTF, and blank space before the opening brace is allowed.
            if (bytes.trimmed().startsWith("{\\rtf"))
                rtf::read(bytes, doc, [] {
                    rtf::ReadOptions o;
                    o.fontFamily = [](const QString &n) { return fontFamilyFor(n); };
                    return o;
                }());
            else
                doc.setPlainText(plainText(bytes));
            doc.setUndoRedoEnabled(true);
            Rtf_SetCursor(QTextCursor(&doc));
        }
        // One store for the whole import, in place of the signals held back above.
        Rtf_Change();
    });
}

void Rtf_SSCmdPic_Click_Icon()
{
    RtfEditState &st = rtfEdit();
    if (Rtf_ReadOnly())
        return;
    QString list;
    Editor_Trap([&] {
        auto &choose = st.hooks.File_Choose;
        auto &chooser = mainwin::menuCmdHooks().QM_FileChoose;
        const QString filter = iconFilter(), title = text(Text_RtfIconTitle);
        list = choose    ? choose(filter, title, QString())
               : chooser ? chooser(filter, title, QString())
                         : QString();
    });
    // Covers a cancelled dialog, no chooser at all and an error trapped above, since list is still
    // empty in each case.
    if (list.trimmed().isEmpty())
        return;
    QTextDocument &doc = Rtf_Document();
    Editor_Trap([&] {
        // Holds back storing while pictures go in, and the edit block below makes them one undo
        // step.
        Editor_LoadingScope loading;
        QTextCursor c = Rtf_Cursor();
        c.beginEditBlock();
        for (const QString &path : countedPaths(list)) {
            // A picture that cannot be read (or is no regular file) is left out.
            QFile picture;
            if (!file::openRegular(path, Picture_MaxFileBytes, picture).ok())
                continue;
            QImageReader reader(&picture);
            // Turns a photo as its orientation tag says; width and height below are then those of
            // the turned picture.
            reader.setAutoTransform(true);
            const QImage image = reader.read();
            if (image.isNull())
                continue;
            // The counter gives each picture its own name. Two pictures under one name would share
            // a resource, and the later would replace the earlier.
            const QString name = QStringLiteral("rtficon:%1").arg(++st.iconCount);
            // Registered before the insert, so that the layout finds the picture when it measures
            // it.
            doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
            QTextImageFormat f;
            f.setName(name);
            f.setWidth(image.width());
            f.setHeight(image.height());
            c.insertImage(f);
        }
        c.endEditBlock();
        Rtf_SetCursor(c);
    });
    // One store for all of them.
    Rtf_Change();
}

// ---- the line-spacing box ------------------------------------------------------------

void Rtf_ComboNo_Change()
{
    // Just notes that the box was edited; typing stores nothing until Rtf_ComboNo_Store is called.
    if (!Editor_Loading())
        rtfEdit().Rtf_NoChanged = -1;
}

// A row picked from the list is complete at once, so it is marked as changed and stored in one go.
void Rtf_ComboNo_Click(const QString &box)
{
    if (Editor_Loading())
        return;
    rtfEdit().Rtf_NoChanged = -1;
    Rtf_ComboNo_Store(box);
}

void Rtf_ComboNo_Store(const QString &box)
{
    RtfEditState &st = rtfEdit();
    // Without an edit since the last store nothing is written, which spares a new page layout.
    if (Editor_Loading() || st.Rtf_NoChanged == 0)
        return;
    Editor_Trap([&] {
        st.Rtf_NoChanged = 0;
        const int32_t v = Read_Number(box);
        ItemTexts &it = Current_Item();
        Write_Number(it.FileFont, RtfSpacing_Col, RtfSpacing_Width, v);
        // Read back from the item, so the box shows what its columns really hold, not what was
        // typed.
        st.shown.spacingText = QString::number(Read_Number(it.FileFont, RtfSpacing_Col, RtfSpacing_Width));
        Item_Written(false);
        // 2 makes the print step below count the pages anew and go back to page 1; with 1 it would
        // keep the page.
        st.Rtf_Relayout = 2;
        Rtf_LIST_UpDn_Print();
    });
}

// ---- layout width, redraw, paging ---------------------------------------------------------

void Rtf_CheckPage_Click()
{
    const LayoutState &lay = layout();
    const int16_t layer = lay.Cur_Page == 0 ? 0 : 1;
    const double zoom = double(sys().Play_Zoom);
    if (zoom == 0)
        throw std::overflow_error("Division by zero");
    const int32_t width = play::Win_DrawWidth(lay.Cur_Win, layer, lay.Cur_Screen);
    // The drawn width plus 2, brought back to unzoomed size: 598 at a zoom of 2 gives 300. Zoom 0
    // is refused above, before the division.
    const float margin = float((double(width) + 2) / zoom);
    RtfEditState &st = rtfEdit();
    st.shown.wrapWidth = margin;
    QTextDocument &doc = Rtf_Document();
    // Compared as the float that was set, so an unchanged width does not lay the text out again.
    if (doc.textWidth() != double(margin))
        doc.setTextWidth(margin);
    changed();
}

namespace {

// Draws page Rtf_PageNo and refreshes the page counter; the caller sets the number beforehand.
void showPage()
{
    RtfEditState &st = rtfEdit();
    const LayoutState &lay = layout();
    QString &state = currentWinState();
    // Page 7 is written as "0007" here and as "007" at column 9.
    setColumns(state, 1, 4, zeroPadded(st.Rtf_PageNo, 4));
    setColumns(state, 9, 3, zeroPadded(st.Rtf_PageNo, 3));
    mainwin::MenuCmd_DrawCurrent();
    const PageRecord &rec = std::as_const(lay).Page_Rec(lay.Cur_Page, lay.Cur_Screen);
    // Read after the drawing, because a new layout has just reset this count to "0000".
    st.Rtf_PageSum = Read_Number(rec.FileInfo(itemSlot(lay.Cur_File, lay.Cur_Win)), 31, 4);
    st.shown.pagePanel = QString::number(st.Rtf_PageNo) + u'/' + QString::number(st.Rtf_PageSum);
    changed();
}

} // namespace

// Redraws the current page, first dropping the old page count if Rtf_Relayout asks for it.
void Rtf_LIST_UpDn_Print()
{
    RtfEditState &st = rtfEdit();
    Editor_Trap([&] {
        LayoutState &lay = layout();
        if (st.Rtf_Relayout > 0) {
            checkWin(lay.Cur_Win);
            checkItem(itemSlot(lay.Cur_File, lay.Cur_Win));
            ItemTexts &it = Current_Item();
            // Columns 31 to 34 hold the count, so the text has to reach 34 characters before they
            // are set.
            fillTo(it.FileInfo, 34);
            setColumns(it.FileInfo, 31, 4, QStringLiteral("0000"));
            if (st.Rtf_Relayout != 1)
                st.Rtf_PageNo = 1;
            setColumns(currentWinState(), 1, 4, zeroPadded(st.Rtf_PageNo, 4));
            if (lay.Cur_Page > 0 && lay.Cur_Win == 0)
                textDraw().Text_PageTableState = 2;
            // Cleared once used, so the next redraw keeps the page and its count.
            st.Rtf_Relayout = 0;
        }
        showPage();
    });
}

// Goes round at the start: from page 1 of 5 it moves to page 5.
void Rtf_Page_Back()
{
    RtfEditState &st = rtfEdit();
    if (st.Rtf_PageNo > 1)
        --st.Rtf_PageNo;
    else
        st.Rtf_PageNo = st.Rtf_PageSum;
    Editor_Trap(showPage);
}

// Goes round at the end: from page 5 of 5 it moves to page 1.
void Rtf_Page_Next()
{
    RtfEditState &st = rtfEdit();
    if (st.Rtf_PageNo < st.Rtf_PageSum)
        ++st.Rtf_PageNo;
    else
        st.Rtf_PageNo = 1;
    Editor_Trap(showPage);
}

// Changes just the counter's text; Rtf_PageNo stays, so the page buttons go on from the editor's
// own page.
void Rtf_PageShown(int32_t page, int32_t pages)
{
    if (!windowVisible())
        return;
    rtfEdit().shown.pagePanel = QString::number(page) + u'/' + QString::number(pages);
    changed();
}

// ---- the item adder's step -------------------------------------------------------------

void Rtf_Added(int16_t step, const QString &words, int16_t fontSize, int32_t colour)
{
    if (step != 2 && step != 3)
        return;
    QTextDocument &doc = Rtf_Document();
    QTextCursor c(&doc);
    c.select(QTextCursor::Document);
    if (step == 2) {
        c.insertText(words);
        // The inserted words are selected again, since the size and colour merged below apply to
        // the selection.
        c.setPosition(0);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    } else {
        c.removeSelectedText();
    }
    Rtf_SetCursor(c);
    QTextCharFormat size;
    size.setFontPointSize(Size_BoxPoints(fontSize));
    mergeSelection(size);
    if (step == 3) {
        QTextCursor at = Rtf_Cursor();
        at.setPosition(0);
        Rtf_SetCursor(at);
    }
    QTextCharFormat ink;
    ink.setForeground(QColor::fromRgb(rgbFromColorRef(colour)));
    mergeSelection(ink);
}

} // namespace qm::editor
