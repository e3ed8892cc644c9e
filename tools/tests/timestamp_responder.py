#!/usr/bin/env python3
"""An RFC 3161 time-stamp server on the loopback for the release stage: each POSTed query is
answered by `openssl ts -reply` with the given configuration. Writes the port it listens on
to PORT-FILE, and stops by itself after SECONDS.

Usage: timestamp_responder.py OPENSSL-TS-CONFIG PORT-FILE SECONDS
"""
import http.server
import os
import subprocess
import sys
import tempfile
import time


class Responder(http.server.BaseHTTPRequestHandler):
    config = ""

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        if not 0 < length <= 65536:
            self.send_error(400, "a time-stamp query of 1 to 65536 bytes")
            return
        query = self.rfile.read(length)
        with tempfile.TemporaryDirectory() as folder:
            query_file, reply_file = os.path.join(folder, "query"), os.path.join(folder, "reply")
            with open(query_file, "wb") as f:
                f.write(query)
            made = subprocess.run(["openssl", "ts", "-reply", "-config", self.config,
                                   "-queryfile", query_file, "-out", reply_file],
                                  capture_output=True, timeout=30)
            if made.returncode != 0:
                self.send_error(500, made.stderr.decode(errors="replace")[:200])
                return
            with open(reply_file, "rb") as f:
                reply = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def main():
    Responder.config, port_file, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    server = http.server.HTTPServer(("127.0.0.1", 0), Responder)
    server.timeout = 0.5
    with open(port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + ".part", port_file)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        server.handle_request()
    server.server_close()


if __name__ == "__main__":
    main()
