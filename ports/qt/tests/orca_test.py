#!/usr/bin/python3
"""The app's web pages as Orca reads them, by keyboard alone.

Runs Orca itself (speech to its debug log, no speech server) beside the app on the demo server, with
a sample content folder whose first article is long. Opens that article with Return, then checks
what Orca says: the article's title as the page opens, every paragraph one by one as Down is
pressed, and every paragraph again after "say all" (KP_Add). The same for the statement's page and
the menu's tweet wall (every tweet on it), and the weather page is read once with "say all". Every
wait is for a condition (a log line, a screen, an accessible object), never a fixed time. Run inside
its own D-Bus session and X server:
    dbus-run-session -- xvfb-run -a /usr/bin/python3 orca_test.py APP SERVER CONTENT
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

import screen_reader_test as sr

# Orca itself, as `orca -d speech -d braille --debug-file LOG -u PREFS` runs it, but with its debug file
# written line by line (Orca leaves it to a buffer, and the test reads it as it goes) and beside other
# Orcas of the same user.
RUN_ORCA = """
import runpy, sys
import orca.debug as debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1, encoding="utf-8")
sys.argv = ["orca", "-d", "speech", "-d", "braille", "-u", sys.argv[2]]
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")
# The launcher allows one Orca per user; this one lives in a D-Bus session and X display of its own,
# beside the Orcas of other runs at the same time.
launcher["main"].__globals__["otherOrcas"] = lambda: []
sys.exit(launcher["main"]())
"""
SPOKEN = re.compile(r"^[\d:.]+ - SPEECH OUTPUT: '(.*)' ?(\{.*\}| voice=\S+)?\s*$")
TITLE = "Vevuzu krijgt een nieuwe vuurtoren"
PARAGRAPHS = [
    "De oude vuurtoren van Vevuzu wordt na honderdtwintig jaar vervangen door een nieuwe toren.",
    "De gemeenteraad stemde dinsdagavond met ruime meerderheid in met het plan van het havenbedrijf.",
    "De nieuwe toren komt vijftig meter ten noorden van de oude, op de punt van de Noordpier.",
    "Hij wordt twaalf meter hoger, zodat het licht verder op zee te zien is.",
    "De oude toren blijft staan en wordt een museum over het vissersleven.",
    "Vrijwilligers van de historische vereniging gaan er rondleidingen geven.",
    "Omwonenden maakten zich zorgen over het licht in hun slaapkamers.",
    "Het havenbedrijf belooft een lamp die alleen naar zee schijnt.",
    "De bouw begint na de zomer en duurt ongeveer anderhalf jaar.",
    "Tijdens de bouw is het pad over de Noordpier op werkdagen afgesloten.",
    "Vissers krijgen een tijdelijk baken op het hoofd van de haven.",
    "De kosten van ruim vier miljoen euro betaalt het havenbedrijf zelf.",
]


def spoken(log):
    """Every utterance in Orca's log, in order."""
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return []
    out = []
    for i, line in enumerate(lines):
        # A line read with its newline ends on the log's next line.
        if " - SPEECH OUTPUT: '" in line and not SPOKEN.match(line) and i + 1 < len(lines):
            line += lines[i + 1].strip()
        m = SPOKEN.match(line)
        # Keys are echoed with a space after their name; what is read has none.
        if m and not m.group(1).endswith(" "):
            out.append(" ".join(m.group(1).split()))
    return out


def long_article_content(content, work):
    """The sample content with a long article as the newest of the first category."""
    copy = os.path.join(work, "content")
    shutil.copytree(content, copy)
    path = os.path.join(copy, "news", "algemeen.xml")
    with open(path, encoding="utf-8") as f:
        xml = f.read()
    body = "".join(f"<p>{p}</p>" for p in PARAGRAPHS)
    item = f'<item id="400" ago="1m">\n    <title>{TITLE}</title>\n    <body><![CDATA[{body}]]></body>\n  </item>\n  '
    with open(path, "w", encoding="utf-8") as f:
        f.write(xml.replace("<item ", item + "<item ", 1))
    return copy


def tweet_texts(content):
    with open(os.path.join(content, "tweets.xml"), encoding="utf-8") as f:
        # Their openings: the server takes the statement's own hashtag out of what it sends.
        return [" ".join(t.split())[:30] for t in re.findall(r"<tweet [^>]*>([^<]+)</tweet>", f.read())]


def pages(path):
    """The page step's file: {title: [text lines]} of the pages shown, once all have loaded."""
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return {}
    if "still loading" in text:
        return {}
    out = {}
    for block in text.split("page ")[1:]:
        lines = block.splitlines()
        if len(lines) < 3 or lines[2] != "  text":
            continue
        out[lines[1][len("  title "):]] = [" ".join(l.split()) for l in lines[3:] if l.startswith("    ")]
    return out


class Orca:
    def __init__(self, work, env):
        self.log = os.path.join(work, "orca.log")
        prefs = os.path.join(work, "orca-prefs")
        os.makedirs(prefs)
        self.proc = subprocess.Popen(["/usr/bin/python3", "-c", RUN_ORCA, self.log, prefs], env=dict(env, HOME=work),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.seen = 0

    def said(self):
        return spoken(self.log)

    def mark(self):
        """What is said from now on is what the next checks look at."""
        self.seen = len(self.said())

    def since(self):
        return self.said()[self.seen:]

    def wait_said(self, what, test, seconds=15):
        return sr.wait_for(f"Orca to say {what}; it said {self.since()[-6:]}",
                           lambda: next((s for s in self.since() if test(s)), None), seconds)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def read_by_lines(orca, lines, what):
    """From the top, Down until each line is said, in order; then say all from the top."""
    said = []
    for i, line in enumerate(lines[1:], 1):
        for _ in range(3):  # a line the check does not know of (a date, a picture) may come between
            before = len(orca.since())
            sr.key("Down")
            new = orca.wait_said(f"line {i + 1} of {what} after Down: {line!r}",
                                 lambda s: len(orca.since()) > before, 10) and orca.since()[before:]
            said += new
            if any(line in s for s in new):
                break
        else:
            sr.fail(f"Down on {what} did not come to {line!r}; Orca said {said[-6:]}")
    print(f"{what}: every one of {len(lines)} lines said after Down")
    before = len(orca.since())
    sr.key("ctrl+Home")
    # The line, or its first letter when Orca takes the move for one by a letter.
    orca.wait_said(f"the first line of {what} again", lambda s: len(orca.since()) > before and any(
        lines[0].startswith(t) or lines[0] in t for t in orca.since()[before:]))
    orca.mark()
    sr.key("KP_Add")
    orca.wait_said(f"the last line of {what} in say all", lambda s: lines[-1] in s, 20)
    said_all = " ".join(orca.since())
    missing = [l for l in lines if l not in said_all]
    if missing:
        sr.fail(f"say all on {what} left out {missing}")
    print(f"{what}: say all read all {len(lines)} lines")
    return orca.since()


def main():
    app_exe, server_exe, content = sys.argv[1], sys.argv[2], sys.argv[3]
    work = tempfile.mkdtemp(prefix="zdv-orca-")
    content = long_article_content(content, work)
    server = subprocess.Popen([server_exe, "--port", "0", "--data", os.path.join(work, "server"),
                               "--content", content], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    base = None
    end = time.monotonic() + 15
    while base is None and time.monotonic() < end and server.poll() is None:
        m = re.search(r"listening on (\S+)", server.stdout.readline() or "")
        base = m.group(1).rstrip("/") + "/" if m else None
    if base is None:
        server.kill()
        sr.fail("the demo server did not start")
    app = orca = None
    passed = False
    try:
        settings = os.path.join(work, "settings.ini")
        with open(settings, "w") as f:
            f.write(f"serverurl1 = {base}\nserverurl2 = {base}\nsavenurl = {base}\nfeedscript = {base}site/rss.php\n"
                    f"weatherapi = {base.rstrip('/')}\nweatherkey = zdvdemo0123456789abcdefg\n"
                    f"radarurl = {base}buienradar/lokalebuienradar.aspx\nradarfeedurl = {base}buienradar/\n"
                    f"buienradarhome = {base}buienradar/over\n")
        tree, page, script = (os.path.join(work, n) for n in ("tree.txt", "page.txt", "script.txt"))
        with open(script, "w") as f:
            f.write("".join(f"wait 300\ntree {tree}\npage {page}\n" for _ in range(800)) + "quit\n")
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", ZDV_DATA_DIR=work, QT_QPA_PLATFORM="xcb")
        for name in [k for k in env if k.startswith("QTWEBENGINE_")]:
            del env[name]
        orca = Orca(work, env)
        sr.wait_for("Orca to start", lambda: "ORCA: Startup complete" in open(orca.log, errors="replace").read()
                    if os.path.exists(orca.log) else False, 60)
        app = subprocess.Popen([app_exe, "--settings", settings, "--script", script, "--screen", "320x480"],
                               env=env)
        sr.watched.append(app)
        sr.wait_for("the front page", lambda: "gestart true" in sr.read_tree(tree), 40)
        root = sr.wait_for("the app on the accessibility bus", sr.find_app, 20)
        sr.give_keyboard()

        def follows_app(said):
            """Orca says the window, or (when the app's own focus reached it before the window's
            activation did, and the window is then no news to it) the control that has the focus."""
            f = sr.focused(root)
            return "De Zandvoeter" in said or (f is not None and sr.readable(
                lambda: bool(f.name) and said.startswith(f.name + " ")))
        orca.wait_said("the app's window or its focus", follows_app, 20)

        def screen(n):
            return lambda: f"scherm {n}\n" in sr.read_tree(tree)

        def control(name):
            """A control that shows and has come to rest (a menu slides in)."""
            last = {}

            def probe():
                c = next((n for n in sr.walk(root) if n.name.startswith(name) and sr.showing(n)
                          and n.getState().contains(pyatspi.STATE_FOCUSABLE)), None)
                if c is None:
                    return None
                ext = c.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                at = (ext.x, ext.y, ext.width, ext.height)
                still = last.get("at") == at
                last["at"] = at
                return c if still else None
            return sr.wait_for(f"{name!r} showing", probe, 15)

        def press_by_keyboard(name, done, what):
            """Puts the focus on a control (as Tab would) and presses Return, until it has done its work."""
            end = time.monotonic() + 20
            while time.monotonic() < end:
                c = control(name)
                action = c.queryAction()
                action.doAction(next(i for i in range(action.nActions) if action.getName(i) == "SetFocus"))
                try_until = time.monotonic() + 3
                while time.monotonic() < try_until:
                    f = sr.focused(root)
                    if f is not None and f.name == c.name:
                        break
                    time.sleep(0.1)
                sr.key("Return")
                try_until = time.monotonic() + 4
                while time.monotonic() < try_until:
                    if done():
                        return
                    time.sleep(0.2)
            sr.fail(f"Return on {name!r} does not open {what}")

        def open_menu():
            # A wall closed with Escape goes back to the menu it came from.
            if "menuNeer true" not in sr.read_tree(tree):
                press_by_keyboard("Menu", lambda: "menuNeer true" in sr.read_tree(tree), "the menu")

        # The long article, opened from its row.
        orca.mark()
        press_by_keyboard(TITLE, screen(1), "the article")
        # The first web view makes Qt create the window anew: the new one gets the keyboard.
        sr.give_keyboard()
        orca.wait_said("the article's title as its page opens", lambda s: s == TITLE + " read only text.", 20)
        article = read_by_lines(orca, [TITLE] + PARAGRAPHS, "the article")
        sr.key("Escape")
        sr.wait_for("the front page after Escape", screen(0), 15)

        # The statement's page and the menu's tweet wall: every tweet on them.
        tweets = tweet_texts(content)
        walls = {}
        for tile, what in [("Stelling van de dag", "the statement's page"), ("Twitter in Vevuzu", "the tweet wall")]:
            def wall():
                return next(((title, lines) for title, lines in pages(page).items()
                             if sum(t in " ".join(lines) for t in tweets) >= 2), None)
            open_menu()
            orca.mark()
            press_by_keyboard(tile, wall, what)
            title, lines = sr.wait_for(f"the tweets of {what}", wall, 10)
            orca.wait_said(f"the title of {what}", lambda s: title in s, 20)
            shown = [t for t in tweets if t in " ".join(lines)]
            walls[what] = read_by_lines(orca, lines, what)
            print(f"{what}: {len(shown)} tweets, each said")
            sr.key("Escape")
            sr.wait_for(f"the front page or the menu after {what}", lambda: not wall(), 15)

        # The weather page, read once to its end.
        open_menu()
        orca.mark()
        press_by_keyboard("Weer", screen(8), "the weather")
        forecast = sr.wait_for("the weather page", lambda: next(iter(pages(page).items()), None), 20)
        orca.wait_said("the weather page's title", lambda s: forecast[0] in s, 20)
        sr.key("ctrl+Home")
        orca.mark()
        sr.key("KP_Add")
        orca.wait_said("the weather page's last line", lambda s: forecast[1][-1] in s, 20)
        weather = orca.since()

        print("Orca on the article:", article[:4])
        for what, said in walls.items():
            print(f"Orca on {what}:", said[:4])
        print("Orca on the weather page:", weather[:6])
        passed = True
    finally:
        for p in (app, server):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        if orca is not None:
            orca.stop()
            if not passed:  # what a failed run leaves stays, to be looked at
                print("Orca's log:", orca.log)
        if passed:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
