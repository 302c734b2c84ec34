#!/usr/bin/env python3
"""Local HTTP server for the runtime's HTTP tests.

Listens on 127.0.0.1 only, on a free port that it writes to <state_dir>/port (and a TLS port
with a self-signed certificate to <state_dir>/tls_port, 0 when no certificate could be made).
Stops when <state_dir>/stop appears, or after 120 seconds whatever happens.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading
import time

LIFETIME = 120.0
BYTES = bytes(i % 251 for i in range(70000))
BIG = bytes((i * 7) % 256 for i in range(300000))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, length=True):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass  # the client stopped reading (size limit, cancel)
        if not length:
            self.close_connection = True

    def do_GET(self):
        if self.path == "/bytes":
            self.send_body(BYTES)
        elif self.path == "/big":
            self.send_body(BIG)
        elif self.path == "/big-stream":
            self.send_body(BIG, length=False)
        elif self.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/bytes")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/slow":
            # 100 chunks of 1000 bytes, one every 0.1 s (10 s in all) unless the client goes away
            self.send_response(200)
            self.send_header("Content-Length", str(100 * 1000))
            self.end_headers()
            try:
                for _ in range(100):
                    self.wfile.write(b"s" * 1000)
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
        else:
            body = b"not here"
            self.send_response(404)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that goes away mid-answer is part of the tests


def write_atomic(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def tls_server(state_dir):
    cert = os.path.join(state_dir, "cert.pem")
    key = os.path.join(state_dir, "key.pem")
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                       check=True, capture_output=True, timeout=30)
        server = QuietServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        return server
    except Exception:
        return None


def main():
    state_dir = sys.argv[1]
    server = QuietServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    tls = tls_server(state_dir)
    servers = [server] + ([tls] if tls else [])
    for s in servers:
        s.daemon_threads = True
        threading.Thread(target=s.serve_forever, daemon=True).start()
    write_atomic(os.path.join(state_dir, "tls_port"), str(tls.server_address[1]) if tls else "0")
    write_atomic(os.path.join(state_dir, "port"), str(server.server_address[1]))
    start = time.monotonic()
    stop = os.path.join(state_dir, "stop")
    while not os.path.exists(stop) and time.monotonic() - start < LIFETIME:
        time.sleep(0.1)
    for s in servers:
        s.shutdown()
        s.server_close()
    write_atomic(os.path.join(state_dir, "stopped"), "1")


if __name__ == "__main__":
    main()
