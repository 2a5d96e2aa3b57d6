"""A fresh qm-server process for scenario scripts, reached with the curl tool.

The server runs in a temporary folder on free loopback ports with its own certificates, PBKDF2 at
1000 iterations and a clock offset file the script can move.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def fail(msg):
    print("FAIL: " + msg, file=sys.stderr)
    raise SystemExit(1)


def check(cond, msg):
    if not cond:
        fail(msg)


class ServerProcess:
    def __init__(self, binary, cert_dir, world, prefix="qm-scenario-"):
        self.binary = binary
        self.cert_dir = cert_dir
        self.world = world
        self.work = tempfile.mkdtemp(prefix=prefix)
        self.proc = None
        self.passwords = {}

    def __enter__(self):
        out = self.run("init", "--data", self.work)
        self.moderation_password = re.search(r"Moderation password \(shown once\): (\S+)", out).group(1)
        # The build makes the certificates once (server/scripts/make-certs); each run copies them.
        for name in ("server.pem", "server.key", "ca.pem"):
            shutil.copy(os.path.join(self.cert_dir, name), os.path.join(self.work, name))
        self.config_file = os.path.join(self.work, "config.json")
        self.config = json.load(open(self.config_file))
        self.offset_file = os.path.join(self.work, "offset")
        self.set_clock_offset(0)
        self.config.update({"game_port": 0, "auth_port": 0, "pbkdf2_iterations": 1000,
                            "clock_offset_file": self.offset_file, "world": self.world})
        with open(self.config_file, "w") as f:
            json.dump(self.config, f)
        os.chmod(self.config_file, 0o600)
        self.ca = os.path.join(self.work, "ca.pem")
        self.db_file = os.path.join(self.work, self.config.get("db_file", "quellmark.db"))
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def run(self, *args, stdin=None):
        return subprocess.run([self.binary, *args], check=True, capture_output=True, text=True, timeout=120,
                              input=stdin).stdout

    def add_user(self, email, pseudo):
        out = self.run("user", "add", "--config", self.config_file, "--email", email, "--pseudo", pseudo,
                       "--generate-password")
        self.passwords[email] = re.search(r"Password: (\S+)", out).group(1)
        return self.passwords[email]

    def start(self):
        ports_file = os.path.join(self.work, "ports.json")
        if os.path.exists(ports_file):
            os.remove(ports_file)
        self.proc = subprocess.Popen([self.binary, "serve", "--config", self.config_file],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists(ports_file) and os.path.getsize(ports_file) > 0:
                break
            check(self.proc.poll() is None, "the server stopped at start")
            time.sleep(0.05)
        self.ports = json.load(open(ports_file))

    def stop(self, sig=signal.SIGTERM):
        if self.proc:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
            self.proc = None

    def set_clock_offset(self, us):
        with open(self.offset_file, "w") as f:
            f.write(f"{us}\n")

    def request(self, port, route, body=None, token=None, raw=None, cacert=True):
        """(status, text): status 0 when curl cannot connect or verify. `raw` is sent as the body as it is."""
        cmd = ["curl", "-s", "--max-time", "20", "-X", "POST", "-w", "\n%{http_code}", f"https://localhost:{port}{route}"]
        if cacert:
            cmd += ["--cacert", self.ca]
        if token:
            cmd += ["-H", "Authorization: Bearer " + token]
        data = raw if raw is not None else (json.dumps(body) if body is not None else None)
        if data is not None:
            cmd += ["-H", "Content-Type: application/json", "--data-binary", "@-"]
        else:
            cmd += ["-H", "Content-Length: 0"]  # curl's bare POST sends no length at all
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=30, input=data).stdout
        text, status = out.rsplit("\n", 1)
        return int(status), text

    def post(self, port, route, body=None, token=None, raw=None):
        """The parsed reply of a request that must answer 200 (None for an empty body)."""
        status, text = self.request(port, route, body, token, raw)
        check(status == 200, f"{route}: status {status} {text}")
        return json.loads(text) if text else None

    def game(self, route, body=None, token=None, raw=None):
        return self.post(self.ports["game"], route, body, token, raw)

    def sign_in(self, email):
        return self.post(self.ports["auth"], "/qm/sign_in", {"email": email, "password": self.passwords[email]})["jwt"]
