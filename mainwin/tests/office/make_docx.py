#!/usr/bin/python3
# Test helper: writes a Word document (.docx) of a given page size and one
# line of text through a running LibreOffice reached over its pipe; with
# --wait only waits until that LibreOffice answers; --touch PATH types into
# the open document PATH, --modified PATH prints its modified mark (0 or 1).
import argparse
import os
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--pipe", required=True)
    a.add_argument("--wait", action="store_true")
    a.add_argument("--touch", default="")
    a.add_argument("--modified", default="")
    a.add_argument("--out", default="")
    a.add_argument("--width", type=int, default=21000)
    a.add_argument("--height", type=int, default=29700)
    args = a.parse_args()
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + 90
    while True:
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % args.pipe)
            break
        except NoConnectException:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.25)
    if args.wait:
        return
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    if args.touch or args.modified:
        url = uno.systemPathToFileUrl(os.path.abspath(args.touch or args.modified))
        docs = [d for d in desktop.getComponents() if d.getURL() == url]
        if len(docs) != 1:
            raise RuntimeError("%d documents open as %s" % (len(docs), url))
        if args.touch:
            text = docs[0].getText()
            text.insertString(text.getEnd(), " changed", False)
        else:
            print(int(docs[0].isModified()))
        return
    doc = desktop.loadComponentFromURL("private:factory/swriter", "_blank", 0, (prop("Hidden", True),))
    text = doc.getText()
    text.insertString(text.getEnd(), "An existing document", False)
    cursor = doc.getCurrentController().getViewCursor()
    page = doc.getStyleFamilies().getByName("PageStyles").getByName(cursor.getPropertyValue("PageStyleName"))
    page.setPropertyValue("Width", args.width)
    page.setPropertyValue("Height", args.height)
    url = uno.systemPathToFileUrl(os.path.abspath(args.out))
    doc.storeToURL(url, (prop("FilterName", "MS Word 2007 XML"),))
    doc.close(True)


if __name__ == "__main__":
    try:
        main()
    except BaseException as e:
        print(getattr(e, "Message", "") or str(e) or type(e).__name__, file=sys.stderr)
        sys.exit(1)
