// A corpus of 1,000 randomised sales (a fixed random start, so a failure repeats): every
// CST/CSOSN the records may hold, weighed and unit items, the sale's discount, several
// payments with change, card payments with and without the card details, consumers with
// and without CPF/CNPJ, homologation and production, QR code versions 2 and 3.
// Each note must pass the schemas (xmllint, not our validator), carry a key whose check
// digit holds, a signature the xmlsec1 program verifies, a QR hash recomputed here, and
// totals that add up.
#include <openssl/sha.h>

#include <filesystem>
#include <map>
#include <set>

#include "common/Paths.h"
#include "tests/nfce/NfceTeste.h"

namespace nfce_teste {
namespace {

using nfe_teste::Roda;
using nfe_teste::Tag;

struct Bloco {
    std::string crt;
    int amb;
    std::string config;
    int versaoQr;
};

std::string sha1Hex(const std::string& s) {
    unsigned char h[20];
    SHA1(reinterpret_cast<const unsigned char*>(s.data()), s.size(), h);
    std::string r;
    char b[3];
    for (unsigned char c : h) {
        std::snprintf(b, sizeof b, "%02X", c);
        r += b;
    }
    return r;
}

long centavos(const std::string& v) { return std::lround(std::atof(v.c_str()) * 100); }

// Sum of the texts of every `tag` between `de` and `ate`.
long soma(const std::string& xml, const std::string& tag, size_t de = 0, size_t ate = std::string::npos) {
    long s = 0;
    for (size_t i = xml.find("<" + tag + ">", de); i != std::string::npos && i < ate;
         i = xml.find("<" + tag + ">", i + 1))
        s += centavos(Tag(xml, tag, i));
    return s;
}

// The installation of this test lives in memory when the machine has /dev/shm: the
// corpus checks the notes, not the disk, and 4,000 synchronous commits would measure the
// disk of a shared machine instead.
class Corpus : public NfceTeste {
  protected:
    void SetUp() override {
        if (const char* t = std::getenv("TMPDIR")) tmpAntes = t;
        if (std::filesystem::is_directory("/dev/shm")) setenv("TMPDIR", "/dev/shm", 1);
        NfceTeste::SetUp();
    }
    void TearDown() override {
        NfceTeste::TearDown();
        if (tmpAntes.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", tmpAntes.c_str(), 1);
    }
    std::string tmpAntes;
};

TEST_F(Corpus, DeMilVendas) {
    const std::vector<Bloco> blocos = {
        {"3", 2, "", 2},
        {"3", 1, "CARTAO OBRIGATORIO=SIM\n", 2},
        {"1", 2, "CARTAO OBRIGATORIO=SIM\nVERSAO QRCODE=3\n", 3},
        {"1", 1, "", 2},
    };
    const std::vector<std::string> cstNormal = {"00", "10", "20", "40", "41", "50", "51", "60", "70", "90"};
    const std::vector<std::string> csosn = {"102", "103", "300", "400", "500", "900"};
    const std::vector<std::string> pisCst = {"01", "02", "04", "06", "07", "08", "09", "49", "99"};
    const std::vector<std::string> docs = {"", "", "12345678909", "52998224725", "11222333000181"};
    const std::vector<std::string> esp = {"DIN", "CHQ", "CRE", "DEB", "CRT", "TKT", "CRD", "COR", "TEF"};
    std::mt19937 rnd(20260305);
    auto ate = [&](int n) { return int(rnd() % unsigned(n)); };

    DM().dbPDV->Executa(
        "insert into cdcrt000 (CrtCod,CrtDsc,CrtAdmCGC,CrtBan) values (1,'VISA','11222333000181',1)");
    DM().dbPDV->Executa("insert into cdcrt000 (CrtCod,CrtDsc,CrtAdmCGC,CrtBan) values (2,'MASTER','',2)");

    const std::string pasta = Caminhos::Tmp() + "corpus/";
    std::filesystem::create_directories(pasta);
    struct Nota {
        std::string arq, xml;
        const Bloco* bloco;
    };
    std::vector<Nota> notas;
    std::set<int> numeros;
    for (const auto& b : blocos) {
        Filial(b.crt, b.amb, ate(2) ? kSerieModerno : kSerieAntigo);
        ASSERT_EQ(CriaNfce(ConfigNfc(b.config + "VERSAO QRCODE=" + std::to_string(b.versaoQr) + "\n")), 0);
        for (int k = 0; k < 250; ++k) {
            TVendaTeste v;
            const int n = 1 + ate(8);
            for (int i = 0; i < n; ++i) {
                TItemTeste it;
                it.cint = 1000 + ate(9000);
                it.cod = ate(3) == 0 ? "2" + std::to_string(100000000000 + ate(900000000)) : "7891000100103";
                it.dsc = ate(5) == 0 ? "PÃO FRANCÊS & CIA <KG>" : "ITEM " + std::to_string(it.cint);
                const bool pesado = ate(4) == 0;
                it.und = pesado ? "KG" : "UN";
                it.qtd = pesado ? (1 + ate(3000)) / 1000.0 : 1 + ate(5);
                it.vnd = (50 + ate(20000)) / 100.0;
                it.cst = b.crt == "1" ? csosn[size_t(ate(int(csosn.size())))]
                                      : cstNormal[size_t(ate(int(cstNormal.size())))];
                if (it.cst == "20")
                    it.red = 10 + ate(80);
                else if (it.cst == "90" && ate(2))
                    it.red = ate(2) ? 100 : 0;
                it.ori = std::to_string(ate(3));
                it.pis = pisCst[size_t(ate(int(pisCst.size())))];
                it.cof = it.pis;
                it.fed = ate(3) ? (ate(3000) / 100.0) : 0;
                it.est = ate(2) ? 18 : 0;
                it.mun = ate(4) == 0 ? 2 : 0;
                v.itens.push_back(it);
            }
            double total = 0;
            for (auto& it : v.itens) total += std::floor(it.qtd * it.vnd * 100 + 1e-6) / 100;
            long devido = std::lround(total * 100);
            if (ate(4) == 0 && devido > 200) {
                const long d = 1 + ate(int(devido / 10));
                v.pags.push_back({"DSC", d / 100.0});
                devido -= d;
            }
            const int partes = 1 + ate(3);
            for (int p = 0; p < partes && devido > 0; ++p) {
                const bool ultima = p + 1 == partes;
                const long parte = ultima ? devido : std::max(1L, long(ate(int(devido))));
                const std::string e = ultima && ate(2) ? "DIN" : esp[size_t(ate(int(esp.size())))];
                if (e == "DIN" && ultima) {
                    const long troco = ate(3) == 0 ? 0 : ate(5000);
                    v.pags.push_back({"DIN", (parte + troco) / 100.0});
                    if (troco > 0) v.pags.push_back({"TRC", troco / 100.0});
                } else {
                    v.pags.push_back({e, parte / 100.0, 1 + ate(2), std::to_string(100000 + ate(900000))});
                }
                devido -= parte;
            }
            v.cpf = docs[size_t(ate(int(docs.size())))];
            v.nom = v.cpf.empty() ? "" : "CONSUMIDOR " + std::to_string(k);
            const int trn = Grava(v);
            ASSERT_EQ(nfce->Emite(trn), -6)
                << "venda " << trn << ": " << (op->mensagens.empty() ? "" : op->mensagens.back().second);
            ASSERT_EQ(Sta(trn), "A");
            EXPECT_TRUE(numeros.insert(Cup(trn)).second) << "number " << Cup(trn) << " twice";
            Nota nota{pasta + std::to_string(trn) + ".xml", Xml(trn), &b};
            nfe_teste::Grava(nota.arq, nota.xml);
            notas.push_back(std::move(nota));
        }
    }
    ASSERT_EQ(notas.size(), 1000u);
    EXPECT_EQ(*numeros.rbegin() - *numeros.begin(), 999) << "no gaps";

    // The schemas, by xmllint (the schema set parsed once for all the files).
    std::string saida;
    const int rc = Roda("cd '" + pasta + "' && xmllint --noout --schema '" + Caminhos::Dat() +
                            "SCHEMAS/nfe_v4.00.xsd' *.xml 2>&1 | grep -v ' validates$'",
                        &saida);
    EXPECT_NE(rc, 0) << "xmllint found problems:\n" << saida.substr(0, 3000);

    // The signatures, by xmlsec1, trusting the test authority: one run over every file
    // (it stops at the first that fails, and names it).
    const std::string ca = PastaCertsTeste() + "ca.pem";
    std::string arquivos;
    for (const auto& n : notas) arquivos += " '" + std::filesystem::path(n.arq).filename().string() + "'";
    const int rcSig = Roda(
        "cd '" + pasta + "' && xmlsec1 --verify --id-attr:Id infNFe --trusted-pem '" + ca + "'" + arquivos,
        &saida);
    EXPECT_EQ(rcSig, 0) << saida.substr(saida.size() > 2000 ? saida.size() - 2000 : 0);
    size_t oks = 0;
    for (size_t i = saida.find("\nOK\n"); i != std::string::npos; i = saida.find("\nOK\n", i + 1)) ++oks;
    if (saida.rfind("OK\n", 0) == 0) ++oks;
    EXPECT_EQ(oks, notas.size());

    // Key, QR code and totals, recomputed here.
    for (const auto& n : notas) {
        const std::string& x = n.xml;
        const std::string chave = x.substr(x.find("Id=\"NFe") + 7, 44);
        int s = 0, peso = 2;
        for (int i = 42; i >= 0; --i, peso = peso == 9 ? 2 : peso + 1) s += (chave[size_t(i)] - '0') * peso;
        EXPECT_EQ(chave[43] - '0', s % 11 < 2 ? 0 : 11 - s % 11) << n.arq;
        EXPECT_NE(std::atoi(Tag(x, "cNF").c_str()), std::atoi(Tag(x, "nNF").c_str())) << n.arq;
        const std::string qr = Tag(x, "qrCode");
        const std::string amb = std::to_string(n.bloco->amb);
        if (n.bloco->versaoQr == 2) {
            const std::string p = chave + "|2|" + amb + "|1";
            EXPECT_EQ(qr.substr(qr.find("?p=") + 3),
                      p + "|" + sha1Hex(p + "0123456789ABCDEF0123456789ABCDEF"))
                << n.arq;
        } else {
            EXPECT_EQ(qr.substr(qr.find("?p=") + 3), chave + "|3|" + amb) << n.arq;
        }
        const size_t tot = x.find("<ICMSTot>");
        const long vProd = centavos(Tag(x, "vProd", tot)), vDesc = centavos(Tag(x, "vDesc", tot)),
                   vOutro = centavos(Tag(x, "vOutro", tot)), vNF = centavos(Tag(x, "vNF"));
        EXPECT_EQ(vNF, vProd - vDesc + vOutro) << n.arq;
        EXPECT_EQ(soma(x, "vProd", 0, tot), vProd) << n.arq;
        EXPECT_EQ(soma(x, "vDesc", 0, tot), vDesc) << n.arq;
        EXPECT_EQ(soma(x, "vPag") - centavos(Tag(x, "vTroco")), vNF) << n.arq;
        EXPECT_EQ(soma(x, "vICMS", 0, tot), centavos(Tag(x, "vICMS", tot))) << n.arq;
        if (n.bloco->amb == 2) EXPECT_NE(x.find("SEM VALOR FISCAL"), std::string::npos);
    }
}

}  // namespace
}  // namespace nfce_teste
