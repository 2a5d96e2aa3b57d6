# HTTPS server for the http tests: echoes method, path, headers, body and the client's port as JSON.
# "/close" closes the connection without a reply ("/closes" echoes how many it closed as the body),
# "/cut" and "/stall" send part of a reply, then close or hold it.
# Usage: echo_server.py CERT KEY; prints the port it listens on.
import base64
import http.server
import json
import socket
import ssl
import sys
import threading
import time

closes = 0
closes_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        global closes
        if self.path == "/close":
            with closes_lock:
                closes += 1
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        length = self.headers.get("Content-Length")
        body = self.rfile.read(int(length)) if length else b""
        if self.path == "/stall":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Le")
            self.wfile.flush()
            time.sleep(60)
            return
        if self.path == "/closes":
            with closes_lock:
                body = str(closes).encode()
        if self.path == "/cut":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial")
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        echo = json.dumps({
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body": base64.b64encode(body).decode(),
            "peer": self.client_address[1],
        }).encode()
        status = 200
        if self.path.startswith("/status/"):
            status = int(self.path[len("/status/"):])
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(echo)))
        if status in (301, 302, 307, 308):
            self.send_header("Location", "/elsewhere")
        self.end_headers()
        self.wfile.write(echo)


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.socket = context.wrap_socket(server.socket, server_side=True)
server.handle_error = lambda request, address: None
print(server.server_address[1], flush=True)
server.serve_forever()
