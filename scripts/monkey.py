#!/usr/bin/env python3
"""Random play of the real program: build/bin/quellmark against a local server of its own, driven by seeded random
input through xdotool under an Xvfb screen of its own.

    scripts/monkey [--minutes N] [--seed S] [--lang en|fr] [--screen WxH] [--dpi D] [--build DIR] [--out DIR]

It runs in a network namespace of its own (loopback only), so its server never clashes with another on this machine,
signs in with the demo account, and sends clicks (weighted to where the HUD's and windows' controls are), right and
double clicks, drags, the wheel, keys and typed text, with sequences that buy, sell, make an offer, build, move items
and post in the chat. Every event is logged with its time in OUT/events.log, with the seed. When the program quits
or returns to sign-in it is started or signed in again.

It fails when the program ends by a signal or an assertion, writes a crash trace, hangs (its main thread stuck for
15 s, or busy for 15 s while the screen stays the same), or when the server logs a 5xx. At the end it compares the
account's money, cloud storage and land with what it held at the start, and reports what changed with the actions
the server accepted meanwhile.
"""

import argparse
import codecs
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time
import urllib.request
import ssl
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HANG_SECONDS = 15
IN_NAMESPACE = "QM_MONKEY_IN_NAMESPACE"


def parse_args():
    parser = argparse.ArgumentParser(prog="scripts/monkey", description=__doc__.split("\n\n")[0])
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--lang", choices=["en", "fr"], default="en")
    parser.add_argument("--screen", default="1280x720")
    parser.add_argument("--dpi", type=int, default=96)
    parser.add_argument("--build", default=None, help="a build folder (default: build/, built first)")
    parser.add_argument("--out", default=None, help="where the logs go (default: BUILD/monkey/SEED)")
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1 << 31)
    if not re.fullmatch(r"\d+x\d+", args.screen):
        parser.error("--screen takes WxH, for example 1024x768")
    return args


def enter_namespace(args):
    """Runs this script again in a network namespace of its own with only loopback, up."""
    if os.environ.get(IN_NAMESPACE):
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    env = dict(os.environ, **{IN_NAMESPACE: "1"})
    command = [sys.executable, str(Path(__file__).resolve())] + sys.argv[1:]
    if "--seed" not in sys.argv[1:]:
        command += ["--seed", str(args.seed)]
    if os.geteuid() != 0:
        command = ["unshare", "--map-root-user", "--net"] + command
    else:
        command = ["unshare", "--net"] + command
    sys.exit(subprocess.run(command, env=env).returncode)


class Monkey:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.width, self.height = (int(v) for v in args.screen.split("x"))
        self.frame = (0, 0, self.width, self.height)
        self.build = Path(args.build).resolve() if args.build else ROOT / "build"
        self.out = Path(args.out).resolve() if args.out else self.build / "monkey" / str(args.seed)
        self.sanitized = (self.build / "CMakeCache.txt").exists() and re.search(
            r"QM_SANITIZE:\w*=\S+", (self.build / "CMakeCache.txt").read_text())
        self.failures = []
        self.counts = {}
        self.started = time.monotonic()
        self.events = None
        self.client = None
        self.server = None
        self.xvfb = None
        self.display = None
        self.log_mark = 0
        self.server_log_mark = 0
        self.starts = 0

    def setup(self):
        # A build folder given by --build is not built here: what is missing would fail as the client's fault.
        needed = [self.build / "bin/quellmark", self.build / "bin/qm-server", self.build / "tests/qm_close_window"]
        missing = [str(path) for path in needed if not path.exists()]
        if missing:
            sys.exit("monkey: not built: " + ", ".join(missing) +
                     " (bash scripts/build quellmark qm-server assets qm_close_window)")
        if self.out.exists():
            shutil.rmtree(self.out)
        self.out.mkdir(parents=True)
        self.events = open(self.out / "events.log", "w", buffering=1)
        self.event(f"seed {self.args.seed} minutes {self.args.minutes} lang {self.args.lang} "
                   f"screen {self.args.screen} dpi {self.args.dpi} build {self.build}")
        self.start_server()
        self.make_run_folder()
        self.start_xvfb()

    def start_server(self):
        server = self.build / "bin/qm-server"
        data = self.out / "server"
        subprocess.run([server, "init", "--data", data], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["bash", ROOT / "server/scripts/make-certs", data, "localhost"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        config = data / "config.json"
        subprocess.run([server, "demo", "--config", config], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([server, "market", "seed", "--config", config], check=True, stdout=subprocess.DEVNULL)
        self.server_data = data
        self.config = json.loads(config.read_text())
        self.password = (data / "demo-password").read_text().strip()
        self.email = "demo@localhost"
        self.server_log = open(data / "server.log", "wb")
        self.server = subprocess.Popen([server, "serve", "--config", config], stdout=self.server_log,
                                       stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.server.poll() is not None:
                raise SystemExit(f"monkey: the local server did not start; see {data / 'server.log'}")
            try:
                self.post("/game/get_chat", {})
                return
            except OSError:
                time.sleep(0.2)
        raise SystemExit("monkey: the local server did not answer")

    def ports(self):
        return self.config.get("game_port", 3000), self.config.get("auth_port", 3001)

    def post(self, route, body, auth=False, token=None):
        game, auth_port = self.ports()
        context = ssl.create_default_context(cafile=str(self.server_data / "ca.pem"))
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = "Bearer " + token
        request = urllib.request.Request(f"https://localhost:{auth_port if auth else game}{route}",
                                         data=json.dumps(body).encode(), headers=headers, method="POST")
        try:
            # A sign-in hashes the password on the server: on a loaded machine, and more so under the sanitizers,
            # it took over 30 s.
            with urllib.request.urlopen(request, context=context, timeout=180) as reply:
                return reply.status, reply.read()
        except urllib.error.HTTPError as error:
            return error.code, error.read()

    def make_run_folder(self):
        run = self.out / "run"
        (run / "data/user").mkdir(parents=True)
        (run / "cache").mkdir()
        for entry in (self.build / "run/data").iterdir():
            if entry.name != "user":
                (run / "data" / entry.name).symlink_to(entry)
        shutil.copy(self.build / "run/data/user/default_settings.json", run / "data/user/default_settings.json")
        game, auth = self.ports()
        (run / "data/user/server.json").write_text(json.dumps(
            {"host": "localhost", "port": game, "auth_port": auth, "ca_file": str(self.server_data / "ca.pem")}))
        settings = json.loads((run / "data/user/default_settings.json").read_text())
        settings["language"] = "French" if self.args.lang == "fr" else "English"
        (run / "cache/settings.json").write_text(json.dumps(settings))
        self.run = run

    def start_xvfb(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{self.width}x{self.height}x24", "-dpi",
             str(self.args.dpi), "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise SystemExit("monkey: Xvfb did not start")
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()

    def start_client(self):
        console = self.run / "console.txt"
        self.log_mark = console.stat().st_size if console.exists() else 0
        self.log_read = 0
        self.log_text = ""
        self.decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self.reported = 0
        env = dict(os.environ, DISPLAY=self.display, ALSOFT_DRIVERS="null")
        if self.sanitized:
            # As in scripts/test: without the runtime's __tls_get_addr hook, which can make the leak check at exit
            # die on the GL driver's thread-local storage.
            env.setdefault("ASAN_OPTIONS", "detect_leaks=1:intercept_tls_get_addr=0")
            env.setdefault("LSAN_OPTIONS", f"suppressions={ROOT / 'tests/sanitizers/lsan.supp'}:print_suppressions=0")
            env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        self.console = open(console, "ab")
        self.client = subprocess.Popen([self.build / "bin/quellmark"], cwd=self.run, env=env, stdout=self.console,
                                       stderr=subprocess.STDOUT)
        self.starts += 1
        self.event(f"start client pid {self.client.pid}")
        self.cpu_seen = (time.monotonic(), self.main_thread_cpu())
        self.screen_seen = (time.monotonic(), None)

    def log(self):
        """What the client wrote since its last start; read on from where the last call stopped."""
        with open(self.run / "console.txt", "rb") as f:
            f.seek(self.log_mark + self.log_read)
            fresh = f.read()
        self.log_read += len(fresh)
        self.log_text += self.decoder.decode(fresh)
        return self.log_text

    def wait_for(self, condition, seconds):
        # An instrumented program starts and loads a few times slower: its first form took over 60 s on a loaded
        # machine.
        deadline = time.monotonic() + seconds * (3 if self.sanitized else 1)
        while time.monotonic() < deadline:
            if condition():
                return True
            if self.client.poll() is not None:
                return False
            time.sleep(0.1)
        return False

    def window(self):
        out = self.xdotool("search", "--name", "^Quellmark$", check=False)
        ids = out.split()
        return ids[0] if ids else None

    def sign_in(self):
        """Signs in from the form when the program shows it; true once the land is shown."""
        if not self.wait_for(lambda: self.at_form() or self.on_land(), 60):
            return False
        if self.on_land():
            return True
        self.find_window()
        time.sleep(0.5)
        # The e-mail box has the focus and holds the last e-mail.
        self.xdotool("key", "ctrl+a", "BackSpace")
        self.xdotool("type", "--delay", "10", "--", self.email)
        self.xdotool("key", "Tab")
        self.xdotool("type", "--delay", "10", "--", self.password)
        self.xdotool("key", "Return")
        self.event("sign in")
        return self.wait_for(self.on_land, 90)

    FORM = "Sign-in form: signing"
    LAND = "Loading task: Load settings"

    def at_form(self):
        log = self.log()
        return log.rfind(self.FORM) > log.rfind(self.LAND)

    def on_land(self):
        log = self.log()
        return log.rfind(self.LAND) > log.rfind(self.FORM)

    def xdotool(self, *arguments, check=True):
        result = subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=self.display),
                                capture_output=True, text=True)
        if check and result.returncode != 0:
            self.event(f"xdotool {' '.join(arguments)} failed: {result.stderr.strip()}")
        return result.stdout

    def main_thread_cpu(self):
        try:
            fields = Path(f"/proc/{self.client.pid}/task/{self.client.pid}/stat").read_text().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except (OSError, IndexError, ValueError):
            return None

    def screenshot(self, name):
        path = self.out / f"{name}-{time.monotonic() - self.started:07.1f}.png"
        subprocess.run(["import", "-display", self.display, "-window", "root", path], capture_output=True)

    def screen_digest(self):
        result = subprocess.run(["import", "-display", self.display, "-window", "root", "-depth", "8", "rgb:-"],
                                capture_output=True)
        return hash(result.stdout) if result.returncode == 0 else None

    def event(self, text):
        self.events.write(f"{time.monotonic() - self.started:9.3f} {text}\n")

    def fail(self, text):
        self.event("FAIL " + text)
        self.failures.append(text)
        print("monkey: " + text, file=sys.stderr)

    def check_client(self):
        """Checks the program after an event: its end, its log, a hang. False when it must be started again."""
        status = self.client.poll()
        log = self.log()
        fresh = log[self.reported:]
        self.reported = len(log)
        for pattern, what in [(r"Assertion|QM_ASSERT|assertion failed", "an assertion in the client's log"),
                              (r"Stack trace|ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:",
                               "a crash trace or a sanitizer report")]:
            if re.search(pattern, fresh):
                self.fail(what + ": " + self.snippet(fresh, pattern))
                self.screenshot("failure")
        if status is not None:
            self.console.close()
            if status < 0:
                self.fail(f"the client ended by signal {-status}")
            elif status != 0:
                self.fail(f"the client exited with status {status}")
            else:
                self.event("the client quit")
            return False
        now = time.monotonic()
        cpu = self.main_thread_cpu()
        seen_at, seen_cpu = self.cpu_seen
        if now - seen_at >= HANG_SECONDS:
            digest = self.screen_digest()
            if cpu is not None and seen_cpu is not None:
                busy = (cpu - seen_cpu) / (now - seen_at)
                if busy < 0.001:
                    self.fail(f"the client's main thread did not run for {now - seen_at:.0f} s (a hang)")
                elif busy > 0.97 and digest is not None and digest == self.screen_seen[1]:
                    self.fail(f"the client's main thread was busy and the screen unchanged for {now - seen_at:.0f} s")
            self.cpu_seen = (now, cpu)
            self.screen_seen = (now, digest)
        return True

    def snippet(self, log, pattern):
        match = re.search(pattern, log)
        return log[max(0, match.start() - 200):match.start() + 600].replace("\n", " | ") if match else ""

    def check_server(self):
        text = (self.server_data / "server.log").read_text(errors="replace")
        fresh = text[self.server_log_mark:]
        self.server_log_mark = len(text)
        for line in re.findall(r"[^\n]*status=5\d\d[^\n]*", fresh):
            self.fail("the server answered 5xx: " + line)
        for route, status in re.findall(r"access (\S+) account=\S+ status=(\d+)", fresh):
            if status == "200":
                self.counts[route] = self.counts.get(route, 0) + 1

    def find_window(self):
        """The program's window on the screen: the places the input aims at are fractions of it."""
        window = self.window()
        out = self.xdotool("getwindowgeometry", window, check=False) if window else ""
        position = re.search(r"Position: (-?\d+),(-?\d+)", out)
        size = re.search(r"Geometry: (\d+)x(\d+)", out)
        if position and size:
            self.frame = (int(position[1]), int(position[2]), int(size[1]), int(size[2]))
            self.event(f"window at {self.frame}")

    def at(self, fx, fy):
        """A point of the window (clamped to the screen), a little off the place aimed at."""
        jitter = 0.01
        left, top, width, height = self.frame
        x = left + int((fx + self.rng.uniform(-jitter, jitter)) * width)
        y = top + int((fy + self.rng.uniform(-jitter, jitter)) * height)
        return str(min(self.width - 1, max(0, x))), str(min(self.height - 1, max(0, y)))

    def click(self, fx, fy, button="1", repeat=1):
        x, y = self.at(fx, fy)
        self.event(f"click {button} x{repeat} at {x},{y}")
        self.xdotool("mousemove", x, y, "click", "--repeat", str(repeat), "--delay", "60", button)

    def type_text(self, text):
        self.event(f"type {len(text)} characters: {text[:60]!r}")
        self.xdotool("type", "--delay", "1", "--", text)

    def key(self, name):
        self.event(f"key {name}")
        self.xdotool("key", name)

    def random_text(self):
        kind = self.rng.choice(["word", "long", "digits", "accents", "cjk", "braces"])
        if kind == "word":
            return self.rng.choice(["coal", "iron", "hello", "Silver", "plate", "42", "market", "a"])
        if kind == "long":
            return "".join(self.rng.choice("abcdefghij klmnop") for _ in range(self.rng.randint(200, 2000)))
        if kind == "digits":
            return "".join(self.rng.choice("0123456789") for _ in range(self.rng.randint(10, 40)))
        if kind == "accents":
            return "éàçùœ Ça déjà vu, garçon ! « bientôt »"
        if kind == "cjk":
            return "工厂 市場 🚚🏭 テスト"
        return '{"a": [1, {}]} "quoted" \'single\' {{}} }{'

    # The HUD's buttons, as fractions of the window: settings, chat, successes, leaderboards, encyclopedia, world
    # map, build, market, cloud storage.
    HUD = {"settings": (0.045, 0.08), "chat": (0.825, 0.08), "successes": (0.89, 0.08),
           "leaderboards": (0.955, 0.08), "encyclopedia": (0.084, 0.65), "worldmap": (0.10, 0.86),
           "build": (0.915, 0.65), "market": (0.78, 0.89), "storage": (0.89, 0.86)}
    # A window's usual controls: its close button, the middle, the confirm buttons of pickers and dialogs, tiles of
    # its grid, its lower bar.
    WINDOW = [(0.94, 0.075), (0.5, 0.5), (0.827, 0.86), (0.68, 0.86), (0.5, 0.845), (0.5, 0.55), (0.435, 0.28),
              (0.135, 0.24), (0.216, 0.24), (0.297, 0.24), (0.86, 0.24), (0.42, 0.84), (0.555, 0.84), (0.7, 0.84),
              (0.39, 0.14), (0.61, 0.14), (0.22, 0.21), (0.5, 0.21), (0.72, 0.29), (0.28, 0.29)]

    def hot_spot(self):
        if self.rng.random() < 0.35:
            return self.HUD[self.rng.choice(list(self.HUD))]
        return self.rng.choice(self.WINDOW)

    def random_event(self):
        choice = self.rng.choices(
            ["hot", "anywhere", "right", "double", "drag", "wheel", "key", "text", "sequence"],
            weights=[30, 10, 4, 6, 5, 6, 12, 6, 21])[0]
        if choice == "hot":
            self.click(*self.hot_spot())
        elif choice == "anywhere":
            self.click(self.rng.random(), self.rng.random())
        elif choice == "right":
            self.click(self.rng.random(), self.rng.random(), button="3")
        elif choice == "double":
            self.click(*self.hot_spot(), repeat=2)
        elif choice == "drag":
            self.drag()
        elif choice == "wheel":
            x, y = self.at(self.rng.random(), self.rng.random())
            button = self.rng.choice(["4", "5"])
            repeat = str(self.rng.randint(1, 12))
            self.event(f"wheel {button} x{repeat} at {x},{y}")
            self.xdotool("mousemove", x, y, "click", "--repeat", repeat, "--delay", "20", button)
        elif choice == "key":
            self.key(self.rng.choice(["Escape", "Escape", "Return", "Tab", "BackSpace", "Left", "Right", "Up",
                                      "Down", "a", "z", "7", "ctrl+s", "space"]))
        elif choice == "text":
            self.type_text(self.random_text())
        else:
            self.sequence()

    def grid_tile(self):
        """A tile of the market's grid."""
        return self.rng.choice([0.08, 0.17, 0.27, 0.36, 0.45, 0.55, 0.64, 0.73, 0.82, 0.92]), \
            self.rng.choice([0.41, 0.55, 0.69, 0.83])

    def sequence(self):
        """A few steps that lead to an action the server keeps, at the places those controls have at 1280 x 720, so
        a step may miss elsewhere; the summary counts what the server accepted."""
        name = self.rng.choice(["chat", "buy", "sell", "offer", "move", "build", "worldmap"])
        self.event(f"sequence {name}")
        hud = self.HUD
        steps = {
            "chat": [hud["chat"], "wait", (0.5, 0.8), "text", "Return", "wait", (0.77, 0.12)],
            "buy": [hud["market"], "wait", self.grid_tile(), "wait", (0.5, 0.55), "wait", (0.435, 0.28),
                    (0.827, 0.86), (0.5, 0.845), "wait", "Escape", "Escape"],
            "sell": [hud["storage"], "wait", (self.rng.choice([0.135, 0.216, 0.297, 0.378, 0.86]), 0.24),
                     (0.555, 0.84), "wait", (0.5, 0.845), (0.827, 0.86), "Return", "wait", "Escape", "Escape"],
            "offer": [hud["market"], "wait", (0.72, 0.29), "wait", (0.3, 0.4), "wait", (0.435, 0.28),
                      (0.827, 0.86), "wait", (0.5, 0.6), "digits", (0.5, 0.85), "wait", "Escape", "Escape"],
            "move": [hud["storage"], "wait", (self.rng.choice([0.135, 0.216, 0.297, 0.378]), 0.24),
                     (0.42, 0.84), "wait", (0.5, 0.5), (0.5, 0.5), (0.827, 0.86), "wait", "Escape", "Escape"],
            "build": [hud["build"], "wait", self.grid_tile(), (0.5, 0.5), "drag", (0.9, 0.9), (0.5, 0.95),
                      "wait", "Escape"],
            "worldmap": [hud["worldmap"], "wait", (0.5, 0.5), "wait", (0.7, 0.7), "Escape", "Escape"],
        }[name]
        for step in steps:
            if step == "wait":
                time.sleep(0.6)
            elif step == "text":
                self.type_text(self.rng.choice(["hello", "gg", "Bonjour à tous !", "工厂", "{}{}{}"]))
            elif step == "digits":
                self.type_text(str(self.rng.choice([1, 2, 10, 99, 1000000])))
            elif step == "drag":
                self.drag()
            elif isinstance(step, str):
                self.key(step)
            else:
                self.click(*step)
            time.sleep(0.1)

    def drag(self):
        x0, y0 = self.at(self.rng.random(), self.rng.random())
        x1, y1 = self.at(self.rng.random(), self.rng.random())
        self.event(f"drag {x0},{y0} -> {x1},{y1}")
        self.xdotool("mousemove", x0, y0, "mousedown", "1", "mousemove", "--sync", x1, y1, "mouseup", "1")

    def account(self):
        status, body = self.post("/qm/sign_in", {"email": self.email, "password": self.password}, auth=True)
        if status != 200:
            return None
        try:
            token = json.loads(body)["jwt"]
        except (ValueError, KeyError, TypeError):
            return None
        held = {}
        for route in ["/market/get_money", "/map/get_storage", "/world_map/get_all_map_coo_for_user"]:
            status, body = self.post(route, {}, token=token)
            try:
                held[route] = json.loads(body) if status == 200 else f"status {status}"
            except ValueError:
                held[route] = body.decode(errors="replace")[:200]
        return held

    def play(self):
        before = self.account()
        (self.out / "account-before.json").write_text(json.dumps(before, indent=1))
        # The minutes are those of play: the server's setup comes before them.
        deadline = time.monotonic() + self.args.minutes * 60
        self.start_client()
        if not self.sign_in():
            self.fail("the first sign-in did not reach the land")
        self.find_window()
        self.screenshot("land")
        while time.monotonic() < deadline:
            if not self.check_client():
                self.start_client()
                self.sign_in()
                self.find_window()
                continue
            if self.at_form():
                self.sign_in()
            self.random_event()
            self.check_server()
            time.sleep(self.rng.uniform(0.02, 0.25))
        self.stop_client()
        self.check_server()
        after = self.account()
        (self.out / "account-after.json").write_text(json.dumps(after, indent=1))
        self.report(before, after)

    def stop_client(self):
        if self.client.poll() is None:
            subprocess.run([self.build / "tests/qm_close_window"], env=dict(os.environ, DISPLAY=self.display),
                           capture_output=True)
            try:
                self.client.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.fail("the client did not quit within 30 s of closing its window")
                self.client.kill()
                self.client.wait()
        self.check_client()

    @staticmethod
    def storage(held):
        """The cloud storage's stacks, without the server's clock."""
        reply = held.get("/map/get_storage") if held else None
        return reply.get("storage") if isinstance(reply, dict) else reply

    def report(self, before, after):
        actions = {
            "bought": ["/market/accept_offer", "/market/accept_multi_offers", "/market/accept_npc_offer"],
            "sold": ["/market/sell_to_npc"],
            "offers made": ["/market/put_on_market", "/market/change_offer", "/market/remove_from_market"],
            "built (save)": ["/map/save_map"],
            "moved items": ["/map/add_available_items_in_storage", "/map/remove_available_items_from_storage",
                            "/map/swap_available_items_from_storage"],
            "chat posts": ["/game/post_chat_message"],
            "lands bought": ["/world_map/buy_land"],
        }
        summary = {name: sum(self.counts.get(r, 0) for r in routes) for name, routes in actions.items()}
        lines = [f"  {name}: {count}" for name, count in summary.items()]
        money = lambda held: held and held.get("/market/get_money")
        if before and after and money(before) != money(after):
            lines.append(f"  money: {json.dumps(money(before))} -> {json.dumps(money(after))}")
            if not (summary["bought"] or summary["sold"] or summary["offers made"] or summary["lands bought"]):
                self.fail("the money changed without a purchase, a sale, an offer or a land bought")
        if before and after and self.storage(before) != self.storage(after):
            lines.append("  the cloud storage changed (see account-before.json and account-after.json)")
            if not any(summary[k] for k in ["bought", "sold", "offers made", "built (save)", "moved items"]):
                self.fail("the cloud storage changed without an action that moves items")
        lines.insert(0, f"monkey: seed {self.args.seed}, {self.args.minutes:g} min, {self.args.lang}, "
                        f"{self.args.screen}, {self.starts} start(s), {len(self.failures)} failure(s)")
        lines += ["  FAIL " + f for f in self.failures]
        text = "\n".join(lines)
        (self.out / "summary.txt").write_text(text + "\n")
        print(text)

    def close(self):
        for process in [self.client, self.server, self.xvfb]:
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()


def main():
    args = parse_args()
    if not args.build and not os.environ.get(IN_NAMESPACE):
        subprocess.run(["bash", ROOT / "scripts/build", "quellmark", "qm-server", "assets", "qm_close_window"],
                       check=True)
    enter_namespace(args)
    monkey = Monkey(args)
    try:
        monkey.setup()
        monkey.play()
    finally:
        monkey.close()
    sys.exit(1 if monkey.failures else 0)


if __name__ == "__main__":
    main()
