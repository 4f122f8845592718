#!/usr/bin/python3
# The player's converter of office documents: it connects to our private,
# headless LibreOffice (started by the player, on a pipe of a random name)
# and answers one JSON request a line on stdin with one JSON reply a line on
# stdout.
#
# Requests: {"id": n, "op": "word"|"excel_info"|"excel"|"point"|"excel_write"|
#           "excel_cells"|"quit", ...}.
# Replies:  {"id": n, "ok": true, ...} or
#           {"id": n, "ok": false, "code": "...", "detail": "...", "restart": bool}
# codes: missing, unreadable, encrypted, failed, lost (LibreOffice went away:
# the script ends after the reply and the player starts both again).
#
# Every document is loaded hidden, read-only, with no macros, no link
# updates and an empty password (so an encrypted file fails at once and no
# dialog waits), and closed unsaved: the source is never written. Lengths are
# in 1/100 mm. Only excel_write writes: a new workbook of its own at the path
# the player names.
#
# Run by Debian's /usr/bin/python3, which has python3-uno.

import json
import os
import re
import sys
import time

MAX_PAGES = 9999
MAX_SHEETS = 99
MAX_ROWS = 1048576
MAX_COLUMNS = 16384


class Failure(Exception):
    def __init__(self, code, detail=""):
        Exception.__init__(self, detail)
        self.code = code
        self.detail = detail


def prop(name, value):
    from com.sun.star.beans import PropertyValue
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def file_url(path):
    import uno
    return uno.systemPathToFileUrl(os.path.abspath(path))


def is_connection_loss(e):
    try:
        from com.sun.star.lang import DisposedException
        if isinstance(e, DisposedException):
            return True
    except ImportError:
        pass
    text = str(e)
    return "Binary URP bridge" in text or "disposed" in text.lower()


def looks_binary(path):
    """A file that the plain-text import opened but is not text."""
    with open(path, "rb") as f:
        head = f.read(65536)
    bad = 0
    for b in head:
        if b == 0:
            return True
        if b < 0x20 and b not in (0x09, 0x0A, 0x0C, 0x0D, 0x1B):
            bad += 1
        elif b == 0x7F:
            bad += 1
    return bad * 100 > max(1, len(head))


class Bridge:
    def __init__(self, pipe, wait_seconds):
        import uno
        from com.sun.star.connection import NoConnectException
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe
        deadline = time.monotonic() + wait_seconds
        while True:
            try:
                self.ctx = resolver.resolve(url)
                break
            except NoConnectException:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self.desktop = self.ctx.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", self.ctx)

    def load(self, path, service):
        if not path or not os.path.isfile(path):
            raise Failure("missing", path)
        from com.sun.star.document.MacroExecMode import NEVER_EXECUTE
        from com.sun.star.document.UpdateDocMode import NO_UPDATE
        args = (
            prop("Hidden", True),
            prop("ReadOnly", True),
            prop("MacroExecutionMode", NEVER_EXECUTE),
            prop("UpdateDocMode", NO_UPDATE),
            prop("Password", ""),
            prop("Silent", True),
        )
        try:
            doc = self.desktop.loadComponentFromURL(file_url(path), "_blank", 0, args)
        except Exception as e:
            if is_connection_loss(e):
                raise
            if is_encrypted(path):
                raise Failure("encrypted", path)
            raise Failure("unreadable", "%s: %s" % (path, e))
        if doc is None:
            if is_encrypted(path):
                raise Failure("encrypted", path)
            raise Failure("unreadable", path)
        try:
            filt = ""
            for a in doc.getArgs():
                if a.Name == "FilterName":
                    filt = a.Value
            if filt.startswith("Text") and looks_binary(path):
                raise Failure("unreadable", path)
            if not doc.supportsService(service):
                raise Failure("unreadable", path)
        except BaseException:
            close(doc)
            raise
        return doc


def is_encrypted(path):
    """An ODF package with an encrypted part, or an OLE file (encrypted OOXML)."""
    try:
        import zipfile
        with open(path, "rb") as f:
            head = f.read(8)
        if head == b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1":
            return True
        if zipfile.is_zipfile(path):
            with zipfile.ZipFile(path) as z:
                if "META-INF/manifest.xml" in z.namelist():
                    return b"encryption-data" in z.read("META-INF/manifest.xml")
    except Exception:
        pass
    return False


def close(doc):
    try:
        doc.close(True)
    except Exception:
        try:
            doc.dispose()
        except Exception:
            pass


def pdf_pages(pdf):
    with open(pdf, "rb") as f:
        data = f.read()
    return len(re.findall(rb"/Type\s*/Page(?![a-zA-Z])", data))


def export(doc, pdf, filt, extra=()):
    import uno
    tmp = pdf + ".part"
    try:
        if extra:
            data = uno.Any("[]com.sun.star.beans.PropertyValue", tuple(extra))
            args = (prop("FilterName", filt), prop("Overwrite", True), prop("FilterData", data))
            uno.invoke(doc, "storeToURL", (file_url(tmp), args))
        else:
            doc.storeToURL(file_url(tmp), (prop("FilterName", filt), prop("Overwrite", True)))
        os.replace(tmp, pdf)
    finally:
        if os.path.exists(tmp):
            os.remove(tmp)
    return min(pdf_pages(pdf), MAX_PAGES)


def delay(req):
    d = req.get("delay", 0)
    if isinstance(d, (int, float)) and 0 < d <= 600:
        time.sleep(d)


def do_word(b, req):
    doc = b.load(req["path"], "com.sun.star.text.TextDocument")
    try:
        height = max(26, int(round(float(req.get("height_cm", 0)) * 1000)))
        width = int(round(float(req.get("width_cm", 0)) * 1000))
        styles = doc.getStyleFamilies().getByName("PageStyles")
        for name in styles.getElementNames():
            st = styles.getByName(name)
            st.setPropertyValue("Height", height)
            if width > 0:
                st.setPropertyValue("Width", width)
        delay(req)
        pages = export(doc, req["pdf"], "writer_pdf_Export")
        return {"pages": pages}
    finally:
        close(doc)


def used_area(sheet):
    cur = sheet.createCursor()
    cur.gotoStartOfUsedArea(False)
    start = cur.getRangeAddress()
    cur = sheet.createCursor()
    cur.gotoEndOfUsedArea(False)
    end = cur.getRangeAddress()
    fr, fc, lr, lc = start.StartRow, start.StartColumn, end.EndRow, end.EndColumn
    if lr == 0 and lc == 0:
        from com.sun.star.table.CellContentType import EMPTY
        if sheet.getCellByPosition(0, 0).getType() == EMPTY:
            return 0, 0, -1, -1
    return fr, fc, min(lr, MAX_ROWS - 1), min(lc, MAX_COLUMNS - 1)


# Reading a sheet's rows one by one from here costs a round trip to
# LibreOffice for each property of each row (minutes for some 50,000 rows).
# This function of ours, in LibreOffice Basic, reads them inside LibreOffice
# and answers in one call: the heights of rows 0 .. last_row, then the widths
# of columns 0 .. last_col, each 0 when hidden. It is kept as an application
# library of our private profile; the documents' own macros still never run.
SIZES_LIBRARY = "QmOffice"
SIZES_MODULE = "Sizes"
SIZES_BASIC = """
Function Sizes(oSheet As Object, nLastRow As Long, nLastCol As Long) As Variant
    Dim a(nLastRow + nLastCol + 1) As Long
    Dim oAll As Object
    Dim oOne As Object
    Dim k As Long
    oAll = oSheet.getRows()
    For k = 0 To nLastRow
        oOne = oAll.getByIndex(k)
        If oOne.IsVisible Then a(k) = oOne.Height Else a(k) = 0
    Next k
    oAll = oSheet.getColumns()
    For k = 0 To nLastCol
        oOne = oAll.getByIndex(k)
        If oOne.IsVisible Then a(nLastRow + 1 + k) = oOne.Width Else a(nLastRow + 1 + k) = 0
    Next k
    Sizes = a()
End Function
"""


def sizes_script(b):
    """Our Basic function of the sizes, put in place once a bridge; None when
    LibreOffice cannot run it."""
    if getattr(b, "sizes", None) is None:
        b.sizes = False
        try:
            smgr = b.ctx.ServiceManager
            libs = smgr.createInstanceWithContext(
                "com.sun.star.script.ApplicationScriptLibraryContainer", b.ctx)
            if not libs.hasByName(SIZES_LIBRARY):
                libs.createLibrary(SIZES_LIBRARY)
            libs.loadLibrary(SIZES_LIBRARY)
            lib = libs.getByName(SIZES_LIBRARY)
            if lib.hasByName(SIZES_MODULE):
                lib.replaceByName(SIZES_MODULE, SIZES_BASIC)
            else:
                lib.insertByName(SIZES_MODULE, SIZES_BASIC)
            factory = smgr.createInstanceWithContext(
                "com.sun.star.script.provider.MasterScriptProviderFactory", b.ctx)
            b.sizes = factory.createScriptProvider("").getScript(
                "vnd.sun.star.script:%s.%s.Sizes?language=Basic&location=application"
                % (SIZES_LIBRARY, SIZES_MODULE))
        except Exception as e:
            if is_connection_loss(e):
                raise
    return b.sizes or None


def sheet_sizes(b, sheet, last_row, last_col):
    """The heights of rows 0 .. last_row and the widths of columns 0 ..
    last_col (1/100 mm, 0 when hidden)."""
    if last_row < 0 and last_col < 0:
        return [], []
    script = sizes_script(b)
    if script is not None:
        try:
            import uno
            # The counts as Long, as the function declares them (a plain
            # python number may arrive as a smaller type and fail the call).
            args = (sheet, uno.Any("long", int(last_row)), uno.Any("long", int(last_col)))
            got = uno.invoke(script, "invoke", (args, (), ()))[0]
            if got is not None and len(got) == last_row + last_col + 2:
                got = [int(v) for v in got]
                return got[:last_row + 1], got[last_row + 1:]
        except Exception as e:
            if is_connection_loss(e):
                raise
    # Without it: row by row.
    heights, widths = [], []
    rows = sheet.getRows()
    for r in range(last_row + 1):
        row = rows.getByIndex(r)
        heights.append(int(row.Height) if row.IsVisible else 0)
    cols = sheet.getColumns()
    for c in range(last_col + 1):
        col = cols.getByIndex(c)
        widths.append(int(col.Width) if col.IsVisible else 0)
    return heights, widths


def do_excel_info(b, req):
    doc = b.load(req["path"], "com.sun.star.sheet.SpreadsheetDocument")
    try:
        sheets = doc.getSheets()
        out = []
        for i in range(min(sheets.getCount(), MAX_SHEETS)):
            sh = sheets.getByIndex(i)
            fr, fc, lr, lc = used_area(sh)
            heights, widths = [], []
            if lr >= 0:
                heights, widths = sheet_sizes(b, sh, lr, lc)
            out.append({"name": sh.getName(), "first_row": fr, "first_column": fc,
                        "last_row": lr, "last_column": lc,
                        "row_heights": heights, "column_widths": widths})
        return {"sheets": out}
    finally:
        close(doc)


def do_excel(b, req):
    from com.sun.star.table import CellRangeAddress
    doc = b.load(req["path"], "com.sun.star.sheet.SpreadsheetDocument")
    try:
        sheets = doc.getSheets()
        index = int(req.get("sheet", 0))
        if index < 0 or index >= sheets.getCount():
            raise Failure("failed", "sheet %d" % index)
        sh = sheets.getByIndex(index)
        # Only this sheet is exported. The others keep their place (so that
        # formulas that reach them keep their values) but print one empty
        # cell outside their used area, and empty pages are left out.
        for i in range(sheets.getCount()):
            if i != index:
                other = sheets.getByIndex(i)
                _, _, lr, lc = used_area(other)
                e = CellRangeAddress()
                e.Sheet = i
                e.StartColumn = e.EndColumn = lc + 1 if lc + 1 < MAX_COLUMNS else 0
                e.StartRow = e.EndRow = lr + 1 if lr + 1 < MAX_ROWS else 0
                other.setPrintAreas((e,))
        titles = min(max(0, int(req.get("title_rows", 0))), MAX_ROWS)
        areas = []
        for rg in req.get("ranges", []):
            a = CellRangeAddress()
            a.Sheet = index
            a.StartColumn, a.StartRow = int(rg[0]), int(rg[1])
            a.EndColumn, a.EndRow = int(rg[2]), int(rg[3])
            if not (0 <= a.StartColumn <= a.EndColumn < MAX_COLUMNS and 0 <= a.StartRow <= a.EndRow < MAX_ROWS):
                raise Failure("failed", "range %s" % rg)
            areas.append(a)
        if not areas:
            raise Failure("failed", "no range")
        # The sizes of the rows and columns the ranges and titles reach, read
        # at once.
        heights, widths = sheet_sizes(b, sh, max([titles - 1] + [a.EndRow for a in areas]),
                                      max(a.EndColumn for a in areas))
        titles_height = sum(heights[:titles])
        page_w, page_h = 0, 0
        for a in areas:
            page_w = max(page_w, sum(widths[a.StartColumn:a.EndColumn + 1]))
            page_h = max(page_h, sum(heights[a.StartRow:a.EndRow + 1]))
        if titles > 0:
            t = CellRangeAddress()
            t.Sheet = index
            t.StartColumn, t.EndColumn = 0, 0
            t.StartRow, t.EndRow = 0, titles - 1
            sh.setTitleRows(t)
            sh.setPrintTitleRows(True)
        else:
            sh.setPrintTitleRows(False)
        sh.setPrintTitleColumns(False)
        sh.setPrintAreas(tuple(areas))
        # The page holds the largest block under the titles, with a little room
        # so that rounding never pushes a last column or row onto a page of
        # its own; a block sits at the page's top left.
        page_w = max(page_w + 50, 100)
        page_h = max(page_h + titles_height + 50, 100)
        st = doc.getStyleFamilies().getByName("PageStyles").getByName(sh.PageStyle)
        for name, value in (
            ("TopMargin", 0), ("BottomMargin", 0), ("LeftMargin", 0), ("RightMargin", 0),
            ("HeaderIsOn", False), ("FooterIsOn", False), ("PrintGrid", False),
            ("PrintHeaders", False), ("PrintAnnotations", False),
            ("CenterHorizontally", False), ("CenterVertically", False),
            ("ScaleToPages", 0), ("ScaleToPagesX", 0), ("ScaleToPagesY", 0),
            ("PageScale", 100), ("IsLandscape", False),
            ("Width", page_w), ("Height", page_h),
        ):
            try:
                st.setPropertyValue(name, value)
            except Exception:
                pass
        delay(req)
        pages = export(doc, req["pdf"], "calc_pdf_Export")
        return {"pages": pages, "page_width": page_w, "page_height": page_h}
    finally:
        close(doc)


def do_point(b, req):
    doc = b.load(req["path"], "com.sun.star.presentation.PresentationDocument")
    try:
        pages = doc.getDrawPages()
        advance = []
        for i in range(pages.getCount()):
            p = pages.getByIndex(i)
            try:
                if not p.getPropertyValue("Visible"):
                    continue
            except Exception:
                pass
            seconds = 0.0
            try:
                if int(p.getPropertyValue("Change")) == 1:
                    try:
                        seconds = float(p.getPropertyValue("HighResDuration"))
                    except Exception:
                        seconds = float(p.getPropertyValue("Duration"))
            except Exception:
                seconds = 0.0
            advance.append(max(0.0, min(seconds, 86400.0)))
        delay(req)
        count = export(doc, req["pdf"], "impress_pdf_Export")
        advance = advance[:count] + [0.0] * max(0, count - len(advance))
        return {"pages": count, "advance": advance}
    finally:
        close(doc)


# Writing a new workbook: the format by the name's extension (none or any
# other: the binary Excel 97 format).
WRITE_FILTERS = {
    ".xls": ("MS Excel 97", None),
    ".xlsx": ("Calc MS Excel 2007 XML", None),
    ".ods": ("calc8", None),
    ".csv": ("Text - txt - csv (StarCalc)", "44,34,76,1"),
}
# One character of the standard font across, 1/100 mm.
CHAR_WIDTH = 190
POINT = 2540.0 / 72.0


def number(v, top=1000.0):
    if isinstance(v, bool) or not isinstance(v, (int, float)) or v != v:
        return 0.0
    return max(0.0, min(float(v), top))


def set_props(obj, pairs):
    for name, value in pairs:
        obj.setPropertyValue(name, value)


def do_excel_write(b, req):
    from com.sun.star.table.CellHoriJustify import CENTER
    path = req["path"]
    folder = os.path.dirname(path)
    if not folder or not os.path.isdir(folder):
        raise Failure("failed", path)
    filt, options = WRITE_FILTERS.get(os.path.splitext(path)[1].lower(), WRITE_FILTERS[".xls"])
    doc = b.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    try:
        sh = doc.getSheets().getByIndex(0)
        size = number(req.get("font_size"))
        if size > 0:
            style = doc.getStyleFamilies().getByName("CellStyles").getByName("Default")
            set_props(style, (("CharHeight", size), ("CharHeightAsian", size), ("CharHeightComplex", size)))
        blocks = req.get("blocks", [])
        last_row, last_col = 0, 0
        for bl in blocks:
            texts = bl["texts"]
            r0, c0 = int(bl["row"]), int(bl["column"])
            last_row = max(last_row, r0 + len(texts) - 1)
            last_col = max(last_col, c0 + len(texts[0]) - 1)
        widths = req.get("column_widths", [])
        last_col = max(last_col, len(widths) - 1, 25)
        width = number(req.get("column_width"))
        cols = sh.getColumns()
        if width > 0:
            for c in range(min(last_col, MAX_COLUMNS - 1) + 1):
                cols.getByIndex(c).Width = int(round(width * CHAR_WIDTH))
        for c, w in enumerate(widths[:MAX_COLUMNS]):
            w = number(w)
            if w > 0:
                cols.getByIndex(c).Width = int(round(w * CHAR_WIDTH))
        height = number(req.get("row_height"))
        rows = sh.getRows()
        if height > 0:
            for r in range(min(last_row, MAX_ROWS - 1) + 1):
                rows.getByIndex(r).Height = int(round(height * POINT))
        for rh in req.get("row_heights", []):
            r, h = int(rh[0]), number(rh[1])
            if 0 <= r < MAX_ROWS and h > 0:
                rows.getByIndex(r).Height = int(round(h * POINT))
        for bl in blocks:
            texts = bl["texts"]
            r0, c0 = int(bl["row"]), int(bl["column"])
            # Every value goes in as text: nothing from the data becomes a formula.
            data = tuple(tuple(str(t) for t in row) for row in texts)
            rg = sh.getCellRangeByPosition(c0, r0, c0 + len(texts[0]) - 1, r0 + len(texts) - 1)
            rg.setDataArray(data)
            if bl.get("centred"):
                rg.HoriJustify = CENTER
        for f in req.get("fonts", []):
            c0, r0, c1, r1 = (int(v) for v in f["range"])
            rg = sh.getCellRangeByPosition(c0, r0, c1, r1)
            if f.get("bold"):
                set_props(rg, (("CharWeight", 150.0), ("CharWeightAsian", 150.0), ("CharWeightComplex", 150.0)))
            fs = number(f.get("size"))
            if fs > 0:
                set_props(rg, (("CharHeight", fs), ("CharHeightAsian", fs), ("CharHeightComplex", fs)))
        tmp = path + ".part"
        args = [prop("FilterName", filt), prop("Overwrite", True)]
        if options:
            args.append(prop("FilterOptions", options))
        try:
            doc.storeToURL(file_url(tmp), tuple(args))
            os.replace(tmp, path)
        finally:
            if os.path.exists(tmp):
                os.remove(tmp)
        return {}
    finally:
        close(doc)


def do_excel_cells(b, req):
    doc = b.load(req["path"], "com.sun.star.sheet.SpreadsheetDocument")
    try:
        sheets = doc.getSheets()
        index = int(req.get("sheet", 0))
        if index < 0 or index >= sheets.getCount():
            raise Failure("failed", "sheet %d" % index)
        sh = sheets.getByIndex(index)
        c0, r0, c1, r1 = (int(v) for v in req["range"])
        texts, bold = [], []
        for r in range(r0, r1 + 1):
            tr, br = [], []
            for c in range(c0, c1 + 1):
                cell = sh.getCellByPosition(c, r)
                tr.append(cell.getString())
                br.append(float(cell.CharWeight) >= 150.0)
            texts.append(tr)
            bold.append(br)
        return {"cells": texts, "bold": bold}
    finally:
        close(doc)


OPS = {"word": do_word, "excel_info": do_excel_info, "excel": do_excel, "point": do_point,
       "excel_write": do_excel_write, "excel_cells": do_excel_cells}


def reply(obj):
    sys.stdout.write(json.dumps(obj, ensure_ascii=True) + "\n")
    sys.stdout.flush()


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: officebridge.py PIPE [WAIT_SECONDS]\n")
        return 2
    wait = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    try:
        b = Bridge(sys.argv[1], wait)
    except Exception as e:
        reply({"id": 0, "ok": False, "code": "lost", "detail": str(e), "restart": True})
        return 1
    reply({"id": 0, "ok": True, "ready": True})
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        rid = 0
        try:
            req = json.loads(line)
            rid = int(req.get("id", 0))
            op = req.get("op")
            if op == "quit":
                reply({"id": rid, "ok": True})
                try:
                    b.desktop.terminate()
                except Exception:
                    pass
                return 0
            if op not in OPS:
                raise Failure("failed", "unknown request %r" % op)
            out = OPS[op](b, req)
            out.update({"id": rid, "ok": True})
            reply(out)
        except Failure as f:
            reply({"id": rid, "ok": False, "code": f.code, "detail": f.detail})
        except Exception as e:
            lost = is_connection_loss(e)
            reply({"id": rid, "ok": False, "code": "lost" if lost else "failed",
                   "detail": "%s: %s" % (type(e).__name__, e), "restart": lost})
            if lost:
                return 1
    # The player closed our input without a quit (it ended or crashed): our
    # LibreOffice goes too, so that none of ours stays behind.
    try:
        b.desktop.terminate()
    except Exception:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
