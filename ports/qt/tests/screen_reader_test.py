#!/usr/bin/python3
"""A screen reader's view of the app, through AT-SPI as Orca uses it.

Starts the demo server on a free port and the app against it, walks the app's accessible tree,
finds the front page's rows by their titles and the top bar's buttons by their names, presses a
row and checks that the app shows that article, that the article's page is read (its title and
its body), and that Escape pressed after a click into the page goes back, every time. The web
engine's accessibility is the app's own doing: no variable of the engine's is set here. Run inside
its own D-Bus session and X server:
    dbus-run-session -- xvfb-run -a /usr/bin/python3 screen_reader_test.py APP SERVER
"""
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

DEADLINE = time.monotonic() + 130
ESCAPE, TAB = 0xFF1B, 0xFF09  # X keysyms
TOP_BAR = ["Voorpagina", "Aanbiedingen", "Categorieën", "Menu"]


def fail(why):
    print("FAIL: " + why, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds):
    end = min(time.monotonic() + seconds, DEADLINE)
    while time.monotonic() < end:
        got = probe()
        if got:
            return got
        time.sleep(0.25)
    fail("timed out waiting for " + what)


def start_server(exe, data):
    server = subprocess.Popen([exe, "--port", "0", "--data", data], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    end = time.monotonic() + 15
    while time.monotonic() < end:
        line = server.stdout.readline()
        m = re.search(r"listening on (\S+)", line or "")
        if m:
            return server, m.group(1).rstrip("/") + "/"
        if server.poll() is not None:
            break
    server.kill()
    fail("the demo server did not start")


def read_tree(path):
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return ""
    return text if text.rstrip().endswith("views") or "\nviews\n" in text else ""


def find_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and a.name == "zandvoeter":
            return a
    return None


def walk(acc, depth=0, out=None, deepest=12):
    out = [] if out is None else out
    if acc is None or depth > deepest:
        return out
    out.append(acc)
    for i in range(acc.childCount):
        walk(acc.getChildAtIndex(i), depth + 1, out, deepest)
    return out


def read_text(acc):
    """What a screen reader speaks of acc and everything in it: names and text."""
    parts = []
    for n in walk(acc, deepest=40):
        try:
            parts.append(n.name or "")
            t = n.queryText()
            parts.append(t.getText(0, t.characterCount))
        except (NotImplementedError, AttributeError, Exception):
            pass
    return " ".join(p for p in parts if p)


def read_page(path):
    """The page step's file: (title, text lines) of the first page shown, once written whole."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    if len(lines) < 3 or not lines[0].startswith("page ") or lines[2] != "  text":
        return None
    return lines[1][len("  title "):], [l.strip() for l in lines[3:] if l.startswith("    ")]


def main():
    app_exe, server_exe = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="zdv-a11y-")
    server, base = start_server(server_exe, os.path.join(work, "server"))
    app = None
    try:
        settings = os.path.join(work, "settings.ini")
        with open(settings, "w") as f:
            f.write(f"serverurl1 = {base}\nserverurl2 = {base}\nfeedscript = {base}site/rss.php\n")
        tree = os.path.join(work, "tree.txt")
        script = os.path.join(work, "script.txt")
        page = os.path.join(work, "page.txt")
        with open(script, "w") as f:
            f.write("".join(f"wait 400\ntree {tree}\npage {page}\n" for _ in range(200)) + "quit\n")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", ZDV_DATA_DIR=work,
                   QT_QPA_PLATFORM="xcb")
        for name in [k for k in env if k.startswith("QTWEBENGINE_")]:
            del env[name]
        app = subprocess.Popen([app_exe, "--settings", settings, "--script", script, "--screen", "320x480"],
                               env=env)

        wait_for("the front page", lambda: "gestart true" in read_tree(tree), 40)
        root = wait_for("the app on the accessibility bus", find_app, 20)

        def front_page():
            nodes = walk(root)
            rows = [n for n in nodes if n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name]
            buttons = {n.name: n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
            return (rows, buttons) if len(rows) >= 12 and all(b in buttons for b in TOP_BAR) else None

        rows, buttons = wait_for("rows and the top bar's buttons", front_page, 20)
        for name in TOP_BAR:
            if not buttons[name].getState().contains(pyatspi.STATE_SHOWING):
                fail(name + " is not exposed as showing")
        # The first row on the screen; its name is its title, then its date (then "tip").
        row = next((r for r in rows if r.getState().contains(pyatspi.STATE_SHOWING)), None)
        if row is None:
            fail("no row is exposed as showing")
        title = row.name.split(", ")[0]
        if not re.match(r".+, \d\d-\d\d-\d\d\d\d \d\d:\d\d(, tip)?$", row.name):
            fail("the row's name is not its title and date: " + row.name)
        if f'titel_txt text 86,5 "{title}"' not in read_tree(tree):
            fail(f"no row on the screen is titled {title!r}")
        if not row.getState().contains(pyatspi.STATE_FOCUSABLE):
            fail("the row is not focusable")

        action = row.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        press = next((i for i, n in enumerate(names) if n.lower() in ("press", "click")), None)
        if press is None:
            fail(f"the row has no press action: {names}")
        action.doAction(press)

        def article():
            text = read_tree(tree)
            views = text.split("\nviews\n", 1)[-1]
            return "scherm 1\n" in text and re.search(r'webview .* attached .*\n +title "' + re.escape(title) + '"', views)

        wait_for("the article of the pressed row", article, 20)
        print(f"pressed {title!r} through AT-SPI; the article shows")

        def document(name):
            docs = [n for n in walk(root, deepest=16) if n.getRole() == pyatspi.ROLE_DOCUMENT_WEB]
            return next((d for d in docs if d.name == name and d.getState().contains(pyatspi.STATE_SHOWING)),
                        None)

        for turn in range(3):
            doc = wait_for(f"the page of {title!r} as a document of that name", lambda: document(title), 20)
            shown = wait_for("the page step's file of the article", lambda: (read_page(page) or ("",))[0] == title
                             and read_page(page), 20)
            body = max(shown[1], key=len)
            if body == title or len(body) < 20:
                fail(f"the article of {title!r} shows no body: {shown[1]}")
            wait_for("the article's title and body read through AT-SPI",
                     lambda: title in read_text(doc) and body in read_text(doc), 20)
            if turn == 0:
                print(f"read the page of {title!r}: its title and its body")

            # A real click into the page (the keyboard focus goes into it), then a real Escape.
            ext = doc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

            def click_page():
                pyatspi.Registry.generateMouseEvent(ext.x + ext.width // 2, ext.y + ext.height - 20,
                                                    pyatspi.MOUSE_B1C)
                time.sleep(0.6)

            if turn == 0:
                # A page without links hands Tab on at once, to the article bar's first button.
                click_page()
                pyatspi.Registry.generateKeyboardEvent(TAB, None, pyatspi.KEY_SYM)
                wait_for("Tab from inside the page to reach the article's back button",
                         lambda: any(n.name == "Terug" and n.getState().contains(pyatspi.STATE_FOCUSED)
                                     for n in walk(root)), 10)
                print("Tab from inside the page reached the app's own back button")
            click_page()
            pyatspi.Registry.generateKeyboardEvent(ESCAPE, None, pyatspi.KEY_SYM)
            wait_for(f"the front page after Escape in the clicked page (time {turn + 1})",
                     lambda: "scherm 0\n" in read_tree(tree), 10)
            if turn == 2:
                break
            rows = wait_for("the front page's rows again", lambda: (front_page() or (None,))[0], 20)
            row = [r for r in rows if r.getState().contains(pyatspi.STATE_SHOWING)][turn + 1]
            title = row.name.split(", ")[0]
            action = row.queryAction()
            action.doAction(next(i for i in range(action.nActions) if action.getName(i).lower() in ("press", "click")))
            wait_for(f"the article {title!r}", article, 20)
        print("Escape in a clicked page went back three times out of three")
    finally:
        if app is not None and app.poll() is None:
            app.terminate()
            try:
                app.wait(5)
            except subprocess.TimeoutExpired:
                app.kill()
        server.terminate()
        try:
            server.wait(5)
        except subprocess.TimeoutExpired:
            server.kill()


if __name__ == "__main__":
    main()
