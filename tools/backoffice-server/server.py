#!/usr/bin/python3
"""Back-office stand-in for the checkout terminal: named events over HTTP(S).

Speaks the protocol of docs/backoffice-protocol.md on the five service paths
(and at the path root, for terminals in DEBUG mode), with basic
authentication, tokens, the server clock, the master-data loads, the customer
balance and comanda lookup, served from a data folder (see gerador.py).

    /usr/bin/python3 server.py [--host 127.0.0.1] [--port 55407] [--data DIR]
        [--tls-cert F --tls-key F] [--control] [--clock yyyymmddhhnnss]
        [--fault NAME[=VALUE][@EVENT]] ... [--prepare]

Only the standard library is used. The first line printed on stdout is
"PORTA <n>" once the server listens (port 0 picks a free one).
"""
import argparse
import base64
import datetime
import gzip
import hmac
import http.server
import json
import os
import re
import secrets
import shutil
import signal
import socket
import ssl
import sys
import tempfile
import threading
import time

import transferencia

SERVICOS = {
    "/tavri/ZrbLogin.cgi": {"LoginIOT", "Logout", "Servidor"},
    "/tavri/ZrbCargas.cgi": {"ProdutosCargaInicialPDV", "ICMSCargaInicialPDV", "UnidadesCargaInicialPDV",
                             "ClientesCargaInicialPDV", "UsuariosCargaInicialPDV", "CartoesCargaInicialPDV",
                             "MotivosCargaInicialPDV", "ProdutosCargaInicialPDVJA", "Servidor"},
    "/tavri/ZrbSistema.cgi": {"Servidor"},
    "/tavri/ZrbClientes.cgi": {"ClientesSaldoCC", "Servidor"},
    "/tavri/ZrbComanda.cgi": {"ComandaPDV", "Servidor"},
    "/tavri/ZrbTransf.cgi": {"MovimentoPDV", "ResumoPDV", "Servidor"},
}
TODOS = set().union(*SERVICOS.values())

CARGAS = {
    "ProdutosCargaInicialPDV": "produtos", "ICMSCargaInicialPDV": "icms", "UnidadesCargaInicialPDV": "unidades",
    "ClientesCargaInicialPDV": "clientes", "UsuariosCargaInicialPDV": "usuarios",
    "CartoesCargaInicialPDV": "cartoes", "MotivosCargaInicialPDV": "motivos",
}

# Fault switches (command line --fault, or POST /__control):
FALHAS = {
    "lento": "answer after VALUE milliseconds",
    "http": "answer with HTTP status VALUE (default 500)",
    "credenciais": "refuse every credential (401)",
    "resultado": "answer VALUE as the result instead of OK (and as \"Result\")",
    "aspas": "answer the result in double quotes (\"OK\")",
    "malformado": "answer a body that is not JSON",
    "truncado": "announce the whole body, send half of it and close",
    "sem-campo": "leave field VALUE out of every dataset",
    "token-vazio": "log in with an empty token",
    "ordem-invertida": "send the dataset of a load before its \"Result\" (a malformed answer)",
    "bruto": "answer VALUE as the call's own result text, leaving \"Result\" of the loads at OK",
}

UTF8_NAO_ASCII = re.compile(r"[^\x00-\x7f]")


def escapa_ascii(texto):
    """JSON text with every non-ASCII character as \\uXXXX (the encoded form)."""
    def um(m):
        c = ord(m.group())
        if c < 0x10000:
            return "\\u%04x" % c
        c -= 0x10000
        return "\\u%04x\\u%04x" % (0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF))
    return UTF8_NAO_ASCII.sub(um, texto)


class Estado:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.tokens = {}
        self.logins = 0
        self.logouts = 0
        self.requisicoes = 0
        self.ultimo = None
        self.por_evento = {}
        self.concluidas = []
        self.falhas = {}
        for f in args.fault or []:
            self.define_falha(*self.le_falha(f))
        self.usuario = args.user
        self.senha = args.password
        self.cache = args.cache or tempfile.mkdtemp(prefix="zrb-bo-cache-")
        os.makedirs(self.cache, exist_ok=True)
        self.cache_lock = threading.Lock()
        # The terminals' movement (transferencia.py): a file of its own, kept across restarts
        # when given.
        self.movimento = transferencia.Movimento(
            args.movimento or os.path.join(self.cache, "movimento.db"))

    @staticmethod
    def le_falha(texto):
        evento = None
        if "@" in texto:
            texto, evento = texto.split("@", 1)
        nome, _, valor = texto.partition("=")
        return nome, valor, evento

    def define_falha(self, nome, valor="", evento=None):
        if nome not in FALHAS:
            raise ValueError("falha desconhecida: " + nome)
        self.falhas[nome] = {"value": valor, "event": evento}

    def falha(self, nome, evento):
        f = self.falhas.get(nome)
        if f is None or (f["event"] and f["event"] != evento):
            return None
        return f["value"]

    # -- datasets ------------------------------------------------------------
    def arquivo_dados(self, nome):
        return os.path.join(self.args.data, nome + ".jsonl")

    def corpo_carga(self, nome, sem_campo, comprimido):
        """Path of the cached answer body of a load (built once per data file)."""
        fonte = self.arquivo_dados(nome)
        marca = "%d-%d" % (os.stat(fonte).st_mtime_ns, os.stat(fonte).st_size)
        base = os.path.join(self.cache, "%s-%s%s.json" % (nome, marca, "-sem-" + sem_campo if sem_campo else ""))
        with self.cache_lock:
            if not os.path.exists(base):
                self._monta_corpo(fonte, base, sem_campo)
            if not comprimido:
                return base
            gz = base + ".gz"
            if not os.path.exists(gz):
                tmp = gz + ".tmp"
                with open(base, "rb") as e, gzip.open(tmp, "wb", compresslevel=1) as s:
                    shutil.copyfileobj(e, s, 1 << 20)
                os.replace(tmp, gz)
            return gz

    @staticmethod
    def _monta_corpo(fonte, destino, sem_campo):
        with open(fonte, encoding="utf-8") as f:
            total = sum(1 for _ in f) - 1
        tmp = destino + ".tmp"
        with open(fonte, encoding="utf-8") as f, open(tmp, "w", encoding="ascii") as s:
            cab = json.loads(f.readline())
            campos = cab["fields"]
            fora = None
            if sem_campo:
                nomes = [c["name"].lower() for c in campos]
                if sem_campo.lower() in nomes:
                    fora = nomes.index(sem_campo.lower())
                    campos = campos[:fora] + campos[fora + 1:]
            s.write('{"result":"OK","params":[{"name":"Result","kind":"string","encoded":true,"value":"OK"},'
                    '{"name":"lista","kind":"dataset","encoded":true,"value":{"fields":')
            s.write(json.dumps(campos, separators=(",", ":")))
            s.write(',"count":%d,"rows":[' % total)
            primeira = True
            for linha in f:
                linha = linha.strip()
                if not linha:
                    continue
                if fora is not None:
                    r = json.loads(linha)
                    del r[fora]
                    linha = json.dumps(r, separators=(",", ":"))
                else:
                    linha = escapa_ascii(linha)
                s.write(("\n" if primeira else ",\n") + linha)
                primeira = False
            s.write("\n]}}]}")
        os.replace(tmp, destino)

    def tabela(self, nome):
        with open(self.arquivo_dados(nome), encoding="utf-8") as f:
            cab = json.loads(f.readline())
            return cab["fields"], [json.loads(l) for l in f if l.strip()]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ZrbBackOffice/1.0"
    estado = None  # set by main()

    def log_message(self, fmt, *args):
        # The request line and status only: never headers (credentials) or bodies.
        if not self.estado.args.quiet:
            sys.stderr.write("%s %s\n" % (self.log_date_time_string(), fmt % args))

    # -- plumbing ---------------------------------------------------------------
    def _envia(self, status, corpo, tipo="application/json; charset=utf-8", extra=None):
        if isinstance(corpo, str):
            corpo = corpo.encode("utf-8")
        gz = "gzip" in self.headers.get("Accept-Encoding", "") and len(corpo) > 512
        if gz:
            corpo = gzip.compress(corpo, 6)
        self.send_response(status)
        self.send_header("Content-Type", tipo)
        if gz:
            self.send_header("Content-Encoding", "gzip")
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(corpo)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        self._escreve(corpo, self._evento)

    def _escreve(self, corpo, evento):
        if self.estado.falha("truncado", evento) is not None:
            corpo = corpo[: len(corpo) // 2]
        try:
            self.wfile.write(corpo)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def _envia_arquivo(self, caminho, comprimido):
        tam = os.path.getsize(caminho)
        self.send_response(200)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        if comprimido:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(tam))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        limite = tam // 2 if self.estado.falha("truncado", self._evento) is not None else tam
        try:
            with open(caminho, "rb") as f:
                enviados = 0
                while enviados < limite:
                    bloco = f.read(min(1 << 20, limite - enviados))
                    if not bloco:
                        break
                    self.wfile.write(bloco)
                    enviados += len(bloco)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def _autorizado(self):
        if self.estado.falhas.get("credenciais") is not None:
            return False
        cab = self.headers.get("Authorization", "")
        if not cab.startswith("Basic "):
            return False
        try:
            usuario, _, senha = base64.b64decode(cab[6:]).decode("utf-8").partition(":")
        except Exception:
            return False
        return hmac.compare_digest(usuario.encode(), self.estado.usuario.encode()) and \
            hmac.compare_digest(senha.encode(), self.estado.senha.encode())

    # -- control endpoint (tests) ----------------------------------------------------
    def do_GET(self):
        self._evento = None
        if self.estado.args.control and self.path.split("?")[0] == "/__control":
            e = self.estado
            with e.lock:
                corpo = {"logins": e.logins, "logouts": e.logouts, "tokens": sorted(e.tokens),
                         "requisicoes": e.requisicoes, "ultimo": e.ultimo, "por_evento": e.por_evento, "concluidas": e.concluidas,
                         "falhas": e.falhas}
            return self._envia(200, json.dumps(corpo, ensure_ascii=False))
        self._envia(404, '{"result":"Recurso inexistente"}')

    def _controle(self, pedido):
        e = self.estado
        with e.lock:
            if pedido.get("reset"):
                e.falhas.clear()
            if "fault" in pedido:
                e.define_falha(pedido["fault"], str(pedido.get("value", "")), pedido.get("event"))
            if "clear" in pedido:
                e.falhas.pop(pedido["clear"], None)
            if "clock" in pedido:
                e.args.clock = pedido["clock"]
        self._envia(200, '{"result":"OK"}')

    # -- events -------------------------------------------------------------------------
    def do_POST(self):
        self._evento = None
        caminho = self.path.split("?")[0]
        try:
            tam = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            tam = 0
        bruto = self.rfile.read(tam) if tam > 0 else b""
        if self.estado.args.control and caminho == "/__control":
            try:
                return self._controle(json.loads(bruto or b"{}"))
            except (ValueError, KeyError) as ex:
                return self._envia(400, json.dumps({"result": str(ex)}))

        servico, _, evento = caminho.rpartition("/")
        self._evento = evento
        permitidos = TODOS if servico == "" else SERVICOS.get(servico)
        if permitidos is None or evento not in permitidos:
            return self._envia(404, json.dumps({"result": "Evento desconhecido: " + caminho}))
        if not self._autorizado():
            return self._envia(401, '{"result":"Acesso negado"}',
                               extra={"WWW-Authenticate": 'Basic realm="ZrbBackOffice"'})
        try:
            pedido = json.loads(bruto.decode("utf-8"))
            params = {p["name"].lower(): p.get("value") for p in pedido.get("params", [])}
        except (ValueError, KeyError, TypeError, AttributeError):
            return self._envia(400, '{"result":"Pedido inválido"}')

        e = self.estado
        with e.lock:
            e.requisicoes += 1
            e.ultimo = {"path": caminho, "event": evento, "welcome": pedido.get("welcome"),
                        "charset": pedido.get("charset"), "mode": pedido.get("mode"),
                        "params": pedido.get("params"), "user_agent": self.headers.get("User-Agent"),
                        "accept_encoding": self.headers.get("Accept-Encoding"), "basic_auth": True}
            e.por_evento[evento] = e.ultimo

        atraso = e.falha("lento", evento)
        if atraso is not None:
            time.sleep(int(atraso or "1000") / 1000.0)
        status = e.falha("http", evento)
        if status is not None:
            return self._envia(int(status or "500"), '{"result":"Erro interno"}')
        if e.falha("malformado", evento) is not None:
            return self._envia(200, '{"result":"OK","params":[{"name":"Token","value":"abc"},,]')

        resultado = e.falha("resultado", evento)
        if resultado is None:
            resultado = "OK"
        if evento in CARGAS:
            return self._carga(evento, params, resultado)
        saida, resultado = getattr(self, "ev_" + evento)(params, resultado)
        if e.falha("aspas", evento) is not None:
            resultado = '"%s"' % resultado
        bruto = e.falha("bruto", evento)
        if bruto is not None:
            resultado = bruto
        corpo = {"result": resultado, "params": saida}
        self._envia(200, escapa_ascii(json.dumps(corpo, ensure_ascii=False, separators=(",", ":"))))

    def _token_valido(self, params):
        t = params.get("token") or ""
        with self.estado.lock:
            return t in self.estado.tokens

    def ev_LoginIOT(self, p, resultado):
        token = "" if self.estado.falha("token-vazio", "LoginIOT") is not None else secrets.token_hex(16)
        with self.estado.lock:
            self.estado.logins += 1
            if token:
                self.estado.tokens[token] = {"identif": p.get("identif"), "sistema": p.get("sistema")}
                # Every token handed out, for tests that look for it where it must not be.
                registro = os.environ.get("ZRB_BO_TOKENS")
                if registro:
                    with open(registro, "a") as f:
                        f.write(token + "\n")
        return [{"name": "Token", "kind": "string", "encoded": True, "value": token}], resultado

    def ev_Logout(self, p, resultado):
        with self.estado.lock:
            self.estado.logouts += 1
            existia = self.estado.tokens.pop(p.get("token") or "", None) is not None
        msg = "Sessão encerrada" if existia else "Token desconhecido"
        return [{"name": "Mensagem", "kind": "string", "encoded": False, "value": msg}], resultado

    def ev_Servidor(self, p, resultado):
        dh = self.estado.args.clock or datetime.datetime.now().strftime("%Y%m%d%H%M%S")
        return [{"name": "DataHora", "kind": "string", "encoded": True, "value": dh},
                {"name": "Versao", "kind": "string", "encoded": True, "value": "1.0.0"}], resultado

    def ev_ProdutosCargaInicialPDVJA(self, p, resultado):
        if not self._token_valido(p):
            return [{"name": "Result", "kind": "string", "value": "Token inválido"}], "Token inválido"
        with self.estado.lock:
            self.estado.concluidas.append(self.estado.tokens[p.get("token")]["identif"])
        return [{"name": "Result", "kind": "string", "encoded": True, "value": resultado}], resultado

    def ev_ClientesSaldoCC(self, p, resultado):
        if not self._token_valido(p):
            resultado = "Token inválido"
        try:
            with open(os.path.join(self.estado.args.data, "saldos.json"), encoding="utf-8") as f:
                saldos = json.load(f)
        except FileNotFoundError:
            saldos = {}
        saldo = saldos.get(str(p.get("cliente")), "0.00")
        return [{"name": "Saldo", "kind": "currency", "encoded": True, "value": float(saldo)}], resultado

    def ev_ComandaPDV(self, p, resultado):
        if not self._token_valido(p):
            resultado = "Token inválido"
        try:
            with open(os.path.join(self.estado.args.data, "comandas.json"), encoding="utf-8") as f:
                comandas = json.load(f)
        except FileNotFoundError:
            comandas = {}
        # Unknown comanda, or one of another branch: order 0, no lines.
        nenhuma = {"pedido": 0, "data": "", "linhas": []}
        c = comandas.get(str(p.get("comanda")), nenhuma)
        if str(c.get("filial", 1)) != str(p.get("filial")):
            c = nenhuma
        # A comanda is taken by the first terminal that looks it up; another terminal is told
        # which one holds it (EmUso) and gets no order and no lines.
        em_uso = 0
        with self.estado.lock:
            ident = (self.estado.tokens.get(p.get("token") or "") or {}).get("identif") or ""
            pdv = re.search(r"<PDV>(\d+)", ident)
            pdv = int(pdv.group(1)) if pdv else 0
            if c["pedido"] and pdv:
                tomadas = self.estado.__dict__.setdefault("comandas_tomadas", {})
                dono = tomadas.setdefault((str(p.get("filial")), str(p.get("comanda"))), pdv)
                if dono != pdv:
                    em_uso, c = dono, nenhuma
        campos = [{"name": n, "type": t, "size": 0} for n, t in (
            ("OrcSeq", "integer"), ("OrcQtd", "float"), ("PreDsc", "string"), ("OrcEmb", "string"),
            ("OrcEmbQtd", "integer"), ("OrcVnd", "currency"), ("OrcTot", "currency"), ("PreCba", "largeint"))]
        fora = self.estado.falha("sem-campo", "ComandaPDV")
        if fora:
            campos = [c_ for c_ in campos if c_["name"].lower() != fora.lower()]
        linhas = [[l[c_["name"]] for c_ in campos] for l in c["linhas"]]
        return [{"name": "Result", "kind": "string", "encoded": True, "value": resultado},
                {"name": "Pedido", "kind": "integer", "encoded": True, "value": c["pedido"]},
                {"name": "Data", "kind": "string", "encoded": True, "value": c["data"]},
                {"name": "EmUso", "kind": "integer", "encoded": True, "value": em_uso},
                {"name": "lista", "kind": "dataset", "encoded": True,
                 "value": {"fields": campos, "count": len(linhas), "rows": linhas}}], resultado

    # -- the transfer program's events (transferencia.py) ---------------------------------
    def ev_MovimentoPDV(self, p, resultado):
        campos = [{"name": n, "type": t, "size": 0} for n, t in (
            ("Conjunto", "string"), ("Linha", "integer"), ("Situacao", "string"), ("Motivo", "string"))]
        if not self._token_valido(p):
            resultado = "Token inválido"
        recibos = []
        if resultado == "OK":
            try:
                recibos = self.estado.movimento.recebe(p.get("filial"), p)
            except ValueError as ex:
                resultado = "Pedido inválido: %s" % ex
        return [{"name": "Result", "kind": "string", "encoded": True, "value": resultado},
                {"name": "Recibos", "kind": "dataset", "encoded": True,
                 "value": {"fields": campos, "count": len(recibos), "rows": [list(r) for r in recibos]}}], resultado

    def ev_ResumoPDV(self, p, resultado):
        if not self._token_valido(p):
            resultado = "Token inválido"
        resumo = {}
        if resultado == "OK":
            try:
                pdv = p.get("pdv")
                resumo = self.estado.movimento.resumo(int(p.get("filial")), int(pdv) if pdv else None,
                                                      p.get("dha") or "")
            except (TypeError, ValueError) as ex:
                resultado = "Pedido inválido: %s" % ex
        return [{"name": "Result", "kind": "string", "encoded": True, "value": resultado},
                {"name": "Resumo", "kind": "string", "encoded": True,
                 "value": json.dumps(resumo, ensure_ascii=False, sort_keys=True)}], resultado

    def _carga(self, evento, params, resultado):
        e = self.estado
        if not self._token_valido(params):
            resultado = "Token inválido"
        if e.falha("ordem-invertida", evento) is not None:
            campos, linhas = e.tabela(CARGAS[evento])
            corpo = {"result": "OK", "params": [{"name": "lista", "kind": "dataset", "encoded": True,
                                                 "value": {"fields": campos, "count": len(linhas), "rows": linhas}},
                                                {"name": "Result", "kind": "string", "encoded": True, "value": "OK"}]}
            return self._envia(200, escapa_ascii(json.dumps(corpo, ensure_ascii=False)))
        bruto = e.falha("bruto", evento)
        if bruto is not None and resultado == "OK":
            campos, linhas = e.tabela(CARGAS[evento])
            corpo = {"result": bruto, "params": [{"name": "Result", "kind": "string", "encoded": True, "value": "OK"},
                                                 {"name": "lista", "kind": "dataset", "encoded": True,
                                                  "value": {"fields": campos, "count": len(linhas), "rows": linhas}}]}
            return self._envia(200, escapa_ascii(json.dumps(corpo, ensure_ascii=False)))
        if resultado != "OK" or e.falha("aspas", evento) is not None:
            r = '"%s"' % resultado if e.falha("aspas", evento) is not None else resultado
            corpo = {"result": r, "params": [{"name": "Result", "kind": "string", "encoded": True, "value": r},
                                             {"name": "lista", "kind": "dataset", "encoded": True,
                                              "value": {"fields": [], "count": 0, "rows": []}}]}
            return self._envia(200, escapa_ascii(json.dumps(corpo, ensure_ascii=False)))
        comprimido = "gzip" in self.headers.get("Accept-Encoding", "")
        caminho = e.corpo_carga(CARGAS[evento], e.falha("sem-campo", evento), comprimido)
        self._envia_arquivo(caminho, comprimido)


class Servidor(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, endereco, handler, contexto=None):
        self.address_family = socket.AF_INET6 if ":" in endereco[0] else socket.AF_INET
        self.contexto = contexto
        super().__init__(endereco, handler)

    def get_request(self):
        sock, addr = super().get_request()
        if self.contexto:
            sock.settimeout(30)
            try:
                sock = self.contexto.wrap_socket(sock, server_side=True)
            except (ssl.SSLError, OSError):
                sock.close()
                raise
        return sock, addr

    def handle_error(self, request, client_address):
        pass  # a client that hung up is not news


def main():
    ap = argparse.ArgumentParser(description="Back-office stand-in for the checkout terminal.")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=55407)
    ap.add_argument("--data", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "data"))
    ap.add_argument("--cache", help="folder for prepared answer bodies (default: a temporary folder)")
    ap.add_argument("--user", default=os.environ.get("ZRB_BO_USUARIO", "RplRkkt"))
    ap.add_argument("--password", default=os.environ.get("ZRB_BO_SENHA", "*Kep402913@"))
    ap.add_argument("--tls-cert")
    ap.add_argument("--tls-key")
    ap.add_argument("--control", action="store_true", help="enable GET/POST /__control (tests)")
    ap.add_argument("--clock", help="fixed server date-time yyyymmddhhnnss (default: now)")
    ap.add_argument("--fault", action="append", metavar="NAME[=VALUE][@EVENT]",
                    help="; ".join("%s: %s" % kv for kv in FALHAS.items()))
    ap.add_argument("--movimento", help="SQLite file of the terminals' transferred movement "
                                        "(default: a file in the cache folder)")
    ap.add_argument("--prepare", action="store_true", help="prepare the load answers before listening")
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    Handler.estado = Estado(args)
    srv = None
    try:
        contexto = None
        if args.tls_cert:
            contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            contexto.load_cert_chain(args.tls_cert, args.tls_key)
        if args.prepare:
            for nome in CARGAS.values():
                if os.path.exists(Handler.estado.arquivo_dados(nome)):
                    Handler.estado.corpo_carga(nome, None, True)
        srv = Servidor((args.host, args.port), Handler, contexto)
        print("PORTA %d" % srv.server_address[1], flush=True)
        srv.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        if srv is not None:
            srv.server_close()
        if not args.cache:
            shutil.rmtree(Handler.estado.cache, ignore_errors=True)


if __name__ == "__main__":
    main()
