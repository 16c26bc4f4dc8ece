#!/usr/bin/python3
"""A screen reader's view of the app, through AT-SPI as Orca uses it.

Starts the demo server on a free port and the app against it, walks the app's accessible tree,
finds the front page's rows by their titles and the top bar's buttons by their names, presses a
row and checks that the app shows that article, that the article's page is read (its title and
its body), and that Escape pressed after a click into the page goes back, every time. The web
engine's accessibility is the app's own doing: no variable of the engine's is set here. Then, by
names, actions, the text interface and keys only: the advertisements tell who advertises, the focus
comes back to a row opened with Tab and Return and closed with Escape, the forecast reads one
sentence a day, and the news-tip wizard and the advertising form are walked to their thanks with the
focus checked at every step. Run inside its own D-Bus session and X server:
    dbus-run-session -- xvfb-run -a /usr/bin/python3 screen_reader_test.py APP SERVER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

DEADLINE = time.monotonic() + 230
ESCAPE, TAB = 0xFF1B, 0xFF09  # X keysyms
DAY = re.compile(r"^(maan|dins|woens|donder|vrij|zater|zon)dag, -?\d+ graden, (.+, )?windkracht \d+ uit het "
                 r"(noord|oost|zuid|west)\w*$")
TOP_BAR = ["Voorpagina", "Aanbiedingen", "Categorieën", "Menu"]


# The app under test, once started: a failure says whether it had ended by then.
watched = []


def fail(why):
    ended = [p.returncode for p in watched if p.poll() is not None]
    print("FAIL: " + why + (f" (the app had ended, status {ended[0]})" if ended else ""), file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds):
    """probe() until it gives something; what (or what(), read at the end) says what it was."""
    end = min(time.monotonic() + seconds, DEADLINE)
    while time.monotonic() < end:
        try:
            got = probe()
        except GLib.GError:  # an object went while it was read: the screen is changing
            got = None
        if got:
            return got
        time.sleep(0.25)
    fail("timed out waiting for " + (what() if callable(what) else what))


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
    try:
        count = acc.childCount
    except GLib.GError:
        return out  # gone while it was read
    # Child by child: one that went while it was read (a page still loading) leaves its siblings.
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except GLib.GError:
            continue
        walk(child, depth + 1, out, deepest)
    return out


def activate(acc, what):
    action = acc.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    i = next((i for i, n in enumerate(names) if n.lower() in ("press", "click", "toggle")), None)
    if i is None:
        fail(f"{what} has no press action: {names}")
    action.doAction(i)


def key(name):
    subprocess.run(["xdotool", "key", name], check=False, timeout=10)
    time.sleep(0.15)


def give_keyboard():
    """No window manager runs here: the window is given the keyboard as one would give it."""
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^De Zandvoeter$", "windowfocus", "--sync",
                    "%@"], check=False, capture_output=True, timeout=10)


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def focused(root):
    for n in walk(root)[1:]:
        try:
            if n.getState().contains(pyatspi.STATE_FOCUSED) and n.getRole() != pyatspi.ROLE_FRAME:
                return n
        except GLib.GError:
            continue
    return None


def hidden_focusable(root):
    """What the keyboard could reach that does not show, but for what is in a list that shows (rows and
    advertisements: the list scrolls them into view). The pages' own trees are the web engine's, and
    not looked into."""
    out = []
    todo = [root]
    while todo:
        n = todo.pop()
        try:
            role, state = n.getRole(), n.getState()
            if role == pyatspi.ROLE_DOCUMENT_WEB:
                continue
            parent = n.parent
            row_of_shown_list = parent is not None and parent.getRole() == pyatspi.ROLE_LIST and showing(parent)
            if state.contains(pyatspi.STATE_FOCUSABLE) and not state.contains(pyatspi.STATE_SHOWING) \
                    and not row_of_shown_list:
                out.append(f"{n.getRoleName()} {n.name!r}")
            todo.extend(n.getChildAtIndex(i) for i in range(n.childCount))
        except GLib.GError:
            continue  # gone while it was read
    return out


def readable(test):
    """test(), or False for an object that went while it was read (the screen is changing)."""
    try:
        return test()
    except GLib.GError:
        return False


def describe(acc):
    return "nothing" if acc is None else f"{acc.getRoleName()} {acc.name!r}"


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
    print(f"work folder: {work}")
    server, base = start_server(server_exe, os.path.join(work, "server"))
    app = None
    passed = False
    try:
        settings = os.path.join(work, "settings.ini")
        with open(settings, "w") as f:
            f.write(f"serverurl1 = {base}\nserverurl2 = {base}\nsavenurl = {base}\nfeedscript = {base}site/rss.php\n"
                    f"weatherapi = {base.rstrip('/')}\nweatherkey = zdvdemo0123456789abcdefg\n"
                    f"radarurl = {base}buienradar/lokalebuienradar.aspx\nradarfeedurl = {base}buienradar/\n"
                    f"buienradarhome = {base}buienradar/over\n")
        tree = os.path.join(work, "tree.txt")
        script = os.path.join(work, "script.txt")
        page = os.path.join(work, "page.txt")
        with open(script, "w") as f:
            # The photo picker's own dialog, which the reader cancels with Escape.
            f.write("pick dialog\n" + "".join(f"wait 400\ntree {tree}\npage {page}\n" for _ in range(500)) + "quit\n")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", ZDV_DATA_DIR=work,
                   QT_QPA_PLATFORM="xcb")
        for name in [k for k in env if k.startswith("QTWEBENGINE_")]:
            del env[name]
        app = subprocess.Popen([app_exe, "--settings", settings, "--script", script, "--screen", "320x480"],
                               env=env)
        watched.append(app)

        wait_for("the front page", lambda: "gestart true" in read_tree(tree), 40)
        root = wait_for("the app on the accessibility bus", find_app, 20)
        give_keyboard()

        def front_page():
            nodes = walk(root)
            rows = [n for n in nodes if n.getRole() == pyatspi.ROLE_LIST_ITEM and n.name]
            buttons = {n.name: n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
            return (rows, buttons) if len(rows) >= 12 and all(b in buttons for b in TOP_BAR) else None

        rows, buttons = wait_for("rows and the top bar's buttons", front_page, 20)
        # The menu above the bar, the article bar beside the screen and the slider's other slides
        # are there, out of sight: none of them can take the focus.
        if hidden_focusable(root):
            fail(f"on the front page, focusable but not showing: {hidden_focusable(root)}")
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
        # No keys a reader would repeat after every button.
        bindings = [action.getKeyBinding(i) for i in range(action.nActions) if action.getKeyBinding(i)]
        if bindings:
            fail(f"the row announces key bindings: {bindings}")
        action.doAction(press)

        def article():
            text = read_tree(tree)
            views = text.split("\nviews\n", 1)[-1]
            return "scherm 1\n" in text and re.search(r'webview .* attached .*\n +title "' + re.escape(title) + '"', views)

        wait_for("the article of the pressed row", article, 20)
        print(f"pressed {title!r} through AT-SPI; the article shows")
        if hidden_focusable(root):
            fail(f"in the article, focusable but not showing: {hidden_focusable(root)}")
        # The web engine's own windows never show: the app is its one frame.
        frames = [(root.getChildAtIndex(i).getRoleName(), root.getChildAtIndex(i).name) for i in range(root.childCount)]
        if frames != [("frame", "De Zandvoeter")]:
            fail(f"the app shows other frames than its window: {frames}")
        # The first web view makes Qt create the window anew: the new one gets the keyboard.
        give_keyboard()

        def documents():
            return [n for n in walk(root, deepest=16) if n.getRole() == pyatspi.ROLE_DOCUMENT_WEB]

        def document(name):
            return next((d for d in documents() if d.name == name and showing(d)), None)

        def seen_documents():
            try:
                return "; documents: " + ", ".join(f"{d.name!r} {'showing' if showing(d) else 'hidden'}"
                                                   for d in documents())
            except GLib.GError:
                return "; the app is gone from the accessibility bus"

        for turn in range(3):
            doc = wait_for(lambda: f"the page of {title!r} as a document of that name" + seen_documents(),
                           lambda: document(title), 20)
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

        def screen(n):
            return lambda: f"scherm {n}\n" in read_tree(tree)

        def one(role, name, seconds=8):
            def named():
                return [n for n in walk(root) if readable(lambda: n.getRole() == role and n.name == name)]

            def probe():
                return next((n for n in named() if readable(lambda: showing(n))), None)

            def seen():
                try:
                    buttons = [n.name for n in walk(root) if readable(lambda: n.getRole() == role)]
                    return (f"{name!r} showing; of that name: {[str(n.getState().getStates()) for n in named()]}; "
                            f"walked: {buttons}")
                except GLib.GError:
                    return f"{name!r} showing"
            return wait_for(seen, probe, seconds)

        def press_until(name, done, what, seconds=15):
            """Presses a button until it has done its work: a press while things slide may be let go."""
            end = min(time.monotonic() + seconds, DEADLINE)
            while time.monotonic() < end:
                activate(one(pyatspi.ROLE_PUSH_BUTTON, name), name)
                try_until = time.monotonic() + 2.5
                while time.monotonic() < try_until:
                    try:
                        if done():
                            return
                    except GLib.GError:
                        pass
                    time.sleep(0.2)
            fail(f"{name!r} does not open {what}")

        def open_by(name, n):
            press_until(name, screen(n), f"screen {n}")

        def focus_on(what, test, seconds=6):
            def probe():
                f = focused(root)
                return f if f is not None and test(f) else None
            end = min(time.monotonic() + seconds, DEADLINE)
            while time.monotonic() < end:
                try:
                    got = probe()
                except GLib.GError:
                    got = None
                if got:
                    return got
                time.sleep(0.2)
            fail(f"the focus is not on {what} but on {describe(focused(root))}")

        # Every advertisement tells who advertises, each once: no advertisement inside another.
        def advertisements():
            ads = [n for n in walk(root) if n.name.startswith("Advertentie")]
            named = {n.name for n in ads if n.name.startswith("Advertentie: ")}
            nested = [ad.name for ad in ads if any(d.name.startswith("Advertentie") for d in walk(ad)[1:])]
            if nested:
                fail(f"an advertisement inside another: {nested}")
            return sorted(named) if len(named) >= 4 else None
        print(f"advertisements: {wait_for('advertisements told apart', advertisements, 5)}")

        # Tab to a row, Return opens it, Escape closes it: the focus is on that row again.
        rows = [n for n in walk(root) if n.getRole() == pyatspi.ROLE_LIST_ITEM and showing(n)]
        target = rows[0].name
        for _ in range(30):
            f = focused(root)
            if f is not None and f.name == target:
                break
            key("Tab")
        else:
            fail(f"Tab did not reach the row {target!r}; the focus is on {describe(focused(root))}")
        key("Return")
        wait_for("the article opened with Return", screen(1), 15)
        time.sleep(1)
        key("Escape")
        wait_for("the front page after Escape", screen(0), 10)
        focus_on(f"the row {target!r}", lambda f: f.name == target)
        print(f"Tab, Return, Escape: the focus is back on {target!r}")

        # The forecast: one sentence a day; back on the menu button that opened it.
        press_until("Menu", lambda: any(n.name == "Weer" and showing(n) for n in walk(root)), "the menu")
        open_by("Weer", 8)

        def days():
            names = [readable(lambda: n.name) or "" for n in walk(root)]
            if any(re.fullmatch(r"[A-Z]{2}|-?\d+°|\d+", n) for n in names):
                fail("the forecast still reads figure by figure")
            found = [n for n in names if DAY.match(n)]
            return found if len(found) >= 3 else None
        def seen_days():
            try:
                names = [n.name for n in walk(root) if "dag" in (n.name or "") or "graden" in (n.name or "")]
            except GLib.GError:
                names = []
            return f"the forecast read per day; it reads {names}"
        print(f"forecast: {wait_for(seen_days, days, 30)}")
        # The days are the items of a list, and the keyboard goes from one to the next.
        day_items = [n for n in walk(root) if n.getRole() == pyatspi.ROLE_LIST_ITEM and DAY.match(n.name or "")]
        if len(day_items) < 3 or any(d.parent.getRole() != pyatspi.ROLE_LIST for d in day_items):
            fail(f"the days are not the items of a list: {[describe(d) for d in day_items]}")
        for _ in range(12):
            f = focused(root)
            if f is not None and DAY.match(f.name or ""):
                break
            key("Tab")
        first = focus_on("a day of the forecast, by Tab", lambda f: DAY.match(f.name or ""))
        key("Tab")
        focus_on("the next day, by Tab", lambda f: DAY.match(f.name or "") and f.name != first.name)
        print(f"Tab goes from day to day: {first.name!r}, then the next")
        activate(one(pyatspi.ROLE_PUSH_BUTTON, "Terug"), "Terug")
        focus_on("the Weer button that opened it", lambda f: f.name == "Weer")

        # The news-tip wizard, by names, actions and the text interface only.
        open_by("Nieuwstip", 200)
        one(pyatspi.ROLE_HEADING, "Nieuwstip")
        title_field = focus_on("the title field", lambda f: f.name == "Titel van je tip")
        text_field = one(pyatspi.ROLE_TEXT, "Wat is er aan de hand?")
        activate(one(pyatspi.ROLE_PUSH_BUTTON, "Volgende"), "Volgende")
        one(pyatspi.ROLE_NOTIFICATION, "Vul een titel in.")
        one(pyatspi.ROLE_NOTIFICATION, "Vertel wat er aan de hand is.")
        wait_for("the title field saying what it misses", lambda: title_field.description == "Vul een titel in.", 5)
        focus_on("the title field after the check", lambda f: f.name == "Titel van je tip")
        title_field.queryEditableText().setTextContents("Zandsculptuur omgewaaid")
        text_field.queryEditableText().setTextContents("Bij de Zuidpier is vannacht een beeld omgewaaid.")
        activate(one(pyatspi.ROLE_PUSH_BUTTON, "Volgende"), "Volgende")
        wait_for("step 2", screen(201), 10)
        photo = focus_on("the photo check box", lambda f: f.name == "Foto toevoegen?")
        if photo.getRole() != pyatspi.ROLE_CHECK_BOX or photo.getState().contains(pyatspi.STATE_CHECKED):
            fail(f"the photo question is not an unticked check box: {describe(photo)}")
        # The picker opened from the box and cancelled: the focus is on the box again, unticked.
        key("space")
        wait_for("the photo picker's dialog", lambda: any(
            root.getChildAtIndex(i).name == "Foto kiezen" for i in range(root.childCount)), 15)
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Foto kiezen$", "windowfocus", "--sync",
                        "%@"], check=False, capture_output=True, timeout=10)
        key("Escape")
        wait_for("the dialog gone", lambda: all(
            root.getChildAtIndex(i).name != "Foto kiezen" for i in range(root.childCount)), 10)
        photo = focus_on("the photo check box after the picker was cancelled", lambda f: f.name == "Foto toevoegen?")
        if photo.getState().contains(pyatspi.STATE_CHECKED):
            fail("the photo box is still ticked after the picker was cancelled")
        print("the picker cancelled with Escape: the focus is back on 'Foto toevoegen?'")
        activate(one(pyatspi.ROLE_PUSH_BUTTON, "Volgende"), "Volgende")
        wait_for("step 3", screen(202), 10)
        name_box = focus_on("the first check box", lambda f: f.name == "Mijn naam vermelden")
        one(pyatspi.ROLE_CHECK_BOX, "Mij op de hoogte houden")
        if name_box.getState().contains(pyatspi.STATE_CHECKED):
            fail("no name was stored, yet the box is ticked")
        activate(name_box, "Mijn naam vermelden")
        wait_for("the box ticked", lambda: name_box.getState().contains(pyatspi.STATE_CHECKED), 5)
        name_field = focus_on("the name field", lambda f: f.name == "Je naam")
        activate(one(pyatspi.ROLE_PUSH_BUTTON, "Volgende"), "Volgende")
        one(pyatspi.ROLE_NOTIFICATION, "Vul uw naam in.")
        wait_for("the name field saying what it misses", lambda: name_field.description == "Vul uw naam in.", 5)
        name_field.queryEditableText().setTextContents("Anna de Vries")
        activate(one(pyatspi.ROLE_PUSH_BUTTON, "Volgende"), "Volgende")
        wait_for("step 4", screen(203), 10)
        send = focus_on("the send button", lambda f: f.name == "Versturen")
        activate(send, "Versturen")
        one(pyatspi.ROLE_NOTIFICATION, "Bedankt! We hebben je tip ontvangen.", 15)
        ok = focus_on("the thanks' OK", lambda f: f.name == "OK")
        activate(ok, "OK")
        focus_on("the Nieuwstip button that opened the wizard", lambda f: f.name == "Nieuwstip")
        print("the tip wizard walked from step 1 to the thanks by names and actions")

        # The advertising form: its fields named by their labels, the message read out, the thanks' OK focused.
        open_by("Adverteren", 16)
        contact = focus_on("the contact field", lambda f: f.name == "Contactpersoon, verplicht")
        email = one(pyatspi.ROLE_TEXT, "E-mailadres, verplicht")
        activate(one(pyatspi.ROLE_PUSH_BUTTON, "Versturen"), "Versturen")
        one(pyatspi.ROLE_NOTIFICATION, "Vul een contactpersoon in.")
        wait_for("the contact field saying what it misses",
                 lambda: contact.description == "Vul een contactpersoon in.", 5)
        contact.queryEditableText().setTextContents("Anna de Vries")
        email.queryEditableText().setTextContents("anna@vevuzu.nl")
        activate(one(pyatspi.ROLE_PUSH_BUTTON, "Versturen"), "Versturen")
        activate(focus_on("the thanks' OK", lambda f: f.name == "OK"), "OK")
        focus_on("the Adverteren button that opened the form", lambda f: f.name == "Adverteren")
        print("the advertising form sent by names and actions")

        # The statement closed: the focus is on the tile that opened it.
        tile = next(n for n in walk(root) if n.name.startswith("Stelling van de dag") and showing(n))
        tile_name = tile.name
        # Pressed until the statement is in front: a press while the form still slides away is let go.
        end = min(time.monotonic() + 15, DEADLINE)
        while not screen(7)():
            if time.monotonic() > end:
                fail("the statement's tile does not open the statement")
            activate(tile, "the statement's tile")
            try_until = time.monotonic() + 2.5
            while time.monotonic() < try_until and not screen(7)():
                time.sleep(0.2)
        press_until("Terug", screen(0), "the front page")
        focus_on("the statement's tile", lambda f: f.name == tile_name)
        passed = True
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
        if passed:  # what a failed run leaves stays, to be looked at
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
