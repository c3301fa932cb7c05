"""The trade client's own server on the loopback interface, polled once a frame: a chat port
speaking the IM link and a trade port speaking the classic game-server framing."""
import os
import socket
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path.insert(0, ROOT)
import make_assets  # noqa: E402

PRIVATE, PUBLIC = make_assets.make(ROOT)

OFFERS = [(101, 1200, "丝绸"), (102, 350, "茶叶"), (103, 8800, "瓷器")]  # silk, tea, porcelain
WELCOME = "欢迎来到长安集市"                                            # welcome to the Chang'an market


def log(text):
    sys.stdout.write("server: " + text + "\n")
    sys.stdout.flush()


def listen():
    server = socket.create_server(("127.0.0.1", 0))
    server.setblocking(False)
    return server


def im_frame(cmd, payload):
    """[2-byte length of the whole frame][2-byte command][payload], big-endian."""
    return (len(payload) + 4).to_bytes(2, "big") + cmd.to_bytes(2, "big") + payload


def im_string(data):
    return len(data).to_bytes(2, "big") + data


def classic(cmd, data):
    """[length counting the command byte and the data][command][data]."""
    return bytes([len(data) + 1, cmd]) + data


def openssl(args, data):
    done = subprocess.run(["openssl"] + args, input=data, capture_output=True)
    return done.stdout if done.returncode == 0 else None


def strings(payload, count):
    """count IM strings ([2-byte length][bytes]) from the payload, and what follows them."""
    fields = []
    while len(fields) < count and len(payload) >= 2:
        size = int.from_bytes(payload[:2], "big")
        fields.append(payload[2:2 + size])
        payload = payload[2 + size:]
    return fields, payload


class Peer(object):
    def __init__(self, link):
        self.link, self.got = link, b""
        link.setblocking(False)

    def read(self):
        """Whatever has arrived; None once the client has hung up."""
        try:
            data = self.link.recv(65536)
        except BlockingIOError:
            return b""
        except OSError:
            return None
        if not data:
            return None
        self.got += data
        return data


class Server(object):
    def __init__(self):
        self.chat_listener, self.trade_listener = listen(), listen()
        self.chat_port = self.chat_listener.getsockname()[1]
        self.trade_port = self.trade_listener.getsockname()[1]
        self.chats, self.trade, self.session_key, self.logins = [], None, None, 0
        self.offers_sent = False
        self.echo = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)  # answers the ping's probes
        self.echo.bind(("127.0.0.1", 0))
        self.echo.setblocking(False)
        self.ping_port, self.echoed = self.echo.getsockname()[1], 0

    def poll(self):
        while True:  # every probe that came since the last frame: a slow frame must not delay one
            try:
                probe, sender = self.echo.recvfrom(64)
            except BlockingIOError:
                break
            self.echoed += 1
            log("ping probe %d echoed" % self.echoed)
            self.echo.sendto(probe, sender)
        for listener, chat in ((self.chat_listener, True), (self.trade_listener, False)):
            try:
                link, _ = listener.accept()
            except BlockingIOError:
                continue
            if chat:
                self.chats.append(Peer(link))
            else:
                self.trade = Peer(link)
        for peer in list(self.chats):
            if peer.read() is None:
                self.chats.remove(peer)
                continue
            while len(peer.got) >= 4 and len(peer.got) >= int.from_bytes(peer.got[:2], "big"):
                length = int.from_bytes(peer.got[:2], "big")
                frame, peer.got = peer.got[:length], peer.got[length:]
                self.chat_command(peer, int.from_bytes(frame[2:4], "big"), frame[4:])
        if self.trade is not None:
            self.poll_trade()

    def chat_command(self, peer, cmd, payload):
        log("chat got command %d: %s" % (cmd, payload.hex(" ") if len(payload) < 40 else "%d bytes" % len(payload)))
        fields, rest = strings(payload, 2 if cmd == 1 else 1)
        if cmd == 1:
            self.login(peer, fields)
        elif cmd == 10:
            text = fields[0].decode("gbk") if fields else ""
            log("chat line %r (GBK %s), then %d bytes: %s" % (text, fields[0].hex(" ") if fields else "", len(rest), rest.hex(" ")))
            peer.link.sendall(im_frame(11, im_string(("商人: " + text).encode("gbk"))))

    def login(self, peer, fields):
        key = openssl(["pkeyutl", "-decrypt", "-inkey", PRIVATE], fields[0]) if len(fields) == 2 else None
        token = None
        if key is not None:
            token = openssl(["enc", "-d", "-des-ecb", "-K", key.hex(), "-provider", "legacy", "-provider", "default"],
                            bytes.fromhex(fields[1].decode()))
        if token is None:
            log("login refused")
            peer.link.sendall(im_frame(3, im_string(b"bad token")))
            return
        self.logins += 1
        log("login: session key %s, token %r" % (key.decode(), token.decode()))
        peer.link.sendall(im_frame(2, im_string(WELCOME.encode("gbk")) + (7001).to_bytes(4, "big")))
        if self.logins == 1:
            # The news of the day with a length too short for its header: a malformed frame.
            peer.link.sendall(bytes([0, 3, 0, 12]))

    def poll_trade(self):
        peer = self.trade
        if peer.read() is None:
            self.trade = None
            return
        while len(peer.got) >= 2 and len(peer.got) >= 2 + peer.got[1]:
            cmd, length = peer.got[0], peer.got[1]
            data, peer.got = peer.got[2:2 + length], peer.got[2 + length:]
            log("trade got command %d: %s" % (cmd, data.hex(" ")))
            if cmd == 1 and not self.offers_sent:
                self.offers_sent = True
                out = b"".join(classic(5, item.to_bytes(2, "little") + price.to_bytes(4, "little") + name.encode("gbk"))
                               for item, price, name in OFFERS)
                peer.link.sendall(out + classic(6, b"closing"))
                peer.link.close()
                self.trade = None
                log("trade: %d offers sent, hung up" % len(OFFERS))
                return
