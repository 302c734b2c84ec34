#!/usr/bin/env python3
"""Local HTTP server for the help-manual download tests.

Serves the files of <state_dir>/files on 127.0.0.1 at a free port written to <state_dir>/port;
the path /slow/<name> sends <name> in small pieces over about ten seconds. Stops when
<state_dir>/stop appears, or after 120 seconds whatever happens.
"""
import http.server
import os
import sys
import threading
import time

LIFETIME = 120.0


def main():
    state = sys.argv[1]
    files = os.path.join(state, "files")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            path = self.path
            slow = path.startswith("/slow/")
            if slow:
                path = path[len("/slow"):]
            name = os.path.join(files, os.path.normpath(path.lstrip("/")))
            if not name.startswith(files) or not os.path.isfile(name):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with open(name, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                if not slow:
                    self.wfile.write(body)
                    return
                step = max(1, len(body) // 100)
                for i in range(0, len(body), step):
                    self.wfile.write(body[i:i + step])
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with open(os.path.join(state, "port.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(state, "port.tmp"), os.path.join(state, "port"))
    start = time.time()
    while time.time() - start < LIFETIME and not os.path.exists(os.path.join(state, "stop")):
        time.sleep(0.05)
    server.shutdown()
    with open(os.path.join(state, "stopped"), "w") as f:
        f.write("1")


if __name__ == "__main__":
    main()
