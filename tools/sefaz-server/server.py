#!/usr/bin/python3
"""SEFAZ stand-in for the checkout terminal: the NFC-e web services over SOAP 1.2.

HTTPS on loopback with client-certificate authentication (the certificate must be
issued by the CA given with --ca), the services

    NFeAutorizacao4/nfeAutorizacaoLote      (synchronous, one note per batch)
    NFeConsultaProtocolo4/nfeConsultaNF     (protocol query by access key)
    NFeStatusServico4/nfeStatusServicoNF    (service status)
    NFeRecepcaoEvento4/nfeRecepcaoEvento    (cancellation event 110111)
    NFeInutilizacao4/nfeInutilizacaoNF      (voiding a range of unused numbers)

Every payload is validated against the NF-e 4.00 schemas and its XML signature is
checked; a payload that fails gets the tax authority's own rejection codes (225 schema
of the batch, 215 schema of an event or query, 297 signature, 204/539 duplicate note,
217 note unknown, 573 duplicate event), and a note goes through the authority's rules
(REGRAS below: state, access key, certificate CNPJ, emission time, homologation texts,
the QR code's CSC). What was authorised is kept, and a test can ask for it on the
control port.

    /usr/bin/python3 server.py --cert S.pem --key S.key --ca CA.pem --schemas DIR
        [--host 127.0.0.1] [--port 0] [--control-port 0] [--cuf 35] [--ambiente 2]
        [--csc CNPJ:ID:CSC]... [--cscs FILE] [--tolerancia-futuro SECONDS]
        [--fault NAME[=VALUE]] ...

Needs Debian's python3-lxml and python3-xmlsec. The first lines on stdout are
"PORTA <n>" (the SOAP port) and "CONTROLE <n>" (plain HTTP, loopback) once both listen.

Fault switches (--fault, or POST /__control {"fault": NAME, "value": VALUE}):

    fora              the SOAP port stops listening (connection refused) until cleared
    lento=MS[@SERVICE] every SOAP answer (or only SERVICE's) waits MS milliseconds
    perde-resposta    the note is authorised (kept), then the connection is dropped unanswered
    paralisado=108|109  every service answers "service paused" with that code
    rejeita=NNF[:CSTAT] the note numbered NNF is rejected with CSTAT (default 301, use denied)
    evento-recusa     cancellation events are refused with 501
    status=CSTAT      the service status answers CSTAT (default 107)

{"clear": NAME} removes one, {"reset": true} removes all faults and forgets every note.
GET /__control answers the state: faults, request counts per service, notes held (by
access key: number, series, CNPJ, tpEmis, protocol, status, events).
"""
import argparse
import base64
import datetime
import hashlib
import http.server
import json
import os
import re
import signal
import socket
import ssl
import sys
import threading
import time

from cryptography import x509
from lxml import etree
import xmlsec

NS_NFE = "http://www.portalfiscal.inf.br/nfe"
NS_SOAP = "http://www.w3.org/2003/05/soap-envelope"
NS_DS = "http://www.w3.org/2000/09/xmldsig#"
NS_WSDL = "http://www.portalfiscal.inf.br/nfe/wsdl/"
VER_APLIC = "ZRB-SEFAZ-1.0"

# service -> (method, payload schema, answer element)
SERVICOS = {
    "NFeAutorizacao4": ("nfeAutorizacaoLote", "enviNFe_v4.00.xsd"),
    "NFeConsultaProtocolo4": ("nfeConsultaNF", "consSitNFe_v4.00.xsd"),
    "NFeStatusServico4": ("nfeStatusServicoNF", "consStatServ_v4.00.xsd"),
    "NFeRecepcaoEvento4": ("nfeRecepcaoEvento", "envEventoCancNFe_v1.00.xsd"),
    "NFeInutilizacao4": ("nfeInutilizacaoNF", "inutNFe_v4.00.xsd"),
}

# Answer texts of the tax authority's return-code table (NF-e/NFC-e manual, annex of codes).
MOTIVOS = {
    100: "Autorizado o uso da NF-e",
    150: "Autorizado o uso da NF-e, autorizacao fora de prazo",
    101: "Cancelamento de NF-e homologado",
    102: "Inutilizacao de numero homologado",
    104: "Lote processado",
    107: "Servico em Operacao",
    108: "Servico Paralisado Momentaneamente (curto prazo)",
    109: "Servico Paralisado sem Previsao",
    128: "Lote de Evento Processado",
    135: "Evento registrado e vinculado a NF-e",
    204: "Rejeicao: Duplicidade de NF-e",
    206: "Rejeicao: NF-e ja esta inutilizada na Base de dados da SEFAZ",
    215: "Rejeicao: Falha no schema XML",
    217: "Rejeicao: NF-e nao consta na base de dados da SEFAZ",
    222: "Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado",
    225: "Rejeicao: Falha no Schema XML do lote de NFe",
    241: "Rejeicao: Um numero da faixa ja foi utilizado",
    252: "Rejeicao: Ambiente informado diverge do Ambiente de recebimento",
    256: "Rejeicao: Uma NF-e da faixa ja esta inutilizada na Base de dados da SEFAZ",
    297: "Rejeicao: Assinatura difere do calculado",
    301: "Uso Denegado: Irregularidade fiscal do emitente",
    501: "Rejeicao: Prazo de cancelamento superior ao previsto na Legislacao",
    539: "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso",
    573: "Rejeicao: Duplicidade de Evento",
}

FALHAS = ("fora", "lento", "perde-resposta", "paralisado", "rejeita", "evento-recusa", "status")

# The largest message the authority takes (500 KB): a larger Content-Length is answered 413
# before a byte of the body is read.
TAM_MAX = 500 * 1024
# How long a client may take to deliver the body it announced, and to send its next request
# on a kept connection.
TEMPO_CORPO = 10
TEMPO_OCIOSO = 30

# IBGE code of each state (cUF), by its abbreviation.
CUF = {"RO": "11", "AC": "12", "AM": "13", "RR": "14", "PA": "15", "AP": "16", "TO": "17", "MA": "21",
       "PI": "22", "CE": "23", "RN": "24", "PB": "25", "PE": "26", "AL": "27", "SE": "28", "BA": "29",
       "MG": "31", "ES": "32", "RJ": "33", "SP": "35", "PR": "41", "SC": "42", "RS": "43", "MS": "50",
       "MT": "51", "GO": "52", "DF": "53"}

NOME_HOMOLOGACAO = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"
PROD_HOMOLOGACAO = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"


def agora_utc3():
    """Local time of the authority, -03:00, in the TDateTimeUTC form."""
    t = datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=-3)))
    return t.strftime("%Y-%m-%dT%H:%M:%S-03:00")


def txt(no, caminho):
    achado = no.find(caminho, namespaces={"n": NS_NFE})
    return achado.text if achado is not None and achado.text is not None else ""


def dv_chave(chave43):
    """Check digit of an access key: weights 2..9 from the right, repeating; mod 11 (a letter
    of an alphanumeric CNPJ counts as its ASCII code minus 48)."""
    soma, peso = 0, 2
    for c in reversed(chave43):
        soma += (ord(c) - 48) * peso
        peso = 2 if peso == 9 else peso + 1
    r = soma % 11
    return "0" if r < 2 else str(11 - r)


_cnpj_dos_certificados = {}


def cnpj_do_certificado(b64):
    """The CNPJ of a signing certificate (base64 DER): the ICP-Brasil otherName
    2.16.76.1.3.3 of its subjectAltName, else the 14 digits after the last ':' of its CN
    ("NAME:CNPJ"). None when it has none."""
    if b64 in _cnpj_dos_certificados:
        return _cnpj_dos_certificados[b64]
    cnpj = None
    try:
        cert = x509.load_der_x509_certificate(base64.b64decode(b64))
        try:
            san = cert.extensions.get_extension_for_class(x509.SubjectAlternativeName).value
            for nome in san.get_values_for_type(x509.OtherName):
                if nome.type_id.dotted_string == "2.16.76.1.3.3":
                    m = re.search(rb"\d{14}", nome.value)
                    cnpj = m.group(0).decode() if m else None
        except x509.ExtensionNotFound:
            pass
        if cnpj is None:
            for cn in cert.subject.get_attributes_for_oid(x509.NameOID.COMMON_NAME):
                m = re.search(r":(\d{14})\s*$", str(cn.value))
                cnpj = m.group(1) if m else cnpj
    except (ValueError, TypeError):
        cnpj = None
    _cnpj_dos_certificados[b64] = cnpj
    return cnpj


class Nota:
    """What the rules look at in one received note."""

    def __init__(self, nfe):
        q = lambda c: txt(nfe, c)
        self.inf = nfe.find("{%s}infNFe" % NS_NFE)
        self.chave = (self.inf.get("Id") or "")[3:]
        self.ide = {c: q("n:infNFe/n:ide/n:" + c) for c in
                    ("cUF", "dhEmi", "mod", "serie", "nNF", "tpEmis", "cNF", "cDV", "tpAmb")}
        self.cnpj = q("n:infNFe/n:emit/n:CNPJ")
        self.uf_emit = q("n:infNFe/n:emit/n:enderEmit/n:UF")
        dest = self.inf.find("{%s}dest" % NS_NFE)
        nome = dest.find("{%s}xNome" % NS_NFE) if dest is not None else None
        self.dest_nome = nome.text if nome is not None else None
        self.prod1 = q("n:infNFe/n:det/n:prod/n:xProd")
        self.qrcode = q("n:infNFeSupl/n:qrCode").strip()
        self.cert = re.sub(r"\s+", "", txt(nfe, "{%s}Signature/{%s}KeyInfo/{%s}X509Data/{%s}X509Certificate"
                                          % ((NS_DS,) * 4)))

    def concatenacao(self):
        """The key the note's own fields make (without and with its check digit)."""
        i = self.ide
        try:
            base = "%02d%s%s%02d%03d%09d%s%08d" % (int(i["cUF"]), _aamm(i["dhEmi"]), self.cnpj, int(i["mod"]),
                                                    int(i["serie"]), int(i["nNF"]), i["tpEmis"], int(i["cNF"]))
        except ValueError:
            return "", ""
        return base, base + i["cDV"]


def _aamm(dh):
    return dh[2:4] + dh[5:7]


def hora_da_nota(dh):
    """dhEmi (AAAA-MM-DDThh:mm:ssTZD) as an instant, or None."""
    try:
        t = datetime.datetime.fromisoformat(dh)
    except ValueError:
        return None
    return t if t.tzinfo is not None else None


# ---- the authority's rules on a note ----------------------------------------------------------
# Each rule: its return code and text from the rejection table of the NF-e/NFC-e manual, and the
# test that refuses the note. They run in this order after the environment (252) and signature
# (297) checks; the first that refuses gives the note's answer.

REGRAS = []


def regra(cstat, motivo):
    def registra(teste):
        MOTIVOS[cstat] = motivo
        REGRAS.append((cstat, teste))
        return teste
    return registra


@regra(213, "Rejeicao: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital")
def _cnpj_do_certificado(sefaz, n, agora):
    cnpj = cnpj_do_certificado(n.cert)
    return cnpj is None or cnpj[:8] != n.cnpj[:8]


@regra(502, "Rejeicao: Erro na Chave de Acesso - Campo Id nao corresponde a concatenacao dos campos "
            "correspondentes")
def _chave_da_concatenacao(sefaz, n, agora):
    return n.concatenacao()[1] != n.chave


@regra(226, "Rejeicao: Codigo da UF do Emitente diverge da UF autorizadora")
def _uf_autorizadora(sefaz, n, agora):
    return n.ide["cUF"] not in sefaz.cufs


@regra(703, "Rejeicao: Data-Hora de Emissao posterior ao horario de recebimento")
def _emissao_no_futuro(sefaz, n, agora):
    if sefaz.tolerancia_futuro is None:
        return False
    dh = hora_da_nota(n.ide["dhEmi"])
    return dh is None or dh > agora + datetime.timedelta(seconds=sefaz.tolerancia_futuro)


@regra(704, "Rejeicao: NFC-e com Data-Hora de emissao atrasada")
def _emissao_atrasada(sefaz, n, agora):
    """A normal NFC-e (tpEmis 1) is sent as it is issued: one whose dhEmi is older than the receipt
    minus the tolerance (the manual's is 5 minutes) is refused. A note issued in offline
    contingency (tpEmis 9) is exempt: it is taken late (150 after 24 hours)."""
    if sefaz.tolerancia_atraso is None or n.ide["mod"] != "65" or n.ide["tpEmis"] != "1":
        return False
    dh = hora_da_nota(n.ide["dhEmi"])
    return dh is None or dh < agora - datetime.timedelta(seconds=sefaz.tolerancia_atraso)


def fora_de_prazo(sefaz, nota, agora):
    """A contingency NFC-e received more than 24 hours after its emission is authorised out of
    time (150), when the emission-delay rule is on."""
    if sefaz.tolerancia_atraso is None or nota.ide["tpEmis"] == "1":
        return False
    dh = hora_da_nota(nota.ide["dhEmi"])
    return dh is not None and dh < agora - datetime.timedelta(hours=24)


@regra(253, "Rejeicao: Digito Verificador da chave de acesso composta invalida")
def _digito_da_chave(sefaz, n, agora):
    base, _ = n.concatenacao()
    return dv_chave(base) != n.ide["cDV"]


@regra(247, "Rejeicao: Sigla da UF do Emitente diverge da UF autorizadora")
def _sigla_da_uf(sefaz, n, agora):
    return CUF.get(n.uf_emit) not in sefaz.cufs


@regra(598, "Rejeicao: NF-e emitida em ambiente de homologacao com Razao Social do destinatario diferente de "
            + NOME_HOMOLOGACAO)
def _destinatario_em_homologacao(sefaz, n, agora):
    return n.ide["tpAmb"] == "2" and n.dest_nome is not None and n.dest_nome != NOME_HOMOLOGACAO


@regra(373, "Rejeicao: Descricao do primeiro item diferente de " + PROD_HOMOLOGACAO)
def _primeiro_item_em_homologacao(sefaz, n, agora):
    return n.ide["tpAmb"] == "2" and n.ide["mod"] == "65" and n.prod1 != PROD_HOMOLOGACAO


def _qrcode_v2(n):
    """(idCSC, hash, what the hash covers) of a version-2 QR code, or None for another version."""
    params = n.qrcode.partition("?p=")[2].split("|")
    if len(params) < 5 or params[1] != "2":
        return None
    return params[-2], params[-1], "|".join(params[:-1])


@regra(462, "Rejeicao: Parametro Codigo Identificador do CSC no QR-Code nao cadastrado na SEFAZ")
def _csc_cadastrado(sefaz, n, agora):
    qr = _qrcode_v2(n)
    return qr is not None and sefaz.csc(n.cnpj, qr[0]) is None


@regra(464, "Rejeicao: Parametro Hash no QR-Code diverge do calculado")
def _hash_do_qrcode(sefaz, n, agora):
    qr = _qrcode_v2(n)
    if qr is None:
        return False
    csc = sefaz.csc(n.cnpj, qr[0])
    return hashlib.sha1((qr[2] + csc).encode()).hexdigest().upper() != qr[1].upper()


def primeira_recusa(sefaz, nota, agora):
    """The code of the first rule that refuses the note, or None."""
    for cstat, teste in REGRAS:
        if teste(sefaz, nota, agora):
            return cstat
    return None


class Sefaz:
    """The authority's state: notes, events, faults. One lock for everything."""

    def __init__(self, schemas, ambiente, cuf, cscs=None, tolerancia_futuro=None, tolerancia_atraso=None,
                 relogio=None):
        self.lock = threading.Lock()
        self.ambiente = ambiente
        # The states this authority serves (a shared authority serves several): "35" or "12,27,...".
        self.cufs = tuple(c.strip() for c in str(cuf).split(",") if c.strip())
        self.cuf = self.cufs[0]
        self.cscs = cscs or {}  # CNPJ -> {idCSC (int): CSC}; never shown on the control port
        self.tolerancia_futuro = tolerancia_futuro  # seconds; None: dhEmi is not checked
        self.tolerancia_atraso = tolerancia_atraso  # seconds; None: a late dhEmi is not checked (704)
        self.relogio = relogio  # the authority's fixed clock for the rules (a datetime), or None
        self.schemas = {}
        for servico, (_, xsd) in SERVICOS.items():
            self.schemas[servico] = etree.XMLSchema(etree.parse(os.path.join(schemas, xsd)))
        self.reset()

    def reset(self):
        self.falhas = {}
        self.notas = {}         # access key -> note record
        self.numeros = {}       # (cnpj, serie, nNF, tpAmb) -> access key of the authorised note
        self.inutilizadas = []  # voided ranges: {CNPJ, mod, serie, nNFIni, nNFFin, tpAmb, ano, nProt, dhRecbto}
        self.pedidos = {s: 0 for s in SERVICOS}
        self.nprot = 0
        self.nrec = 0
        self.conexoes = 0       # TLS sessions accepted (a client that reuses its connection adds one)

    def estado(self):
        with self.lock:
            return {"falhas": dict(self.falhas), "pedidos": dict(self.pedidos), "conexoes": self.conexoes,
                    "notas": {k: {c: v for c, v in n.items() if c != "xml"} for k, n in self.notas.items()},
                    "inutilizadas": [dict(i) for i in self.inutilizadas]}

    def agora(self):
        """The receipt time the rules compare with: the fixed clock, else the machine's."""
        return self.relogio or datetime.datetime.now(datetime.timezone.utc)

    def csc(self, cnpj, id_csc):
        """The CSC the emitter registered under that identifier, or None."""
        try:
            return self.cscs.get(cnpj, {}).get(int(id_csc))
        except ValueError:
            return None

    def proximo_prot(self):
        self.nprot += 1
        return "1%s%s%010d" % (self.cuf, datetime.date.today().strftime("%y"), self.nprot)

    def inutilizada(self, cnpj, mod, serie, nnf, tpamb, fin=None):
        """The voided range holding that number (or meeting nnf..fin), or None (under the lock)."""
        fin = nnf if fin is None else fin
        for i in self.inutilizadas:
            if ((i["CNPJ"], i["mod"], i["serie"], i["tpAmb"]) == (cnpj, mod, serie, tpamb)
                    and i["nNFIni"] <= fin and nnf <= i["nNFFin"]):
                return i
        return None

    def usada(self, cnpj, mod, serie, ini, fin, tpamb):
        """An access key of a note the authority holds (authorised, cancelled) numbered within
        ini..fin, or None (under the lock)."""
        for chave, n in self.notas.items():
            if ((n["CNPJ"], chave[20:22], n["serie"], n["tpAmb"]) == (cnpj, "%02d" % mod, serie, tpamb)
                    and ini <= n["nNF"] <= fin):
                return chave
        return None

    def proximo_rec(self):
        self.nrec += 1
        return "%s%013d" % (self.cuf, self.nrec)


def verifica_assinatura(doc, elemento_assinado):
    """True when the enveloped signature of `elemento_assinado` (whose parent holds the
    Signature) checks with the certificate it carries and references that element."""
    pai = elemento_assinado.getparent()
    sig = pai.find("{%s}Signature" % NS_DS)
    if sig is None:
        return False
    ref = sig.find(".//{%s}Reference" % NS_DS)
    if ref is None or ref.get("URI") != "#" + (elemento_assinado.get("Id") or "?"):
        return False
    cert = sig.find(".//{%s}X509Certificate" % NS_DS)
    if cert is None or not (cert.text or "").strip():
        return False
    pem = "-----BEGIN CERTIFICATE-----\n%s\n-----END CERTIFICATE-----\n" % re.sub(r"\s+", "", cert.text)
    try:
        xmlsec.tree.add_ids(doc, ["Id"])
        ctx = xmlsec.SignatureContext()
        ctx.key = xmlsec.Key.from_memory(pem.encode(), xmlsec.constants.KeyDataFormatCertPem, None)
        ctx.verify(sig)
        return True
    except (xmlsec.Error, xmlsec.VerificationError, ValueError):
        return False


def carga_da_mensagem(corpo):
    """The payload inside nfeDadosMsg exactly as it was sent (bytes). The signature is
    checked on it as a document of its own: inside the envelope the SOAP namespaces
    would be in scope and change the canonical form."""
    m = re.search(rb"<(?:[A-Za-z0-9_]+:)?nfeDadosMsg\b[^>]*>(.*)</(?:[A-Za-z0-9_]+:)?nfeDadosMsg\s*>", corpo, re.S)
    return m.group(1).strip() if m else None


def le_corpo(tratador):
    """The body of a POST, or None once the HTTP error is answered: 411 without a
    Content-Length (or with a Transfer-Encoding, which is not taken), 400 for a length that is
    not a number, 413 for one over TAM_MAX (before reading the body), 408 when the body does
    not arrive within TEMPO_CORPO seconds. A client that goes away mid-body gets nothing."""
    valores = [v.strip() for v in tratador.headers.get_all("Content-Length") or []]
    if tratador.headers.get("Transfer-Encoding") or not valores:
        return recusa_http(tratador, 411)
    if len(set(valores)) != 1 or not re.fullmatch(r"[0-9]{1,15}", valores[0]):
        return recusa_http(tratador, 400)
    tam = int(valores[0])
    if tam > TAM_MAX:
        return recusa_http(tratador, 413)
    conexao = tratador.connection
    antes = conexao.gettimeout()
    limite = time.monotonic() + TEMPO_CORPO
    partes, falta = [], tam
    try:
        while falta > 0:
            resta = limite - time.monotonic()
            if resta <= 0:
                return recusa_http(tratador, 408)
            conexao.settimeout(resta)
            parte = tratador.rfile.read1(min(falta, 65536))
            if not parte:
                tratador.close_connection = True
                return None
            partes.append(parte)
            falta -= len(parte)
    except TimeoutError:
        return recusa_http(tratador, 408)
    except OSError:
        tratador.close_connection = True
        return None
    finally:
        try:
            conexao.settimeout(antes)
        except OSError:
            pass
    return b"".join(partes)


def recusa_http(tratador, status):
    """Answers an HTTP error and closes the connection; what the client still sends is read
    for a moment and dropped, so that closing does not reset the connection before the
    client has read the answer. Answers None."""
    tratador.close_connection = True
    try:
        tratador.send_response(status)
        tratador.send_header("Content-Type", "text/plain")
        tratador.send_header("Content-Length", "0")
        tratador.send_header("Connection", "close")
        tratador.end_headers()
        tratador.wfile.flush()
        conexao = tratador.connection
        conexao.settimeout(0.2)
        for _ in range(16):
            if not conexao.recv(65536):
                break
    except OSError:
        pass
    return None


class Resposta(Exception):
    """Stop handling and answer this payload (a rejection at batch level)."""

    def __init__(self, xml):
        super().__init__("resposta")
        self.xml = xml


class Tratador(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ZrbSefaz/1.0"
    # Headers and body leave in two writes: without this, Nagle's algorithm holds the body
    # until the client's delayed ACK (40 ms on Linux) on a kept connection.
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        if not self.server.quieto:
            sys.stderr.write("sefaz: " + (fmt % args) + "\n")

    # ---- plumbing ---------------------------------------------------------------------
    def _envia(self, status, corpo, tipo):
        self.send_response(status)
        self.send_header("Content-Type", tipo)
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)

    def _soap(self, servico, xml):
        corpo = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="%s"><soap:Body>'
                 '<nfeResultMsg xmlns="%s%s">%s</nfeResultMsg></soap:Body></soap:Envelope>'
                 % (NS_SOAP, NS_WSDL, servico, xml)).encode("utf-8")
        self._envia(200, corpo, "application/soap+xml; charset=utf-8")

    def _fault(self, motivo):
        corpo = ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="%s"><soap:Body><soap:Fault>'
                 '<soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang="pt">'
                 '%s</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>' % (NS_SOAP, motivo)).encode()
        self._envia(500, corpo, "application/soap+xml; charset=utf-8")

    def do_GET(self):
        self._envia(405, b"", "text/plain")

    def do_POST(self):
        sefaz = self.server.sefaz
        corpo = le_corpo(self)
        if corpo is None:
            return
        servico = self.path.rstrip("/").rsplit("/", 1)[-1].split(".")[0].split("?")[0]
        if servico not in SERVICOS:
            self._envia(404, b"", "text/plain")
            return
        metodo = SERVICOS[servico][0]
        acao = self.headers.get("Content-Type", "")
        if "application/soap+xml" not in acao or (("action=" in acao) and (metodo not in acao)):
            self._fault("Content-Type ou action SOAP 1.2 invalidos")
            return
        if re.search(rb"<!(DOCTYPE|ENTITY)", corpo, re.I):
            # No document type nor entity is taken anywhere in the request (XXE).
            self._soap(servico, self._rejeicao_lote(servico, 225 if servico == "NFeAutorizacao4" else 215,
                                                    "DOCTYPE nao permitido"))
            return
        with sefaz.lock:
            sefaz.pedidos[servico] += 1
            falhas = dict(sefaz.falhas)
        if "lento" in falhas:
            ms, _, so = (falhas["lento"] or "5000").partition("@")
            if not so or so == servico:
                time.sleep(int(ms) / 1000.0)
        carga = carga_da_mensagem(corpo)
        if carga is None:
            self._fault("nfeDadosMsg ausente")
            return
        try:
            xml, perder = getattr(self, "_" + servico)(carga, falhas)
        except Resposta as r:
            xml, perder = r.xml, False
        if perder:
            # Processed and kept, but the answer never reaches the terminal.
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        self._soap(servico, xml)

    # ---- payload checks ------------------------------------------------------------------
    def _valida(self, servico, carga, cstat_schema):
        """The parsed payload, or a Resposta with the schema rejection."""
        sefaz = self.server.sefaz
        parser = etree.XMLParser(resolve_entities=False, no_network=True, load_dtd=False, dtd_validation=False,
                                 huge_tree=False)
        try:
            doc = etree.fromstring(carga, parser).getroottree()
        except etree.XMLSyntaxError as e:
            raise Resposta(self._rejeicao_lote(servico, cstat_schema, str(e)))
        if doc.docinfo.doctype or doc.docinfo.internalDTD is not None:
            raise Resposta(self._rejeicao_lote(servico, cstat_schema, "DOCTYPE nao permitido"))
        esquema = sefaz.schemas[servico]
        try:
            valido = esquema.validate(doc)
        except etree.LxmlError as e:
            raise Resposta(self._rejeicao_lote(servico, cstat_schema, str(e)))
        if not valido:
            erro = esquema.error_log.last_error
            raise Resposta(self._rejeicao_lote(servico, cstat_schema, erro.message if erro else ""))
        return doc

    def _rejeicao_lote(self, servico, cstat, detalhe):
        sefaz = self.server.sefaz
        motivo = MOTIVOS[cstat] + (" [%s]" % _limpa(detalhe)[:200] if detalhe else "")
        amb = sefaz.ambiente
        if servico == "NFeAutorizacao4":
            return ('<retEnviNFe versao="4.00" xmlns="%s"><tpAmb>%d</tpAmb><verAplic>%s</verAplic><cStat>%d</cStat>'
                    '<xMotivo>%s</xMotivo><cUF>%s</cUF><dhRecbto>%s</dhRecbto></retEnviNFe>'
                    % (NS_NFE, amb, VER_APLIC, cstat, motivo, sefaz.cuf, agora_utc3()))
        if servico == "NFeConsultaProtocolo4":
            return ('<retConsSitNFe versao="4.00" xmlns="%s"><tpAmb>%d</tpAmb><verAplic>%s</verAplic><cStat>%d</cStat>'
                    '<xMotivo>%s</xMotivo><cUF>%s</cUF><dhRecbto>%s</dhRecbto><chNFe>%s</chNFe></retConsSitNFe>'
                    % (NS_NFE, amb, VER_APLIC, cstat, motivo, sefaz.cuf, agora_utc3(), "0" * 44))
        if servico == "NFeStatusServico4":
            return self._status_xml(cstat, motivo)
        if servico == "NFeInutilizacao4":
            return self._ret_inut(cstat, motivo)
        return ('<retEnvEvento versao="1.00" xmlns="%s"><idLote>0</idLote><tpAmb>%d</tpAmb><verAplic>%s</verAplic>'
                '<cOrgao>%s</cOrgao><cStat>%d</cStat><xMotivo>%s</xMotivo></retEnvEvento>'
                % (NS_NFE, amb, VER_APLIC, sefaz.cuf, cstat, motivo))

    def _pausado(self, servico, falhas):
        if "paralisado" in falhas:
            cstat = int(falhas["paralisado"] or "108")
            raise Resposta(self._rejeicao_lote(servico, cstat if cstat in (108, 109) else 108, ""))

    # ---- services ---------------------------------------------------------------------
    def _status_xml(self, cstat, motivo):
        sefaz = self.server.sefaz
        return ('<retConsStatServ versao="4.00" xmlns="%s"><tpAmb>%d</tpAmb><verAplic>%s</verAplic><cStat>%d</cStat>'
                '<xMotivo>%s</xMotivo><cUF>%s</cUF><dhRecbto>%s</dhRecbto><tMed>1</tMed></retConsStatServ>'
                % (NS_NFE, sefaz.ambiente, VER_APLIC, cstat, motivo, sefaz.cuf, agora_utc3()))

    def _NFeStatusServico4(self, carga, falhas):
        self._valida("NFeStatusServico4", carga, 215)
        self._pausado("NFeStatusServico4", falhas)
        cstat = int(falhas.get("status") or 107)
        return self._status_xml(cstat, MOTIVOS.get(cstat, "Servico em Operacao")), False

    def _NFeAutorizacao4(self, carga, falhas):
        sefaz = self.server.sefaz
        doc = self._valida("NFeAutorizacao4", carga, 225)
        self._pausado("NFeAutorizacao4", falhas)
        raiz = doc.getroot()
        notas = raiz.findall("{%s}NFe" % NS_NFE)
        if txt(raiz, "n:indSinc") != "1" or len(notas) != 1:
            # Only what the terminal uses: one note, synchronous.
            raise Resposta(self._rejeicao_lote("NFeAutorizacao4", 225, "um lote sincrono de uma NF-e"))
        nfe = notas[0]
        inf = nfe.find("{%s}infNFe" % NS_NFE)
        chave = (inf.get("Id") or "")[3:]
        ide = inf.find("{%s}ide" % NS_NFE)
        nnf, serie = txt(ide, "n:nNF"), txt(ide, "n:serie")
        tpamb, tpemis = int(txt(ide, "n:tpAmb") or 0), txt(ide, "n:tpEmis")
        cnpj = txt(inf, "n:emit/n:CNPJ")
        digval = txt(nfe, "{%s}Signature/{%s}SignedInfo/{%s}Reference/{%s}DigestValue" % ((NS_DS,) * 4))
        nrec = None
        perder = False
        with sefaz.lock:
            nrec = sefaz.proximo_rec()
        if tpamb != sefaz.ambiente:
            cstat, motivo, nprot = 252, MOTIVOS[252], None
        elif not verifica_assinatura(doc, inf):
            cstat, motivo, nprot = 297, MOTIVOS[297], None
        elif (recusa := primeira_recusa(sefaz, Nota(nfe), sefaz.agora())):
            cstat, motivo, nprot = recusa, MOTIVOS[recusa], None
        else:
            rejeita = falhas.get("rejeita")
            num_rej, cstat_rej = None, 301
            if rejeita:
                partes = rejeita.split(":")
                num_rej = partes[0]
                if len(partes) > 1:
                    cstat_rej = int(partes[1])
            with sefaz.lock:
                chave_antes = sefaz.numeros.get((cnpj, serie, nnf, tpamb))
                if num_rej is not None and int(num_rej) == int(nnf):
                    cstat, motivo, nprot = cstat_rej, MOTIVOS.get(cstat_rej, "Rejeicao"), None
                elif sefaz.inutilizada(cnpj, int(chave[20:22] or 0), int(serie), int(nnf), tpamb):
                    cstat, motivo, nprot = 206, MOTIVOS[206], None
                elif chave_antes == chave:
                    cstat, nprot = 204, None
                    motivo = "%s [nRec:%s]" % (MOTIVOS[204], sefaz.notas[chave]["nRec"])
                elif chave_antes is not None:
                    cstat, nprot = 539, None
                    motivo = "%s [chNFe:%s][nRec:%s]" % (MOTIVOS[539], chave_antes, sefaz.notas[chave_antes]["nRec"])
                else:
                    cstat = 150 if fora_de_prazo(sefaz, Nota(nfe), sefaz.agora()) else 100
                    motivo, nprot = MOTIVOS[cstat], sefaz.proximo_prot()
                    sefaz.numeros[(cnpj, serie, nnf, tpamb)] = chave
                    sefaz.notas[chave] = {"nNF": int(nnf), "serie": int(serie), "CNPJ": cnpj, "tpEmis": int(tpemis),
                                          "tpAmb": tpamb, "nProt": nprot, "nRec": nrec, "cStat": cstat, "cStatAut": cstat,
                                          "dhRecbto": agora_utc3(), "digVal": digval, "eventos": [],
                                          "xml": carga}
                    perder = "perde-resposta" in falhas
        prot = self._prot_xml(chave, tpamb, cstat, motivo, nprot, digval)
        xml = ('<retEnviNFe versao="4.00" xmlns="%s"><tpAmb>%d</tpAmb><verAplic>%s</verAplic><cStat>104</cStat>'
               '<xMotivo>%s</xMotivo><cUF>%s</cUF><dhRecbto>%s</dhRecbto>%s</retEnviNFe>'
               % (NS_NFE, sefaz.ambiente, VER_APLIC, MOTIVOS[104], sefaz.cuf, agora_utc3(), prot))
        return xml, perder

    def _prot_xml(self, chave, tpamb, cstat, motivo, nprot, digval, dh=None):
        return ('<protNFe versao="4.00"><infProt><tpAmb>%d</tpAmb><verAplic>%s</verAplic><chNFe>%s</chNFe>'
                '<dhRecbto>%s</dhRecbto>%s%s<cStat>%d</cStat><xMotivo>%s</xMotivo></infProt></protNFe>'
                % (tpamb, VER_APLIC, chave, dh or agora_utc3(), "<nProt>%s</nProt>" % nprot if nprot else "",
                   "<digVal>%s</digVal>" % digval if digval else "", cstat, motivo))

    def _NFeConsultaProtocolo4(self, carga, falhas):
        sefaz = self.server.sefaz
        doc = self._valida("NFeConsultaProtocolo4", carga, 215)
        self._pausado("NFeConsultaProtocolo4", falhas)
        chave = txt(doc.getroot(), "n:chNFe")
        with sefaz.lock:
            nota = sefaz.notas.get(chave)
            nota = dict(nota) if nota else None
        cab = ('<retConsSitNFe versao="4.00" xmlns="%s"><tpAmb>%d</tpAmb><verAplic>%s</verAplic>'
               % (NS_NFE, sefaz.ambiente, VER_APLIC))
        if nota is None:
            return (cab + '<cStat>217</cStat><xMotivo>%s</xMotivo><cUF>%s</cUF><dhRecbto>%s</dhRecbto>'
                    '<chNFe>%s</chNFe></retConsSitNFe>' % (MOTIVOS[217], sefaz.cuf, agora_utc3(), chave)), False
        cstat = nota["cStat"]
        aut = nota.get("cStatAut", 100)
        prot = self._prot_xml(chave, nota["tpAmb"], aut, MOTIVOS[aut], nota["nProt"], nota["digVal"],
                              nota["dhRecbto"])
        eventos = "".join(e["proc"] for e in nota["eventos"])
        return (cab + '<cStat>%d</cStat><xMotivo>%s</xMotivo><cUF>%s</cUF><dhRecbto>%s</dhRecbto><chNFe>%s</chNFe>'
                '%s%s</retConsSitNFe>' % (cstat, MOTIVOS[cstat], sefaz.cuf, agora_utc3(), chave, prot, eventos)), False

    def _NFeRecepcaoEvento4(self, carga, falhas):
        sefaz = self.server.sefaz
        doc = self._valida("NFeRecepcaoEvento4", carga, 215)
        self._pausado("NFeRecepcaoEvento4", falhas)
        raiz = doc.getroot()
        idlote = txt(raiz, "n:idLote")
        ev = raiz.find("{%s}evento" % NS_NFE)
        inf = ev.find("{%s}infEvento" % NS_NFE)
        chave, tpevento = txt(inf, "n:chNFe"), txt(inf, "n:tpEvento")
        nseq, nprot_nota = txt(inf, "n:nSeqEvento"), txt(inf, "n:detEvento/n:nProt")
        tpamb = int(txt(inf, "n:tpAmb") or 0)
        nprot = None
        with sefaz.lock:
            nota = sefaz.notas.get(chave)
            if tpamb != sefaz.ambiente:
                cstat = 252
            elif not verifica_assinatura(doc, inf):
                cstat = 297
            elif nota is None:
                cstat = 217
            elif nota["nProt"] != nprot_nota:
                cstat = 222
            elif any(e["tpEvento"] == tpevento for e in nota["eventos"]):
                cstat = 573
            elif "evento-recusa" in falhas:
                cstat = 501
            else:
                cstat = 135
                nprot = sefaz.proximo_prot()
        ret = ('<retEvento versao="1.00"><infEvento><tpAmb>%d</tpAmb><verAplic>%s</verAplic><cOrgao>%s</cOrgao>'
               '<cStat>%d</cStat><xMotivo>%s</xMotivo><chNFe>%s</chNFe><tpEvento>%s</tpEvento>'
               '<xEvento>Cancelamento</xEvento><nSeqEvento>%s</nSeqEvento><dhRegEvento>%s</dhRegEvento>%s'
               '</infEvento></retEvento>'
               % (sefaz.ambiente, VER_APLIC, sefaz.cuf, cstat, MOTIVOS[cstat], chave, tpevento, nseq,
                  agora_utc3(), "<nProt>%s</nProt>" % nprot if nprot else ""))
        if cstat == 135:
            evento_txt = re.search(rb"<(?:[A-Za-z0-9_]+:)?evento\b.*</(?:[A-Za-z0-9_]+:)?evento\s*>", carga, re.S)
            proc = ('<procEventoNFe versao="1.00" xmlns="%s">%s%s</procEventoNFe>'
                    % (NS_NFE, evento_txt.group(0).decode("utf-8") if evento_txt else "", ret))
            with sefaz.lock:
                nota["eventos"].append({"tpEvento": tpevento, "nProt": nprot, "nSeqEvento": int(nseq), "proc": proc})
                nota["cStat"] = 101
        xml = ('<retEnvEvento versao="1.00" xmlns="%s"><idLote>%s</idLote><tpAmb>%d</tpAmb><verAplic>%s</verAplic>'
               '<cOrgao>%s</cOrgao><cStat>128</cStat><xMotivo>%s</xMotivo>%s</retEnvEvento>'
               % (NS_NFE, idlote, sefaz.ambiente, VER_APLIC, sefaz.cuf, MOTIVOS[128], ret))
        return xml, False


    def _ret_inut(self, cstat, motivo, pedido=None, nprot=None, dh=None):
        """retInutNFe: the request's fields echoed when it was read, the protocol when voided."""
        sefaz = self.server.sefaz
        campos = ""
        if pedido:
            campos = ("<ano>%s</ano><CNPJ>%s</CNPJ><mod>%d</mod><serie>%d</serie><nNFIni>%d</nNFIni><nNFFin>%d</nNFFin>"
                      % (pedido["ano"], pedido["CNPJ"], pedido["mod"], pedido["serie"], pedido["nNFIni"],
                         pedido["nNFFin"]))
        return ('<retInutNFe versao="4.00" xmlns="%s"><infInut><tpAmb>%d</tpAmb><verAplic>%s</verAplic>'
                '<cStat>%d</cStat><xMotivo>%s</xMotivo><cUF>%s</cUF>%s<dhRecbto>%s</dhRecbto>%s</infInut></retInutNFe>'
                % (NS_NFE, sefaz.ambiente, VER_APLIC, cstat, motivo, sefaz.cuf, campos, dh or agora_utc3(),
                   "<nProt>%s</nProt>" % nprot if nprot else ""))

    def _NFeInutilizacao4(self, carga, falhas):
        """Voids a range of numbers of the emitter: 102 once; a range holding a number of a note
        the authority holds is refused (241), one reaching into a range voided before too (256)."""
        sefaz = self.server.sefaz
        doc = self._valida("NFeInutilizacao4", carga, 215)
        self._pausado("NFeInutilizacao4", falhas)
        inut = doc.getroot()
        inf = inut.find("{%s}infInut" % NS_NFE)
        q = lambda c: txt(inf, "n:" + c)
        pedido = {"CNPJ": q("CNPJ"), "mod": int(q("mod")), "serie": int(q("serie")), "nNFIni": int(q("nNFIni")),
                  "nNFFin": int(q("nNFFin")), "tpAmb": int(q("tpAmb")), "ano": q("ano")}
        cert = re.sub(r"\s+", "", txt(inut, "{%s}Signature/{%s}KeyInfo/{%s}X509Data/{%s}X509Certificate"
                                      % ((NS_DS,) * 4)))
        nprot = dh = None
        if pedido["tpAmb"] != sefaz.ambiente:
            cstat = 252
        elif not verifica_assinatura(doc, inf):
            cstat = 297
        elif q("cUF") not in sefaz.cufs:
            cstat = 226
        elif (cnpj_do_certificado(cert) or "")[:8] != pedido["CNPJ"][:8]:
            cstat = 213
        else:
            chaves = (pedido["CNPJ"], pedido["mod"], pedido["serie"])
            with sefaz.lock:
                if sefaz.usada(*chaves, pedido["nNFIni"], pedido["nNFFin"], pedido["tpAmb"]):
                    cstat = 241
                elif sefaz.inutilizada(*chaves, pedido["nNFIni"], pedido["tpAmb"], pedido["nNFFin"]):
                    cstat = 256
                else:
                    cstat, nprot, dh = 102, sefaz.proximo_prot(), agora_utc3()
                    sefaz.inutilizadas.append(dict(pedido, nProt=nprot, dhRecbto=dh))
        return self._ret_inut(cstat, MOTIVOS[cstat], pedido, nprot, dh), False


def _limpa(texto):
    return re.sub(r"[<>&\"'\n\r\t]", " ", texto)


class ServidorSoap(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, endereco, contexto, sefaz, quieto):
        self.contexto = contexto
        self.sefaz = sefaz
        self.quieto = quieto
        self.abertas = set()    # connections being served (a kept-alive one too)
        self.lock_abertas = threading.Lock()
        super().__init__(endereco, Tratador)

    def derruba(self):
        """Closes every connection being served, as a server that went down would."""
        with self.lock_abertas:
            for s in list(self.abertas):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def get_request(self):
        sock, end = self.socket.accept()
        sock.settimeout(TEMPO_OCIOSO)
        # The handshake happens in the request's own thread (a slow client blocks nobody).
        return self.contexto.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), end

    def process_request_thread(self, request, client_address):
        try:
            request.do_handshake()
        except (ssl.SSLError, OSError):
            self.shutdown_request(request)
            return
        with self.sefaz.lock:
            self.sefaz.conexoes += 1
        with self.lock_abertas:
            self.abertas.add(request)
        try:
            super().process_request_thread(request, client_address)
        finally:
            with self.lock_abertas:
                self.abertas.discard(request)

    def handle_error(self, request, client_address):
        if not self.quieto:
            super().handle_error(request, client_address)


class PortaSoap:
    """The SOAP listener, which the "fora" fault closes and its clearing opens again on the
    same port."""

    def __init__(self, host, porta, contexto, sefaz, quieto):
        self.args = (contexto, sefaz, quieto)
        self.host = host
        self.srv = ServidorSoap((host, porta), *self.args)
        self.porta = self.srv.server_address[1]
        self.lock = threading.Lock()
        self._inicia()

    def _inicia(self):
        threading.Thread(target=self.srv.serve_forever, daemon=True).start()

    def fora(self, sim):
        with self.lock:
            if sim and self.srv is not None:
                self.srv.shutdown()
                self.srv.server_close()
                self.srv.derruba()
                self.srv = None
            elif not sim and self.srv is None:
                for _ in range(50):
                    try:
                        self.srv = ServidorSoap((self.host, self.porta), *self.args)
                        break
                    except OSError:
                        time.sleep(0.1)
                self._inicia()


class TratadorControle(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _json(self, obj, status=200):
        corpo = json.dumps(obj).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)

    def do_GET(self):
        if self.path.startswith("/__control/xml/"):
            chave = self.path.rsplit("/", 1)[-1]
            with self.server.sefaz.lock:
                nota = self.server.sefaz.notas.get(chave)
                corpo = nota["xml"] if nota else b""
            self.send_response(200 if nota else 404)
            self.send_header("Content-Type", "application/xml")
            self.send_header("Content-Length", str(len(corpo)))
            self.end_headers()
            self.wfile.write(corpo)
            return
        self._json(self.server.sefaz.estado())

    def do_POST(self):
        corpo = le_corpo(self)
        if corpo is None:
            return
        try:
            pedido = json.loads(corpo or b"{}")
            if not isinstance(pedido, dict):
                raise ValueError("pedido")
        except ValueError:
            self._json({"erro": "json"}, 400)
            return
        aplica(self.server.sefaz, self.server.porta_soap, pedido)
        self._json(self.server.sefaz.estado())


def aplica(sefaz, porta_soap, pedido):
    if pedido.get("reset"):
        with sefaz.lock:
            sefaz.reset()
        porta_soap.fora(False)
    if "fault" in pedido:
        nome = pedido["fault"]
        if nome not in FALHAS:
            return
        with sefaz.lock:
            sefaz.falhas[nome] = str(pedido.get("value") or "")
        if nome == "fora":
            porta_soap.fora(True)
    if "clear" in pedido:
        with sefaz.lock:
            sefaz.falhas.pop(pedido["clear"], None)
        if pedido["clear"] == "fora":
            porta_soap.fora(False)


def le_cscs(opcoes, arquivo):
    """CNPJ -> {idCSC: CSC} from the --csc options and the --cscs file."""
    linhas = [o.replace(":", " ") for o in opcoes]
    if arquivo:
        with open(arquivo, encoding="utf-8") as f:
            linhas += [l.split("#", 1)[0] for l in f]
    cscs = {}
    for linha in linhas:
        campos = linha.split()
        if not campos:
            continue
        cnpj = re.sub(r"[./-]", "", campos[0])
        if len(campos) != 3 or not cnpj.isdigit() or not campos[1].isdigit():
            raise SystemExit("sefaz: CSC must be given as CNPJ ID CSC")
        cscs.setdefault(cnpj, {})[int(campos[1])] = campos[2]
    return cscs


def main():
    global TEMPO_CORPO
    ap = argparse.ArgumentParser(description="SEFAZ stand-in (NFC-e web services).")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--control-port", type=int, default=0)
    ap.add_argument("--cert", required=True, help="server certificate (PEM)")
    ap.add_argument("--key", required=True, help="server private key (PEM)")
    ap.add_argument("--ca", required=True, help="CA that issues the terminals' certificates (PEM)")
    ap.add_argument("--schemas", required=True, help="folder of the NF-e 4.00 schemas")
    ap.add_argument("--ambiente", type=int, default=2, help="1 production, 2 homologation (default)")
    ap.add_argument("--cuf", default="35",
                    help="IBGE code of the authority's state, or the comma-separated codes of the states a "
                         "shared authority serves (the first answers in cUF)")
    ap.add_argument("--csc", action="append", default=[], metavar="CNPJ:ID:CSC",
                    help="a CSC the emitter registered with this authority (repeatable)")
    ap.add_argument("--cscs", metavar="FILE", help='file of CSCs, one "CNPJ ID CSC" a line (# comments)')
    ap.add_argument("--tolerancia-futuro", type=int, metavar="SECONDS",
                    help="refuse (703) a note issued later than its receipt plus SECONDS (the manual's is 300); "
                         "without it the emission time is not checked")
    ap.add_argument("--tolerancia-atraso", type=int, metavar="SECONDS",
                    help="refuse (704) a normal NFC-e issued earlier than its receipt minus SECONDS (the manual's "
                         "is 300), and authorise a contingency one received over 24 hours late with 150; without it "
                         "the delay is not checked")
    ap.add_argument("--relogio", metavar="AAAA-MM-DDThh:mm:ss-03:00",
                    help="the authority's fixed clock for the rules on emission time (default: the machine's)")
    ap.add_argument("--tempo-corpo", type=float, default=10.0, metavar="SECONDS",
                    help="how long a client may take to send the body it announced (answered 408 after)")
    ap.add_argument("--fault", action="append", default=[], metavar="NAME[=VALUE]")
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()

    TEMPO_CORPO = a.tempo_corpo
    if not a.cuf or any(c.strip() not in CUF.values() for c in a.cuf.split(",")):
        ap.error("--cuf: not the IBGE code of a state (or a comma-separated list of them)")
    relogio = hora_da_nota(a.relogio) if a.relogio else None
    if a.relogio and relogio is None:
        ap.error("--relogio: not a date-time with its offset")
    sefaz = Sefaz(a.schemas, a.ambiente, a.cuf, le_cscs(a.csc, a.cscs), a.tolerancia_futuro, a.tolerancia_atraso,
                  relogio)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(a.cert, a.key)
    ctx.load_verify_locations(a.ca)
    ctx.verify_mode = ssl.CERT_REQUIRED
    soap = PortaSoap(a.host, a.port, ctx, sefaz, a.quiet)
    ctl = http.server.ThreadingHTTPServer(("127.0.0.1", a.control_port), TratadorControle)
    ctl.daemon_threads = True
    ctl.sefaz = sefaz
    ctl.porta_soap = soap
    for f in a.fault:
        nome, _, valor = f.partition("=")
        aplica(sefaz, soap, {"fault": nome, "value": valor})
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    print("PORTA %d" % soap.porta, flush=True)
    print("CONTROLE %d" % ctl.server_address[1], flush=True)
    try:
        ctl.serve_forever()
    except (KeyboardInterrupt, SystemExit):
        pass


if __name__ == "__main__":
    main()
