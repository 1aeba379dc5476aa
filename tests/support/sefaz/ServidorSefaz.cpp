#include "tests/support/sefaz/ServidorSefaz.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/sha.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sefazteste {

namespace {

std::string Fonte() { return ZORBAL_SOURCE_DIR; }

std::string Le(const std::string& arq) {
    std::ifstream in(arq, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Grava(const std::string& arq, const std::string& texto) {
    std::ofstream out(arq, std::ios::binary | std::ios::trunc);
    out << texto;
}

// Runs a program, stdout+stderr into `saida`; answers its exit status.
int Roda(const std::vector<std::string>& args, std::string* saida = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (saida) *saida = out;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string Substitui(std::string s, const std::string& de, const std::string& para) {
    for (size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + para.size()))
        s.replace(i, de.size(), para);
    return s;
}

std::string SemDeclaracao(const std::string& xml) {
    std::string r = xml;
    if (r.rfind("<?xml", 0) == 0) r = r.substr(r.find("?>") + 2);
    while (!r.empty() && (r.front() == '\n' || r.front() == ' ')) r.erase(0, 1);
    while (!r.empty() && (r.back() == '\n' || r.back() == ' ')) r.pop_back();
    return r;
}

// A temporary file removed with the object.
struct Temp {
    std::string caminho;
    explicit Temp(const std::string& sufixo) {
        std::string m = std::filesystem::temp_directory_path().string() + "/zrb-sefaz-XXXXXX" + sufixo;
        int fd = mkstemps(m.data(), int(sufixo.size()));
        if (fd < 0) throw std::runtime_error("mkstemps");
        close(fd);
        caminho = m;
    }
    ~Temp() { std::remove(caminho.c_str()); }
};

const char* kModelo =
    R"NFCE(<NFe xmlns="http://www.portalfiscal.inf.br/nfe"><infNFe versao="4.00" Id="NFe{CHAVE}"><ide><cUF>35</cUF><cNF>{CNF}</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>{NNF}</nNF><dhEmi>2026-12-13T10:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>{TPEMIS}</tpEmis><cDV>{CDV}</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi><verProc>ZORBAL PDV 1.5</verProc>{CONT}</ide><emit><CNPJ>11222333000181</CNPJ><xNome>EMPRESA TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit><IE>111111111111</IE><CRT>1</CRT></emit><det nItem="1"><prod><cProd>1</cProd><cEAN>SEM GTIN</cEAN><xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd><NCM>22021000</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>10.00</vUnCom><vProd>10.00</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>10.00</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT><CST>07</CST></COFINSNT></COFINS></imposto></det><total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>10.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>10.00</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp><pag><detPag><tPag>01</tPag><vPag>10.00</vPag></detPag></pag></infNFe><infNFeSupl><qrCode>{QR}</qrCode><urlChave>https://www.homologacao.nfce.fazenda.sp.gov.br/consulta</urlChave></infNFeSupl><Signature xmlns="http://www.w3.org/2000/09/xmldsig#"><SignedInfo><CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><SignatureMethod Algorithm="http://www.w3.org/2000/09/xmldsig#rsa-sha1"/><Reference URI="#NFe{CHAVE}"><Transforms><Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/><Transform Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/></Transforms><DigestMethod Algorithm="http://www.w3.org/2000/09/xmldsig#sha1"/><DigestValue></DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature></NFe>)NFCE";

constexpr const char* kSigEvento =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference "
    "URI=\"#{ID}\"><Transforms><Transform "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue></DigestValue></Reference></"
    "SignedInfo>"
    "<SignatureValue></SignatureValue><KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></"
    "KeyInfo>"
    "</Signature>";

// The QR code (version 3 for a normal note, version 2 with the CSC's hash for an offline one).
std::string QrCode(const std::string& chave) {
    const std::string url = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + chave;
    if (chave[34] != '9') return url + "|3|2";
    const std::string dados =
        chave + "|2|2|13|10.00|" + std::string(56, 'a') + "|" + std::to_string(std::stoi(kIdCsc));
    const std::string texto = dados + kCsc;
    unsigned char md[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), md);
    char hex[2 * SHA_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(hex + 2 * i, 3, "%02X", md[i]);
    return url + dados.substr(chave.size()) + "|" + hex;
}

std::string AssinaCom(const std::string& xml, const std::string& elemento) {
    Temp entrada(".xml"), saida(".xml");
    Grava(entrada.caminho, xml);
    std::string msg;
    const int rc =
        Roda({"xmlsec1", "--sign", "--privkey-pem", Pki() + "/a1.key," + Pki() + "/a1.pem", "--id-attr:Id",
              "http://www.portalfiscal.inf.br/nfe:" + elemento, "--output", saida.caminho, entrada.caminho},
             &msg);
    if (rc != 0) throw std::runtime_error("xmlsec1 --sign: " + msg);
    return SemDeclaracao(Le(saida.caminho));
}

}  // namespace

const std::string& Pki() {
    static const std::string pasta = [] {
        const char* bin = std::getenv("ZORBAL_BINARY_DIR");
        const std::string base = std::string(bin && *bin ? bin : ZORBAL_BINARY_DIR) + "/test-pki";
        std::filesystem::create_directories(base);
        // Several test processes may ask at once: one makes it, the others wait.
        int fd = open((base + "/.trava").c_str(), O_CREAT | O_RDWR, 0600);
        flock(fd, LOCK_EX);
        const std::string dir = base + "/sefaz";
        std::string msg;
        const int rc =
            Roda({"bash", Fonte() + "/tools/sefaz-server/certs-teste.sh", dir, kSenhaA1, kCnpj}, &msg);
        flock(fd, LOCK_UN);
        close(fd);
        if (rc != 0) throw std::runtime_error("certs-teste.sh: " + msg);
        return dir;
    }();
    return pasta;
}

std::string Esquemas() { return Fonte() + "/platform/nfe/schemas/PL_009_V4"; }

void ServidorSefaz::Inicia(const std::vector<std::string>& extra) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args = {"/usr/bin/python3", Fonte() + "/tools/sefaz-server/server.py", "--host",
                                     "127.0.0.1", "--port", "0", "--control-port", "0", "--quiet", "--cert",
                                     Pki() + "/servidor.pem", "--key", Pki() + "/servidor.key", "--ca",
                                     Pki() + "/ca.pem", "--schemas", Esquemas(), "--csc",
                                     std::string(kCnpj) + ":" + kIdCsc + ":" + kCsc,
                                     // The manual's tolerance for a note issued "in the future".
                                     "--tolerancia-futuro", "300"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string saida;
    char c;
    int linhas = 0;
    while (linhas < 2 && read(fds[0], &c, 1) == 1) {
        saida += c;
        if (c == '\n') ++linhas;
    }
    close(fds[0]);
    if (std::sscanf(saida.c_str(), "PORTA %d\nCONTROLE %d", &porta_, &controle_) != 2) {
        Para();
        throw std::runtime_error("o servidor SEFAZ não iniciou: " + saida);
    }
}

void ServidorSefaz::Para() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = -1;
    }
}

std::string ServidorSefaz::Url(const std::string& servico) const {
    return "https://127.0.0.1:" + std::to_string(porta_) + "/ws/" + servico + ".asmx";
}

namespace {
size_t Junta(char* p, size_t, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(p, n);
    return n;
}
std::string Pede(int porta, const std::string* corpo) {
    CURL* h = curl_easy_init();
    std::string url = "http://127.0.0.1:" + std::to_string(porta) + "/__control", resp;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 20000L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Junta);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resp);
    if (corpo) curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo->c_str());
    CURLcode r = curl_easy_perform(h);
    curl_easy_cleanup(h);
    if (r != CURLE_OK)
        throw std::runtime_error("controle do servidor SEFAZ: " + std::string(curl_easy_strerror(r)));
    return resp;
}
}  // namespace

nlohmann::json ServidorSefaz::Estado() const { return nlohmann::json::parse(Pede(controle_, nullptr)); }

void ServidorSefaz::Controle(const nlohmann::json& pedido) const {
    const std::string corpo = pedido.dump();
    Pede(controle_, &corpo);
}

std::string Chave(int nNF, int tpEmis, int cNF) {
    char k[64];
    std::snprintf(k, sizeof k, "352612%s65001%09d%d%08d", kCnpj, nNF, tpEmis, cNF);
    int soma = 0, peso = 2;
    for (int i = 42; i >= 0; --i) {
        soma += (k[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return std::string(k) + char('0' + (r < 2 ? 0 : 11 - r));
}

std::string NotaAssinada(int nNF, int tpEmis, int cNF) {
    const std::string chave = Chave(nNF, tpEmis, cNF);
    std::string x = kModelo;
    char cnf[16];
    std::snprintf(cnf, sizeof cnf, "%08d", cNF);
    x = Substitui(x, "{CHAVE}", chave);
    x = Substitui(x, "{CNF}", cnf);
    x = Substitui(x, "{NNF}", std::to_string(nNF));
    x = Substitui(x, "{TPEMIS}", std::to_string(tpEmis));
    x = Substitui(x, "{CDV}", chave.substr(43));
    x = Substitui(
        x, "{CONT}",
        tpEmis == 9 ? "<dhCont>2026-12-13T10:00:00-03:00</dhCont><xJust>Sem Sinal de Internet</xJust>" : "");
    // The QR code is outside the signed part.
    x = Substitui(x, "{QR}", QrCode(chave));
    return AssinaCom(x, "infNFe");
}

std::string AssinaNota(const std::string& nota) {
    std::string x = nota;
    const auto i = x.find("<qrCode>"), f = x.find("</qrCode>");
    const auto id = x.find("Id=\"NFe");
    if (i != std::string::npos && f != std::string::npos && id != std::string::npos) {
        x.replace(i + 8, f - i - 8, QrCode(x.substr(id + 7, 44)));
    }
    return AssinaCom(x, "infNFe");
}

std::string AssinaEvento(const std::string& evento) {
    const auto id = evento.find("Id=\"");
    const std::string idv = evento.substr(id + 4, evento.find('"', id + 4) - id - 4);
    std::string x = evento;
    x.insert(x.rfind("</evento>"), Substitui(kSigEvento, "{ID}", idv));
    return AssinaCom(x, "infEvento");
}

std::string ValidaComXmllint(const std::string& xml, const std::string& xsd) {
    Temp arq(".xml");
    Grava(arq.caminho, xml);
    std::string msg;
    const int rc = Roda({"xmllint", "--noout", "--schema", Esquemas() + "/" + xsd, arq.caminho}, &msg);
    return rc == 0 ? std::string() : msg;
}

}  // namespace sefazteste
