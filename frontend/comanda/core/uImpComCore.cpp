#include "frontend/comanda/core/uImpComCore.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <future>

#include "backoffice/Token.h"
#include "backoffice/tavri.controller.servicos.factory.h"
#include "common/DateTime.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "fiscal/uEcf.h"
#include "frontend/main/core/uMainVenda.h"

namespace {
constexpr const char* kPrefixoLog = "Abrindo arquivo de Comanda : ";
}  // namespace

// ---- the main screen's sale -------------------------------------------------------------

bool TVendaComandaMain::VendeCodigo(const std::string& codigo, double qtd) {
    return FVenda.VendeCodigo(codigo, qtd);
}

TResLigaComanda TVendaComandaMain::LigaComanda(int num, int com) {
    return FVenda.ecf().LigaComanda(num, com);
}

bool TVendaComandaMain::ComandaNaVenda(int com) { return FVenda.ecf().ComandaNaVenda(com); }

IOperador& TVendaComandaMain::Op() { return FVenda.ecf().Op(); }

void TVendaComandaMain::GravaLog(const std::string& texto) { FVenda.ecf().GravaLog(texto); }

// ---- rules ------------------------------------------------------------------------------

std::optional<int> ImpCom::LeNumero(const std::string& texto) {
    std::string t = StrAllTrim(texto);
    if (t.empty()) t = "0";
    int n = 0;
    const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
    if (n <= 0) return std::nullopt;
    return n;
}

// ---- the screen -------------------------------------------------------------------------

TImpCom::TImpCom(IImpComTela& tela, IVendaComanda& venda) : FTela(tela), FVenda(venda) {}

TImpCom::~TImpCom() {
    if (FEstado != TEstado::Fechada && !FToken.empty()) static_cast<void>(Deslogar(FToken));
}

bool TImpCom::FormShow() {
    focaNumero();
    try {
        FToken = PegaToken(pFil, pEcf, pDspFiscal);
    } catch (const std::exception& e) {
        // "Erro de Conexão : " and the reason.
        FVenda.Op().TfMessQPara(e.what(), "");
        Fecha();
        return false;
    }
    return true;
}

void TImpCom::edtOrcEnter() {
    FEstado = TEstado::Numero;
    FTela.Altura(ImpCom::kAlturaNumero);
    FLinhas.clear();
    FTela.MostraLinhas(FLinhas);
    FTela.TextoNumero("");
}

void TImpCom::focaNumero() {
    FTela.FocaNumero();
    edtOrcEnter();
}

void TImpCom::edtOrcKeyPress(int tecla, const std::string& texto) {
    if (FEstado == TEstado::Fechada || FOcupado) return;
    if (tecla == Tecla::Escape)
        Fecha();
    else if (tecla == Tecla::Enter)
        procura(texto);
}

void TImpCom::dbgOrcDetKeyPress(int tecla) {
    if (FOcupado) return;
    if (FEstado != TEstado::Comanda) {
        if (tecla == Tecla::Escape) Fecha();
        return;
    }
    switch (tecla) {
        case 'S':
        case 's':
            importa();
            break;
        case 'N':
        case 'n':
            focaNumero();
            break;
        case Tecla::Escape:
            Fecha();
            break;
        default:
            break;
    }
}

void TImpCom::Fecha() {
    if (FEstado == TEstado::Fechada || FOcupado) return;
    FEstado = TEstado::Fechada;
    if (!FToken.empty()) {
        // The answer is not looked at: a token the back office no longer knows dies there anyway.
        static_cast<void>(Deslogar(FToken));
        FToken.clear();
    }
    FTela.Fecha();
}

TOrcCom TImpCom::Consulta(int fil, int com) {
    TOrcCom r;
    r.fil = fil;
    r.com = com;
    FLinhas.clear();
    FEmUso = 0;
    auto srv = TControllerServicoFactory::New()->Comandas();
    srv->Token(FToken).Filial(fil).Comanda(com);
    bool ok = false;
    try {
        // The call (up to 30 s) waits on its own thread while the screen keeps painting;
        // the keys are held off until it returns.
        FOcupado = true;
        auto chamada = std::async(std::launch::async, [&srv] { return srv->Consulta(); });
        while (chamada.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            FVenda.Op().ProcessMessages();
        FOcupado = false;
        ok = chamada.get();
    } catch (const std::exception& e) {
        FOcupado = false;
        registraErro(e.what());
        ok = false;
    }
    if (!ok) {
        std::string erro, native;
        srv->Servico().Erro(erro);
        srv->Servico().Native(native);
        if (!erro.empty() || !native.empty()) registraErro(erro + " - " + native);
        r.num = -1;
        return r;
    }
    r.num = srv->getPedido();
    FEmUso = srv->getEmUso();
    const std::string data = srv->getData();
    if (!data.empty()) r.dat = DataHoraDeAnsi(data);
    const rest::TTabela& t = srv->Linhas();
    for (size_t i = 0; i < t.RecordCount(); ++i) {
        const rest::TLinha l = t.Row(i);
        TLinhaOrc o;
        o.OrcSeq = l.FieldByName("OrcSeq").AsInteger();
        o.OrcQtd = l.FieldByName("OrcQtd").AsFloat();
        o.PreDsc = l.FieldByName("PreDsc").AsString();
        o.OrcEmb = l.FieldByName("OrcEmb").AsString();
        o.OrcEmbQtd = l.FieldByName("OrcEmbQtd").AsInteger();
        o.OrcVnd = l.FieldByName("OrcVnd").AsCurrency();
        o.OrcTot = l.FieldByName("OrcTot").AsCurrency();
        o.PreCba = std::to_string(l.FieldByName("PreCba").AsLargeInt());
        FLinhas.push_back(std::move(o));
    }
    return r;
}

void TImpCom::registraErro(const std::string& texto) { FVenda.GravaLog(kPrefixoLog + texto); }

void TImpCom::procura(const std::string& texto) {
    const auto numero = ImpCom::LeNumero(texto);
    if (!numero) {
        FTela.TextoNumero("");
        FTela.FocaNumero();
        return;
    }
    FDigitado = StrAllTrim(texto);
    // Already in this sale: asking the back office again would only ring it up twice.
    if (FVenda.ComandaNaVenda(*numero)) {
        FVenda.Op().TfMessQPara("COMANDA " + FDigitado, "JÁ IMPORTADA NESTA VENDA");
        focaNumero();
        return;
    }
    try {
        TCom = Consulta(pFil, *numero);
    } catch (const std::exception& e) {
        // The answer came but its lines could not be read.
        registraErro(e.what());
        FLinhas.clear();
        FVenda.Op().TfMessQPara("PROBLEMAS AO PROCESSAR", "SUA SOLICITAÇÃO !!!");
        focaNumero();
        return;
    }
    if (TCom.num == -1) {
        FVenda.Op().TfMessQPara("TEMPORARIAMENTE SEM", "COMUNICAÇÃO !!!");
        Fecha();
        return;
    }
    if (FEmUso > 0) {
        // Another terminal took it: its lines would be sold twice.
        FLinhas.clear();
        FVenda.Op().TfMessQPara("COMANDA " + FDigitado + " EM USO", "NO PDV " + std::to_string(FEmUso));
        focaNumero();
        return;
    }
    TCom.tot = Currency();
    for (const auto& l : FLinhas) TCom.tot += l.OrcTot;
    FTela.MostraLinhas(FLinhas);
    if (!TCom.tot.IsZero()) {
        FEstado = TEstado::Comanda;
        FTela.Altura(ImpCom::kAlturaComanda);
        FTela.FocaGrade();
    } else {
        FVenda.Op().TfMessQPara("COMANDA", "SEM CONSUMAÇÃO");
        focaNumero();
    }
}

void TImpCom::importa() {
    auto falha = [&](const std::string& motivo) {
        registraErro(motivo);
        FVenda.Op().TfMessQPara("PROBLEMAS AO IMPORTAR", "A COMANDA " + FDigitado + " !!!");
        focaNumero();
    };
    try {
        for (const auto& l : FLinhas) {
            // A line given back on the tab is sold with its quantity's absolute value. A line
            // of quantity 0 has nothing to sell (the code entry would read it as 1).
            const double qtd = std::fabs(l.OrcQtd);
            if (qtd == 0) continue;
            if (!FVenda.VendeCodigo(l.PreCba, qtd)) {
                falha("comanda " + std::to_string(TCom.com) + ", pedido " + std::to_string(TCom.num) +
                      ": linha " + std::to_string(l.OrcSeq) + " (" + l.PreCba + " " + l.PreDsc +
                      ") não vendida");
                return;
            }
        }
        const TResLigaComanda r = FVenda.LigaComanda(TCom.num, TCom.com);
        if (r != TResLigaComanda::Ligada) {
            falha("comanda " + std::to_string(TCom.com) + ", pedido " + std::to_string(TCom.num) +
                  ": vínculo com a venda não gravado (" + std::to_string(CodigoResultado(r)) + ")");
            return;
        }
    } catch (const std::exception& e) {
        falha(e.what());
        return;
    }
    focaNumero();
}
