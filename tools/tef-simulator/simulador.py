#!/usr/bin/python3
"""Payment-manager simulator for the terminal's card payments by file exchange.

Watches the request folder for "IntPos.001", acknowledges each request with
"IntPos.Sts" in the answer folder and answers with "IntPos.001" there, as a
"TEF Dial" / "TEF Discado" manager does. Every file is written under a temporary
name and renamed.

Commands: ATV (status only), CRT (card sale), ADM (administrative menu),
CNC (cancel a confirmed sale: a transaction of its own, pending until confirmed), CNF / NCN
(confirm / undo a pending one; status only).

The ledger (--registro, JSON) keeps every transaction with its state
(pendente, confirmada, desfeita, cancelada): what a card was really charged.

Faults, read from the control file (--controle, JSON) at every request, so a test
can switch them while the simulator runs:
  {"modo": "aprova"}                      approve (default)
  {"modo": "nega", "mensagem": "..."}     deny with an operator message
  {"cnc": "nega"}                         deny cancellations only
  {"modo": "mudo"}                        take the request, never acknowledge it
  {"modo": "morre"}                       acknowledge, then die before answering
  {"modo": "outro_id"}                    first an answer of another operation, then the true one
  {"modo": "lixo"}                        answer with garbage lines among the fields
  {"atraso_ms": 300}                      slow: wait before the status and before the answer
  {"saque": "20,00"}                      cash-back on the approval
  {"adm": "reimpressao"}                  what the administrative menu does
"Not running" is simply not starting it.
"""
import argparse
import json
import os
import sys
import time


def le_intpos(texto):
    campos = []
    completo = False
    for linha in texto.splitlines():
        if "=" not in linha:
            continue
        chave, valor = linha.split("=", 1)
        chave = chave.strip()
        if valor.startswith(" "):
            valor = valor[1:]
        if chave == "999-999":
            completo = True
            break
        campos.append((chave, valor.rstrip("\r")))
    return (dict(campos) if completo else None), campos


def grava(pasta, nome, campos, lixo=False):
    linhas = []
    for i, (k, v) in enumerate(campos):
        if lixo and i % 3 == 1:
            linhas.append("lixo sem sentido %d" % i)
            linhas.append("12-34 = curto")
        linhas.append("%s = %s" % (k, v))
    linhas.append("999-999 = 0")
    tmp = os.path.join(pasta, nome + ".tmp")
    with open(tmp, "w", encoding="latin-1", newline="") as f:
        f.write("\r\n".join(linhas) + "\r\n")
        f.flush()
        os.fsync(f.fileno())
    os.rename(tmp, os.path.join(pasta, nome))


class Simulador:
    def __init__(self, a):
        self.req = a.req
        self.resp = a.resp
        self.controle = a.controle
        self.registro = a.registro
        self.centavos = a.formato == "centavos"
        self.rede = a.rede
        self.nsu = int(time.time()) % 100000 * 10
        self.transacoes = {}
        if self.registro and os.path.exists(self.registro):
            with open(self.registro) as f:
                self.transacoes = json.load(f).get("transacoes", {})
            for t in self.transacoes.values():
                self.nsu = max(self.nsu, int(t["nsu"]))

    def cfg(self):
        if self.controle and os.path.exists(self.controle):
            try:
                with open(self.controle) as f:
                    return json.load(f)
            except (OSError, ValueError):
                pass
        return {}

    def salva(self):
        if not self.registro:
            return
        tmp = self.registro + ".tmp"
        with open(tmp, "w") as f:
            json.dump({"transacoes": self.transacoes}, f, indent=1)
            f.flush()
            os.fsync(f.fileno())
        os.rename(tmp, self.registro)

    def valor(self, texto):
        texto = texto.strip()
        if "," in texto:
            i, d = texto.split(",", 1)
            return int(i) * 100 + int((d + "00")[:2])
        return int(texto) if self.centavos else int(texto) * 100

    def texto_valor(self, centavos):
        if self.centavos:
            return str(centavos)
        return "%d,%02d" % (centavos // 100, centavos % 100)

    def status(self, pedido):
        grava(self.resp, "IntPos.Sts", [("000-000", pedido.get("000-000", "")),
                                         ("001-000", pedido.get("001-000", ""))])

    def comprovante(self, titulo, linhas):
        corpo = ["", "      %s" % titulo, ""] + linhas + ["", "   RECONHECO E PAGAREI A IMPORTANCIA",
                                                           "   ACIMA", "", "   ________________________", ""]
        r = [("028-000", str(len(corpo)))]
        for i, l in enumerate(corpo, 1):
            r.append(("029-%03d" % i, l))
        return r

    def responde(self, pedido, cfg):
        cmd = pedido.get("000-000", "")
        ident = pedido.get("001-000", "")
        base = [("000-000", cmd), ("001-000", ident)]
        if cmd == "CRT":
            centavos = self.valor(pedido.get("003-000", "0"))
            if cfg.get("modo") == "nega":
                return base + [("002-000", pedido.get("002-000", "")), ("003-000", pedido.get("003-000", "")),
                               ("009-000", "FF"),
                               ("030-000", cfg.get("mensagem", "TRANSACAO NEGADA"))]
            self.nsu += 1
            nsu = "%06d" % self.nsu
            fin = "%s%s" % (time.strftime("%d%m%y%H%M%S"), nsu)
            agora = time.localtime()
            r = base + [("002-000", pedido.get("002-000", "")),
                        ("003-000", self.texto_valor(centavos)),
                        ("009-000", "0"), ("010-000", self.rede), ("011-000", "10"),
                        ("012-000", nsu), ("013-000", "A%05d" % (self.nsu % 100000)),
                        ("014-000", "0001"), ("017-000", "0"), ("018-000", "1"),
                        ("022-000", time.strftime("%d%m%Y", agora)), ("023-000", time.strftime("%H%M%S", agora)),
                        ("027-000", fin), ("040-000", "ADMINISTRADORA SIMULADA")]
            if cfg.get("saque"):
                r.append(("708-000", cfg["saque"]))
            r += self.comprovante("COMPROVANTE DE VENDA", [
                "   REDE: %s" % self.rede, "   NSU: %s  AUT: A%05d" % (nsu, self.nsu % 100000),
                "   DOC: %s" % pedido.get("002-000", ""),
                "   VALOR: R$ %d,%02d" % (centavos // 100, centavos % 100)])
            r.append(("030-000", "TRANSACAO APROVADA"))
            self.transacoes[nsu] = {"nsu": nsu, "id": ident, "valor": centavos, "estado": "pendente",
                                    "finalizacao": fin, "doc": pedido.get("002-000", "")}
            self.salva()
            return r
        if cmd == "ADM":
            opcao = cfg.get("adm", "reimpressao")
            if opcao == "nenhuma":
                return base + [("009-000", "FF"), ("030-000", "OPERACAO CANCELADA")]
            self.nsu += 1
            nsu = "%06d" % self.nsu
            fin = "ADM%06d" % self.nsu
            self.transacoes[nsu] = {"nsu": nsu, "id": ident, "valor": 0, "estado": "pendente",
                                    "finalizacao": fin, "doc": "", "adm": opcao}
            self.salva()
            return base + [("009-000", "0"), ("010-000", self.rede), ("012-000", nsu), ("027-000", fin)] + \
                self.comprovante("ADMINISTRATIVO - %s" % opcao.upper(), ["   NSU: %s" % nsu]) + \
                [("030-000", "OPERACAO ADMINISTRATIVA CONCLUIDA")]
        if cmd == "CNC":
            nsu = pedido.get("012-000", "")
            t = self.transacoes.get(nsu)
            if cfg.get("modo") == "nega" or cfg.get("cnc") == "nega":
                return base + [("009-000", "FF"), ("030-000", cfg.get("mensagem", "CANCELAMENTO NEGADO"))]
            if not t or t["estado"] != "confirmada":
                return base + [("009-000", "FF"), ("030-000", "TRANSACAO NAO ENCONTRADA")]
            # The cancellation is a transaction of its own, with its NSU, pending until the
            # terminal confirms it (CNF): only then is the original sale cancelled.
            self.nsu += 1
            cnsu = "%06d" % self.nsu
            fin = "CNC%s%s" % (time.strftime("%d%m%y%H%M%S"), cnsu)
            self.transacoes[cnsu] = {"nsu": cnsu, "id": ident, "valor": 0, "estado": "pendente",
                                     "finalizacao": fin, "doc": "", "cancela": nsu}
            self.salva()
            return base + [("003-000", self.texto_valor(t["valor"])), ("009-000", "0"), ("010-000", self.rede),
                           ("012-000", cnsu), ("027-000", fin)] + \
                self.comprovante("CANCELAMENTO", ["   NSU ORIGINAL: %s" % nsu, "   NSU: %s" % cnsu]) + \
                [("030-000", "CANCELAMENTO APROVADO")]
        return base + [("009-000", "FF"), ("030-000", "OPERACAO NAO SUPORTADA")]

    def finaliza(self, pedido, estado):
        nsu = pedido.get("012-000", "")
        t = self.transacoes.get(nsu)
        if t and t["estado"] == "pendente" and t["finalizacao"] == pedido.get("027-000", ""):
            t["estado"] = estado
            original = self.transacoes.get(t.get("cancela", ""))
            if original and estado == "confirmada":
                original["estado"] = "cancelada"
            self.salva()

    def atende(self, pedido):
        cfg = self.cfg()
        modo = cfg.get("modo", "aprova")
        atraso = cfg.get("atraso_ms", 0) / 1000.0
        cmd = pedido.get("000-000", "")
        if modo == "mudo":
            return
        if atraso:
            time.sleep(atraso)
        if cmd in ("CNF", "NCN"):
            # The ledger first: once the terminal sees the status, what it asked for is done.
            self.finaliza(pedido, "confirmada" if cmd == "CNF" else "desfeita")
            self.status(pedido)
            return
        self.status(pedido)
        if cmd in ("ATV",):
            return
        if modo == "morre":
            os._exit(3)
        if atraso:
            time.sleep(atraso)
        resposta = self.responde(pedido, cfg)
        if modo == "outro_id":
            outro = [("000-000", cmd), ("001-000", str(int(pedido.get("001-000", "0") or 0) + 777)),
                     ("009-000", "0"), ("012-000", "999999"), ("027-000", "VELHA")]
            grava(self.resp, "IntPos.001", outro)
            fim = time.time() + 1.0
            while os.path.exists(os.path.join(self.resp, "IntPos.001")) and time.time() < fim:
                time.sleep(0.002)
        grava(self.resp, "IntPos.001", resposta, lixo=(modo == "lixo"))

    def roda(self):
        pedido_arq = os.path.join(self.req, "IntPos.001")
        while True:
            if os.path.exists(pedido_arq):
                try:
                    with open(pedido_arq, encoding="latin-1") as f:
                        texto = f.read()
                except OSError:
                    texto = ""
                pedido, _ = le_intpos(texto)
                if pedido is not None:
                    os.remove(pedido_arq)
                    self.atende(pedido)
                    continue
            time.sleep(0.001)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--req", required=True, help="request folder (the terminal writes IntPos.001 here)")
    p.add_argument("--resp", required=True, help="answer folder (IntPos.Sts and IntPos.001)")
    p.add_argument("--formato", choices=["centavos", "virgula"], default="centavos", help="amount format")
    p.add_argument("--controle", help="JSON file of fault switches, read at every request")
    p.add_argument("--registro", help="JSON ledger of the transactions")
    p.add_argument("--rede", default="REDE SIMULADA", help="network name in the answers")
    p.add_argument("--pronto", help="file created once the simulator watches the folder")
    a = p.parse_args()
    os.makedirs(a.req, exist_ok=True)
    os.makedirs(a.resp, exist_ok=True)
    sys.stdout.write("tef-simulator: %s -> %s\n" % (a.req, a.resp))
    sys.stdout.flush()
    sim = Simulador(a)
    if a.pronto:
        open(a.pronto, "w").close()
    sim.roda()


if __name__ == "__main__":
    main()
