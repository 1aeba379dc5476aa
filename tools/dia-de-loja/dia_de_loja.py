#!/usr/bin/python3
"""A simulated shop day on one machine: N terminals of one branch, each its own installation
(root, terminal number, cash drawer), selling at the same time through the real fiscal core
(tools/pdv-venda --lote), NFC-e authorised by the SEFAZ stand-in, cards through the
payment-manager simulator, the movement sent by the transfer program (TavTrfPDV) to the
back-office stand-in, faults injected on a schedule; at the end everything is reconciled
(tools/concilia) and a report is written (Markdown and a PNG).

    dia_de_loja.py [--build DIR] [--saida DIR] [--terminais 8] [--vendas 10000] [--itens 20000]
                   [--semente 1] [--falha NOME@INICIO[-FIM][:PDV]]... [--falhas ARQUIVO]

Faults (INICIO/FIM: percent of the day's sales of the branch already made):
    sefaz-fora@20-35     the SEFAZ stand-in refuses connections (NFC-e in offline contingency,
                         transmitted later)
    sefaz-lento@40-45    every SEFAZ answer takes 5 s (the terminal's limit is 3 s)
    sefaz-perde@75-78    SEFAZ authorises and loses the answer (the terminal asks again)
    mata@50:2            terminal 2 is killed (SIGKILL) in the middle of a sale and restarted
    bo-fora@60-70        the back office is down (the transfer runs find no one), then back
    tef-mudo@80-85:1     terminal 1's payment manager takes requests and never answers
--falhas reads one fault a line ("#" comments). Without any, none is injected.

Exit status 0 when every check agrees, 1 on a difference (each printed with the terminal and
the sale), 2 when the day could not be run. Debian's python3, standard library only.
"""
import argparse
import json
import os
import random
import secrets
import shutil
import signal
import sqlite3
import statistics
import struct
import subprocess
import sys
import threading
import time
import urllib.request
import zlib

FONTE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PY = "/usr/bin/python3"
CNPJ = "11222333000181"
SENHA_A1 = "1234"
CSC = "0123456789ABCDEF0123456789ABCDEF"
OPERADOR = "03"  # MARIA, of the stand-in's users
FALHAS_CONHECIDAS = ("sefaz-fora", "sefaz-lento", "sefaz-perde", "mata", "bo-fora", "tef-mudo")


def log(*a):
    print(time.strftime("%H:%M:%S"), *a, file=sys.stderr, flush=True)


# ---- configuration files -----------------------------------------------------------------

def poe(ini, secao, chave, valor):
    """The key's line in its section becomes KEY=VALUE (added when missing), as scripts/demo.sh."""
    try:
        with open(ini, encoding="latin-1") as f:
            linhas = f.read().splitlines()
    except FileNotFoundError:
        linhas = []
    saida, dentro, feito = [], False, False
    for l in linhas:
        t = l.strip()
        if t.startswith("["):
            if dentro and not feito:
                saida.append("%s=%s" % (chave, valor))
                feito = True
            dentro = t[1:].split("]")[0].strip().upper() == secao.upper()
            saida.append(l)
            continue
        if dentro and not feito:
            k = t.lstrip(";").strip().split("=", 1)
            if len(k) == 2 and k[0].strip().upper() == chave.upper():
                saida.append("%s=%s" % (chave, valor))
                feito = True
                continue
        saida.append(l)
    if not feito:
        if not dentro:
            saida += ["", "[%s]" % secao]
        saida.append("%s=%s" % (chave, valor))
    with open(ini, "w", encoding="latin-1") as f:
        f.write("\n".join(saida) + "\n")


def inicia_servico(cmd, saida, log_err, chaves, espera=60):
    """Starts a stand-in that prints "CHAVE <port>" lines; answers (process, {chave: port})."""
    out = open(saida, "w")
    p = subprocess.Popen(cmd, stdout=out, stderr=open(log_err, "a"), start_new_session=True)
    fim = time.time() + espera
    portas = {}
    while time.time() < fim and len(portas) < len(chaves):
        time.sleep(0.1)
        if p.poll() is not None:
            raise RuntimeError("%s terminou (%s)" % (cmd[1], log_err))
        with open(saida) as f:
            for l in f:
                w = l.split()
                if len(w) == 2 and w[0] in chaves:
                    portas[w[0]] = int(w[1])
    if len(portas) < len(chaves):
        raise RuntimeError("%s não respondeu (%s)" % (cmd[1], log_err))
    return p, portas


def para(p):
    if p and p.poll() is None:
        p.terminate()
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def controle(url, corpo=None):
    dados = json.dumps(corpo).encode() if corpo is not None else None
    req = urllib.request.Request(url, data=dados, headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=30) as r:
        return json.loads(r.read().decode("utf-8") or "{}")


# ---- the faults --------------------------------------------------------------------------

class Falha:
    def __init__(self, texto):
        self.texto = texto.strip()
        nome, _, resto = self.texto.partition("@")
        if nome not in FALHAS_CONHECIDAS or not resto:
            raise ValueError("falha desconhecida: %s (conhecidas: %s)" % (texto, ", ".join(FALHAS_CONHECIDAS)))
        faixa, _, pdv = resto.partition(":")
        ini, _, fim = faixa.partition("-")
        self.nome = nome
        self.inicio = float(ini)
        self.fim = float(fim) if fim else self.inicio
        self.pdv = int(pdv) if pdv else 0
        self.ativa = False
        self.feita = False
        self.inicio_t = self.fim_t = None
        self.efeito = []

    def __repr__(self):
        return self.texto


# ---- a terminal --------------------------------------------------------------------------

class Terminal:
    def __init__(self, dia, n):
        self.dia = dia
        self.n = n
        self.raiz = os.path.join(dia.saida, "pdv%02d" % n)
        self.tef = os.path.join(self.raiz, "TEF_DIAL")
        self.proc = None
        self.tef_proc = None
        self.vendas = []       # answers of concluded or failed sales
        self.eventos = []      # everything the batch answered
        self.mortes = 0
        self.retomadas = []
        self.transf = []       # (time, exit status)
        self.mata_pendente = False
        self.tentou = set()
        self.esperado_dinheiro = 0.0  # kept by the driver, to declare at the closing
        self.rnd = random.Random(dia.a.semente * 1000 + n)

    # -- the installation --
    def prepara(self, modelo):
        shutil.copytree(modelo, self.raiz)
        ini = os.path.join(self.raiz, "dat", "config.ini")
        poe(ini, "SISTEMA", "PDV", str(self.n))
        os.makedirs(os.path.join(self.tef, "REQ"), exist_ok=True)
        os.makedirs(os.path.join(self.tef, "RESP"), exist_ok=True)
        poe(ini, "TEF", "TIPO", "TEFDIAL")
        poe(ini, "TEF", "PASTA REQ", os.path.join(self.tef, "REQ"))
        poe(ini, "TEF", "PASTA RESP", os.path.join(self.tef, "RESP"))
        poe(ini, "TEF", "TEMPO STATUS", "3")
        poe(ini, "TEF", "TEMPO RESPOSTA", "4")
        self.controle_tef({"modo": "aprova"})

    def controle_tef(self, cfg):
        caminho = os.path.join(self.raiz, "dat", "tef-simulator.json")
        with open(caminho + ".tmp", "w") as f:
            json.dump(cfg, f)
        os.rename(caminho + ".tmp", caminho)

    def inicia_tef(self):
        pronto = os.path.join(self.raiz, "tmp", "tef.pronto")
        os.makedirs(os.path.dirname(pronto), exist_ok=True)
        self.tef_proc = subprocess.Popen(
            [PY, os.path.join(FONTE, "tools/tef-simulator/simulador.py"), "--req", os.path.join(self.tef, "REQ"),
             "--resp", os.path.join(self.tef, "RESP"), "--formato", "centavos",
             "--registro", os.path.join(self.raiz, "log", "tef-simulator.json"),
             "--controle", os.path.join(self.raiz, "dat", "tef-simulator.json"), "--pronto", pronto],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.raiz, "log", "tef.log"), "a"),
            start_new_session=True)
        for _ in range(100):
            if os.path.exists(pronto):
                return
            time.sleep(0.1)
        raise RuntimeError("simulador de TEF do PDV %d não iniciou" % self.n)

    # -- the batch process --
    def abre_processo(self):
        env = dict(os.environ, TAVRI_PDV_ROOT=self.raiz)
        self.proc = subprocess.Popen(
            [self.dia.pdv_venda, "--raiz", self.raiz, "--operador", OPERADOR, "--lote", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(os.path.join(self.raiz, "log", "pdv-venda.err"), "a"),
            text=True, bufsize=1, env=env)

    def le(self):
        linha = self.proc.stdout.readline()
        if not linha:
            return None
        r = json.loads(linha)
        r["t"] = time.time() - self.dia.t0
        r["pdv"] = self.n
        self.eventos.append(r)
        return r

    def comando(self, texto, ate_op=None):
        """Sends a command and reads answers until the one of `ate_op` (default: the command's)."""
        self.proc.stdin.write(texto + "\n")
        self.proc.stdin.flush()
        alvo = ate_op or texto.split()[0]
        while True:
            r = self.le()
            if r is None:
                raise RuntimeError("PDV %d: pdv-venda terminou (log/pdv-venda.err)" % self.n)
            if r["op"] == alvo or r["op"] == "erro":
                return r

    def reinicia(self):
        """After a kill: a new process; it takes up the open sale and issues what is pending."""
        self.abre_processo()
        self.proc.stdin.write("emite\n")
        self.proc.stdin.flush()
        while True:
            r = self.le()
            if r is None:
                raise RuntimeError("PDV %d: pdv-venda não voltou" % self.n)
            if r["op"] == "retomada":
                self.retomadas.append(r)
            if r["op"] == "emite":
                return

    def transfere(self):
        env = dict(os.environ, TAVRI_PDV_ROOT=self.raiz)
        r = subprocess.run([self.dia.trf, "--lote", "200"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL).returncode
        self.transf.append((time.time() - self.dia.t0, r))
        return r

    # -- the day --
    def venda_aleatoria(self, ident):
        rnd = self.rnd
        d = self.dia
        n = max(1, min(40, int(rnd.expovariate(1 / 9.0)) + 1))
        itens = []
        for _ in range(n):
            if rnd.random() < 0.12:
                peso = round(rnd.uniform(0.15, 2.5), 3)
                itens.append("%d:%.3f" % (rnd.choice(d.pesados), 1.005 if peso == 1.0 else peso))
            else:
                itens.append("%d:%d" % (rnd.choice(d.unitarios), rnd.choice((1, 1, 1, 1, 2, 3))))
        palavras = ["venda", ident]
        if rnd.random() < 0.25:
            palavras.append("cpf=%s" % rnd.choice(d.cpfs))
        if n > 3 and rnd.random() < 0.15:
            palavras.append("canc=%d" % rnd.randint(1, n))
        if rnd.random() < 0.08:
            palavras.append("desc=%.2f" % rnd.choice((0.5, 1.0, 2.0)))
        palavras.append("itens=" + ",".join(itens))
        x = rnd.random()
        if x < 0.45:
            pag = "DIN:+%d" % rnd.choice((1, 5, 10, 20, 50))
        elif x < 0.80:
            pag = "TEF:*"
        elif x < 0.92:
            pag = "TEF:%%%d,DIN:+5" % rnd.choice((30, 50, 70))
        else:
            pag = "DIN:%50,TEF:*"
        palavras.append("pag=" + pag)
        recusa = "TEF" in pag and rnd.random() < 0.06
        if self.dia.tef_mudo(self.n) and "TEF" not in pag:
            palavras[-1] = "pag=TEF:*"  # the muted manager gets card sales to not answer
        return " ".join(palavras), recusa

    def dia_todo(self, quantas):
        d = self.dia
        self.comando("abre %s 200.00" % OPERADOR)
        ultima_transf = time.time()
        feitas = 0
        while feitas < quantas:
            d.falhas_agora(self)
            ident = "%d-%05d" % (self.n, feitas + 1)
            texto, recusa = self.venda_aleatoria(ident)
            if self.dia.tef_mudo(self.n):
                self.controle_tef({"modo": "mudo"})
            elif recusa:
                self.controle_tef({"modo": "nega", "mensagem": "SALDO INSUFICIENTE"})
            if self.mata_pendente:
                self.mata_pendente = False
                self.mata_no_meio(texto, ident)
            else:
                r = self.comando(texto)
                self.vendas.append(r)
            if recusa or self.dia.tef_mudo(self.n) or self.dia.tef_mudo_acabou(self.n):
                self.controle_tef({"modo": "aprova"})
            feitas += 1
            d.conta_venda()
            # Every terminal's day has each cash operation at least once, and more by chance.
            x = self.rnd.random()
            marco = {max(1, quantas // 5): "cancela", max(2, quantas // 3): "sangria",
                     max(3, quantas // 2): "suprimento", max(4, 2 * quantas // 3): "recebe"}.get(feitas)
            if marco == "cancela" or x < 0.02:
                self.comando("cancela")
            elif marco == "sangria" or x < 0.03:
                self.comando("sangria %.2f" % self.rnd.choice((50, 100)))
            elif marco == "suprimento" or x < 0.04:
                self.comando("suprimento %.2f" % self.rnd.choice((20, 50)))
            elif marco == "recebe" or x < 0.05:
                self.comando("recebe %d %.2f" % (self.rnd.randint(1, 50), self.rnd.choice((10, 25.5, 40))))
            if feitas % 10 == 0:
                self.comando("emite")
            # The timer's transfer; while the back office is down, each terminal tries once.
            bo_fora = [f for f in d.falhas if f.nome == "bo-fora" and f.ativa]
            if bo_fora and id(bo_fora[0]) not in self.tentou:
                self.tentou.add(id(bo_fora[0]))
                r = self.transfere()
                d.anota("bo-fora", "PDV %d: transferência sem retaguarda, saída %d" % (self.n, r))
                ultima_transf = time.time()
            elif time.time() - ultima_transf > d.a.intervalo_transf:
                self.transfere()
                ultima_transf = time.time()
        # The end of the day: what is left goes out, the drawer is counted, the cash closed.
        self.comando("contingencia %d" % d.a.espera_contingencia)
        self.comando("fecha %.2f" % dinheiro_esperado(self.raiz))
        self.proc.stdin.write("fim\n")
        self.proc.stdin.close()
        self.proc.wait()

    def mata_no_meio(self, texto, ident):
        """Sends the sale, and kills the process when it has started it (a few ms later)."""
        self.proc.stdin.write(texto + "\n")
        self.proc.stdin.flush()
        while True:
            r = self.le()
            if r is None or r["op"] == "inicio":
                break
        time.sleep(self.rnd.uniform(0.03, 0.15))  # inside a sale (median ~0.2 s)
        self.proc.kill()
        self.proc.wait()
        self.mortes += 1
        # Whatever the process answered before dying (a child of it may still hold the pipe:
        # read what is there, do not wait for its end).
        import select
        resto = ""
        fd = self.proc.stdout.fileno()
        os.set_blocking(fd, False)
        while select.select([fd], [], [], 0.3)[0]:
            try:
                b = os.read(fd, 65536)
            except BlockingIOError:
                break
            if not b:
                break
            resto += b.decode("utf-8", "replace")
        for l in resto.splitlines():
            try:
                r = json.loads(l)
            except ValueError:
                continue
            r["t"] = time.time() - self.dia.t0
            r["pdv"] = self.n
            self.eventos.append(r)
            if r["op"] == "venda":
                self.vendas.append(r)
        self.dia.anota("mata", "PDV %d morto no meio da venda %s" % (self.n, ident))
        antes = len(self.retomadas)
        self.reinicia()
        if len(self.retomadas) > antes:
            rt = self.retomadas[-1]
            efeito = "venda aberta (transação %s) retomada na volta e %s" % (
                rt["trn"], "cancelada" if rt["cancelada"] else "NÃO cancelada")
        else:
            concluida = any(v.get("id") == ident for v in self.vendas)
            efeito = ("a venda %s concluiu antes da morte: nada a retomar" % ident if concluida else
                      "a venda %s não tinha gravado nada: nada a retomar" % ident)
        self.dia.anota("mata", "PDV %d: %s" % (self.n, efeito))
        for f in self.dia.falhas:
            if f.nome == "mata" and f.pdv in (0, self.n) and f.feita and not f.efeito:
                f.efeito.append(efeito)
                break


def dinheiro_esperado(raiz):
    """The cash the drawer should hold, from the terminal's own records of the open session:
    float, cash tenders less change, supplies, less withdrawals; cancelled sales apart."""
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(raiz, "dat", "tavri.dat"), uri=True, timeout=30)
    try:
        dha = db.execute("select max(PagDHA) from cdpag000 where PagEsp='INI'").fetchone()[0]
        return caixa_de(db, dha)
    finally:
        db.close()


def caixa_de(db, dha):
    tot = 0.0
    for esp, val, dev, cdev in db.execute(
            "select p.PagEsp,p.PagVal,p.PagDev,c.PagDev from cdpag000 p left join cdcup00c c on "
            "c.PagDHA=p.PagDHA and c.PagTrn=p.PagTrn where p.PagDHA=?", (dha,)):
        val = float(val or 0)
        if esp in ("INI", "SUP"):
            tot += val
        elif esp == "SAN":
            tot -= val
        elif esp in ("DIN", "TRC"):
            if dev == "S" or cdev == "S" or cdev == "-":
                continue
            tot += val if esp == "DIN" else -val
    return round(tot, 2)


# ---- the day -----------------------------------------------------------------------------

class Dia:
    def __init__(self, a):
        self.a = a
        self.saida = os.path.abspath(a.saida)
        self.build = os.path.abspath(a.build)
        self.pdv_venda = os.path.join(self.build, "tools/pdv-venda/pdv-venda")
        self.trf = os.path.join(self.build, "tools/tav-trf-pdv/TavTrfPDV")
        self.falhas = [Falha(f) for f in a.falha]
        self.lock = threading.Lock()
        self.feitas = 0
        self.total = a.vendas
        self.notas = []  # (time, text) of what the faults did
        self.avisos = []  # what is told in the report without being a difference
        self.latencia = []  # (time, seconds, ok) of SEFAZ probes
        self.bo = self.sefaz = None
        self.t0 = time.time()

    def anota(self, falha, texto):
        with self.lock:
            self.notas.append((time.time() - self.t0, falha, texto))
        log(texto)

    def progresso(self):
        return 100.0 * self.feitas / max(1, self.total)

    def conta_venda(self):
        with self.lock:
            self.feitas += 1

    def tef_mudo(self, pdv):
        return any(f.nome == "tef-mudo" and f.ativa and f.pdv in (0, pdv) for f in self.falhas)

    def tef_mudo_acabou(self, pdv):
        return any(f.nome == "tef-mudo" and f.feita and f.pdv in (0, pdv) for f in self.falhas)

    def falhas_agora(self, terminal=None):
        """Switches faults on and off by the day's progress."""
        p = self.progresso()
        with self.lock:
            for f in self.falhas:
                if f.nome == "mata":
                    if terminal and not f.feita and p >= f.inicio and f.pdv in (0, terminal.n):
                        f.feita = True
                        f.inicio_t = f.fim_t = time.time() - self.t0
                        terminal.mata_pendente = True
                    continue
                if terminal:
                    continue
                if not f.ativa and not f.feita and p >= f.inicio:
                    f.ativa = True
                    f.inicio_t = time.time() - self.t0
                    self.liga(f, True)
                elif f.ativa and p >= f.fim:
                    f.ativa = False
                    f.feita = True
                    f.fim_t = time.time() - self.t0
                    self.liga(f, False)

    def liga(self, f, ligar):
        log("falha %s %s" % (f, "ligada" if ligar else "desligada"))
        if f.nome.startswith("sefaz-"):
            nome = {"sefaz-fora": "fora", "sefaz-lento": "lento", "sefaz-perde": "perde-resposta"}[f.nome]
            corpo = {"fault": nome, "value": "5000" if nome == "lento" else ""} if ligar else {"clear": nome}
            controle(self.sefaz_ctl + "/__control", corpo)
        elif f.nome == "bo-fora":
            if ligar:
                para(self.bo)
                self.bo = None
            else:
                self.inicia_bo(self.bo_porta)

    # -- the stand-ins --
    def inicia_bo(self, porta=0):
        self.bo, p = inicia_servico(
            [PY, os.path.join(FONTE, "tools/backoffice-server/server.py"), "--port", str(porta), "--data", self.dados,
             "--cache", os.path.join(self.saida, "bo-cache"), "--movimento", self.movimento, "--prepare", "--quiet",
             "--control", "--user", self.usuario_bo, "--password", self.senha_bo], os.path.join(self.saida, "bo.out"), os.path.join(self.saida, "bo.log"), ("PORTA",), 300)
        self.bo_porta = p["PORTA"]

    def inicia_sefaz(self):
        pki = self.pki
        cscs = os.path.join(self.saida, "cscs.txt")
        with open(cscs, "w") as f:
            f.write("%s 1 %s\n" % (CNPJ, CSC))
        self.sefaz, p = inicia_servico(
            [PY, os.path.join(FONTE, "tools/sefaz-server/server.py"), "--host", "127.0.0.1", "--port", "0",
             "--control-port", "0", "--cert", pki + "/servidor.pem", "--key", pki + "/servidor.key", "--ca",
             pki + "/ca.pem", "--schemas", os.path.join(FONTE, "platform/nfe/schemas/PL_009_V4"), "--cscs", cscs,
             "--tolerancia-futuro", "300", "--quiet"],
            os.path.join(self.saida, "sefaz.out"), os.path.join(self.saida, "sefaz.log"), ("PORTA", "CONTROLE"))
        self.sefaz_porta, self.sefaz_ctl = p["PORTA"], "http://127.0.0.1:%d" % p["CONTROLE"]

    def prepara(self):
        a = self.a
        if os.path.exists(self.saida):
            shutil.rmtree(self.saida)
        os.makedirs(self.saida)
        self.dados = os.path.join(self.saida, "bo-dados")
        self.movimento = os.path.join(self.saida, "movimento.db")
        log("catálogo: %d itens, semente %d" % (a.itens, a.semente))
        subprocess.run([PY, os.path.join(FONTE, "tools/backoffice-server/gerador.py"), "--saida", self.dados,
                        "--items", str(a.itens), "--clientes", "400", "--semente", str(a.semente)], check=True,
                       stdout=subprocess.DEVNULL)
        self.le_catalogo()
        self.pki = os.path.join(self.saida, "pki")
        subprocess.run(["bash", os.path.join(FONTE, "tools/sefaz-server/certs-teste.sh"), self.pki, SENHA_A1, CNPJ],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The shop's service account at the back office, made for this day (never printed).
        self.usuario_bo, self.senha_bo = "loja-dia", secrets.token_urlsafe(18)
        self.inicia_bo()
        self.inicia_sefaz()
        log("retaguarda 127.0.0.1:%d, SEFAZ 127.0.0.1:%d (controle %s)" % (self.bo_porta, self.sefaz_porta,
                                                                             self.sefaz_ctl))
        # One installation made, loaded from the back office and copied for each terminal.
        modelo = os.path.join(self.saida, "modelo")
        os.makedirs(os.path.join(modelo, "dat"))
        ini = os.path.join(modelo, "dat", "config.ini")
        padrao = os.path.join(self.build, "pacote", "config.ini")
        if os.path.exists(padrao):
            shutil.copy(padrao, ini)
        for sec, k, v in (("SISTEMA", "FILIAL", "1"), ("SISTEMA", "PDV", "1"), ("SERVER", "PRIMARIO", "127.0.0.1"),
                          ("SERVER", "PORTA", str(self.bo_porta)),
                          ("SERVER", "USUARIO", self.usuario_bo), ("SERVER", "SENHA", self.senha_bo), ("ECF", "MARCA", "NFC"), ("NFC", "ENVIO", "LOCAL"),
                          ("NFC", "CA SEFAZ", self.pki + "/ca.pem"), ("NFC", "TEMPO LIMITE SEFAZ", "3000"),
                          ("IMPNFC", "TIPO", "DIRETA"), ("IMPNFC", "PORTA", "FILE:tmp/danfe.prn"),
                          ("MENU", "BANCO DE DADOS", "S")):
            poe(ini, sec, k, v)
        with open(os.path.join(modelo, "dat", "nfce-ws.local.ini"), "w") as f:
            f.write("[SP-2]\n")
            for s in ("NFeAutorizacao4", "NFeConsultaProtocolo4", "NFeStatusServico4", "NFeRecepcaoEvento4"):
                f.write("%s=https://127.0.0.1:%d/ws/%s.asmx\n" % (s, self.sefaz_porta, s))
        os.makedirs(os.path.join(modelo, "dat", "certs"))
        shutil.copy(os.path.join(self.pki, "a1.p12"), os.path.join(modelo, "dat", "certs"))
        t = time.time()
        r = subprocess.run([self.pdv_venda, "--raiz", modelo, "--carga"], stdout=subprocess.DEVNULL,
                           stderr=open(os.path.join(self.saida, "carga.log"), "w"))
        if r.returncode != 0:
            raise RuntimeError("carga do catálogo falhou (carga.log)")
        db = sqlite3.connect(os.path.join(modelo, "dat", "tavri.dat"))
        db.execute("delete from cdfil000")
        db.execute(
            "insert into cdfil000 (FilCod,FilCGC,FilIns,FilInsMun,FilRaz,FilFan,FilEnd,FilEndNum,FilBai,FilCep,FilTel,"
            "FilMun,FilMunIBG,FilUF,FilCNAE,FilCrt,FilAmb,FilCerSer,FilCerSen,FilCscID,FilCscNum) values "
            "(1,?,'111111111111','12345','MERCADO ZORBAL DIA DE LOJA LTDA','MERCADO ZORBAL','RUA DAS FLORES','100',"
            "'CENTRO','01001000','1133334444','SAO PAULO','3550308','SP','4711302','1',2,'',?,'000001',?)",
            (CNPJ, SENHA_A1, CSC))
        db.commit()
        db.close()
        ite = sqlite3.connect(os.path.join(modelo, "dat", "tavri.ite"))
        n_itens = ite.execute("select count(*) from cdite000").fetchone()[0]
        ite.close()
        log("instalação modelo carregada: %d itens em %.1f s" % (n_itens, time.time() - t))
        self.itens_carregados = n_itens
        os.makedirs(os.path.join(modelo, "bin"), exist_ok=True)
        shutil.copy(self.trf, os.path.join(modelo, "bin", "TavTrfPDV"))
        self.terminais = [Terminal(self, n + 1) for n in range(a.terminais)]
        for t in self.terminais:
            t.prepara(modelo)
            t.inicia_tef()

    def le_catalogo(self):
        """Sellable codes from the generated catalogue: unit goods and weighed goods (with an NCM)."""
        self.unitarios, self.pesados = [], []
        with open(os.path.join(self.dados, "produtos.jsonl")) as f:
            campos = [c["name"] for c in json.loads(f.readline())["fields"]]
            i_cba, i_tip, i_ncm = campos.index("PreCba"), campos.index("PreTip"), campos.index("PreNcm")
            for l in f:
                r = json.loads(l)
                if not r[i_ncm]:
                    continue
                (self.pesados if r[i_tip] in ("P", "V") else self.unitarios).append(r[i_cba])
        self.cpfs = []
        with open(os.path.join(self.dados, "clientes.jsonl")) as f:
            campos = [c["name"] for c in json.loads(f.readline())["fields"]]
            i = campos.index("CliCpf") if "CliCpf" in campos else None
            for l in f:
                if i is not None:
                    self.cpfs.append(json.loads(l)[i])
        self.cpfs = [c for c in self.cpfs if c] or ["52998224725"]

    def sonda_sefaz(self, fim):
        """SEFAZ latency over the day: the control port's request counters are not a latency,
        so a status request's round trip is measured from here (a TLS handshake refused or
        slow shows as such)."""
        import socket
        import ssl
        ctx = ssl.create_default_context(cafile=self.pki + "/ca.pem")
        ctx.load_cert_chain(self.pki + "/a1.pem", self.pki + "/a1.key")
        while not fim.is_set():
            t = time.time()
            ok = True
            try:
                with socket.create_connection(("127.0.0.1", self.sefaz_porta), timeout=8) as s:
                    with ctx.wrap_socket(s, server_hostname="127.0.0.1") as c:
                        c.settimeout(8)
                        corpo = ("<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                                 "<soap12:Body></soap12:Body></soap12:Envelope>").encode()
                        c.sendall(("POST /ws/NFeStatusServico4.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                   "Content-Type: application/soap+xml; charset=utf-8\r\n"
                                   "Content-Length: %d\r\nConnection: close\r\n\r\n" % len(corpo)).encode() + corpo)
                        c.recv(1)
            except OSError:
                ok = False
            self.latencia.append((t - self.t0, time.time() - t, ok))
            fim.wait(2.0)

    def roda(self):
        self.t0 = time.time()
        fim = threading.Event()
        sonda = threading.Thread(target=self.sonda_sefaz, args=(fim,), daemon=True)
        sonda.start()
        por = [self.total // len(self.terminais)] * len(self.terminais)
        for i in range(self.total - sum(por)):
            por[i] += 1
        erros = []

        def um(t, q):
            try:
                t.abre_processo()
                t.dia_todo(q)
            except Exception as e:  # reported with the terminal; the day goes on for the others
                erros.append("PDV %d: %s" % (t.n, e))
                if t.proc and t.proc.poll() is None:
                    t.proc.kill()

        ths = [threading.Thread(target=um, args=(t, q), daemon=True) for t, q in zip(self.terminais, por)]
        for th in ths:
            th.start()
        while any(th.is_alive() for th in ths):
            self.falhas_agora()
            time.sleep(0.2)
        self.falhas_agora()
        for f in self.falhas:  # a fault whose end was never reached is switched off now
            if f.ativa:
                f.ativa, f.feita, f.fim_t = False, True, time.time() - self.t0
                self.liga(f, False)
        self.duracao = time.time() - self.t0
        fim.set()
        # The transfer program's last runs, as the timer would make them: until all is sent.
        for t in self.terminais:
            for _ in range(5):
                if t.transfere() == 0:
                    break
                time.sleep(1)
        return erros


# ---- the checks --------------------------------------------------------------------------

def confere(dia):
    """Every check of the day; answers the differences (each naming the terminal and the sale)."""
    dif = []
    notas = controle(dia.sefaz_ctl + "/__control").get("notas", {})
    na_sefaz = {}
    for chave, n in notas.items():
        na_sefaz.setdefault((chave[22:25], chave[25:34]), []).append(chave)
    for (serie, num), chs in na_sefaz.items():
        if len(chs) > 1:
            dif.append("SEFAZ: NFC-e série %s número %s autorizada %d vezes: %s" % (serie, num, len(chs), chs))
    chaves_terminais = set()
    for t in dia.terminais:
        # 1. The terminal against the back office (tools/concilia), sale by sale.
        r = subprocess.run([PY, os.path.join(FONTE, "tools/concilia/concilia.py"), "--raiz", t.raiz, "--sefaz",
                            dia.sefaz_ctl, "--movimento", dia.movimento], capture_output=True, text=True)
        t.concilia = r.stdout.strip()
        if r.returncode != 0:
            for l in (r.stdout + r.stderr).splitlines():
                if l.strip() and "confere" not in l:
                    dif.append("PDV %d: %s" % (t.n, l.strip()))
        db = sqlite3.connect("file:%s?mode=ro" % os.path.join(t.raiz, "dat", "tavri.dat"), uri=True, timeout=30)
        # 2. Every NFC-e of a concluded sale authorised (or sent after contingency), once.
        numeros = {}
        for trn, cup, sta, dev, chave in db.execute(
                "select c.PagTrn,c.PagCup,c.PagSta,c.PagDev,x.CupChv from cdcup00c c left join cdcup00x x on "
                "x.CupDHA=c.PagDHA and x.CupTrn=c.PagTrn where c.PagTip='V' and c.PagDev<>'-'"):
            chave = chave or ""
            if not chave:
                if dev != "S":
                    dif.append("PDV %d venda %d: concluída sem NFC-e (situação %s)" % (t.n, trn, sta))
                continue
            chaves_terminais.add(chave)
            n = notas.get(chave)
            if n is None:
                dif.append("PDV %d venda %d: NFC-e %s ausente na SEFAZ (situação %s)" % (t.n, trn, chave, sta))
                continue
            numeros.setdefault((chave[22:25], int(chave[25:34])), []).append(trn)
            cancelada_sefaz = any(str(e.get("tpEvento", "")) == "110111" or "cancel" in json.dumps(e).lower()
                                  for e in (n.get("eventos") or []))
            if dev == "S" and not cancelada_sefaz:
                dif.append("PDV %d venda %d: cancelada no terminal e não na SEFAZ (NFC-e %s)" % (t.n, trn, chave))
            if dev != "S" and cancelada_sefaz:
                dif.append("PDV %d venda %d: cancelada na SEFAZ e não no terminal (NFC-e %s)" % (t.n, trn, chave))
        for (serie, num), trns in numeros.items():
            if len(trns) > 1:
                dif.append("PDV %d: NFC-e série %s número %d usado pelas vendas %s" % (t.n, serie, num, trns))
        for serie in {s for s, _ in numeros}:
            usados = sorted(n for s, n in numeros if s == serie)
            falta = sorted(set(range(usados[0], usados[-1] + 1)) - set(usados))
            # A number skipped must have been voided at SEFAZ (inutilização).
            inut = set()
            for k, v in controle(dia.sefaz_ctl + "/__control").items():
                if "inutil" in k.lower() and isinstance(v, (list, dict)):
                    for it in (v.values() if isinstance(v, dict) else v):
                        try:
                            if str(it.get("serie", "")).lstrip("0") == serie.lstrip("0"):
                                inut.update(range(int(it["nNFIni"]), int(it["nNFFin"]) + 1))
                        except (AttributeError, KeyError, ValueError, TypeError):
                            pass
            for num in falta:
                if num not in inut:
                    dif.append("PDV %d: NFC-e série %s número %d pulado sem inutilização" % (t.n, serie, num))
        # 3. No card charged for a sale that did not conclude (the simulator's ledger).
        try:
            with open(os.path.join(t.raiz, "log", "tef-simulator.json")) as f:
                ledger = json.load(f).get("transacoes", {})
        except FileNotFoundError:
            ledger = {}
        cartoes = {}
        for nsu, dha, trn, sit in db.execute("select TefNSU,TefDHA,TefTrn,TefSit from cdtef000"):
            cartoes[(nsu or "").strip().lstrip("0")] = (dha, trn, sit)
        for nsu, tx in ledger.items():
            if tx.get("adm") or tx.get("cancela"):
                continue
            if tx["estado"] == "pendente":
                # Not charged (never confirmed): the manager undoes it. Told, not a difference.
                dia.avisos.append("PDV %d transação %s: cartão NSU %s (R$ %.2f) ficou pendente no gerenciador "
                                  "(não confirmado, não cobrado)" % (t.n, tx.get("doc", "").lstrip("0"), nsu,
                                                                    tx["valor"] / 100))
            if tx["estado"] != "confirmada":
                continue
            c = cartoes.get(nsu.lstrip("0"))
            if c is None:
                dif.append("PDV %d: cartão NSU %s cobrado (R$ %.2f) sem venda no terminal" %
                           (t.n, nsu, tx["valor"] / 100))
                continue
            v = db.execute("select PagDev from cdcup00c where PagDHA=? and PagTrn=?", (c[0], c[1])).fetchone()
            if not v or v[0] in ("-", "S"):
                dif.append("PDV %d venda %d: cartão NSU %s cobrado e a venda %s" %
                           (t.n, c[1], nsu, "não concluída" if not v or v[0] == "-" else "cancelada"))
        # 4. The closing: what the cashier declared is what the records say the drawer holds.
        for dha, declarado in db.execute("select PagDHA,PagVal from cdpag000 where PagEsp='FIM'"):
            esperado = caixa_de(db, dha)
            if round(float(declarado or 0), 2) != esperado:
                dif.append("PDV %d caixa %s: fechamento declarou %.2f, os registros dizem %.2f" %
                           (t.n, dha, float(declarado or 0), esperado))
        db.close()
    for chave in set(notas) - chaves_terminais:
        dif.append("SEFAZ: NFC-e %s autorizada e de nenhuma venda concluída dos terminais" % chave)
    return dif


# ---- the report --------------------------------------------------------------------------

def percentil(v, p):
    if not v:
        return 0.0
    v = sorted(v)
    return v[min(len(v) - 1, int(round(p / 100.0 * (len(v) - 1))))]


def resumo_terminal(t):
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(t.raiz, "dat", "tavri.dat"), uri=True, timeout=30)
    r = {}
    r["vendas"] = db.execute("select count(*) from cdcup00c where PagTip='V' and PagDev not in ('-','S')").fetchone()[0]
    r["canceladas"] = db.execute("select count(*) from cdcup00c where PagTip='V' and PagDev='S'").fetchone()[0]
    r["total"] = db.execute("select coalesce(sum(PagTot),0) from cdcup00c where PagTip='V' and PagDev not in "
                            "('-','S')").fetchone()[0]
    r["pag"] = {}
    for esp, tot in db.execute(
            "select p.PagEsp,sum(p.PagVal) from cdpag000 p join cdcup00c c on c.PagDHA=p.PagDHA and c.PagTrn=p.PagTrn "
            "where c.PagDev not in ('-','S') and p.PagDev<>'S' group by p.PagEsp"):
        r["pag"][esp] = round(tot or 0, 2)
    r["docs"] = {}
    for sta, n in db.execute("select PagSta,count(*) from cdcup00c where PagTip='V' and PagDev<>'-' group by PagSta"):
        r["docs"][sta or "-"] = n
    r["gaveta"] = 0.0
    for dha, in db.execute("select distinct PagDHA from cdpag000 where PagEsp='INI'"):
        r["gaveta"] = caixa_de(db, dha)
    r["recebimentos"] = db.execute("select count(*) from cdcup00c where PagTip='R' and PagTot<>0").fetchone()[0]
    db.close()
    ms = [v["ms"] for v in t.vendas if v.get("ok")]
    r["ms"] = ms
    dur = max(1e-9, dia_duracao(t) / 60.0)
    r["por_minuto"] = len(ms) / dur
    return r


def dia_duracao(t):
    ts = [e["t"] for e in t.eventos]
    return (max(ts) - min(ts)) if len(ts) > 1 else 1.0


def png(caminho, dia, largura=1000, altura=520):
    """Sales per minute (bars, per 10 s of the day) and SEFAZ latency (line), outages shaded.
    A plain RGB PNG from the standard library (zlib): no plotting package needed."""
    img = [bytearray(b"\xff\xff\xff" * largura) for _ in range(altura)]

    def px(x, y, cor):
        if 0 <= x < largura and 0 <= y < altura:
            img[y][3 * x:3 * x + 3] = bytes(cor)

    def ret(x0, y0, x1, y1, cor):
        for y in range(max(0, y0), min(altura, y1)):
            for x in range(max(0, x0), min(largura, x1)):
                img[y][3 * x:3 * x + 3] = bytes(cor)

    dur = max(1.0, dia.duracao)
    m = 50  # margins
    topo_v, base_v = 30, 300      # sales panel
    topo_l, base_l = 340, 490     # latency panel
    xs = lambda t: m + int((largura - 2 * m) * min(1.0, t / dur))
    # Outages and faults shaded (SEFAZ red, back office blue, card yellow); kills as black lines.
    cores = {"sefaz-fora": (255, 200, 200), "sefaz-lento": (255, 230, 180), "sefaz-perde": (240, 200, 255),
             "bo-fora": (200, 215, 255), "tef-mudo": (255, 255, 170)}
    for f in dia.falhas:
        if f.inicio_t is None:
            continue
        if f.nome == "mata":
            ret(xs(f.inicio_t), topo_v, xs(f.inicio_t) + 2, base_l, (0, 0, 0))
        else:
            ret(xs(f.inicio_t), topo_v, max(xs(f.fim_t or dur), xs(f.inicio_t) + 2), base_l, cores[f.nome])
    # Sales per minute of the branch, per 10-second bucket.
    balde = max(2.0, round(dur / 60.0))
    nb = int(dur // balde) + 1
    cont = [0] * nb
    for t in dia.terminais:
        for v in t.vendas:
            if v.get("ok"):
                cont[min(nb - 1, int(v["t"] // balde))] += 1
    vmax = max(1, max(cont)) * 60 / balde
    for i, c in enumerate(cont):
        h = int((base_v - topo_v) * (c * 60 / balde) / vmax)
        ret(xs(i * balde) + 1, base_v - h, max(xs((i + 1) * balde) - 1, xs(i * balde) + 2), base_v, (60, 120, 60))
    # SEFAZ latency (s), refusals as red dots on the axis.
    lmax = max([1.0] + [l for _, l, ok in dia.latencia if ok])
    ant = None
    for t, l, ok in dia.latencia:
        x = xs(t)
        if not ok:
            ret(x - 2, base_l - 4, x + 3, base_l + 1, (220, 0, 0))
            ant = None
            continue
        y = base_l - int((base_l - topo_l) * l / lmax)
        if ant:
            passos = max(abs(x - ant[0]), abs(y - ant[1]), 1)
            for k in range(passos + 1):
                px(ant[0] + (x - ant[0]) * k // passos, ant[1] + (y - ant[1]) * k // passos, (30, 30, 160))
        ret(x - 1, y - 1, x + 2, y + 2, (30, 30, 160))
        ant = (x, y)
    for y in (base_v, base_l):
        ret(m, y, largura - m, y + 1, (0, 0, 0))
    ret(m, topo_v, m + 1, base_v, (0, 0, 0))
    ret(m, topo_l, m + 1, base_l, (0, 0, 0))
    # Minute ticks.
    for s in range(0, int(dur) + 1, 60):
        ret(xs(s), base_l, xs(s) + 1, base_l + 6, (0, 0, 0))
        ret(xs(s), base_v, xs(s) + 1, base_v + 6, (0, 0, 0))
    cru = b"".join(b"\x00" + bytes(l) for l in img)

    def bloco(tipo, dados):
        c = struct.pack(">I", len(dados)) + tipo + dados
        return c + struct.pack(">I", zlib.crc32(tipo + dados) & 0xffffffff)
    with open(caminho, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + bloco(b"IHDR", struct.pack(">IIBBBBB", largura, altura, 8, 2, 0, 0, 0)) +
                bloco(b"IDAT", zlib.compress(cru, 9)) + bloco(b"IEND", b""))
    return vmax, lmax


def relatorio(dia, dif, erros, comando):
    rel = os.path.join(dia.saida, "relatorio.md")
    figura = os.path.join(dia.saida, "dia-de-loja.png")
    vmax, lmax = png(figura, dia)
    linhas = ["# Dia de loja simulado", "", "Comando: `%s`" % comando, "",
              "%d terminais, %d vendas pedidas, catálogo de %d itens, duração %.0f s (%s)." %
              (len(dia.terminais), dia.total, dia.itens_carregados, dia.duracao, time.strftime("%Y-%m-%d %H:%M UTC",
                                                                                           time.gmtime())),
              "", "Reconciliação: **%s**" % ("tudo confere" if not dif and not erros else
                                             "%d diferença(s)" % (len(dif) + len(erros))), ""]
    for e in erros + dif:
        linhas.append("- " + e)
    if dia.avisos:
        linhas += ["", "Avisos:", ""] + ["- " + e for e in dia.avisos]
    linhas += ["", "## Por terminal", "",
               "| PDV | vendas | canceladas | receb. | total R$ | DIN | TEF | TRC | gaveta R$ | docs por situação | "
               "mediana ms | p95 ms | pior ms | vendas/min | mortes | transf. sem retaguarda |",
               "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    filial = {"vendas": 0, "canceladas": 0, "recebimentos": 0, "total": 0.0, "pag": {}, "docs": {}, "gaveta": 0.0,
              "ms": [], "por_minuto": 0.0}
    for t in dia.terminais:
        r = resumo_terminal(t)
        for k in ("vendas", "canceladas", "recebimentos", "total", "gaveta", "por_minuto"):
            filial[k] += r[k]
        filial["ms"] += r["ms"]
        for k, v in r["pag"].items():
            filial["pag"][k] = round(filial["pag"].get(k, 0) + v, 2)
        for k, v in r["docs"].items():
            filial["docs"][k] = filial["docs"].get(k, 0) + v
        sem_bo = sum(1 for _, s in t.transf if s != 0)
        linhas.append("| %d | %d | %d | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %s | %.0f | %.0f | %.0f | %.1f | %d | %d |" % (
            t.n, r["vendas"], r["canceladas"], r["recebimentos"], r["total"], r["pag"].get("DIN", 0),
            r["pag"].get("TEF", 0), r["pag"].get("TRC", 0), r["gaveta"],
            " ".join("%s:%d" % kv for kv in sorted(r["docs"].items())),
            statistics.median(r["ms"]) if r["ms"] else 0, percentil(r["ms"], 95), max(r["ms"] or [0]),
            r["por_minuto"], t.mortes, sem_bo))
    f = filial
    linhas.append("| **filial** | %d | %d | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %s | %.0f | %.0f | %.0f | %.1f | %d | %d |" % (
        f["vendas"], f["canceladas"], f["recebimentos"], f["total"], f["pag"].get("DIN", 0), f["pag"].get("TEF", 0),
        f["pag"].get("TRC", 0), f["gaveta"], " ".join("%s:%d" % kv for kv in sorted(f["docs"].items())),
        statistics.median(f["ms"]) if f["ms"] else 0, percentil(f["ms"], 95), max(f["ms"] or [0]), f["por_minuto"],
        sum(t.mortes for t in dia.terminais), sum(1 for t in dia.terminais for _, s in t.transf if s != 0)))
    linhas += ["", "Situação do documento (PagSta): O autorizada, F/H em contingência (ainda não transmitida), "
               "I/C transmitida depois da contingência; as canceladas contam na situação que ficou.", "",
               "Espécies de pagamento: DIN dinheiro entregue, TRC troco devolvido (a gaveta fica com DIN − TRC), "
               "TEF cartão pelo gerenciador, DSC desconto. Todas: `%s`." %
               json.dumps(f["pag"], sort_keys=True), "",
               "## Falhas injetadas e o que causaram", ""]
    if not dia.falhas:
        linhas.append("Nenhuma.")
    for fl in dia.falhas:
        quando = ("aos %.0f s" % fl.inicio_t if fl.fim_t == fl.inicio_t else "de %.0f s a %.0f s" %
                  (fl.inicio_t, fl.fim_t)) if fl.inicio_t is not None else "não chegou a acontecer"
        linhas.append("- `%s` (%s): %s" % (fl.texto, quando, causa(dia, fl)))
    for t0, nome, texto in dia.notas:
        linhas.append("  - %.0f s %s: %s" % (t0, nome, texto))
    linhas += ["", "## Ao longo do dia", "", "![vendas por minuto e latência da SEFAZ](dia-de-loja.png)", "",
               "Em cima: vendas por minuto da filial (barras de %.0f s, escala até %.0f/min). Embaixo: latência de uma "
               "consulta à SEFAZ a cada 2 s (linha, escala até %.1f s; pontos vermelhos: conexão recusada). "
               "Faixas: vermelho SEFAZ fora, laranja SEFAZ lenta, lilás SEFAZ perdendo respostas, azul retaguarda "
               "fora, amarelo gerenciador de cartão mudo; linha preta: terminal morto (SIGKILL). Marcas a cada minuto."
               % (max(2.0, round(dia.duracao / 60.0)), vmax, lmax), "", "## Conciliação (tools/concilia) por terminal", "", "```"]
    for t in dia.terminais:
        linhas.append(getattr(t, "concilia", ""))
    linhas += ["```", ""]
    with open(rel, "w") as fo:
        fo.write("\n".join(linhas))
    with open(os.path.join(dia.saida, "eventos.jsonl"), "w") as fo:
        for t in dia.terminais:
            for e in t.eventos:
                fo.write(json.dumps(e, ensure_ascii=False) + "\n")
    return rel


def causa(dia, f):
    """What the fault did, from the day's events."""
    if f.inicio_t is None:
        return "—"
    ini, fim = f.inicio_t, (f.fim_t or f.inicio_t) + 0.5
    vendas = [v for t in dia.terminais for v in t.vendas if ini <= v["t"] <= fim + 5]
    if f.nome in ("sefaz-fora", "sefaz-lento"):
        cont = sum(1 for v in vendas if v.get("status") in ("F", "H"))
        ms = [v["ms"] for v in vendas if v.get("ok")]
        return ("%d vendas no período, %d delas em contingência offline (transmitidas depois), tempo de venda "
                "mediano %.0f ms, pior %.0f ms" % (len(vendas), cont, statistics.median(ms) if ms else 0,
                                                   max(ms or [0])))
    if f.nome == "sefaz-perde":
        return ("%d vendas no período; a resposta perdida é buscada pela consulta do protocolo: nenhuma nota "
                "autorizada duas vezes (ver reconciliação)" % len(vendas))
    if f.nome == "bo-fora":
        falhas = sum(1 for t in dia.terminais for tt, s in t.transf if ini <= tt <= fim and s != 0)
        return ("%d rodadas do programa de transferência sem retaguarda; o movimento foi na rodada seguinte"
                % falhas)
    if f.nome == "tef-mudo":
        rec = sum(v.get("tef_recusas", 0) for v in vendas)
        return ("%d cartões sem resposta do gerenciador (ou recusados) pagos em dinheiro; nenhum cobrado (ver "
                "reconciliação)" % rec)
    if f.nome == "mata":
        return ("o terminal voltou (pdv-venda de novo), %s; os documentos pendentes foram emitidos" %
                ("; ".join(f.efeito) or "sem efeito registrado"))
    return ""


def main():
    import faulthandler
    faulthandler.register(signal.SIGUSR1, all_threads=True)
    # Stopped from outside (a timeout): the stand-ins go with the day.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(2))
    ap = argparse.ArgumentParser(description="Um dia de loja simulado (ver o início deste arquivo).")
    ap.add_argument("--build", default=os.path.join(FONTE, "build"))
    ap.add_argument("--saida", default="/tmp/dia-de-loja")
    ap.add_argument("--terminais", type=int, default=8)
    ap.add_argument("--vendas", type=int, default=10000)
    ap.add_argument("--itens", type=int, default=20000)
    ap.add_argument("--semente", type=int, default=1)
    ap.add_argument("--falha", action="append", default=[])
    ap.add_argument("--falhas", help="file of faults, one a line")
    ap.add_argument("--intervalo-transf", dest="intervalo_transf", type=float, default=10.0,
                    help="seconds between the transfer program's runs on a terminal (the timer)")
    ap.add_argument("--espera-contingencia", dest="espera_contingencia", type=int, default=120)
    a = ap.parse_args()
    if a.falhas:
        with open(a.falhas) as f:
            a.falha += [l.split("#")[0].strip() for l in f if l.split("#")[0].strip()]
    try:
        dia = Dia(a)
    except ValueError as e:
        print("dia-de-loja: %s" % e, file=sys.stderr)
        return 2
    comando = " ".join([os.path.basename(sys.argv[0])] + sys.argv[1:])
    try:
        dia.prepara()
        log("dia começa: %d terminais, %d vendas" % (len(dia.terminais), dia.total))
        erros = dia.roda()
        log("dia terminou em %.0f s; reconciliando" % dia.duracao)
        if dia.bo is None:
            dia.inicia_bo(dia.bo_porta)
        dif = confere(dia)
        rel = relatorio(dia, dif, erros, comando)
    except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
        print("dia-de-loja: %s" % e, file=sys.stderr)
        return 2
    finally:
        for t in getattr(dia, "terminais", []):
            para(t.tef_proc)
            if t.proc and t.proc.poll() is None:
                t.proc.kill()
        para(dia.bo)
        para(dia.sefaz)
    for e in erros + dif:
        print("DIFERENÇA: " + e)
    print("relatório: %s" % rel)
    return 1 if (dif or erros) else 0


if __name__ == "__main__":
    sys.exit(main())
