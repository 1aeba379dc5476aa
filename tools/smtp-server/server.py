#!/usr/bin/python3
"""SMTP stand-in for the terminal's e-mails: one account, STARTTLS and AUTH required.

Run with Debian's /usr/bin/python3 (python3-aiosmtpd). Listens on loopback; --port 0
takes a free port, printed as "PORTA n" on the first line of standard output once the
server accepts connections.

Every accepted message is kept in --dir as <n>.eml (the bytes received) and <n>.json
(the envelope and what was read back from the message: subject, sender, recipients,
the tree of parts, the HTML text and the attachments, whose bytes go to
<n>-<file name>). Every AUTH attempt is appended to auth.log, with the TLS state of the
session, so a test can tell that nothing was sent in the clear.

--atraso S waits S seconds before accepting each message (a slow server).
--sem-starttls does not offer STARTTLS (and then takes AUTH on the plain connection,
to show whether a client would send its password there).
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def arvore(parte):
    tipo = parte.get_content_type()
    if parte.is_multipart():
        return {"tipo": tipo, "partes": [arvore(p) for p in parte.iter_parts()]}
    return {"tipo": tipo, "arquivo": parte.get_filename(),
            "disposicao": parte.get_content_disposition()}


class Guarda:
    def __init__(self, pasta, atraso):
        self.pasta = pasta
        self.atraso = atraso
        self.n = 0

    async def handle_DATA(self, server, session, envelope):
        if self.atraso > 0:
            await asyncio.sleep(self.atraso)
        self.n += 1
        base = os.path.join(self.pasta, str(self.n))
        bruto = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(bruto)
        msg = email.message_from_bytes(bruto, policy=email.policy.default)
        anexos, html, texto = [], None, None
        for p in msg.walk():
            if p.is_multipart():
                continue
            nome = p.get_filename()
            if nome:
                dados = p.get_payload(decode=True)
                with open(base + "-" + os.path.basename(nome), "wb") as f:
                    f.write(dados)
                anexos.append({"arquivo": nome, "tamanho": len(dados), "tipo": p.get_content_type()})
            elif p.get_content_type() == "text/html":
                html = p.get_content()
            elif p.get_content_type() == "text/plain":
                texto = p.get_content()
        resumo = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None,
            "autenticado": bool(session.authenticated),
            "assunto": str(msg["subject"]),
            "de": str(msg["from"]),
            "para": str(msg["to"]),
            "data": str(msg["date"]),
            # Message-ID as Python's RFC 5322 parser reads it, with what it found wrong.
            "id_mensagem": str(msg["message-id"]) if msg["message-id"] is not None else None,
            "id_mensagem_contagem": len(msg.get_all("message-id") or []),
            "id_mensagem_defeitos": [str(d) for d in getattr(msg["message-id"], "defects", [])],
            "disposicao": msg.get_content_disposition(),
            "estrutura": arvore(msg),
            "html": html,
            "texto": texto,
            "anexos": anexos,
        }
        with open(base + ".json", "w", encoding="utf-8") as f:
            json.dump(resumo, f, ensure_ascii=False)
        return "250 OK"


class Conta:
    def __init__(self, usuario, senha, pasta):
        self.usuario, self.senha, self.pasta = usuario.encode(), senha.encode(), pasta

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == self.usuario \
            and auth_data.password == self.senha
        with open(os.path.join(self.pasta, "auth.log"), "a") as f:
            f.write("%s tls=%s ok=%s\n" % (mechanism, session.ssl is not None, ok))
        return AuthResult(success=ok, handled=False)


def main():
    # aiosmtpd warns about its own deprecated attributes and about AUTH without TLS
    # (which --sem-starttls offers on purpose): noise in the tests.
    warnings.simplefilter("ignore")
    ap = argparse.ArgumentParser()
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    ap.add_argument("--sem-starttls", action="store_true")
    ap.add_argument("--atraso", type=float, default=0.0)
    args = ap.parse_args()
    os.makedirs(args.dir, exist_ok=True)

    kw = dict(hostname="pdv-teste", auth_required=True,
              authenticator=Conta(args.user, args.password, args.dir),
              auth_exclude_mechanism=["CRAM-MD5"])
    if args.sem_starttls or not args.tls:
        kw.update(require_starttls=False, auth_require_tls=False)
    else:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(args.tls[0], args.tls[1])
        kw.update(tls_context=ctx, require_starttls=True, auth_require_tls=True)

    guarda = Guarda(args.dir, args.atraso)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    servidor = loop.run_until_complete(
        loop.create_server(lambda: SMTP(guarda, loop=loop, **kw), host=args.host, port=args.port))
    print("PORTA %d" % servidor.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
