#!/usr/bin/python3
# Opens a document (or a new one) in this program's LibreOffice word
# processor and gives it the page of a layout window: run by the editor with
# Debian's python3 and its python3-uno.
#
# The LibreOffice is the one of our own profile, reached over a pipe of the
# user's own (never a socket). When none answers there, one is started with
# that profile and pipe; it stays open for the user afterwards. When the
# document cannot be opened or set up, a LibreOffice that this run started is
# ended again; one that was already running is left alone.
#
# Output: "started <pid>" when this run started LibreOffice, then "page
# <width> <height> <landscape 0/1> <sum of the margins> <colour RRGGBB>
# <font size> <font name>" as the document holds them (1/100 mm); errors on
# standard error, exit status 1 (2 for bad arguments).

import argparse
import os
import secrets
import subprocess
import sys
import time

TOKEN_NAME = "QMPLAY_WORDPAGE_TOKEN"


def parse():
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--soffice", default="soffice", help="the LibreOffice program")
    p.add_argument("--profile", required=True, help="the profile folder as a file URL")
    p.add_argument("--pipe", required=True, help="the pipe name")
    p.add_argument("--headless", action="store_true", help="start LibreOffice without windows")
    p.add_argument("--file", default="", help="the document; none: a new one")
    p.add_argument("--width", type=int, default=-1, help="page width in 1/100 mm; -1: kept")
    p.add_argument("--height", type=int, required=True, help="page height in 1/100 mm")
    p.add_argument("--font", default="", help="the font name of the text cursor")
    p.add_argument("--pdf", default="", help="also export the document to this PDF file")
    p.add_argument("--close", action="store_true", help="close the document at the end")
    p.add_argument("--timeout", type=float, default=90.0, help="seconds to wait for LibreOffice")
    return p.parse_args()


def file_url(path):
    import uno

    return uno.systemPathToFileUrl(os.path.abspath(path))


def connect(resolver, pipe):
    return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)


def started_token(ctx):
    try:
        expander = ctx.getValueByName("/singletons/com.sun.star.util.theMacroExpander")
        return expander.expandMacros("${%s}" % TOKEN_NAME)
    except Exception:
        return ""


def end(process, asked=False):
    """Ends a LibreOffice this run started; asked: it was asked to end already."""
    if asked:
        try:
            process.wait(timeout=15)
            return
        except subprocess.TimeoutExpired:
            pass
    process.terminate()
    try:
        process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def prop(name, value):
    from com.sun.star.beans import PropertyValue

    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def main():
    args = parse()
    import uno
    from com.sun.star.connection import NoConnectException

    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)

    started = None
    try:
        ctx = connect(resolver, args.pipe)
    except NoConnectException:
        ctx = None
    if ctx is None:
        # A token of this start, read back through the instance that answers:
        # only that one is ours.
        token = secrets.token_hex(16)
        command = [
            args.soffice,
            "-env:UserInstallation=" + args.profile,
            "-env:%s=%s" % (TOKEN_NAME, token),
            "--accept=pipe,name=%s;urp;" % args.pipe,
            "--norestore",
            "--nologo",
            "--nodefault",
        ]
        if args.headless:
            command.append("--headless")
        started = subprocess.Popen(
            command,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        deadline = time.monotonic() + args.timeout
        while ctx is None:
            try:
                ctx = connect(resolver, args.pipe)
            except NoConnectException:
                if time.monotonic() > deadline:
                    end(started)
                    raise RuntimeError("LibreOffice did not answer on its pipe in %g s" % args.timeout)
                time.sleep(0.25)
        # A LibreOffice of the profile that was running (perhaps just
        # starting) takes our start over: then it is not ours.
        if started_token(ctx) != token:
            started = None
        else:
            print("started %d" % started.pid, flush=True)

    doc = None
    try:
        smgr = ctx.ServiceManager
        desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        new_doc = not args.file
        hidden = (prop("Hidden", True),) if args.headless else ()
        if new_doc:
            doc = desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, hidden)
        else:
            if not os.path.isfile(args.file):
                raise RuntimeError("no such file: " + args.file)
            doc = desktop.loadComponentFromURL(file_url(args.file), "_default", 0, hidden)
        if doc is None or not doc.supportsService("com.sun.star.text.TextDocument"):
            raise RuntimeError("not a text document: " + (args.file or "(new)"))

        # A document that was open here with changes keeps its mark, so that
        # closing it still asks to save them.
        was_modified = doc.isModified()
        controller = doc.getCurrentController()
        cursor = controller.getViewCursor()
        styles = doc.getStyleFamilies().getByName("PageStyles")
        page = styles.getByName(cursor.getPropertyValue("PageStyleName"))
        if new_doc:
            doc.getLineNumberingProperties().setPropertyValue("IsOn", False)
            page.setPropertyValue("IsLandscape", True)
            for name in ("TopMargin", "BottomMargin", "LeftMargin", "RightMargin", "GutterMargin"):
                if page.getPropertySetInfo().hasPropertyByName(name):
                    page.setPropertyValue(name, 0)
            page.setPropertyValue("HeaderIsOn", False)
            page.setPropertyValue("FooterIsOn", False)
        if args.width >= 0:
            page.setPropertyValue("Width", args.width)
        page.setPropertyValue("Height", args.height)

        cursor.setPropertyValue("CharColor", 0xFF0000)
        if args.font:
            cursor.setPropertyValue("CharFontName", args.font)
        cursor.setPropertyValue("CharHeight", 12.0)

        # What the document holds now, for the caller's checks.
        margins = sum(page.getPropertyValue(n) for n in ("TopMargin", "BottomMargin", "LeftMargin", "RightMargin"))
        print(
            "page %d %d %d %d %06X %g %s"
            % (
                page.getPropertyValue("Width"),
                page.getPropertyValue("Height"),
                bool(page.getPropertyValue("IsLandscape")),
                margins,
                cursor.getPropertyValue("CharColor") & 0xFFFFFF,
                cursor.getPropertyValue("CharHeight"),
                cursor.getPropertyValue("CharFontName"),
            ),
            flush=True,
        )
        if args.pdf:
            doc.storeToURL(file_url(args.pdf), (prop("FilterName", "writer_pdf_Export"),))
        doc.setModified(was_modified)
        if args.close:
            doc.close(True)
            doc = None
        else:
            window = controller.getFrame().getContainerWindow()
            window.setVisible(True)
            window.toFront()
    except Exception:
        if started is not None:
            # Ours: ended again, with whatever it opened.
            try:
                desktop.terminate()
                asked = True
            except Exception:
                asked = False
            end(started, asked)
        # A LibreOffice that was running keeps its windows and documents.
        raise


if __name__ == "__main__":
    try:
        main()
    except SystemExit:
        raise
    except BaseException as e:  # the message for the editor's box
        text = getattr(e, "Message", "") or str(e) or type(e).__name__
        print(text.strip(), file=sys.stderr, flush=True)
        sys.exit(1)
