#pragma once
// A TEcf in SAT mode over a fresh installation whose SAT is the emulator library, loaded
// with dlopen exactly as a vendor's: the bundle of this build is copied into bin/ and the
// brand "EMULADOR" makes TZrbSAT install its pack. The emulator's clock is the tests'
// clock; its fault switches are written to bin/sat-emulador.falhas. The extract goes to
// tmp/extrato.prn.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/HoraLegal.h"
#include "fiscal/uEcf.h"
#include "platform/escpos/EscPosDecoder.h"
#include "platform/sat/CFeSat.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "tests/fiscal_cfg/EcfTeste.h"
#include "tests/support/DependenciasTeste.h"

namespace sat_teste {

inline const std::string kDHA = "20260305080000";
inline const std::string kCabec = "MERCADO ZORBAL\nCNPJ 12.345.678/0001-95\n";

inline std::string PastaEmulador() { return std::string(ZORBAL_BINARY_DIR) + "/tools/sat-emulator/"; }

inline std::string ConfigSat(const std::string& extra = "") {
    return "[ECF]\nMARCA=SAT\n[SAT]\nMARCA=EMULADOR\n[IMPSAT]\nTIPO=DIRETA\nCORTE=NAO\n"
           "[POSPRINTER]\nPORTA=FILE:tmp/extrato.prn\nCOLUNAS=48\nESPACO ENTRE CUPONS=0\n" +
           extra;
}

// One item of a stored sale.
struct ItemSat {
    std::string cod = "7891234567895";  // bar code
    std::string dsc = "ARROZ TIPO 1 5KG";
    std::string ncm = "10063021";
    std::string cst = "102";
    double qtd = 1;
    Currency vnd = Currency::FromCents(2590);
    std::string und = "UN";
    double fed = 0, est = 0, mun = 0;
    std::string pisCst = "49", cofCst = "49";
    std::string cest;
    // The line total as the till computed it; empty: price x quantity rounded.
    std::optional<Currency> tot;
};

// The main screen's box of several lines.
class TelaTextos : public ITelaVenda {
  public:
    std::vector<std::string> textos;
    void MostraTexto(const std::string& t) override { textos.push_back(t); }
};

class SatTeste : public fiscal_teste::EcfTeste {
  protected:
    std::shared_ptr<TelaTextos> tela = std::make_shared<TelaTextos>();
    void SetUp() override {
        EcfTeste::SetUp();
        setenv("SAT_EMULADOR_AGORA", "20260305143015", 1);
        // The unit keeps São Paulo's legal time, and so does the core of an emitter in SP:
        // the core's clock is the unit's instant, whatever zone the machine was set to.
        DefineSistema(
            std::make_shared<fiscal_teste::RelogioFixo>(*InstanteDoLayout("2026-03-05T14:30:15-03:00")));
        unsetenv("SAT_EMULADOR_FALHAS");
        unsetenv("SAT_EMULADOR_DIR");
        TFabricaDispositivos fab;
        fab.Sat = SatBiblioteca;
        fab.PacoteSat = [](const std::string& marca) {
            return PacoteSatZrb(TPastas(Caminhos::Raiz()), marca);
        };
        DefineFabricaDispositivos(fab);
        std::filesystem::copy_file(PastaEmulador() + "pack/PZRBSAT.pack", Caminhos::Bin() + "PZRBSAT.pack",
                                   std::filesystem::copy_options::overwrite_existing);
        CriaDM();
        DM().GravaSessao(kDHA, "001", 0);
        Emitente("1", 2);
    }
    void TearDown() override {
        ecf.reset();
        LiberaDM();
        unsetenv("SAT_EMULADOR_AGORA");
        unsetenv("SAT_EMULADOR_FALHAS");
        EcfTeste::TearDown();
    }
    // The branch: tax regime and environment (1 production, 2 homologation).
    void Emitente(const std::string& crt, int amb) {
        DM().dbPDV->Executa("delete from cdfil000");
        DM().dbPDV->Executa(
            "insert into cdfil000 (FilCod,FilCGC,FilIns,FilRaz,FilFan,FilCrt,FilAmb,FilUF) values "
            "(1,?,?,?,?,?,?,?)",
            {"11111111111111", "111111111111", "MERCADO ZORBAL LTDA", "MERCADO ZORBAL", crt, amb, "SP"});
    }
    // The terminal configured and started; answers IdEcf's result.
    int Prepara(const std::string& extra = "") {
        Cabec(kCabec);
        Config(ConfigSat(extra));
        ecf = std::make_unique<TEcf>(DependenciasDoProcesso());
        ecf->DefineTela(tela);
        const int r = ecf->IdEcf();
        if (ecf) {
            ecf->SetDHA(kDHA);
            ecf->SetIdCod("001");
            ecf->SetIdOpe("MARIA");
        }
        return r;
    }
    void Falhas(const std::string& linhas) {
        fiscal_teste::GravaArquivo(Caminhos::Bin() + "sat-emulador.falhas", linhas);
    }

    // A concluded sale in the records: header, items, payments (kind, amount).
    void Venda(int trn, const std::vector<ItemSat>& itens,
               const std::vector<std::pair<std::string, Currency>>& pags, const std::string& cpf = "",
               const std::string& nome = "") {
        TSQLiteConexao& db = *DM().dbPDV;
        Currency total;
        int seq = 0;
        for (const auto& i : itens) {
            const Currency tot = i.tot ? *i.tot : (i.vnd * i.qtd).Round2();
            total += tot;
            db.Executa(
                "insert into cdcup00d "
                "(CupPdv,CupDHA,CupTrn,CupSeq,CupCod,CupInt,CupTip,CupQtd,CupUnd,CupDsc,CupTot,CupVnd,"
                "CupOri,CupNCM,CupCFOP,CupIcmCST,CupIcmAlq,CupPisCST,CupPisBas,CupPisAlq,CupCofCST,CupCofBas,"
                "CupCofAlq,"
                "CupImpFed,CupImpEst,CupImpMun,CupDev,CupTrf,CupCest) values "
                "(1,?,?,?,?,?,'N',?,?,?,?,?,'0',?,'5102',?,18,?,?,1.65,?,?,"
                "7.6,?,?,?,'N','N',?)",
                {kDHA,           trn,   ++seq,    i.cod,          100 + seq,
                 i.qtd,          i.und, i.dsc,    tot.ToDouble(), i.vnd.ToDouble(),
                 i.ncm,          i.cst, i.pisCst, tot.ToDouble(), i.cofCst,
                 tot.ToDouble(), i.fed, i.est,    i.mun,          i.cest});
        }
        db.Executa(
            "insert into cdcup00c "
            "(PagPdv,PagTrn,PagCup,PagDav,PagDHA,PagDHT,PagTip,PagTot,PagSta,PagTrf,PagDev,PagCpf,"
            "PagNom,PagOpe) values (1,?,0,0,?,?,'V',?,'','N','N',?,?,'001')",
            {trn, kDHA, kDHA, total.ToDouble(), cpf, nome});
        int pseq = 0;
        for (const auto& [esp, val] : pags)
            db.Executa(
                "insert into cdpag000 "
                "(PagPdv,PagTrn,PagSeq,PagDHA,PagDHT,PagEsp,PagVal,PagDev,PagTrf,PagCup) "
                "values (1,?,?,?,?,?,?,'N','N',0)",
                {trn, ++pseq, kDHA, kDHA.substr(0, 12) + (pseq < 10 ? "0" : "") + std::to_string(pseq), esp,
                 val.ToDouble()});
    }
    std::string Texto(const std::string& sql, const Valores& v = {}) {
        auto rs = DM().dbPDV->Consulta(sql, v);
        return rs->IsEmpty() ? std::string() : rs->Field(0).AsString();
    }
    // The CF-e stored for the sale (empty when none).
    std::string XmlGravado(int trn) { return Texto("select CupXML from cdcup00x where CupTrn=?", {trn}); }
    std::string Extrato() {
        return zorbal::escpos::DecodificarEscPos(fiscal_teste::LeArquivo(Caminhos::Tmp() + "extrato.prn"),
                                                 zorbal::escpos::TPaginaCodigo::Cp850)
            .TextoPlano();
    }
};

// The text of the first element `tag` in `xml` (empty when absent).
inline std::string Elemento(const std::string& xml, const std::string& tag) {
    const std::string a = "<" + tag + ">";
    auto i = xml.find(a);
    if (i == std::string::npos) return {};
    i += a.size();
    return xml.substr(i, xml.find("</" + tag + ">", i) - i);
}

// Validates a completed CF-e (sale or cancellation) against the schemas of the public layout
// kept beside the emulator; answers the validator's messages (empty when valid).
inline std::string ErrosDeEsquema(const std::string& xml) {
    const bool canc = xml.find("<CFeCanc") != std::string::npos;
    const std::string xsd =
        std::string(ZORBAL_SOURCE_DIR) + "/tools/sat-emulator/schemas/" + (canc ? "CFeCanc.xsd" : "CFe.xsd");
    std::string erros;
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(xsd.c_str());
    xmlSchemaPtr esquema = pc ? xmlSchemaParse(pc) : nullptr;
    xmlSchemaFreeParserCtxt(pc);
    if (!esquema) return "esquema ilegível: " + xsd;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(esquema);
    xmlSchemaSetValidStructuredErrors(
        vc, [](void* ctx, xmlErrorPtr e) { *static_cast<std::string*>(ctx) += e->message; }, &erros);
    xmlDocPtr d = xmlReadMemory(xml.data(), int(xml.size()), "cfe.xml", nullptr, XML_PARSE_NONET);
    if (!d)
        erros = "não é XML";
    else if (xmlSchemaValidateDoc(vc, d) != 0 && erros.empty())
        erros = "inválido";
    if (d) xmlFreeDoc(d);
    xmlSchemaFreeValidCtxt(vc);
    xmlSchemaFree(esquema);
    return erros;
}

}  // namespace sat_teste
