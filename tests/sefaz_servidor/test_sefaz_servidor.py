#!/usr/bin/python3
"""The SEFAZ stand-in (tools/sefaz-server) on its own: the authority's rules on crafted notes,
each refused with its code, and hostile requests answered at once while other clients are
served. The stand-in runs on free loopback ports with a throw-away PKI in a temporary folder.

    /usr/bin/python3 tests/sefaz_servidor/test_sefaz_servidor.py
"""
import datetime
import hashlib
import http.client
import json
import os
import re
import shutil
import socket
import ssl
import subprocess
import tempfile
import time
import unittest

from lxml import etree
import xmlsec

FONTE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
NS = "http://www.portalfiscal.inf.br/nfe"
CNPJ = "11222333000181"
FILIAL = "11222333000262"  # another branch of the same company (same CNPJ base)
CSC = "0123456789ABCDEF0123456789ABCDEF"
OUTRO_CSC = "FEDCBA9876543210FEDCBA9876543210"
NOME_HOMOLOGACAO = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"
PROD_HOMOLOGACAO = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"
TEMPO_CORPO = 1.0

MODELO = (
    '<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="4.00" Id="NFe{chave}"><ide><cUF>{cuf}</cUF>'
    '<cNF>{cnf}</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>{nnf}</nNF><dhEmi>{dhemi}</dhEmi>'
    '<tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>{tpemis}</tpEmis>'
    '<cDV>{cdv}</cDV><tpAmb>{tpamb}</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres>'
    '<procEmi>0</procEmi><verProc>ZORBAL PDV 1.5</verProc>{cont}</ide><emit><CNPJ>{cnpj}</CNPJ>'
    '<xNome>EMPRESA TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro>'
    '<cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>{uf}</UF><CEP>01001000</CEP><cPais>1058</cPais>'
    '<xPais>BRASIL</xPais></enderEmit><IE>111111111111</IE><CRT>1</CRT></emit>{dest}<det nItem="1"><prod>'
    '<cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>{xprod}</xProd><NCM>22021000</NCM><CFOP>5102</CFOP>'
    '<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.00</vUnCom><vProd>10.00</vProd><cEANTrib>SEM GTIN</cEANTrib>'
    '<uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>10.00</vUnTrib><indTot>1</indTot></prod><imposto><ICMS>'
    '<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS>'
    '<COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det><total><ICMSTot><vBC>0.00</vBC>'
    '<vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST>'
    '<vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>'
    '<vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS>'
    '<vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>10.00</vNF></ICMSTot></total><transp><modFrete>9</modFrete>'
    '</transp><pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag></pag></infNFe><infNFeSupl>'
    '<qrCode>{qr}</qrCode><urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave>'
    '</infNFeSupl><Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><CanonicalizationMethod '
    'Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><SignatureMethod '
    'Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/><Reference URI="#NFe{chave}"><Transforms><Transform '
    'Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/><Transform '
    'Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/></Transforms><DigestMethod '
    'Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue></DigestValue></Reference></SignedInfo>'
    '<SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo>'
    '</Signature></NFe>')


def dv(chave43):
    soma, peso = 0, 2
    for c in reversed(chave43):
        soma += int(c) * peso
        peso = 2 if peso == 9 else peso + 1
    r = soma % 11
    return "0" if r < 2 else str(11 - r)


def agora_sp(desvio=0):
    t = datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=-3))) + datetime.timedelta(seconds=desvio)
    return t.strftime("%Y-%m-%dT%H:%M:%S-03:00")


class Pki:
    def __init__(self, pasta):
        subprocess.run(["bash", os.path.join(FONTE, "tools/sefaz-server/certs-teste.sh"), pasta, "1234", CNPJ],
                       check=True, stdout=subprocess.DEVNULL)
        self.pasta = pasta

    def __getitem__(self, nome):
        return os.path.join(self.pasta, nome)


def nota(pki, nnf, cuf="35", uf="SP", chave_cuf=None, cnpj=CNPJ, dhemi=None, tpamb="2", tpemis="1",
         dest="", xprod=PROD_HOMOLOGACAO, id_csc="1", csc=CSC, versao_qr="2", erra_dv=False, assinante="a1"):
    """A signed NFC-e; every argument shapes one thing a rule looks at."""
    dhemi = dhemi or agora_sp(-60)
    cnf = "%08d" % (40000000 + nnf)
    base = "%s%s%s65001%09d%s%s" % (chave_cuf or cuf, dhemi[2:4] + dhemi[5:7], cnpj, nnf, tpemis, cnf)
    cdv = dv(base)
    if erra_dv:
        cdv = str((int(cdv) + 1) % 10)
    chave = base + cdv
    url = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p="
    if versao_qr == "3":
        qr = url + "%s|3|%s" % (chave, tpamb)
    else:
        params = [chave, "2", tpamb] + ([dhemi[8:10], "10.00", "61" * 28] if tpemis == "9" else []) + [id_csc]
        dados = "|".join(params)
        qr = url + dados + "|" + hashlib.sha1((dados + csc).encode()).hexdigest().upper()
    cont = ("<dhCont>%s</dhCont><xJust>Sem Sinal de Internet</xJust>" % dhemi) if tpemis == "9" else ""
    xml = MODELO.format(chave=chave, cuf=cuf, cnf=cnf, nnf=nnf, dhemi=dhemi, tpemis=tpemis, cdv=cdv, tpamb=tpamb,
                        cont=cont, cnpj=cnpj, uf=uf, dest=dest, xprod=xprod, qr=qr)
    raiz = etree.fromstring(xml.encode())
    xmlsec.tree.add_ids(raiz, ["Id"])
    ctx = xmlsec.SignatureContext()
    chave_priv = xmlsec.Key.from_file(pki[assinante + ".key"], xmlsec.constants.KeyDataFormatPem)
    chave_priv.load_cert_from_file(pki[assinante + ".pem"], xmlsec.constants.KeyDataFormatPem)
    ctx.key = chave_priv
    ctx.sign(raiz.find("{http://www.w3.org/2000/09/xmldsig#}Signature"))
    return chave, etree.tostring(raiz).decode()


def envelope(servico, carga):
    return ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">'
            '<soap:Body><nfeDadosMsg xmlns="http://www.portalfiscal.inf.br/nfe/wsdl/%s">%s</nfeDadosMsg></soap:Body>'
            '</soap:Envelope>' % (servico, carga)).encode()


def lote(nfe):
    return '<enviNFe xmlns="%s" versao="4.00"><idLote>1</idLote><indSinc>1</indSinc>%s</enviNFe>' % (NS, nfe)


STATUS = '<consStatServ xmlns="%s" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>' % NS


def cstats(resposta):
    """(cStat of the batch, cStat of the note or None, xMotivo of the note or of the batch)."""
    todos = re.findall(r"<cStat>(\d+)</cStat><xMotivo>([^<]*)</xMotivo>", resposta)
    if not todos:
        return None, None, resposta[:300]
    # A protNFe comes inside retEnviNFe, after the batch's cStat.
    lote_ = int(todos[0][0])
    if len(todos) > 1:
        return lote_, int(todos[1][0]), todos[1][1]
    return lote_, None, todos[0][1]


class StandIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zrb-sefaz-teste-")
        cls.pki = Pki(os.path.join(cls.tmp, "pki"))
        cscs = os.path.join(cls.tmp, "cscs.txt")
        with open(cscs, "w") as f:
            f.write("# the branch's CSC\n%s 000001 %s\n" % (FILIAL, CSC))
        cls.proc = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(FONTE, "tools/sefaz-server/server.py"), "--port", "0",
             "--control-port", "0", "--quiet", "--cert", cls.pki["servidor.pem"], "--key", cls.pki["servidor.key"],
             "--ca", cls.pki["ca.pem"], "--schemas", os.path.join(FONTE, "platform/nfe/schemas/PL_009_V4"),
             "--cuf", "35", "--ambiente", "2", "--csc", "%s:1:%s" % (CNPJ, CSC), "--cscs", cscs,
             "--tolerancia-futuro", "300", "--tolerancia-atraso", "300", "--tempo-corpo", str(TEMPO_CORPO)],
            stdout=subprocess.PIPE, text=True)
        cls.porta = int(cls.proc.stdout.readline().split()[1])
        cls.controle = int(cls.proc.stdout.readline().split()[1])
        cls.ctx = ssl.create_default_context(cafile=cls.pki["ca.pem"])
        cls.ctx.load_cert_chain(cls.pki["a1.pem"], cls.pki["a1.key"])

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(10)
        cls.proc.stdout.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def pede(self, servico, carga, timeout=10):
        c = http.client.HTTPSConnection("127.0.0.1", self.porta, context=self.ctx, timeout=timeout)
        try:
            c.request("POST", "/ws/%s.asmx" % servico, envelope(servico, carga),
                      {"Content-Type": "application/soap+xml; charset=utf-8"})
            r = c.getresponse()
            return r.status, r.read().decode()
        finally:
            c.close()

    def autoriza(self, nfe):
        status, corpo = self.pede("NFeAutorizacao4", lote(nfe))
        self.assertEqual(status, 200, corpo)
        return cstats(corpo)

    def notas(self):
        c = http.client.HTTPConnection("127.0.0.1", self.controle, timeout=10)
        try:
            c.request("GET", "/__control")
            return json.loads(c.getresponse().read())["notas"]
        finally:
            c.close()

    def tls(self):
        s = socket.create_connection(("127.0.0.1", self.porta), timeout=10)
        return self.ctx.wrap_socket(s, server_hostname="127.0.0.1")

    # ---- the authority's rules ------------------------------------------------------------

    def test_regras_da_autorizadora(self):
        dest_cpf = "<dest><CPF>12345678909</CPF>%s<indIEDest>9</indIEDest></dest>"
        casos = [
            # name, note's arguments, expected cStat of the note
            ("autorizada", {}, 100),
            ("filial da mesma empresa, certificado da matriz", {"cnpj": FILIAL}, 100),
            ("contingencia offline com hash certo", {"tpemis": "9"}, 100),
            ("QR-Code versao 3 (sem CSC)", {"versao_qr": "3"}, 100),
            ("dentro da tolerancia de 5 minutos", {"dhemi": agora_sp(120)}, 100),
            ("destinatario com o nome de homologacao", {"dest": dest_cpf % ("<xNome>%s</xNome>" % NOME_HOMOLOGACAO)},
             100),
            ("destinatario sem nome", {"dest": dest_cpf % ""}, 100),
            ("ambiente de producao", {"tpamb": "1"}, 252),
            ("nota de outro estado", {"cuf": "41", "uf": "PR"}, 226),
            ("cUF da nota difere da chave", {"cuf": "41", "chave_cuf": "35"}, 502),
            ("digito verificador errado", {"erra_dv": True}, 253),
            ("certificado de outro CNPJ", {"assinante": "outro-cnpj"}, 213),
            ("sigla da UF de outro estado", {"uf": "PR"}, 247),
            ("emitida uma hora no futuro", {"dhemi": agora_sp(3600)}, 703),
            ("emitida dez minutos antes", {"dhemi": agora_sp(-600)}, 704),
            ("contingencia emitida dez minutos antes", {"tpemis": "9", "dhemi": agora_sp(-600)}, 100),
            ("contingencia emitida dois dias antes", {"tpemis": "9", "dhemi": agora_sp(-2 * 86400)}, 150),
            ("nome do destinatario em homologacao",
             {"dest": dest_cpf % "<xNome>NFCE EMITIDA EM AMBIENTE DE HOMOLOGACAO-SEM VALOR FISCAL</xNome>"}, 598),
            ("primeiro item em homologacao", {"xprod": "ARROZ 5KG"}, 373),
            ("idCSC nao cadastrado", {"id_csc": "2"}, 462),
            ("hash com CSC que a UF nao conhece", {"csc": OUTRO_CSC}, 464),
            ("hash offline com CSC que a UF nao conhece", {"tpemis": "9", "csc": OUTRO_CSC}, 464),
        ]
        autorizadas = set()
        for i, (nome, args, esperado) in enumerate(casos):
            with self.subTest(nome):
                chave, nfe = nota(self.pki, 100 + i, **args)
                lote_, cstat, motivo = self.autoriza(nfe)
                self.assertEqual(lote_, 104, motivo)
                self.assertEqual(cstat, esperado, motivo)
                if esperado in (100, 150):
                    autorizadas.add(chave)
                else:
                    self.assertTrue(motivo.startswith("Rejeicao: "), motivo)
        # What was refused is not kept.
        guardadas = {c for c, n in self.notas().items() if 100 <= n["nNF"] < 100 + len(casos)}
        self.assertEqual(guardadas, autorizadas)

    def test_textos_do_manual(self):
        _, nfe = nota(self.pki, 300, cuf="41", uf="PR")
        self.assertEqual(self.autoriza(nfe)[2], "Rejeicao: Codigo da UF do Emitente diverge da UF autorizadora")
        _, nfe = nota(self.pki, 301, dhemi=agora_sp(3600))
        self.assertEqual(self.autoriza(nfe)[2], "Rejeicao: Data-Hora de Emissao posterior ao horario de recebimento")
        _, nfe = nota(self.pki, 303, dhemi=agora_sp(-3600))
        self.assertEqual(self.autoriza(nfe)[2], "Rejeicao: NFC-e com Data-Hora de emissao atrasada")
        _, nfe = nota(self.pki, 302, dest="<dest><CPF>12345678909</CPF><xNome>JOAO</xNome>"
                                          "<indIEDest>9</indIEDest></dest>")
        self.assertEqual(self.autoriza(nfe)[2], "Rejeicao: NF-e emitida em ambiente de homologacao com Razao Social "
                                                 "do destinatario diferente de " + NOME_HOMOLOGACAO)

    # ---- hostile requests ---------------------------------------------------------------------

    def cru(self, cabecalhos, corpo=b"", espera=5):
        """Sends raw HTTP over TLS; answers (status, seconds until the answer)."""
        s = self.tls()
        try:
            inicio = time.monotonic()
            s.sendall(b"POST /ws/NFeStatusServico4.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      b"Content-Type: application/soap+xml; charset=utf-8\r\n" + cabecalhos + b"\r\n" + corpo)
            s.settimeout(espera)
            resposta = s.recv(4096)
            return int(resposta.split(b" ", 2)[1]), time.monotonic() - inicio
        finally:
            s.close()

    def test_comprimentos_hostis(self):
        casos = [
            ("letras", b"Content-Length: abc\r\n", b"", 400),
            ("negativo", b"Content-Length: -5\r\n", b"", 400),
            ("dois diferentes", b"Content-Length: 5\r\nContent-Length: 6\r\n", b"12345", 400),
            ("ausente", b"", b"", 411),
            ("em pedacos", b"Transfer-Encoding: chunked\r\n", b"0\r\n\r\n", 411),
            ("um gigabyte com 10 bytes", b"Content-Length: 1000000000\r\n", b"0123456789", 413),
        ]
        for nome, cab, corpo, esperado in casos:
            with self.subTest(nome):
                status, segundos = self.cru(cab, corpo)
                self.assertEqual(status, esperado)
                self.assertLess(segundos, 2)

    def test_doctype_recusado_como_xml(self):
        xxe = ('<!DOCTYPE consStatServ [<!ENTITY x SYSTEM "file:///etc/passwd">]>'
               '<consStatServ xmlns="%s" versao="4.00"><tpAmb>2</tpAmb><cUF>35</cUF><xServ>&x;</xServ>'
               '</consStatServ>' % NS)
        inicio = time.monotonic()
        status, corpo = self.pede("NFeStatusServico4", xxe)
        self.assertEqual(status, 200)
        self.assertLess(time.monotonic() - inicio, 2)
        self.assertEqual(cstats(corpo)[0], 215, corpo)
        self.assertNotIn("root:", corpo)
        _, nfe = nota(self.pki, 400)
        status, corpo = self.pede("NFeAutorizacao4", '<!DOCTYPE enviNFe [<!ENTITY a "b">]>' + lote(nfe))
        self.assertEqual(cstats(corpo)[0], 225, corpo)
        # The stand-in still works.
        self.assertEqual(cstats(self.pede("NFeStatusServico4", STATUS)[1])[0], 107)

    def test_corpo_lento_nao_prende_os_outros(self):
        lento = self.tls()
        try:
            lento.sendall(b"POST /ws/NFeStatusServico4.asmx HTTP/1.1\r\nHost: x\r\nContent-Type: "
                          b"application/soap+xml\r\nContent-Length: 100\r\n\r\n0123456789")
            inicio = time.monotonic()
            status, corpo = self.pede("NFeStatusServico4", STATUS)
            self.assertEqual(status, 200)
            self.assertEqual(cstats(corpo)[0], 107)
            self.assertLess(time.monotonic() - inicio, TEMPO_CORPO)
            lento.settimeout(TEMPO_CORPO + 5)
            self.assertIn(b" 408 ", lento.recv(4096))
        finally:
            lento.close()

    def test_controle_recusa_comprimento_invalido(self):
        s = socket.create_connection(("127.0.0.1", self.controle), timeout=5)
        try:
            s.sendall(b"POST /__control HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n")
            self.assertIn(b" 400 ", s.recv(4096))
        finally:
            s.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
