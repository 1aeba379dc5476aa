"""The back office's side of the terminal's transfer program (docs/backoffice-protocol.md,
"Transfer of the movement"): the records a terminal sends, kept in a SQLite file of their
own under their natural keys, so a send repeated after a lost answer is recognised.

    MovimentoPDV  one batch: headers, items, payments and cash movements, fiscal XML and
                  cancellation XML; answered record by record (OK, JA, RECUSADO)
    ResumoPDV     what the back office holds of a branch, terminal and cash session

A batch is stored in one transaction, before the answer goes: a back office that stops
half-way keeps nothing of the batch, one that stops after the commit answers "JA" to the
same batch sent again.
"""
import datetime
import json
import re
import sqlite3
import threading

CONJUNTOS = ("Cabecalhos", "Itens", "Pagamentos", "Documentos", "Cancelamentos", "Cartoes", "Comandas")

# The columns that name a record, per set: terminal, cash session (DHA), transaction and,
# where the set has several rows per transaction, the sequence (and the order among rows
# that share one).
CHAVES = {
    "Cabecalhos": ("PagPdv", "PagDHA", "PagTrn", None, None),
    "Itens": ("CupPdv", "CupDHA", "CupTrn", "CupSeq", None),
    "Pagamentos": ("PagPdv", "PagDHA", "PagTrn", "PagSeq", "PagOrd"),
    "Documentos": ("CupPdv", "CupDHA", "CupTrn", None, None),
    "Cancelamentos": ("CupPdv", "CupDHA", "CupTrn", None, None),
    # Card transactions (cdtef000, TefPdv added by the terminal) and comandas rung up in a
    # sale (tmcom000): they go with their sale's header.
    "Cartoes": ("TefPdv", "TefDHA", "TefTrn", "TefSeq", None),
    "Comandas": ("ComPdv", "CupDHA", "CupTrn", "ComCom", None),
}

# The column that names the branch in each set: a record sent for one branch that names
# another is refused.
FILIAIS = {"Cabecalhos": "PagFil", "Itens": "CupFil", "Pagamentos": "PagFil", "Documentos": "CupFil",
           "Cancelamentos": "CupFil", "Cartoes": "TefFil", "Comandas": "ComFil"}

# Sets whose records belong to a transaction with a header (a sale, a receipt on account,
# a withdrawal or an addition); payments without one are cash movements of their own.
PRECISAM_CABECALHO = ("Itens", "Documentos", "Cancelamentos", "Cartoes", "Comandas")

DHA = re.compile(r"^\d{14}$")

ESQUEMA = """
create table if not exists registros (
  conjunto text not null,
  filial integer not null,
  pdv integer not null,
  dha text not null,
  trn integer not null,
  seq integer not null default 0,
  ord integer not null default 0,
  dados text not null,
  recebido text not null,
  versoes integer not null default 1,
  primary key (conjunto, filial, pdv, dha, trn, seq, ord));
"""


def _linhas(ds):
    """The rows of a dataset value as dicts; ValueError when it is not one."""
    if ds is None:
        return []
    if not isinstance(ds, dict) or not isinstance(ds.get("fields"), list) or not isinstance(ds.get("rows"), list):
        raise ValueError("conjunto de dados inválido")
    nomes = [c["name"] for c in ds["fields"]]
    linhas = []
    for r in ds["rows"]:
        if not isinstance(r, list) or len(r) != len(nomes):
            raise ValueError("linha com número de valores diferente do de campos")
        linhas.append(dict(zip(nomes, r)))
    return linhas


def _inteiro(v):
    if isinstance(v, bool):
        raise ValueError
    if isinstance(v, int):
        return v
    if isinstance(v, float) and v.is_integer():
        return int(v)
    if isinstance(v, str) and re.fullmatch(r"-?\d+", v.strip()):
        return int(v)
    raise ValueError


class Movimento:
    def __init__(self, caminho):
        self.caminho = caminho
        self.lock = threading.Lock()
        with self._conexao() as c:
            c.executescript(ESQUEMA)

    def _conexao(self):
        c = sqlite3.connect(self.caminho, timeout=30)
        c.execute("pragma journal_mode=wal")
        c.execute("pragma synchronous=full")
        return c

    @staticmethod
    def _chave(conjunto, filial, reg):
        """(filial, pdv, dha, trn, seq, ord), or the reason the record cannot be keyed."""
        cp, cd, ct, cs, co = CHAVES[conjunto]
        try:
            pdv = _inteiro(reg.get(cp))
            trn = _inteiro(reg.get(ct))
            seq = _inteiro(reg.get(cs)) if cs else 0
            ord_ = _inteiro(reg.get(co)) if co else 0
        except ValueError:
            return None, "chave inválida"
        dha = reg.get(cd)
        if not isinstance(dha, str) or not DHA.match(dha):
            return None, "data e hora de abertura do caixa inválida: %r" % (dha,)
        if pdv < 1:
            return None, "terminal inválido: %r" % (pdv,)
        if trn < 0:
            return None, "transação inválida: %r" % (trn,)
        if conjunto == "Itens" and seq < 1:
            return None, "sequência de item inválida: %r" % (seq,)
        fil = reg.get(FILIAIS[conjunto])
        if fil is not None:
            try:
                if _inteiro(fil) != filial:
                    return None, "filial do registro (%r) diferente da do lote (%d)" % (fil, filial)
            except ValueError:
                return None, "filial do registro inválida: %r" % (fil,)
        return (filial, pdv, dha, trn, seq, ord_), None

    def recebe(self, filial, conjuntos):
        """Stores one batch; the receipts in the order of the records:
        [(conjunto, linha, situacao, motivo)]. ValueError for a malformed request."""
        try:
            filial = _inteiro(filial)
        except ValueError:
            raise ValueError("Filial inválida")
        if filial < 1:
            raise ValueError("Filial inválida")
        lotes = {nome: _linhas(conjuntos.get(nome.lower())) for nome in CONJUNTOS}
        agora = datetime.datetime.now().strftime("%Y%m%d%H%M%S")
        recibos = []
        with self.lock:
            c = self._conexao()
            try:
                c.execute("begin immediate")
                cabecalhos = set()
                for nome in CONJUNTOS:
                    for i, reg in enumerate(lotes[nome]):
                        chave, motivo = self._chave(nome, filial, reg)
                        if chave is None:
                            recibos.append((nome, i, "RECUSADO", motivo))
                            continue
                        trn_chave = chave[:4]
                        if nome in PRECISAM_CABECALHO and trn_chave not in cabecalhos and not c.execute(
                                "select 1 from registros where conjunto='Cabecalhos' and filial=? and pdv=? "
                                "and dha=? and trn=?", trn_chave).fetchone():
                            recibos.append((nome, i, "RECUSADO", "transação sem cabeçalho"))
                            continue
                        dados = json.dumps(reg, sort_keys=True, ensure_ascii=False, separators=(",", ":"))
                        atual = c.execute(
                            "select dados from registros where conjunto=? and filial=? and pdv=? and dha=? "
                            "and trn=? and seq=? and ord=?", (nome,) + chave).fetchone()
                        if atual is not None and atual[0] == dados:
                            situacao = "JA"
                        elif atual is not None:
                            # Changed at the terminal since (a cancellation, a new document state).
                            c.execute("update registros set dados=?, recebido=?, versoes=versoes+1 where conjunto=? "
                                      "and filial=? and pdv=? and dha=? and trn=? and seq=? and ord=?",
                                      (dados, agora, nome) + chave)
                            situacao = "OK"
                        else:
                            c.execute("insert into registros (conjunto,filial,pdv,dha,trn,seq,ord,dados,recebido) "
                                      "values (?,?,?,?,?,?,?,?,?)", (nome,) + chave + (dados, agora))
                            situacao = "OK"
                        if nome == "Cabecalhos":
                            cabecalhos.add(trn_chave)
                        recibos.append((nome, i, situacao, ""))
                c.commit()
            except BaseException:
                c.rollback()
                raise
            finally:
                c.close()
        return recibos

    def registros(self, filial=None):
        """Every record held: [(conjunto, filial, pdv, dha, trn, seq, ord, dados, versoes)] (tests, tools)."""
        with self.lock:
            c = self._conexao()
            try:
                sql = "select conjunto,filial,pdv,dha,trn,seq,ord,dados,versoes from registros"
                args = ()
                if filial is not None:
                    sql += " where filial=?"
                    args = (filial,)
                return [r[:7] + (json.loads(r[7]), r[8]) for r in c.execute(sql + " order by 1,2,3,4,5,6,7", args)]
            finally:
                c.close()

    def resumo(self, filial, pdv, dha):
        """What the back office holds of one cash session of one terminal: sales, totals by payment
        kind, cancellations, cash movements and documents by kind and status."""
        regs = [r for r in self.registros(filial) if (pdv is None or r[2] == pdv) and (not dha or r[3] == dha)]
        vendas = canceladas = recebimentos = 0
        total_vendas = 0.0
        por_especie = {}
        movimentos = {}
        documentos = {}
        cancelamentos = 0
        situacao = {}
        for conjunto, _f, _p, _d, trn, _s, _o, dados, _v in regs:
            if conjunto == "Cabecalhos":
                tip = dados.get("PagTip")
                situacao[(_p, _d, trn)] = dados
                if tip == "V":
                    if dados.get("PagDev") == "S":
                        canceladas += 1
                    else:
                        vendas += 1
                        total_vendas += float(dados.get("PagTot") or 0)
                elif tip == "R":
                    recebimentos += 1
            elif conjunto == "Documentos":
                chave = dados.get("CupChv") or ""
                modelo = "NFC-e" if chave[20:22] == "65" else ("CF-e" if chave[20:22] == "59" else "outro")
                documentos[modelo] = documentos.get(modelo, 0) + 1
            elif conjunto == "Cancelamentos":
                cancelamentos += 1
        for conjunto, _f, _p, _d, trn, _s, _o, dados, _v in regs:
            if conjunto != "Pagamentos":
                continue
            esp = dados.get("PagEsp") or ""
            val = float(dados.get("PagVal") or 0)
            if esp in ("INI", "FIM", "SAN", "SUP", "DEV"):
                m = movimentos.setdefault(esp, {"quantidade": 0, "total": 0.0})
                m["quantidade"] += 1
                m["total"] = round(m["total"] + val, 2)
                continue
            cab = situacao.get((_p, _d, trn))
            if dados.get("PagDev") == "S" or cab is None or cab.get("PagDev") == "S":
                continue
            p = por_especie.setdefault(esp, {"quantidade": 0, "total": 0.0})
            p["quantidade"] += 1
            p["total"] = round(p["total"] + val, 2)
        # The sales by the state of their fiscal document (PagSta), the card transactions and
        # the comandas of the sales not cancelled.
        estados = {}
        for (_p, _d, trn), cab in situacao.items():
            if cab.get("PagTip") == "V":
                sta = cab.get("PagSta") or "-"
                estados[sta] = estados.get(sta, 0) + 1
        cartoes = {"quantidade": 0, "total": 0.0}
        comandas = 0
        for conjunto, _f, _p, _d, trn, _s, _o, dados, _v in regs:
            cab = situacao.get((_p, _d, trn))
            if conjunto not in ("Cartoes", "Comandas") or cab is None or cab.get("PagDev") == "S":
                continue
            if conjunto == "Comandas":
                comandas += 1
            else:
                cartoes["quantidade"] += 1
                cartoes["total"] = round(cartoes["total"] + float(dados.get("TefTot") or 0), 2)
        return {"vendas": vendas, "total_vendas": round(total_vendas, 2), "canceladas": canceladas,
                "recebimentos": recebimentos, "pagamentos": por_especie, "movimentos": movimentos,
                "documentos": documentos, "documentos_cancelados": cancelamentos,
                "estados": estados, "cartoes": cartoes, "comandas": comandas}
