#pragma once
// A small valid NFC-e record and helpers shared by the engine's tests.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/nfe/NFCe.h"

namespace nfe_teste {

inline TCli Emitente() {
    TCli e;
    e.CNJPPF = "12345678000195";
    e.ins = "111222333444";
    e.raz = "MERCADO ZORBAL LTDA";
    e.nom = "MERCADO ZORBAL";
    e.ender = "RUA DAS FLORES";
    e.endNum = "100";
    e.bai = "CENTRO";
    e.cep = "01001000";
    e.tel = "1133334444";
    e.mun.codIBGE = "3550308";
    e.mun.nom = "SAO PAULO";
    e.mun.UF = "SP";
    e.CRT = "3";
    e.CrtDig.Amb = 2;
    e.CrtDig.UF = "SP";
    e.CrtDig.ID = "000001";
    e.CrtDig.CSC = "0123456789ABCDEF0123456789ABCDEF";
    return e;
}

inline Currency R(double v) { return Currency::FromDouble(v); }

inline nfe::TNFCe Nota() {
    nfe::TNFCe n;
    n.ide.serie = 2;
    n.ide.nNF = 123;
    n.ide.cNF = 40302010;
    n.ide.dhEmi = EncodeDateTime(2026, 3, 5, 14, 30, 15);
    n.ide.fuso = "-03:00";
    n.ide.tpAmb = 2;
    n.ide.verProc = "ZORBAL PDV 1.5.34";
    n.emitente = Emitente();
    nfe::TItemNFCe a;
    a.cProd = "1001";
    a.cEAN = "7891000100103";
    a.xProd = "ARROZ 5KG";
    a.NCM = "10063021";
    a.CFOP = "5102";
    a.uCom = "UN";
    a.qCom = 2;
    a.vUnCom = R(21.15);
    a.vProd = R(42.30);
    a.CST = "00";
    a.vBC = R(42.30);
    a.pICMS = 18;
    a.vICMS = R(7.61);
    a.pisCST = "01";
    a.pisBC = R(42.30);
    a.pPIS = 1.65;
    a.vPIS = R(0.70);
    a.cofCST = "01";
    a.cofBC = R(42.30);
    a.pCOFINS = 7.6;
    a.vCOFINS = R(3.21);
    n.itens.push_back(a);
    nfe::TPagNFCe p;
    p.tPag = "01";
    p.vPag = R(50);
    n.pags.push_back(p);
    n.vTroco = R(7.70);
    return n;
}

// Runs a command, its output (stdout and stderr) and its exit status.
inline int Roda(const std::string& cmd, std::string* saida = nullptr) {
    std::string c = cmd + " 2>&1";
    FILE* f = popen(c.c_str(), "r");
    if (!f) return -1;
    std::array<char, 4096> b;
    std::string s;
    size_t n;
    while ((n = fread(b.data(), 1, b.size(), f)) > 0) s.append(b.data(), n);
    const int st = pclose(f);
    if (saida) *saida = s;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

inline void Grava(const std::string& caminho, const std::string& conteudo) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f << conteudo;
}

inline std::string Tag(const std::string& xml, const std::string& tag, size_t de = 0) {
    auto i = xml.find("<" + tag + ">", de);
    if (i == std::string::npos) return {};
    i += tag.size() + 2;
    return xml.substr(i, xml.find("</" + tag + ">", i) - i);
}

// Verifies an enveloped signature with the xmlsec1 program, trusting the test CA.
inline bool VerificaComXmlsec1(const std::string& xml, const std::string& pastaTmp, const std::string& ca,
                               std::string* saida = nullptr) {
    static int n = 0;
    const std::string arq = pastaTmp + "/verifica" + std::to_string(++n) + ".xml";
    Grava(arq, xml);
    return Roda("xmlsec1 --verify --id-attr:Id infNFe --trusted-pem '" + ca + "' '" + arq + "'", saida) == 0;
}

}  // namespace nfe_teste
