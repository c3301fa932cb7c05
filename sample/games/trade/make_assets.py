#!/usr/bin/env python3
"""Writes the trade client's generated files: the login key pair (the public half in Resources/,
the private half for the server beside this script) and a cut-off copy of the public key."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.abspath(__file__))


def make(root=ROOT):
    private = os.path.join(root, "server_private.pem")
    public = os.path.join(root, "Resources", "login_public.pem")
    if not (os.path.exists(private) and os.path.exists(public)):
        subprocess.run(["openssl", "genrsa", "-out", private, "1024"], check=True, capture_output=True)
        subprocess.run(["openssl", "rsa", "-in", private, "-pubout", "-out", public], check=True,
                       capture_output=True)
    with open(public) as whole, open(os.path.join(root, "Resources", "login_public_cut.pem"), "w") as cut:
        cut.write(whole.read()[:120])  # a key file cut off half way through its base64
    return private, public


if __name__ == "__main__":
    make(sys.argv[1] if len(sys.argv) > 1 else ROOT)
