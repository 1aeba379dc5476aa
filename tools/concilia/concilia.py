#!/usr/bin/python3
"""Reconciles a terminal with its back office (and with the SEFAZ stand-in): for every cash
session of the terminal, what its own records say against what the back office holds
(event ResumoPDV, docs/backoffice-protocol.md): sales counted once, every total equal to the
cent, cancellations, cash movements, receipts on account, fiscal documents by model. With
--sefaz, every NFC-e the terminal holds as authorised must be at SEFAZ (GET /__control of
tools/sefaz-server).

    concilia.py [--raiz DIR] [--dha yyyymmddhhnnss] [--sefaz http://127.0.0.1:PORT]
                [--movimento FILE]

With --movimento (the back-office stand-in's SQLite file of the movement, on the same
machine), every sale is also compared one by one (header total and state, the sum of its
tenders), so a difference names the sale.

The installation is DIR, else TAVRI_PDV_ROOT, else ~/tavri/pdv; the back office is its
config.ini [SERVER] (PRIMARIO, PORTA, PROTOCOLO, USUARIO, SENHA, DEBUG, VERIFICA CERTIFICADO,
CERTIFICADO CA). Credentials that config.ini leaves to the terminal's built-in account come
from ZRB_BO_USUARIO / ZRB_BO_SENHA: this tool holds no password of its own and prints none.

Exit status: 0 everything agrees, 1 a difference (printed), 2 the check could not be made.
Debian's python3, standard library only.
"""
import argparse
import base64
import configparser
import json
import os
import sqlite3
import ssl
import sys
import urllib.request

CAIXA = ("INI", "FIM", "SAN", "SUP", "DEV")


def le_config(raiz):
    cp = configparser.ConfigParser(strict=False, interpolation=None, comment_prefixes=(";", "#"))
    cp.optionxform = str.upper
    try:
        with open(os.path.join(raiz, "dat", "config.ini"), encoding="latin-1") as f:
            cp.read_file(f)
    except FileNotFoundError:
        pass

    def v(sec, key, padrao=""):
        for s in cp.sections():
            if s.upper() == sec and key in cp[s]:
                return cp[s][key].strip()
        return padrao
    return v


def resumo_local(db, pdv, dha):
    """The same summary as the back office's ResumoPDV, from the terminal's own tables."""
    cab = {r[0]: r for r in db.execute(
        "select PagTrn,PagTip,PagDev,PagTot from cdcup00c where PagPdv=? and PagDHA=? "
        "and (PagDev<>'-' or (PagTip='R' and PagTot<>0))", (pdv, dha))}
    vendas = sum(1 for r in cab.values() if r[1] == "V" and r[2] != "S")
    total = round(sum(float(r[3] or 0) for r in cab.values() if r[1] == "V" and r[2] != "S"), 2)
    canceladas = sum(1 for r in cab.values() if r[1] == "V" and r[2] == "S")
    recebimentos = sum(1 for r in cab.values() if r[1] == "R")
    pagamentos, movimentos = {}, {}
    for trn, esp, val, dev in db.execute(
            "select PagTrn,PagEsp,PagVal,PagDev from cdpag000 where PagPdv=? and PagDHA=?", (pdv, dha)):
        val = float(val or 0)
        if esp in CAIXA:
            m = movimentos.setdefault(esp, {"quantidade": 0, "total": 0.0})
        else:
            c = cab.get(trn)
            if c is None or dev == "S" or c[2] == "S":
                continue
            m = pagamentos.setdefault(esp, {"quantidade": 0, "total": 0.0})
        m["quantidade"] += 1
        m["total"] = round(m["total"] + val, 2)
    documentos = {}
    for (chave,) in db.execute("select CupChv from cdcup00x where CupPdv=? and CupDHA=?", (pdv, dha)):
        chave = chave or ""
        modelo = "NFC-e" if chave[20:22] == "65" else ("CF-e" if chave[20:22] == "59" else "outro")
        documentos[modelo] = documentos.get(modelo, 0) + 1
    canc = db.execute("select count(*) from cdcup00xc where CupPdv=? and CupDHA=?", (pdv, dha)).fetchone()[0]
    estados, cartoes, comandas = estados_cartoes_comandas(db, cab, pdv, dha)
    return {"vendas": vendas, "total_vendas": total, "canceladas": canceladas, "recebimentos": recebimentos,
            "pagamentos": pagamentos, "movimentos": movimentos, "documentos": documentos,
            "documentos_cancelados": canc, "estados": estados, "cartoes": cartoes, "comandas": comandas}


def estados_cartoes_comandas(db, cab, pdv, dha):
    """The sales by the state of their fiscal document (PagSta), and the card transactions
    (cdtef000) and comandas (tmcom000) of the sales not cancelled."""
    estados = {}
    for trn, sta in db.execute("select PagTrn,PagSta from cdcup00c where PagPdv=? and PagDHA=?", (pdv, dha)):
        if trn in cab and cab[trn][1] == "V":
            sta = sta or "-"
            estados[sta] = estados.get(sta, 0) + 1
    vivas = {trn for trn, r in cab.items() if r[2] != "S"}
    cartoes = {"quantidade": 0, "total": 0.0}
    for trn, tot in db.execute("select TefTrn,TefTot from cdtef000 where TefDHA=?", (dha,)):
        if trn in vivas:
            cartoes["quantidade"] += 1
            cartoes["total"] = round(cartoes["total"] + float(tot or 0), 2)
    comandas = sum(1 for (trn,) in db.execute("select CupTrn from tmcom000 where ComPdv=? and CupDHA=?", (pdv, dha))
                   if trn in vivas)
    return estados, cartoes, comandas


class Retaguarda:
    def __init__(self, cfg):
        host = cfg("SERVER", "PRIMARIO", "LocalHost")
        caminho = "/tavri"
        if cfg("SERVER", "DEBUG", "NAO")[:1] == "S":
            host, caminho = "LocalHost", ""
        prot = cfg("SERVER", "PROTOCOLO", "http").lower()
        self.base = "%s://%s:%s%s" % ("https" if prot == "https" else "http", host,
                                      cfg("SERVER", "PORTA", "55407"), caminho)
        self.usuario = cfg("SERVER", "USUARIO") or os.environ.get("ZRB_BO_USUARIO", "")
        self.senha = cfg("SERVER", "SENHA") or os.environ.get("ZRB_BO_SENHA", "")
        if not self.usuario or not self.senha:
            raise RuntimeError("credenciais da retaguarda: [SERVER] USUARIO/SENHA ou ZRB_BO_USUARIO/ZRB_BO_SENHA")
        self.contexto = None
        if prot == "https":
            self.contexto = ssl.create_default_context(cafile=cfg("SERVER", "CERTIFICADO CA") or None)
            if cfg("SERVER", "VERIFICA CERTIFICADO", "S")[:1] in ("N", "n"):
                self.contexto.check_hostname = False
                self.contexto.verify_mode = ssl.CERT_NONE

    def evento(self, servico, nome, params):
        corpo = json.dumps({"event": nome, "mode": "dataware", "welcome": "#ES#JD#SS<%s>" % nome,
                            "charset": "UTF-8", "params": [{"name": k, "direction": "in", "value": v}
                                                           for k, v in params.items()]}).encode()
        cam = self.base + (("/" + servico) if self.base.endswith("/tavri") else "") + "/" + nome
        pedido = urllib.request.Request(cam, data=corpo, headers={"Content-Type": "application/json"})
        cred = base64.b64encode(("%s:%s" % (self.usuario, self.senha)).encode()).decode()
        pedido.add_header("Authorization", "Basic " + cred)
        with urllib.request.urlopen(pedido, timeout=30, context=self.contexto) as r:
            resposta = json.loads(r.read().decode("utf-8"))
        saida = {p["name"]: p.get("value") for p in resposta.get("params", [])}
        if resposta.get("result") != "OK":
            raise RuntimeError("%s: %s" % (nome, resposta.get("result")))
        return saida


def vendas_local(db, pdv, dha):
    """Each transaction of the session as the back office keys it: total, state, tenders."""
    v = {}
    for trn, tip, dev, tot in db.execute(
            "select PagTrn,PagTip,PagDev,PagTot from cdcup00c where PagPdv=? and PagDHA=? "
            "and (PagDev<>'-' or PagTip='R')", (pdv, dha)):
        v[trn] = {"tipo": tip, "cancelada": dev == "S", "total": round(float(tot or 0), 2), "pagamentos": 0.0}
    # The tenders net of the change given back.
    for trn, val in db.execute("select PagTrn,sum(case when PagEsp='TRC' then -PagVal else PagVal end) from cdpag000 "
                               "where PagPdv=? and PagDHA=? and PagDev<>'S' group by PagTrn", (pdv, dha)):
        if trn in v:
            v[trn]["pagamentos"] = round(float(val or 0), 2)
    return v


def vendas_retaguarda(mov, pdv, dha):
    v = {}
    for trn, dados in mov.execute("select trn,dados from registros where conjunto='Cabecalhos' and pdv=? and dha=?",
                                  (pdv, dha)):
        d = json.loads(dados)
        v[trn] = {"tipo": d.get("PagTip"), "cancelada": d.get("PagDev") == "S",
                  "total": round(float(d.get("PagTot") or 0), 2), "pagamentos": 0.0}
    for trn, dados in mov.execute("select trn,dados from registros where conjunto='Pagamentos' and pdv=? and dha=?",
                                  (pdv, dha)):
        d = json.loads(dados)
        if trn in v and d.get("PagDev") != "S":
            val = float(d.get("PagVal") or 0)
            v[trn]["pagamentos"] = round(v[trn]["pagamentos"] + (-val if d.get("PagEsp") == "TRC" else val), 2)
    return v


def compara_vendas(local, remoto):
    dif = []
    for trn in sorted(set(local) | set(remoto)):
        a, b = local.get(trn), remoto.get(trn)
        nome = "venda" if (a or b)["tipo"] == "V" else "transação"
        if a is None:
            dif.append("%s %d: na retaguarda e não no terminal" % (nome, trn))
        elif b is None:
            dif.append("%s %d: no terminal (total %.2f) e não na retaguarda" % (nome, trn, a["total"]))
        elif a != b:
            dif.append("%s %d: terminal %s, retaguarda %s" % (nome, trn, json.dumps(a, sort_keys=True),
                                                               json.dumps(b, sort_keys=True)))
    return dif


def compara(a, b, caminho=""):
    """The differences between two summaries, as lines."""
    dif = []
    for k in sorted(set(a) | set(b)):
        va, vb = a.get(k), b.get(k)
        if isinstance(va, dict) or isinstance(vb, dict):
            dif += compara(va or {}, vb or {}, caminho + k + ".")
        elif va != vb:
            dif.append("%s%s: terminal %s, retaguarda %s" % (caminho, k, va, vb))
    return dif


def main():
    ap = argparse.ArgumentParser(description="Reconciles a terminal with its back office.")
    ap.add_argument("--raiz", default=os.environ.get("TAVRI_PDV_ROOT") or os.path.expanduser("~/tavri/pdv"))
    ap.add_argument("--dha", help="only this cash session")
    ap.add_argument("--sefaz", help="the SEFAZ stand-in's control address, e.g. http://127.0.0.1:55410")
    ap.add_argument("--movimento", help="the back-office stand-in's movement file (SQLite): sale by sale")
    args = ap.parse_args()
    cfg = le_config(args.raiz)
    try:
        filial = int(cfg("SISTEMA", "FILIAL", "1"))
        db = sqlite3.connect("file:%s?mode=ro" % os.path.join(args.raiz, "dat", "tavri.dat"), uri=True, timeout=10)
        sessoes = [r for r in db.execute(
            "select distinct PagPdv,PagDHA from cdpag000 union select distinct PagPdv,PagDHA from cdcup00c "
            "order by 2,1") if not args.dha or r[1] == args.dha]
        bo = Retaguarda(cfg)
        token = bo.evento("ZrbLogin.cgi", "LoginIOT",
                          {"Sistema": "REZARA", "Identif": "<FIL>%03d<PDV>%03d" % (filial, int(cfg("SISTEMA", "PDV", "1")))})["Token"]
        try:
            diferencas = 0
            for pdv, dha in sessoes:
                local = resumo_local(db, pdv, dha)
                remoto = json.loads(bo.evento("ZrbTransf.cgi", "ResumoPDV",
                                              {"Token": token, "Filial": filial, "Pdv": pdv, "DHA": dha})["Resumo"])
                dif = compara(local, remoto)
                if args.movimento:
                    mov = sqlite3.connect("file:%s?mode=ro" % args.movimento, uri=True, timeout=30)
                    try:
                        dif += compara_vendas(vendas_local(db, pdv, dha), vendas_retaguarda(mov, pdv, dha))
                    finally:
                        mov.close()
                print("PDV %s caixa %s: %s" % (pdv, dha, "confere" if not dif else "DIFERENTE"))
                for d in dif:
                    print("  " + d)
                diferencas += len(dif)
        finally:
            bo.evento("ZrbLogin.cgi", "Logout", {"Token": token})
        if args.sefaz:
            with urllib.request.urlopen(args.sefaz.rstrip("/") + "/__control", timeout=30) as r:
                notas = json.loads(r.read().decode("utf-8")).get("notas", {})
            for chave, sta in db.execute(
                    "select x.CupChv,c.PagSta from cdcup00x x join cdcup00c c on c.PagPdv=x.CupPdv and "
                    "c.PagDHA=x.CupDHA and c.PagTrn=x.CupTrn"):
                if (chave or "")[20:22] != "65":
                    continue
                if sta in ("O", "I", "C") and chave not in notas:
                    print("NFC-e %s autorizada no terminal e ausente na SEFAZ" % chave)
                    diferencas += 1
                elif sta in ("F", "H"):
                    print("NFC-e %s em contingência, ainda não enviada" % chave)
    except (OSError, RuntimeError, ValueError, KeyError, sqlite3.Error) as e:
        print("concilia: %s" % e, file=sys.stderr)
        return 2
    return 1 if diferencas else 0


if __name__ == "__main__":
    sys.exit(main())
