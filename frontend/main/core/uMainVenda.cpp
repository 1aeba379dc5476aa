#include "frontend/main/core/uMainVenda.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "backoffice/transferencia/uSaidaTransf.h"
#include "common/DateTime.h"
#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/IniFile.h"
#include "common/LibFuncs.h"
#include "common/ports/IOperador.h"
#include "common/ports/ISistema.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/produto/uProdutoEcf.h"
#include "fiscal/uEcf.h"
#include "fiscal/uTotaisVenda.h"
#include "store/uDM.h"

using namespace RegrasMain;

namespace {
constexpr const char* kMascaraValor = "###,##0.00";
constexpr const char* kMascaraItens = "###0";
// The transfer program, started directly (no shell) and not waited for: its exit status
// is looked at on the next ticks.
constexpr const char* kProgramaTransf = "TavTrfPDV";

TDateTime SemContingencia() { return EncodeDateTime(2001, 1, 1, 0, 0, 0); }
// Pending documents issued at start-up, and the timer's ticks (6 s) between two issues.
constexpr int kPendentesNaPartida = 5;
constexpr int kTicksPendentes = 50;
}  // namespace

TConfigMain TConfigMain::Le(const std::string& configIni) {
    TIniFile ini(configIni);
    TConfigMain c;
    c.Filial = ini.ReadInteger("SISTEMA", "FILIAL", 1);
    c.MstValFec = ini.ReadString("SISTEMA", "MOSTRA FECHAMENTO", "N").substr(0, 1);
    return c;
}

TMainVenda::TMainVenda(IMainTela& tela, TEcf& ecf, std::shared_ptr<TProduto> prod, const TConfigMain& cfg,
                       ITelaVendaPtr controles, ISistema& sistema, TPastas pastas, TAcessoDM dm)
    : Filial(cfg.Filial),
      MstValFec(cfg.MstValFec),
      FTela(tela),
      FSistema(sistema),
      FPastas(std::move(pastas)),
      FDM(std::move(dm)),
      FEcf(&ecf),
      FProd(std::move(prod)),
      FVenda(ecf) {
    FEcf->DefineProd(std::make_shared<TProdutoEcf>(FProd));
    FEcf->DefineTela(std::move(controles));
    FVenda.LimparCupomVenda();
}

TMainVenda::~TMainVenda() = default;

void TMainVenda::fatal(const std::string& l1, const std::string& l2) {
    FEcf->Op().TfMessQPara(l1, l2);
    FFechando = true;
    FTela.Fecha();
}

bool TMainVenda::FormShow() {
    dm().ChecaMudanca();
    if (Filial == 0) {
        fatal("Filial não foi definida!!!");
        return false;
    }
    int r = -1;
    try {
        r = FEcf->IdEcf();
    } catch (const std::exception& e) {
        FEcf->Op().TfMessQPara(e.what(), "");
        r = -1;
    }
    if (r < 0 || FEcf->ecf() < 1) {
        fatal("Verifique Definições/Cabos/Impressora");
        return false;
    }
    FTela.LogoFiscal(FEcf->DspFiscal());
    FTela.LabPDV("PDV " + FormatFloat("00", double(FEcf->ecf())));
    dm().DspFiscal = FEcf->DspFiscal();
    dm().ecf = FEcf->ecf();
    dm().fil = Filial;
    dm().AtualizaSis();
    dm().PegaHoraServ(Filial, FEcf->ecf());

    const std::string usu = dm().SisUsu();
    if (!StrAllTrim(usu).empty()) {
        if (dm().FazConsult("select * from cdusu000 where UsuCod=?", {usu}) && !dm().qrConsult.IsEmpty()) {
            TIdOper op;
            op.cod = dm().qrConsult.FieldByName("UsuCod").AsString();
            op.nom = StrAllTrim(dm().qrConsult.FieldByName("UsuNom").AsString());
            op.niv = int(dm().qrConsult.FieldByName("UsuNiv").AsInteger());
            // Only identifies the operator of the session already open: nothing is stored,
            // and the screen shows who is at the till either way.
            if (FVenda.IdOper(op.cod, op.nom, op.niv) != 0)
                dm().GravaLog("operador " + op.cod + " não identificado");
            FTela.LabUsu(op.nom);
            MostraVendedor();
        }
        int m = dm().SisMod();
        if (m == Modo::Recebimento) m = Modo::Livre;
        // A sale left open on the box (the program ended in the middle of it) comes back on
        // the screen with its items and totals, to be finished or cancelled; one in payment
        // comes back to the payment screen with its tenders. A sale already paid never goes
        // back to payment: with nothing open the payment mode is the sale mode.
        const int aberta = FEcf->RetomaCaixa();
        if (aberta != 0 && m != Modo::Pagamento) m = Modo::Venda;
        if (aberta == 0 && m == Modo::Pagamento) m = Modo::Venda;
        // Documents left pending (a crash during the issue, a unit that refused) go out now.
        if (aberta == 0) documentosPendentes(kPendentesNaPartida);
        FazMOD(m);
        if (FFechando) return false;
    }
    FTela.DocsNaoEmitidos(std::max(0, FEcf->ContaDocumentosPendentes()));
    FTela.TimerAtivo(true);
    FazMOD(-1);
    FormActivate();
    return !FFechando;
}

void TMainVenda::FormActivate() {
    const std::string hoje = FormatDateTime("yyyymmdd", DeTimePoint(FSistema.Agora()));
    FTela.ImgFltCrg(StrAllTrim(dm().SisChk()) != hoje);
}

void TMainVenda::FazMOD(int modulo) {
    if (FFechando) return;
    if (FEcf->ecf() < 1) {
        fatal("Verifique Cabos/Impressora");
        return;
    }
    const bool reaplica = modulo < 0;
    if (!reaplica) {
        if (modulo != F_MOD_) dm().GravaSisMod(modulo);
        F_MOD_ = modulo;
    }
    switch (F_MOD_) {
        case Modo::Livre:
            TrocaCaixa(-1);
            FTela.MostraModo(Modo::Livre);
            FEcf->SetTip(" ");
            FVenda.SetConsCli(0);
            FVenda.SetConsCpf("");
            FVenda.SetConsNom("");
            FVenda.SetConsEnd("");
            SwitchDual(0);
            break;
        case Modo::Venda:
            modo1();
            break;
        case Modo::Pagamento:
            // Re-applying the mode (a resize) never opens the payment screen twice.
            if (!reaplica) modo2();
            break;
        case Modo::Bloqueado:
            FTela.MostraModo(Modo::Bloqueado);
            break;
        case Modo::Recebimento:
            if (!reaplica) modo5();
            break;
        default:
            break;
    }
}

void TMainVenda::modo1() {
    if (FEcf->TipoFiscal() == TDispositivo::Nfce && FEcf->CrtObr() == "S") {
        int n = 0;
        if (dm().FazConsult("select count(*) as n from cdcrt000") && !dm().qrConsult.IsEmpty())
            n = int(dm().qrConsult.FieldByName("n").AsInteger());
        if (n == 0) {
            FEcf->Op().TfMessQPara("SEM INFORMACOES", "SOBRE ADM DE CARTOES");
            FazMOD(Modo::Livre);
            return;
        }
    }
    tmpFOB = FEcf->OnLine();
    FEcf->SetTip("V");
    FTela.MostraModo(Modo::Venda);
    FTela.FocaCodigo();
    bool algumAberto = false;
    for (int cx = 1; cx <= 4; ++cx) algumAberto = algumAberto || FVenda.GetTrn4Cx(cx) != 0;
    if (FEcf->Caixa() >= 1 && algumAberto)
        TrocaCaixa(0);
    else
        TrocaCaixa(1);
}

void TMainVenda::mostraTrocoAnterior() {
    if (FEcf->UltTrc().Raw() != 0)
        FTela.LabTrcAnt("Troco Anterior : R$ " + FormatFloat(kMascaraValor, FEcf->UltTrc()));
}

void TMainVenda::modo2() {
    FTela.FocaLimbo();
    // The paid amount is the sale's own (its discount and the tenders already stored): a
    // payment screen opened again, or after a restart, asks only for what is still due.
    EfesAtivo = false;
    const TPagamentoTela pag = FTela.Pagamento();
    if (pag.ok) {
        const TDispositivo dsp = FEcf->TipoFiscal();
        // A hand-entered card or a consumer CPF makes the sale go out on the fiscal device.
        const bool cartaoOuCpf = pag.UsouCrt || pag.UsouCpf || !FEcf->ConsCpf().empty();
        TResReImprime emitido = TResReImprime::Feito;
        if (EhDocumentoEletronico(dsp)) {
            // The closing marked the sale's document as due by the REG rule (RegraDocumento):
            // it is issued now, and a document that does not go out stays pending.
            dm().AtualizaSis();
            if (FEcf->EmiteDocumento(FEcf->DHA(), FEcf->UltTrn()) != TEcf::TResPendente::Emitido)
                emitido = TResReImprime::NaoEmitido;
        } else if (dsp == TDispositivo::Ecf &&
                   (FEcf->TipoAtual() != TDispositivo::Ecf || FEcf->OnLine() == ModoOnLine::SoRegistros) &&
                   cartaoOuCpf) {
            const bool trocou = FVenda.ToFisc();
            tmpFOB = FEcf->OnLine();
            dm().AtualizaSis();
            {
                TModoReimpressao reimpressao(*FEcf);
                // Forced: the sale already went out on the non-fiscal receipt (it has its
                // DAV number), and an unforced replay only takes sales never printed.
                emitido = FVenda.ReImprime(FEcf->UltTrn(), 2, "S");
            }
            if (trocou) FVenda.ToAntes();
        }
        if (emitido != TResReImprime::Feito) {
            // The sale is paid and concluded; its fiscal document is not out (the device's
            // own message said why). An electronic one is a pending document, issued again by
            // the terminal; a fiscal printer's replay is repeated by the reprint.
            dm().GravaLog("venda " + std::to_string(FEcf->UltTrn()) + ": documento fiscal não emitido");
            if (EhDocumentoEletronico(dsp))
                FEcf->Op().TfMessQPara("DOCUMENTO FISCAL PENDENTE", "Será emitido de novo automaticamente");
            else
                FEcf->Op().TfMessQPara("DOCUMENTO FISCAL NÃO EMITIDO", "Emita de novo pela reimpressão");
        }
        FTela.DocsNaoEmitidos(std::max(0, FEcf->ContaDocumentosPendentes()));
        mostraTrocoAnterior();
        FVenda.LimparCupomVenda();
        LimpaItemTela();
        FEcf->SetOnLine(tmpFOB);
    }
    limpaItem();
    EfesAtivo = true;
    FazMOD(Modo::Venda);
    FTela.Img2Prc(FVenda.ConsultDual() == 1);
    FTela.FocaCodigo();
}

void TMainVenda::documentosPendentes(int maximo) {
    if (!EhDocumentoEletronico(FEcf->TipoFiscal())) return;
    const int quantos = FEcf->ContaDocumentosPendentes();
    if (quantos > 0 && maximo > 0 && FEcf->Trn() == 0 && FEcf->TotCup().IsZero()) {
        // Keys wait while the document goes out (the issue keeps the screen painting).
        const bool ligadas = FTeclasLigadas;
        FTeclasLigadas = false;
        // Unattended: a failure is logged and kept on the document, never a window over the
        // cashier's work (the menu's DOCUMENTOS PENDENTES shows it).
        static_cast<void>(FEcf->EmitePendentesSemAviso(maximo));
        FTeclasLigadas = ligadas;
    }
    FTela.DocsNaoEmitidos(std::max(0, FEcf->ContaDocumentosPendentes()));
}

void TMainVenda::modo5() {
    EfesAtivo = false;
    FTela.Recebimentos();
    mostraTrocoAnterior();
    FVenda.LimparCupomVenda();
    LimpaItemTela();
    FazMOD(Modo::Livre);
    FEcf->SetTip("V");
    EfesAtivo = true;
}

TContexto TMainVenda::Contexto() const {
    TContexto c;
    c.modo = F_MOD_;
    c.efesAtivo = EfesAtivo;
    c.totCup = FEcf->TotCup();
    c.fazConsult = FEcf->FazConsult();
    c.codOperador = FEcf->IdCod();
    c.nomOperador = FTela.LabUsu();
    c.reimp = FEcf->Reimp();
    c.imp2via = FEcf->Imp2Via();
    c.impComanda = FEcf->ImpComanda();
    c.temVendedor = FEcf->TemVendedor();
    c.multiCx = FEcf->MultiCx();
    c.dual = FEcf->Dual();
    c.tipoGaveta = FEcf->TipoGaveta();
    return c;
}

bool TMainVenda::supervisor(int nivel) {
    if (FEcf->IdNiv() >= nivel || FEcf->IdOpe().empty()) return true;
    TIdOper quem = FEcf->Op().PedeUsuario();
    if (quem.cod.empty()) return false;  // abandoned, or the password was not known (already said)
    if (quem.niv >= nivel) return true;
    FEcf->Op().TfMessQPara("Acesso negado: exige nível " + std::to_string(nivel),
                           quem.nom + " tem nível " + std::to_string(quem.niv));
    return false;
}

bool TMainVenda::FormKeyDown(int tecla, TModificadores m) {
    if (!FTeclasLigadas || FFechando) return false;
    const TResultadoTecla r = AcaoTecla(Contexto(), tecla, m);
    bool tomou = r.acao != TAcao::Nada;
    switch (r.acao) {
        case TAcao::Nada:
            break;
        case TAcao::FechaMenu:
            oque = 0;
            FTela.Menu(0);
            if (F_MOD_ == Modo::Venda) {
                FVenda.ecf().SetLendoBal(0);
                FTela.CodTexto("");
                FTela.FocaCodigo();
            }
            FazMOD(-1);
            break;
        case TAcao::Bloqueia:
            FazMOD(Modo::Bloqueado);
            break;
        case TAcao::Ajuda:
            FTela.Ajuda(LinhasAjuda(Contexto()));
            break;
        case TAcao::ConsultaPreco:
            FTela.ConsultaPreco();
            break;
        case TAcao::BuscaNome:
            FEcf->Op().PesquisaItem("");
            break;
        case TAcao::ModuloVendas:
        case TAcao::Desbloqueia:
            FazMOD(Modo::Venda);
            break;
        case TAcao::Recebimentos:
            if (supervisor(r.nivel) && !FEcf->IdCod().empty()) FazMOD(Modo::Recebimento);
            break;
        case TAcao::CancelaItem:
            if (supervisor(r.nivel)) cancelaItem();
            break;
        case TAcao::Comandas:
            FTela.TimerAtivo(false);
            FTela.Comandas();
            FTela.TimerAtivo(true);
            edtCodEnter();
            break;
        case TAcao::Reimprime:
            reimpressao(FEcf->UltTrn());
            break;
        case TAcao::ReimprimeEscolha:
            if (FVenda.ContarTransacoes("RMP") > 0) {
                int trn = FEcf->Op().PedeTransacao("RMP", FEcf->DHA(), FEcf->DspFiscal());
                if (trn != 0) reimpressao(trn);
            } else {
                FEcf->Op().TfMessQPara("Nenhuma venda para reimprimir", "");
            }
            break;
        case TAcao::SegundaVia:
            segundaVia();
            break;
        case TAcao::MenuOperacao:
            if (supervisor(r.nivel)) {
                oque = 1;
                FTela.Menu(1);
            }
            break;
        case TAcao::VoltaLivre:
            FazMOD(Modo::Livre);
            FTela.FocaJanela();
            break;
        case TAcao::Pagamento:
            FazMOD(Modo::Pagamento);
            break;
        case TAcao::MenuTecnico:
            if (supervisor(r.nivel)) {
                oque = 2;
                FTela.Menu(2);
            }
            break;
        case TAcao::AbreGaveta:
            FVenda.AbreGav();
            break;
        case TAcao::Vendedor:
            vendedor();
            break;
        case TAcao::Consumidor:
            consumidor();
            break;
    }
    if (r.caixa > 0) {
        TrocaCaixa(r.caixa);
        tomou = true;
    }
    if (r.alternaDual) SwitchDual(-1);
    return tomou;
}

void TMainVenda::cancelaItem() {
    // The lines are stored under this terminal's number: the list is read with it.
    const auto it = FEcf->Op().EscolheItemDev(FEcf->ecf(), FEcf->DHA(), FEcf->Trn());
    if (it.seqItem != 0 && FVenda.CncIte(it.seqItem) == TResCncIte::Cancelado) {
        FTela.LabTot(FormatFloat(kMascaraValor, FEcf->TotCup()));
        FTela.LabQtdIte(FormatFloat(kMascaraItens, double(FEcf->Itens())));
    }
    FProd->limpa();
}

void TMainVenda::reimpressao(int trn) {
    FTela.TimerAtivo(false);
    const int dual = FVenda.ConsultDual();
    FTela.FocaLimbo();
    TResReImprime r;
    {
        TModoReimpressao reimpressao(*FEcf, tmpFOB);
        r = FVenda.ReImprime(trn, F_MOD_, "N");
    }
    const std::string motivo =
        trn == 0 ? std::string("Nenhuma venda nesta sessão") : FEcf->MotivoReimpressao();
    FTela.Img2Prc(FVenda.SwitchDual(dual) == 1);
    // The cashier is always told when nothing came out, and why: a replay that failed by
    // the core (the office finds which sale in the log), one with nothing to print here.
    if (r != TResReImprime::Feito) {
        dm().GravaLog("reimpressão da venda " + std::to_string(trn) + " não concluída");
    } else if (!motivo.empty()) {
        FEcf->Op().TfMessQPara("Nada reimpresso: " + motivo, "Transação " + std::to_string(trn));
    }
    FVenda.LimparCupomVenda();
    LimpaItemTela();
    FTela.FocaCodigo();
    FTela.TimerAtivo(true);
}

void TMainVenda::segundaVia() {
    dm().AtualizaSis();
    if (FEcf->UltTrn() == 0) return;
    tmpFOB = FEcf->OnLine();
    const bool trocou = FVenda.ToNFisc();
    FTela.FocaLimbo();
    TResReImprime r;
    {
        TModoReimpressao reimpressao(*FEcf);
        r = FVenda.ReImprime(FEcf->UltTrn(), F_MOD_, "S");
    }
    if (r != TResReImprime::Feito)
        dm().GravaLog("segunda via da venda " + std::to_string(FEcf->UltTrn()) + " não concluída");
    FVenda.LimparCupomVenda();
    FTela.FocaCodigo();
    if (trocou) FVenda.ToAntes();
}

void TMainVenda::consumidor() {
    const TIdCons c = FEcf->Op().IdentificaConsumidor();
    if (StrAllTrim(c.cpf).empty()) return;
    if (!DocumentoValido(c.cpf)) {
        FEcf->Op().TfMessQPara("CPF/CGC Inválido !!!", "");
        return;
    }
    FVenda.SetConsCpf(c.cpf);
    FVenda.SetConsNom(c.nom);
    FVenda.SetConsEnd(c.ender);
}

void TMainVenda::vendedor() {
    const TIdOper v = FEcf->Op().EscolheVendedor();
    if (!v.cod.empty()) FVenda.TrocaVendedor(v.cod, v.nom);
    MostraVendedor();
}

void TMainVenda::MostraVendedor() {
    if (FEcf->TemVendedor() == "N") return;
    const bool tem = !StrAllTrim(FEcf->CodVendedor()).empty();
    FTela.Vendedor(tem, tem ? StrAllTrim(FEcf->NomVendedor()) : "");
}

TTeclaCodigo TMainVenda::edtCodKeyPress(const std::string& texto, char c) {
    TTeclaCodigo r = TeclaCodigo(texto, c, FProd->dec());
    if (r.tipo == TTeclaCodigo::Busca) {
        const std::string cod = FEcf->Op().PesquisaItem(std::string(1, c));
        if (F_MOD_ == Modo::Venda && !cod.empty()) {
            FTela.CodTexto(cod);
            edtCodExit(cod);
        }
    } else if (r.tipo == TTeclaCodigo::Multiplica) {
        auto q = LeMultiplicador(texto);
        if (q) {
            if (const TLimiteLinha lim = LimiteDaQuantidade(*q); lim.Excedido()) {
                FEcf->Op().TfMessQPara(lim.linha1, lim.linha2);
                q.reset();
            }
        }
        if (q) {
            FProd->Setqtd(*q);
            FTela.LabMult(TextoMultiplicador(*q));
        } else {
            FProd->Setqtd(1);
            FTela.LabMult("");
        }
        FTela.CodTexto("");
    }
    return r;
}

void TMainVenda::limpaItem() {
    FProd->limpa();
    FProd->Setqtd(1);
    FTela.LabMult("");
}

void TMainVenda::edtCodExit(const std::string& codigo) {
    // The screen has shown whatever came of it; the cashier goes on typing.
    static_cast<void>(processaCodigo(codigo));
}

bool TMainVenda::VendeCodigo(const std::string& codigo, double qtd) {
    FProd->Setqtd(qtd);
    FTela.LabMult(qtd != 1 ? TextoMultiplicador(qtd) : std::string());
    FTela.CodTexto(codigo);
    return processaCodigo(codigo);
}

bool TMainVenda::processaCodigo(const std::string& codigo) {
    const std::string cod = StrAllTrim(codigo);
    // A quantity typed without "*", or nothing at all: nothing to look up.
    if (cod.find(',') != std::string::npos || cod.empty()) {
        limpaItem();
        FTela.CodTexto("");
        FTela.FocaCodigo();
        return false;
    }
    FTela.FocaLimbo();
    FProd->cod = cod;
    FTela.LabTrcAnt("");
    FTeclasLigadas = false;
    auto fim = [&](bool limpaCodigo) {
        if (limpaCodigo) FTela.CodTexto("");
        limpaItem();
        FTela.FocaCodigo();
        edtCodEnter();
    };
    const int r = FProd->busca();
    if (r != 0) {
        // The line fields keep nothing of the item before.
        FTela.LabQtd("");
        FTela.LabVnd("");
        FTela.LabSub("");
        if (!FProd->ErroBalanca().empty()) {
            // The scale is named, and the notice does not take the keys: the
            // Enter and the next code typed go on to the code field.
            FTela.LabDsc("Falha na Balança");
            FEcf->Op().TfMessNPara("Falha na Balança", FProd->ErroBalanca(), 5000);
            fim(true);
            return false;
        }
        const std::string txt = TProduto::TraduzErroProduto(r);
        FTela.LabDsc(txt);
        if (!txt.empty()) FEcf->Op().TfMessQPara(txt, "");
        fim(true);
        return false;
    }
    if (FProd->grp == "A" && !FEcf->JaDoc()) {
        const std::string doc = StrAllTrim(FEcf->Op().PedeDocAlcool());
        if (doc.empty()) {
            fim(true);
            return false;
        }
        FEcf->SetJaDoc(true);
        FVenda.SetConsDoc(doc);
    }
    FTela.LabDsc(FProd->dsc);
    FTela.LabQtd(FProd->QtdMask());
    FTela.LabVnd(FormatFloat(kMascaraValor, FProd->vnd));
    // Past what the device, the documents or the screen can hold: refused before the
    // ceiling is even asked about.
    if (const TLimiteLinha lim = LimiteDaLinha(FProd->qtd(), FProd->tot, FEcf->TotCup()); lim.Excedido()) {
        FTela.LabQtd("");
        FTela.LabVnd("");
        FTela.LabDsc(lim.linha1);
        FEcf->Op().TfMessQPara(lim.linha1, lim.linha2);
        fim(true);
        return false;
    }
    if (FProd->tot.Abs() > kTeto && ConfirmaItem(FProd->tot) == "N") {
        fim(true);
        return false;
    }
    FTela.ImgErrPap(false);
    // Any opening but a done one stops here: a refused device (1) and a header the store
    // refused (-1) alike, so no line is ever rung up without its sale.
    if (FVenda.Estado() == "Livre" && FVenda.ImpCab(F_MOD_, "N") != TResAbertura::Aberta) {
        FTela.LabSub(FormatFloat(kMascaraValor, FProd->tot));
        fim(true);
        return false;
    }
    if (FVenda.vender(*FProd) == TResVenda::Registrada) {
        // A line the store refused is not tried again: the core has already taken it off
        // the receipt and the totals and told the operator to ring it up again, so a
        // second try would store a line the customer's receipt does not have.
        const bool gravado = FVenda.SalvarItemNoCupom() == TResItem::Gravado;
        if (!gravado) FTela.LabDsc("");
        FTela.LabSub(FormatFloat(kMascaraValor, FProd->tot));
        FTela.LabTot(FormatFloat(kMascaraValor, FEcf->TotCup()));
        FTela.LabQtdIte(FormatFloat(kMascaraItens, double(FEcf->Itens())));
        fim(true);
        return gravado;
    }
    FTela.LabSub(FormatFloat(kMascaraValor, FProd->tot));
    fim(true);
    return false;
}

void TMainVenda::edtCodEnter() {
    if (FFechando) return;
    if (StrAllTrim(FTela.LabUsu()).empty()) {
        FEcf->Op().TfMessQParaTempo("Sem operador definido!!!", "Reiniciando Sistema", 5);
        FFechando = true;
        FTela.Fecha();
        return;
    }
    FTela.CodTexto("");
    FTela.LabMult("");
    FProd->Setqtd(1);
    FTeclasLigadas = true;
}

std::string TMainVenda::ConfirmaItem(Currency total) {
    const bool sim =
        FEcf->Op().TFMessageFec("Total da Operação : R$ " + FormatFloat("##,###,###0.00", total),
                                "O Valor extrapolou o teto máximo", "Devo continuar a operação ?");
    return sim ? "S" : "N";
}

void TMainVenda::LimpaItemTela() {
    FTela.LabDsc("");
    FTela.LabVnd("");
    FTela.LabQtd("");
    FTela.LabSub("");
    FTela.LabTot("");
    FTela.LabQtdIte("");
}

void TMainVenda::mostraTotais() {
    if (FEcf->TotCup().Raw() > 0) FTela.LabTot(FormatFloat(kMascaraValor, FEcf->TotCup()));
    if (FEcf->Itens() > 0) FTela.LabQtdIte(FormatFloat(kMascaraItens, double(FEcf->Itens())));
}

void TMainVenda::TrocaCaixa(int caixa) {
    if (caixa < 0) {
        FTela.Caixas(IndicadoresCaixa(false, -1, {}));
        return;
    }
    if (caixa == 0) caixa = FEcf->Caixa();
    if (FEcf->MultiCx() || caixa != FEcf->Caixa()) caixa = FVenda.TrocaCaixa(caixa);
    std::array<bool, 4> comTrn{};
    for (int i = 0; i < 4; ++i) comTrn[i] = FVenda.GetTrn4Cx(i + 1) != 0;
    FTela.Caixas(IndicadoresCaixa(FEcf->MultiCx(), caixa, comTrn));
    LimpaItemTela();
    mostraTotais();
    if (F_MOD_ == Modo::Venda) FTela.FocaCodigo();
}

void TMainVenda::SwitchDual(int forcado) { FTela.Img2Prc(FVenda.SwitchDual(forcado) == 1); }

void TMainVenda::Comunicar() {
    AcompanhaTransferencia();
    // The run started last is still going: a second copy would only refuse to start.
    if (FTransf != 0) return;
    const std::string prog = FPastas.Bin() + kProgramaTransf;
    std::error_code ec;
    if (std::filesystem::exists(prog, ec)) FTransf = FSistema.IniciaProcesso(prog, {});
    if (FTransf == 0) FTela.ImgErrNet(true);
}

void TMainVenda::AcompanhaTransferencia() {
    if (FTransf == 0) return;
    const std::optional<int> fim = FSistema.FimDoProcesso(FTransf);
    if (!fim) return;
    FTransf = 0;
    switch (Transf::IconeRedeApos(*fim)) {
        case Transf::TIconeRede::Apaga:
            FTela.ImgErrNet(false);
            break;
        case Transf::TIconeRede::Mostra:
            FTela.ImgErrNet(true);
            break;
        case Transf::TIconeRede::Mantem:
            break;
    }
}

void TMainVenda::timHoraTimer() {
    if (FFechando) return;
    FTela.TimerAtivo(false);
    const TDateTime agora = DeTimePoint(FSistema.Agora());
    FTela.Hora(FormatDateTime("hh:nn", agora), FormatDateTime("dd/mm/yy", agora));
    const bool nfc = FEcf->TipoFiscal() == TDispositivo::Nfce;
    AcompanhaTransferencia();
    const auto passo = contador.Tick(FTela.ImgErrNetVisivel(), FEcf->SrvPDV().TICK, nfc);
    if (passo.comunicar) Comunicar();
    if (passo.contingencia) {
        const int quantos = FVenda.ContingenciaSemEnviar();
        const bool pendentes = quantos > 0;
        FTela.DocsPendentes(quantos);
        if (F_MOD_ == Modo::Livre) FEcf->SetDHC(SemContingencia());
        // A run starts only while no contingency is running (the core checks FDHC); one
        // already on its way is collected whatever FDHC says now.
        if (pendentes) FVenda.TransfContingencia();
    }
    // Pending documents: counted on every tick, issued every five minutes while the box has
    // no sale open and no window is over the screen.
    const bool livre = (F_MOD_ == Modo::Livre || F_MOD_ == Modo::Venda) && EfesAtivo && FTeclasLigadas;
    if (++FTickPendentes >= kTicksPendentes && livre) {
        FTickPendentes = 0;
        documentosPendentes(1);
    } else if (EhDocumentoEletronico(FEcf->TipoFiscal())) {
        FTela.DocsNaoEmitidos(std::max(0, FEcf->ContaDocumentosPendentes()));
    }
    FTela.TimerAtivo(true);
    if (FSistema.IdleMs() / 1000 >= kOciosoMaxSeg) {
        FFechando = true;
        FTela.Fecha();
    }
}
