"""A trade-and-chat client: logs in to its own server over the IM link with a DES token whose key
travels RSA-sealed, chats in Chinese typed through the input method (GBK on the wire), watches
the market's offers on the game-server link, records that session and replays it as a bug
report, and shows the ping."""
import random
import time

import C_imnet
import C_net
import C_object as C
import C_sys

import init
import trade_server
from init import say

director = C.CDisplayLinkDirector.GetInstance()
scene = C.CScene()
server = trade_server.Server()
RECORDING = "../trade_session.rec"   # bin/ is the working folder: the file lands in the game root
PING_TIMEOUT_MS = 60000              # a bound for a hang only: the result comes with the third reply
MAX_CHARS = 12                       # a chat line is at most this many characters, Chinese or not
keep = []                            # nodes the scene shows, kept alive here


def box(r, g, b, x, y, w, h):
    layer = C.CLayerColor(r, g, b, 255, w, h)
    layer.SetPos(x, y)
    scene.AddChild(layer)
    keep.append(layer)
    return layer


def label(text, x, y, size=20):
    shown = C.CLabelTTF(text, init.FONT, size)
    shown.SetAnchorPoint(0, 0.5)
    shown.SetPos(x, y)
    scene.AddChild(shown)
    keep.append(shown)
    return shown


class Panel(object):
    """A coloured box of lines, the newest at the bottom."""

    def __init__(self, colour, x, y, w, h, title, rows):
        self.back = box(*colour, x, y, w, h)
        label(title, x + 10, y + h - 18, 18)
        self.lines = [label("", x + 10, y + h - 48 - 28 * row) for row in range(rows)]
        self.texts = []

    def add(self, text):
        self.texts = (self.texts + [text])[-len(self.lines):]
        for shown, text in zip(self.lines, self.texts):
            shown.SetString(text)

    def colour(self, r, g, b):
        self.back.SetColor(r, g, b)


class Chat(C_imnet.CNet):
    """The chat server's link: the login, the welcome, and the chat lines."""

    def __init__(self):
        C_imnet.CNet.__init__(self)
        self.lost = False

    def OnServerCmd(self, cmd):
        if cmd == 2:
            welcome = C_sys.GBK_to_UTF8(self.UnpackBinaryString())
            game.logged_in(welcome, self.UnpackUInt(4))
        elif cmd == 3:
            say("login refused: " + self.UnpackString())
            game.status.colour(160, 30, 30)
        elif cmd == 11:
            game.heard(C_sys.GBK_to_UTF8(self.UnpackBinaryString()))

    def OnError(self):
        if not self.lost:
            self.lost = True
            game.chat_lost()


class Trade(C_net.CNetClient):
    """The market's game-server link; the bug report's replay is one more of these."""

    def __init__(self, panel, replaying):
        C_net.CNetClient.__init__(self)
        self.panel, self.replaying, self.ended = panel, replaying, False

    def OnServerCmd(self, number):
        if not self.replaying:
            self.WriteRecordFile()          # records the command being handled
        if number == 5:
            item, price = self.UnpackInt(2), self.UnpackInt(4)
            name = self.UnpackUTF8String(0)
            self.panel.add("%d %s %d 两" % (item, name, price))
            say("%s offer %d: %s at %d" % ("replayed" if self.replaying else "live", item, name, price))
        elif number == 6:
            say("%s: market closing" % ("replayed" if self.replaying else "live"))

    def OnError(self):
        if self.ended:
            return
        self.ended = True
        say("trade link ended: " + self.GetLastErrInfo())
        self.StopRecord()
        self.Disconnect()
        game.bug_report()

    def OnReplayEnd(self):
        self.ended = True
        say("replay ended")
        self.panel.colour(30, 60, 170)
        game.replayed = time.time()


class Typing(object):
    """The chat line's delegate: keeps what is typed (GetString carries the caret) and sends it."""

    def __init__(self):
        self.typed = ""

    def OnInsertText(self, field, text, length):
        if text == "\n":
            game.say_line(self.typed)
            self.typed = ""
            return False
        if C.CUTF8String(self.typed + text).Length() > MAX_CHARS:
            return True                 # refused: the line is full
        self.typed += text
        game.count.SetString("%d/%d 字" % (C.CUTF8String(self.typed).Length(), MAX_CHARS))
        return False

    def OnDeleteBackward(self, field, text, length):
        self.typed = self.typed[:-len(text)]
        return False

    def OnAttachWithIME(self, field):
        return False


class Game(object):
    def __init__(self):
        self.status = Panel((60, 60, 60), 20, 560, 600, 60, "长安集市 · 登录", 1)
        self.ping_bar = box(70, 70, 70, 640, 560, 300, 60)
        self.ping = label("ping: …", 650, 590)
        self.chat_panel = Panel((20, 30, 60), 20, 140, 600, 400, "聊天", 12)
        self.market = Panel((40, 40, 40), 640, 300, 300, 240, "行情 (live)", 6)
        self.report = Panel((50, 50, 50), 640, 20, 300, 260, "Bug report (replay)", 6)
        self.field = C.CTextFieldTTF("在此输入…", init.FONT, 22)
        self.field.SetAnchorPoint(0, 0.5)
        self.field.SetPos(30, 90)
        scene.AddChild(self.field)
        self.count = label("0/%d 字" % MAX_CHARS, 500, 90)
        self.typing = Typing()
        self.chat, self.trade, self.replay = None, None, None
        self.session_key, self.account, self.lines_sent, self.echoes = None, None, 0, 0
        self.replayed, self.pinged, self.shot, self.shot_at = None, False, None, None
        self.rsa = C.CRSACrypto()

    # --- the login: an RSA-sealed DES key and a DES token ---------------------------------------
    def load_key(self):
        with open("../Resources/login_public_cut.pem") as cut:  # a copy the editor cut off
            if not self.rsa.InitPublicRSA(cut.read()):
                say("login key login_public_cut.pem refused: using login_public.pem")
                with open("../Resources/login_public.pem") as whole:
                    say("login key read: %s" % self.rsa.InitPublicRSA(whole.read()))

    def connect_chat(self):
        self.chat = Chat()
        self.chat.SetCryptKey("7f3a")           # meant to encipher the chat: too short a key
        self.chat.ConnectAsync("127.0.0.1", server.chat_port, 5, self.chat_connected)

    def chat_connected(self, ok, text):
        say("chat connected %d %s" % (ok, text))
        if not ok:
            return
        self.session_key = "%08X" % random.getrandbits(32)
        ok, sealed = self.rsa.EncryptByPublicKey(self.session_key)
        token = C_sys.StrDesEncrypt(self.session_key, "trader-7")
        say("login: sealed key %s (%d bytes), token %s" % (ok, len(sealed), token))
        self.chat.PacketPrepare(1)
        self.chat.PacketAddBinaryS(sealed, len(sealed))
        self.chat.PacketAddS(token)
        say("login sent: %d bytes" % self.chat.PacketSend())

    def logged_in(self, welcome, account):
        say("logged in as %d: %s" % (account, welcome))
        self.status.add(welcome)
        self.status.colour(30, 130, 50)
        self.chat_panel.add(welcome)
        if self.trade is None:
            self.account = account
            self.trade = Trade(self.market, False)
            say("recording: %s" % self.trade.CreateRecordFile(RECORDING, 1))
            self.trade.ConnectAsync("127.0.0.1", server.trade_port, 5, self.trade_connected)
        self.field.SetDelegate(self.typing)
        say("chat ready: %d" % self.field.AttachWithIME())

    def chat_lost(self):
        say("chat link lost: logging in again")
        self.chat.Close()
        self.connect_chat()

    # --- the chat line ------------------------------------------------------------------------
    def say_line(self, text):
        line = C.CUTF8String(text)
        gbk = line.ToGBK()
        self.lines_sent += 1
        self.chat.PacketPrepare(10)
        self.chat.PacketAddS(gbk)
        self.chat.PacketAddI(self.lines_sent, 3)  # the line's number: a size the link has not
        sent = self.chat.PacketSend()
        say("said %r: %d characters, %d GBK bytes, %d sent" % (text, line.Length(), len(gbk), sent))
        self.count.SetString("0/%d 字" % MAX_CHARS)
        self.field.SetString("")
        self.field.AttachWithIME()

    def heard(self, text):
        self.echoes += 1
        say("heard: " + text)
        self.chat_panel.add(text)

    # --- the market and its bug report ---------------------------------------------------------
    def trade_connected(self, ok, text):
        say("trade connected %d %s" % (ok, text))
        if ok:
            self.trade.PacketPrepare(1)
            self.trade.PacketAddI(self.account, 4)
            self.trade.PacketSend()

    def bug_report(self):
        self.replay = Trade(self.report, True)
        say("replay of trade_sesion.rec: %d" % self.replay.Replay("../trade_sesion.rec"))  # misspelt
        say("replay of %s: %d" % (RECORDING, self.replay.Replay(RECORDING)))

    # --- every frame --------------------------------------------------------------------------
    def frame(self):
        server.poll()
        for link in (self.chat, self.trade, self.replay):
            if link is not None:
                link.ProcessServerCmd()
        result = C_net.GetPingResult()
        if result and result != "DONE":
            say("ping: " + result)
            self.ping.SetString("ping: " + result)
            if not result.startswith("Err"):
                self.ping_bar.SetColor(30, 130, 50)
                self.pinged = True
        if self.replayed and self.echoes and self.pinged and self.shot is None:
            self.shot = C.CScreenShot()
            self.shot.GetTextureWithCallFunc(C.CCallFunc(self.shot_taken), 1, "../bug_report.png")
        if init.LINGER and self.shot_at and time.time() - self.shot_at > init.LINGER:
            say("trade client: done")
            return 1
        return 0

    def shot_taken(self, texture):
        """The bug report's picture: the colour of each panel, read back from it."""
        self.shot_at = time.time()
        if texture is None:
            say("bug report picture not taken")
            return
        height = int(texture.GetContentSizeInPixels()[1])
        for name, (x, y) in (("status", (25, 565)), ("ping", (645, 565)), ("market", (645, 305)),
                             ("report", (645, 25)), ("chat", (25, 145))):
            say("bug report pixel %s %s" % (name, texture.GetPixel(x, height - 1 - y)[:3]))


game = None


def Start():
    global game
    if init.INTERVAL:
        director.SetAnimationInterval(init.INTERVAL)
    wnd = C.CWndInputManager.GetInstance()
    wnd.SetIsOpenWndInput(True)
    wnd.EnableEditIME(1)
    game = Game()
    director.RunWithScene(scene)
    say("interval %.3f" % director.GetAnimationInterval())
    game.load_key()
    # The server echoes between frames: a busy machine's slow frames must not time the probes out.
    say("ping started: %d" % C_net.Ping("127.0.0.1:%d" % server.ping_port, 3, 200, PING_TIMEOUT_MS))
    game.connect_chat()


def Loop(seconds):
    return game.frame()
