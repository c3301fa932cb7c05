"""The network tests' servers on 127.0.0.1: HTTP, its HTTPS twin and a forward proxy.

  http_server.py <folder> [cert.pem key.pem]

Writes "<http port> <https port> <proxy port>" to <folder>/ports once all listen, and one line
per request to <folder>/requests.log ("<server> <method> <path> range=<Range header>").

Paths:
  /echo                   the method, the path, every header and the body, as text
  /status/<code>          that status with the body "status <code>"
  /redirect               302 to /echo
  /hops/<n>               302 to /hops/<n - 1>; /hops/0 is 200 with the body "arrived"
  /loop                   302 to /loop, for ever
  /file/<size>[/<name>]   <size> bytes (byte i is i % 251), Range requests (206, 416 past the end)
  /named/<size>?name=<n>  the same with Content-Disposition: attachment; filename="<n>"
  /slow/<size>            the same, 4 KiB every 100 ms
  /stall/<size>           16 bytes, then nothing for 30 s
  /cut/<size>             the same headers, half the body, then the connection is closed
  /big/<size>             <size> bytes of a repeated 1 MiB block, as fast as the socket takes them
  /answer?text=<t>        200 with the body <t>; the request's body is kept in <folder>/last.body
"""
import http.server
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse
import urllib.request

folder = sys.argv[1]
log_lock = threading.Lock()
BLOCK = bytes(range(256)) * 4096


def log_request(server, method, path, range_header):
    with log_lock, open(os.path.join(folder, "requests.log"), "a") as log:
        log.write("%s %s %s range=%s\n" % (server, method, path, range_header or ""))


def content(start, end):
    return bytes(i % 251 for i in range(start, end))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_label = "http"

    def log_message(self, *args):
        pass

    def body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def reply(self, code, data=b"", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def serve(self):
        log_request(self.server_label, self.command, self.path, self.headers.get("Range"))
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.strip("/").split("/")
        data = self.body()
        if parts[0] == "echo":
            lines = ["method=%s" % self.command, "path=%s" % self.path]
            lines += ["header %s: %s" % (k, v) for k, v in self.headers.items()]
            self.reply(200, ("\n".join(lines) + "\nbody=").encode() + data)
        elif parts[0] == "status":
            code = int(parts[1])
            self.reply(code, b"" if code == 204 else b"status %d" % code)
        elif parts[0] == "redirect":
            self.reply(302, b"", [("Location", "/echo")])
        elif parts[0] == "hops":
            left = int(parts[1])
            if left == 0:
                self.reply(200, b"arrived")
            else:
                self.reply(302, b"", [("Location", "/hops/%d" % (left - 1))])
        elif parts[0] == "loop":
            self.reply(302, b"", [("Location", "/loop")])
        elif parts[0] == "answer":
            with open(os.path.join(folder, "last.body"), "wb") as kept:
                kept.write(data)
            text = urllib.parse.parse_qs(url.query).get("text", [""])[0]
            self.reply(200, text.encode())
        elif parts[0] == "big":
            self.serve_big(int(parts[1]))
        elif parts[0] in ("file", "named", "slow", "stall", "cut"):
            self.serve_file(parts[0], int(parts[1]), urllib.parse.parse_qs(url.query))
        else:
            self.reply(404, b"no such path")

    def serve_big(self, size):
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        try:
            for at in range(0, size, len(BLOCK)):
                self.wfile.write(BLOCK[: min(len(BLOCK), size - at)])
        except (BrokenPipeError, ConnectionResetError):
            pass

    def serve_file(self, kind, size, query):
        start = 0
        ranged = self.headers.get("Range")
        if ranged and ranged.startswith("bytes="):
            start = int(ranged[6:].split("-")[0])
            if start >= size:
                self.reply(416, b"", [("Content-Range", "bytes */%d" % size)])
                return
        headers = [("Content-Type", "application/octet-stream")]
        if kind == "named":
            headers.append(("Content-Disposition", 'attachment; filename="%s"' % query["name"][0]))
        code = 200
        if start:
            code = 206
            headers.append(("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size)))
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(size - start))
        self.end_headers()
        try:
            if kind == "cut":
                self.wfile.write(content(start, start + (size - start) // 2))
                self.wfile.flush()
                self.close_connection = True
                return
            if kind == "stall":
                self.wfile.write(content(start, start + 16))
                self.wfile.flush()
                time.sleep(30)
                return
            step = 4096 if kind == "slow" else 1 << 20
            for at in range(start, size, step):
                self.wfile.write(content(at, min(size, at + step)))
                if kind == "slow":
                    self.wfile.flush()
                    time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            pass

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = serve


class TlsHandler(Handler):
    server_label = "https"


class ProxyHandler(Handler):
    server_label = "proxy"

    def serve(self):
        log_request("proxy", self.command, self.path, self.headers.get("Range"))
        request = urllib.request.Request(self.path, data=self.body() or None, method=self.command)
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                code, data = answer.status, answer.read()
        except urllib.error.HTTPError as error:
            code, data = error.code, error.read()
        self.reply(code, data, [("X-Test-Proxy", "1")])

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = serve


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    context = None

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread: done in accept, one slow or
        # refused handshake would hold every other client past its connect timeout.
        if not self.context:
            super().finish_request(request, client_address)
            return
        try:
            tls = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            super().finish_request(tls, client_address)
        finally:
            self.shutdown_request(tls)


def start(handler, context=None):
    server = Server(("127.0.0.1", 0), handler)
    server.context = context
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


http_port = start(Handler)
https_port = 0
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    https_port = start(TlsHandler, context)
proxy_port = start(ProxyHandler)
with open(os.path.join(folder, "ports.tmp"), "w") as ports:
    ports.write("%d %d %d\n" % (http_port, https_port, proxy_port))
os.rename(os.path.join(folder, "ports.tmp"), os.path.join(folder, "ports"))
# Ends with the test that started it (its stdin closes).
sys.stdin.read()
