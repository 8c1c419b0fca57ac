#!/usr/bin/env python3
"""Opens the disassembler's pages in a headless browser and checks them.

The pages of the demo image (with a control file and --why) and of the free
ROM of opense-basic (with --deep) are written by the program under test and
opened from the disk in chromium, driven through chromedriver's WebDriver
interface (plain HTTP, so only the standard library is needed). For each
page: every link leads to an element of the page, the map has one mark per
stretch of the image's bytes that became the same thing (counted here from
the listing of the same run), a click on the map goes to its line, nothing
is fetched (no resource at all, and host names resolve to nothing), the page
loads in a second and fits a narrow window. Screenshots of the pages' tops,
of their maps and of the lines a click on the map leads to are saved in the
work folder.

Exit status 0 when every check holds, 1 when one fails, 77 (skipped) when no
browser is installed.
"""

import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

SKIPPED = 77

DEMO_CONTROL = """; what the demo image holds
NAME 100H START
COMMENT 100H set up the stack & the <table> pointer
TEXT 117H-11FH
NAME 120H READ_PORT
DATA 12CH-133H
NAME 134H BITS
"""

CHECK_SCRIPT = """
const ids = new Set(Array.from(document.querySelectorAll('[id]'), e => e.id));
const links = Array.from(document.querySelectorAll('a[href]'), a => a.getAttribute('href'));
const broken = links.filter(h => !h.startsWith('#') || !ids.has(decodeURIComponent(h.slice(1))));
const marks = Array.from(document.querySelectorAll('#map .m:not(.c)'), m => m.getAttribute('title'));
const resources = performance.getEntriesByType('resource').map(r => r.name);
const navigation = performance.getEntriesByType('navigation')[0];
return {links: links.length, broken: broken.slice(0, 10), brokenCount: broken.length, marks: marks,
        resources: resources, loadMs: navigation ? navigation.loadEventEnd - navigation.startTime : -1,
        external: document.querySelectorAll('script, link, img, iframe, object, embed').length};
"""

# Clicks the mark of the last program area of the map (far down the page).
CLICK_SCRIPT = """
const marks = document.querySelectorAll('#map a.m.u2:not(.c)');
if (marks.length == 0) return {clicked: false};
const mark = marks[marks.length - 1];
mark.click();
return {clicked: true, href: mark.getAttribute('href')};
"""

# Where the page went: the element the address names, and whether it is in view.
LANDED_SCRIPT = """
const target = document.getElementById(decodeURIComponent(location.hash.slice(1)));
const box = target ? target.getBoundingClientRect() : null;
return {hash: location.hash, found: !!target, top: box ? box.top : null,
        visible: !!box && box.top > -2 && box.top < window.innerHeight};
"""

NARROW_SCRIPT = """
return {page: document.documentElement.scrollWidth, window: window.innerWidth};
"""


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, holds, message):
        if not holds:
            self.messages.append(message)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriver:
    def __init__(self, driver, browser):
        self.port = free_port()
        self.process = subprocess.Popen([driver, "--port=%d" % self.port], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d" % self.port
        deadline = time.time() + 30
        while True:
            try:
                self.request("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.time() > deadline:
                    raise RuntimeError("chromedriver did not start")
                time.sleep(0.1)
        arguments = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1200,900", "--host-resolver-rules=MAP * ~NOTFOUND",
                     "--allow-file-access-from-files", "--no-first-run"]
        session = self.request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome", "goog:chromeOptions": {"binary": browser, "args": arguments}}}})
        self.session = "/session/" + session["value"]["sessionId"]

    def request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=120) as response:
            return json.loads(response.read().decode())

    def command(self, method, path, body=None):
        return self.request(method, self.session + path, body)["value"]

    def open(self, path):
        self.command("POST", "/url", {"url": "file://" + os.path.abspath(path)})

    def run(self, script):
        return self.command("POST", "/execute/sync", {"script": script, "args": []})

    def resize(self, width, height):
        self.command("POST", "/window/rect", {"width": width, "height": height})

    def screenshot(self, path, selector=None):
        if selector:
            element = self.command("POST", "/element", {"using": "css selector", "value": selector})
            element_id = next(iter(element.values()))
            png = self.command("GET", "/element/%s/screenshot" % element_id)
        else:
            png = self.command("GET", "/screenshot")
        with open(path, "wb") as out:
            out.write(base64.b64decode(png))

    def close(self):
        try:
            self.request("DELETE", self.session)
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def kind_of(statement):
    """What a listing line's bytes became, as the map names it, by its mnemonic."""
    mnemonic = statement[1:].split("\t")[0].split(",")[0]
    if mnemonic == ".ASCII":
        return "text"
    if mnemonic == ".FILL.8":
        return "fill"
    if mnemonic in (".8", ".16"):
        return "data"
    return "instructions"


def areas_of_listing(listing):
    """The stretches of bytes that became the same thing, from the listing's lines."""
    kinds = {}
    for line in listing.splitlines():
        if len(line) > 5 and line[4] == "\t" and all(c in "0123456789ABCDEF" for c in line[:4]):
            rest = line[5:]
            digits = len(rest) - len(rest.lstrip("0123456789ABCDEF"))
            statement = rest[digits:].lstrip("\t")
            address = int(line[:4], 16)
            for offset in range(digits // 2):
                kinds[address + offset] = kind_of("\t" + statement)
    areas = 0
    previous = None
    for address in sorted(kinds):
        current = (kinds[address], address)
        if previous is None or previous[0] != current[0] or previous[1] + 1 != address:
            areas += 1
        previous = current
    return areas


def check_page(driver, failures, name, page, listing, work):
    driver.resize(1200, 900)
    started = time.time()
    driver.open(page)
    opened = time.time() - started
    found = driver.run(CHECK_SCRIPT)
    failures.check(found["links"] > 0, "%s: no links" % name)
    failures.check(found["brokenCount"] == 0,
                   "%s: %d links lead nowhere, e.g. %s" % (name, found["brokenCount"], found["broken"]))
    failures.check(not found["resources"], "%s: fetched %s" % (name, found["resources"][:5]))
    failures.check(found["external"] == 0, "%s: %d scripts, links or images" % (name, found["external"]))
    inside = [title for title in found["marks"] if " outside the image (" not in title and " gap (" not in title]
    expected = areas_of_listing(listing)
    failures.check(len(inside) == expected,
                   "%s: the map has %d marks in the image, the listing %d areas" % (name, len(inside), expected))
    # A second on an idle machine; the limit leaves room for a loaded one.
    failures.check(found["loadMs"] < 3000 and opened < 10,
                   "%s: loaded in %.0f ms (opened in %.1f s)" % (name, found["loadMs"], opened))
    driver.screenshot(os.path.join(work, name + "-page.png"))
    driver.screenshot(os.path.join(work, name + "-map.png"), "#map")
    click = driver.run(CLICK_SCRIPT)
    time.sleep(0.5)
    landed = driver.run(LANDED_SCRIPT)
    failures.check(click["clicked"] and landed["found"] and landed["visible"] and landed["hash"] == click["href"],
                   "%s: a click on the map did not show its line: %s %s" % (name, click, landed))
    driver.screenshot(os.path.join(work, name + "-lines.png"))
    driver.resize(360, 740)
    driver.open(page)
    narrow = driver.run(NARROW_SCRIPT)
    failures.check(narrow["page"] <= narrow["window"] + 1,
                   "%s: %d pixels wide in a window of %d" % (name, narrow["page"], narrow["window"]))
    print("%s: %d links, %d marks in the image, %d KB, loaded in %.0f ms" %
          (name, found["links"], len(inside), os.path.getsize(page) // 1024, found["loadMs"]))


def write_page(program, work, name, image, arguments):
    # Names within the work folder, as a user in it would give them.
    subprocess.run([program] + arguments + ["-l", "-q", "--html", name + ".html", "-o", name + ".lst", image],
                   check=True, cwd=work, timeout=300)
    with open(os.path.join(work, name + ".lst"), encoding="latin-1") as text:
        return os.path.join(work, name + ".html"), text.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--rom", required=True)
    options = parser.parse_args()

    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_program = shutil.which("chromedriver")
    if not browser or not driver_program:
        print("SKIPPED: no headless browser (scripts/install-deps.sh installs chromium and chromium-driver)")
        return SKIPPED
    os.makedirs(options.work, exist_ok=True)
    with open(os.path.join(options.work, "demo.ctl"), "w") as control:
        control.write(DEMO_CONTROL)
    shutil.copy(options.demo, os.path.join(options.work, "DEMO.BIN"))
    pages = [("demo",) + write_page(options.program, options.work, "demo", "DEMO.BIN",
                                    ["-s", "0x100", "-a", "--why", "-c", "demo.ctl"])]
    if os.path.exists(options.rom):
        # Under its own name in the work folder: the page's title is the name the run was given.
        shutil.copy(options.rom, os.path.join(options.work, "opense.rom"))
        pages.append(("opense",) + write_page(options.program, options.work, "opense", "opense.rom",
                                              ["-a", "--deep", "--why"]))
    else:
        print("no ROM at %s: only the demo's page is checked" % options.rom)

    failures = Failures()
    driver = WebDriver(driver_program, browser)
    try:
        for name, page, listing in pages:
            check_page(driver, failures, name, page, listing, options.work)
    finally:
        driver.close()
    for message in failures.messages:
        print("FAILED: " + message)
    print("screenshots in " + options.work)
    return 1 if failures.messages else 0


if __name__ == "__main__":
    sys.exit(main())
