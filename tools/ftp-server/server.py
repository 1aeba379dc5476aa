#!/usr/bin/python3
"""FTP stand-in for the state invoice programme upload: one account, one home folder.

Run with Debian's /usr/bin/python3 (python3-pyftpdlib). Listens on loopback; --port 0
takes a free port, printed as "PORTA n" on the first line of standard output once the
server accepts connections.

The account comes from --credenciais FILE: the user name on the first line, the password
on the second. The file must be readable by its owner only (as a shop keeps such a file);
a password never goes on the command line, where any local user would see it in `ps`.

--tls CERT KEY offers explicit FTPS (AUTH TLS) and then requires it for the login and the
data channel: a plain-text login is refused.

--corta-apos N drops the link (data and control connections) once N bytes of an upload
have arrived, as a line that goes down mid-transfer; what arrived stays on disk.
"""
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def le_credenciais(caminho):
    st = os.stat(caminho)
    if st.st_mode & 0o077:
        sys.exit("ftp-server: %s pode ser lido por outros usuarios; recusado" % caminho)
    with open(caminho, encoding="utf-8") as f:
        linhas = f.read().split("\n")
    if len(linhas) < 2 or not linhas[0] or not linhas[1]:
        sys.exit("ftp-server: %s precisa de usuario e senha, uma linha cada" % caminho)
    return linhas[0], linhas[1]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--credenciais", required=True)
    ap.add_argument("--home", required=True)
    ap.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    ap.add_argument("--corta-apos", type=int, default=None)
    args = ap.parse_args()
    usuario, senha = le_credenciais(args.credenciais)

    logging.basicConfig(level=logging.ERROR)
    os.makedirs(args.home, exist_ok=True)
    auth = DummyAuthorizer()
    auth.add_user(usuario, senha, args.home, perm="elradfmwMT")

    handler = FTPHandler
    dtp = DTPHandler
    if args.tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class TLSDadosAntes(TLS_DTPHandler):
            # libcurl starts the data channel's TLS handshake as soon as it connects,
            # before it sends STOR; pyftpdlib's data handler reads nothing until a transfer
            # command came and closes a connection that speaks first. Let the handshake
            # run in the meantime.
            def readable(self):
                if self._ssl_accepting:
                    return True
                return super().readable()

        handler = TLS_FTPHandler
        dtp = TLSDadosAntes
        handler.certfile = args.tls[0]
        handler.keyfile = args.tls[1]
        handler.tls_control_required = True
        handler.tls_data_required = True
    if args.corta_apos is not None:
        limite = args.corta_apos

        class DTPQueCai(dtp):
            # pyftpdlib reads through handle_read_event (an alias of its handle_read).
            def handle_read_event(self):
                super().handle_read_event()
                if self.receive and self.tot_bytes_received >= limite and self.file_obj is not None:
                    self.file_obj.flush()
                    cmd = self.cmd_channel
                    self.close()
                    cmd.close()

        dtp = DTPQueCai
    handler.dtp_handler = dtp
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
