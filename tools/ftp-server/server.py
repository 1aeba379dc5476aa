#!/usr/bin/python3
"""FTP stand-in for the state invoice programme upload: one account, one home folder.

Run with Debian's /usr/bin/python3 (python3-pyftpdlib). Listens on loopback; --port 0
takes a free port, printed as "PORTA n" on the first line of standard output once the
server accepts connections. --tls CERT KEY offers explicit FTPS (AUTH TLS) and then
requires it for the login and the data channel.
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--home", required=True)
    ap.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = ap.parse_args()

    logging.basicConfig(level=logging.ERROR)
    os.makedirs(args.home, exist_ok=True)
    auth = DummyAuthorizer()
    auth.add_user(args.user, args.password, args.home, perm="elradfmwMT")

    handler = FTPHandler
    if args.tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        handler = TLS_FTPHandler
        handler.certfile = args.tls[0]
        handler.keyfile = args.tls[1]
        handler.tls_control_required = True
        handler.tls_data_required = True
    handler.authorizer = auth
    handler.passive_ports = None
    handler.banner = "ftp de teste pronto"

    server = FTPServer((args.host, args.port), handler)
    print("PORTA %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    except KeyboardInterrupt:
        pass
    server.close_all()


if __name__ == "__main__":
    sys.exit(main())
