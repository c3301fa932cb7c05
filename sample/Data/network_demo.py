"""The network: a C_net client talks to a small peer this script runs on the loopback interface
(the sample reaches no server). The peer is a plain Python socket, polled every frame: it reads
the client's commands ([command][length][text]) and answers each one as the client reads a
server's ([length][command][text]). The client connects in the background, sends a hello and
shows what the peer answers; Space sends another message."""
import socket

import C_net

import init
import pages

KEY_SPACE = 59
HELLO, ECHO = 1, 2


class LoopbackPeer:
    """Listens on 127.0.0.1 at a free port; answers every command with its text, upper-cased."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.setblocking(False)
        self.port = self.listener.getsockname()[1]
        self.link = None
        self.received = b""

    def poll(self):
        if self.link is None:
            try:
                self.link, _ = self.listener.accept()
                self.link.setblocking(False)
            except BlockingIOError:
                return
        try:
            self.received += self.link.recv(4096)
        except BlockingIOError:
            pass
        while len(self.received) >= 2 and len(self.received) >= 2 + self.received[1]:
            command, length = self.received[0], self.received[1]
            text = self.received[2:2 + length].split(b"\0")[0]
            self.received = self.received[2 + length:]
            answer = bytes([command]) + b"peer: " + text.upper()
            self.link.sendall(bytes([len(answer)]) + answer)


class Client(C_net.CNetClient):
    def __init__(self, page):
        self.page = page

    def OnServerCmd(self, command):
        self.page.answered(command, self.UnpackString(0))
        return 0

    def OnError(self):
        self.page.show("the connection failed: %s" % self.GetLastErrInfo())


class NetworkDemo:
    keys = "Space: send a message"

    def __init__(self, layer):
        self.lines = pages.text_lines(layer, 3)
        self.peer = LoopbackPeer()
        self.client = Client(self)
        self.sent = 0
        self.answers = 0
        self.tried = False
        self.show("connecting to the peer at 127.0.0.1:%d" % self.peer.port)
        self.client.ConnectAsync("127.0.0.1", self.peer.port, 5, self.connected)
        self.timer = layer.CreatePyCommand(self.poll, 0)

    def show(self, text, row=0):
        self.lines[row].SetString(text)
        init.say("network_demo: " + text)

    def connected(self, ok, text):
        self.tried = True
        if not ok:
            self.show("no connection: %s" % text)
            return
        self.show("connected to the peer on port %d" % self.peer.port)
        self.send(HELLO, "hello")

    def send(self, command, text):
        client = self.client
        client.PacketPrepare(command)
        client.PacketAddS(text, len(text))
        client.PacketSend()
        self.sent += 1
        self.show("sent %d: command %d, '%s'" % (self.sent, command, text), 1)

    def ready(self):
        """The connection was tried and every message sent has its answer."""
        return self.tried and self.answers == self.sent

    def answered(self, command, text):
        self.answers += 1
        self.show("the peer answered command %d: '%s'" % (command, text), 2)

    def poll(self, node, seconds):
        self.peer.poll()
        self.client.ProcessServerCmd()
        return True

    def key(self, code):
        if code == KEY_SPACE and self.client.IsConnected():
            self.send(ECHO, "message %d" % (self.sent + 1))


def build(layer):
    return NetworkDemo(layer)
