// pdv-venda: rings up one sale on an installation, with no screen, through the same
// fiscal core the checkout uses (item lookup, sale records, payments, closing, the
// fiscal document), and prints what came of it. Installers use it to try a fiscal
// set-up (homologation) before the shop opens; it works in every "MARCA" mode of
// config.ini: the non-fiscal receipt, a fiscal printer, NFC-e, SAT.
//
//   pdv-venda [--raiz DIR] --item CODIGO[:QTD] ... --pag ESPECIE:VALOR[:BANDEIRA:DOC] ...
//             [--cpf DOC] [--nome NOME] [--xml ARQUIVO] [--operador COD]
//   pdv-venda [--raiz DIR] --carga                  the complete master-data download
//   pdv-venda [--raiz DIR] --lote ARQUIVO|-         a shift of commands (below)
//
// ESPECIE is a payment kind code ("DIN", "CHQ", "CRE", "DEB", "CRT", "TKT", "COR" …);
// VALOR with a point or a comma. Cash beyond what is due becomes the change.
// Output (stdout), one "key=value" per line: transacao, numero, chave, status, xml,
// resultado. Exit status 0 when the sale was concluded and its document issued (or
// printed), 1 otherwise, 2 on bad arguments. Messages the core shows the operator go
// to stderr.
//
// The batch mode reads one command a line (words apart by blanks; "#" starts a comment)
// and answers each with one JSON line on stdout, flushed at once, so a driver can follow
// the shift (and kill it in the middle of a sale: a restart takes up the sale left open
// and cancels it, then issues the documents left pending):
//
//   abre OPERADOR VALOR              opens the cash session with that float (when none is open)
//   venda ID [cpf=DOC] [desc=VALOR] [canc=SEQ,...] itens=COD:QTD,... pag=TENDER,...
//            TENDER: ESPECIE:VALOR, ESPECIE:* (what is due), ESPECIE:%P (P% of what is
//            due), ESPECIE:+N (what is due rounded up to a multiple of N: cash with change);
//            ESPECIE "TEF" runs the card at the payment manager: a refused card is paid
//            in cash instead (counted in "tef_recusas")
//   cancela                          cancels the last sale
//   sangria VALOR | suprimento VALOR withdrawal / supply, authorised by the operator
//   recebe CLIENTE VALOR             a payment in cash on the customer's account
//   emite                            issues pending documents, sends contingency ones (a tick)
//   contingencia SEGUNDOS            ticks until nothing is pending or the time is up
//   fecha VALOR                      closes the cash session declaring VALOR
//   fim                              ends
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backoffice/uCrgIni_core.h"
#include "common/DateTime.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "entities/uAtualizaBanco.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/uEcf.h"
#include "fiscal/uEcfModos.h"
#include "frontend/main/core/uVendaEcf.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"
#include "store/uInstalacao.h"

namespace {

// The operator, answered from the command line: messages to stderr, no prompt waits.
class OperadorLinha : public IOperador {
  public:
    double quantidade = 1;
    void Status(const std::string& t) override { std::cerr << t << "\n"; }
    void ProcessMessages() override {}
    bool KeyIsDown(int) override { return false; }
    void Espera(int) override {}
    void AcoCfeMostra(const std::string& t, const std::string& l) override {
        std::cerr << "  " << t << (l.empty() ? "" : " " + l) << "\n";
    }
    void TfMessQPara(const std::string& a, const std::string& b) override {
        std::cerr << "! " << a << " " << b << "\n";
    }
    void TfMessNPara(const std::string& a, const std::string& b, int) override {
        std::cerr << "! " << a << " " << b << "\n";
    }
    void TfMessQParaTempo(const std::string& a, const std::string& b, int) override {
        std::cerr << "! " << a << " " << b << "\n";
    }
    bool TFMessageFec(const std::string& t, const std::string& a, const std::string& b) override {
        std::cerr << "? " << t << " " << a << " " << b << " -> sim\n";
        return true;
    }
    double TfQuant(int) override { return quantidade; }
};

// The download's screen: its texts to stderr.
class TelaCarga : public ICrgIniTela {
  public:
    void Texto(const std::string& t) override { std::cerr << "carga: " << t << "\n"; }
    void BarraMax(int64_t) override {}
    void BarraPos(int64_t) override {}
    void ProcessMessages() override {}
};

struct Item {
    std::string cod;
    double qtd = 1;
};
struct Pag {
    std::string esp;
    Currency val;
    int bco = 0;
    std::string doc;
    // Batch tenders: how VALOR is taken from what is due ('=' as given, '*' all, '%', '+').
    char forma = '=';
    double fator = 0;
};

Currency valor(std::string s) {
    for (auto& c : s)
        if (c == ',') c = '.';
    char* fim = nullptr;
    const double d = std::strtod(s.c_str(), &fim);
    if (!fim || *fim != '\0' || d <= 0) throw std::invalid_argument("valor inválido: " + s);
    return Currency::FromDouble(d);
}

std::vector<std::string> partes(const std::string& s, char sep = ':') {
    std::vector<std::string> r;
    size_t i = 0;
    for (;;) {
        auto f = s.find(sep, i);
        r.push_back(s.substr(i, f == std::string::npos ? std::string::npos : f - i));
        if (f == std::string::npos) break;
        i = f + 1;
    }
    return r;
}

std::string Aspas(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') r += '\\';
        if (c == '\n') {
            r += "\\n";
            continue;
        }
        r += c;
    }
    return r + "\"";
}

TEcf::TPagVenda Tender(const std::string& esp, Currency val) {
    TEcf::TPagVenda p;
    p.esp = esp;
    p.val = val;
    return p;
}

int uso(const std::string& erro) {
    std::cerr
        << "pdv-venda: " << erro << "\n"
        << "uso: pdv-venda [--raiz DIR] --item CODIGO[:QTD] ... --pag ESPECIE:VALOR[:BANDEIRA:DOC] ...\n"
        << "                [--cpf DOC] [--nome NOME] [--xml ARQUIVO] [--operador COD]\n"
        << "     pdv-venda [--raiz DIR] --carga | --lote ARQUIVO|-\n";
    return 2;
}

// One sale through the fiscal core, as the main and payment screens make it.
struct TPedidoVenda {
    std::vector<Item> itens;
    std::vector<Pag> pags;
    std::vector<int> cancelar;  // line sequences cancelled before the payment
    Currency desconto;
    std::string cpf, nome;
};
struct TResultadoVenda {
    bool concluida = false;
    int trn = 0;
    int doc = -1;  // 0 the document issued (or printed)
    int tefRecusas = 0;
    Currency total;
    std::string erro;
};

// Cancels the sale open on the box, as the menu does: the device and the rows, the box's
// lines, the conclusion; then the box is free. 0, or 1 when the core refused.
int CancelaAtual(TEcf& ecf) {
    const int r = ecf.CncCup(1, 0);
    if (r == 0) {
        if (!DM().Faz("update cdcup000 set CupDev=? where CupCai=?", {"S", ecf.Caixa()}) ||
            !DM().Faz("delete from tmcom000"))
            DM().GravaLog("venda cancelada " + std::to_string(ecf.Trn()) + ": linhas da caixa não limpas");
        if (ecf.ConcluirVenda() != TResConclusao::Concluida)
            DM().GravaLog("venda cancelada " + std::to_string(ecf.Trn()) + " não concluída");
    }
    static_cast<void>(ecf.LimparCupomVenda());
    return r;
}

class TCaixa {
  public:
    // `emitePendente`: the document is issued as the main screen issues it (a pending
    // document when it does not go out); otherwise it is printed through the reprint.
    TCaixa(TEcf& ecf, OperadorLinha& op, bool emitePendente)
        : ecf_(ecf), op_(op), emitePendente_(emitePendente) {}

    // A sale that could not be finished is cancelled, as the cashier would, so the box is
    // free for the next one.
    TResultadoVenda Vende(const TPedidoVenda& p) {
        TResultadoVenda r = Registra(p);
        if (!r.concluida && r.trn != 0) {
            const int c = CancelaAtual(ecf_);
            r.erro += c == 0 ? " (venda cancelada)" : " (venda não cancelada)";
        }
        return r;
    }

  private:
    TResultadoVenda Registra(const TPedidoVenda& p) {
        TResultadoVenda r;
        ecf_.SetTip("V");
        TVendaEcf venda(ecf_);
        if (!p.cpf.empty()) venda.SetConsCpf(p.cpf);
        if (!p.nome.empty()) venda.SetConsNom(p.nome);
        TProduto produto;
        produto.Setecf_model(ecf_.ImpNow());
        for (const auto& it : p.itens) {
            produto.limpa();
            produto.cod = it.cod;
            produto.Setqtd(it.qtd);
            op_.quantidade = it.qtd;
            const int b = produto.busca();
            if (b != ResultadoProduto::Pronto) {
                r.erro = "item " + it.cod + ": " + TProduto::TraduzErroProduto(b);
                return r;
            }
            if (venda.Estado() == "Livre") {
                if (venda.ImpCab(1, "N") != TResAbertura::Aberta) {
                    r.erro = "venda não aberta";
                    return r;
                }
                r.trn = ecf_.Trn();
            }
            if (venda.vender(produto) != TResVenda::Registrada ||
                venda.SalvarItemNoCupom() != TResItem::Gravado) {
                r.erro = "item " + it.cod + " não registrado";
                return r;
            }
        }
        r.trn = ecf_.Trn();
        for (int seq : p.cancelar)
            if (venda.CncIte(seq) != TResCncIte::Cancelado) {
                r.erro = "linha " + std::to_string(seq) + " não cancelada";
                return r;
            }
        // The discount row goes before the first tender, as on the payment screen.
        if (p.desconto > Currency() && p.desconto < ecf_.TotCup()) {
            if (ecf_.GravaPagamento(Tender("DSC", p.desconto)) != TResGravaPag::Gravado) {
                r.erro = "desconto não gravado";
                return r;
            }
            ecf_.SetDesconto(p.desconto);
        }
        if (ecf_.IniciaPag(2) != TResIniciaPag::Iniciado) {
            r.erro = "pagamento não iniciado";
            return r;
        }
        for (const auto& pg : p.pags) {
            if (ecf_.JaPago(2) == TResJaPago::Pago) break;
            const Currency devido = ecf_.TotCup() - ecf_.TotPag();
            Currency val = pg.val;
            if (pg.forma == '*') val = devido;
            if (pg.forma == '%')
                val = Currency::FromCents(int64_t(std::llround(devido.ToDouble() * pg.fator)));
            if (pg.forma == '+') {
                const double n = pg.fator;
                val = Currency::FromDouble(std::ceil(devido.ToDouble() / n - 1e-9) * n);
            }
            if (val > devido && pg.esp != "DIN") val = devido;
            if (val <= Currency()) continue;
            TEcf::TPagVenda pv;
            pv.esp = pg.esp;
            pv.val = val;
            pv.bco = pg.bco;
            pv.doc = pg.doc;
            TRespTEF tef;
            if (pg.esp == "TEF") {
                tef = ecf_.pagaTEF(val);
                if (tef.Result == -1) {
                    // Refused or the manager did not answer: the customer pays in cash.
                    ++r.tefRecusas;
                    pv.esp = "DIN";
                } else {
                    pv.seq = tef.seq;
                }
            }
            if (ecf_.RegistraPagamento(pv, 2) != TResRegistraPag::Aceito) {
                if (pv.esp == "TEF" && ecf_.DesfazPagamentoTef(tef) != 0) {
                    // the route's journal keeps it for the next start
                }
                r.erro = "pagamento " + pg.esp + " recusado";
                return r;
            }
        }
        if (ecf_.JaPago(2) != TResJaPago::Pago) {
            // Whatever is left is paid in cash.
            TEcf::TPagVenda pv;
            pv.esp = "DIN";
            pv.val = ecf_.TotCup() - ecf_.TotPag();
            if (ecf_.RegistraPagamento(pv, 2) != TResRegistraPag::Aceito ||
                ecf_.JaPago(2) != TResJaPago::Pago) {
                r.erro = "pagamentos não cobrem o total";
                return r;
            }
        }
        r.total = ecf_.TotCup();
        if (!ecf_.UltTrc().IsZero() &&
            ecf_.GravaPagamento(Tender("TRC", ecf_.UltTrc())) != TResGravaPag::Gravado) {
            r.erro = "troco não gravado";
            return r;
        }
        if (ecf_.FechaCupom(2) != TResFechamento::Fechado ||
            ecf_.ConcluirVenda() != TResConclusao::Concluida) {
            r.erro = "venda não concluída";
            return r;
        }
        r.concluida = true;
        if (emitePendente_ && EhDocumentoEletronico(ecf_.TipoFiscal())) {
            DM().AtualizaSis();
            r.doc = ecf_.EmiteDocumento(ecf_.DHA(), r.trn) == TEcf::TResPendente::Emitido ? 0 : 1;
        } else {
            r.doc = CodigoResultado(ecf_.ReImprime(r.trn, 1, "S"));
        }
        return r;
    }

    TEcf& ecf_;
    OperadorLinha& op_;
    bool emitePendente_;
};

// What the records say of a sale: number, status, key.
struct TDocVenda {
    int numero = 0;
    std::string sta, chave, xml;
};
TDocVenda LeDocumento(const std::string& dha, int trn) {
    TDocVenda d;
    auto cab =
        DM().dbPDV->Consulta("select PagCup,PagSta from cdcup00c where PagDHA=?   and PagTrn=?", {dha, trn});
    auto x =
        DM().dbPDV->Consulta("select CupChv,CupXML from cdcup00x where CupDHA=?   and CupTrn=?", {dha, trn});
    if (!cab->IsEmpty()) {
        d.numero = int(cab->Field(0).AsInteger());
        d.sta = cab->Field(1).AsString();
    }
    if (!x->IsEmpty()) {
        d.chave = x->Field(0).AsString();
        d.xml = x->Field(1).AsString();
    }
    return d;
}

int64_t Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
        .count();
}

TPedidoVenda LePedido(const std::vector<std::string>& w) {
    TPedidoVenda p;
    for (size_t i = 2; i < w.size(); ++i) {
        const auto eq = w[i].find('=');
        if (eq == std::string::npos) throw std::invalid_argument("palavra sem '=': " + w[i]);
        const std::string k = w[i].substr(0, eq), v = w[i].substr(eq + 1);
        if (k == "cpf")
            p.cpf = v;
        else if (k == "desc")
            p.desconto = valor(v);
        else if (k == "canc") {
            for (const auto& s : partes(v, ',')) p.cancelar.push_back(std::atoi(s.c_str()));
        } else if (k == "itens") {
            for (const auto& s : partes(v, ',')) {
                auto q = partes(s);
                Item it{q[0], 1};
                if (q.size() > 1) it.qtd = valor(q[1]).ToDouble();
                p.itens.push_back(it);
            }
        } else if (k == "pag") {
            for (const auto& s : partes(v, ',')) {
                auto q = partes(s);
                if (q.size() < 2 || q[1].empty()) throw std::invalid_argument("pag ESPECIE:VALOR");
                Pag pg;
                pg.esp = q[0];
                if (q[1] == "*")
                    pg.forma = '*';
                else if (q[1][0] == '%' || q[1][0] == '+') {
                    pg.forma = q[1][0];
                    pg.fator = valor(q[1].substr(1)).ToDouble() / (pg.forma == '%' ? 100.0 : 1.0);
                } else
                    pg.val = valor(q[1]);
                if (q.size() > 2) pg.bco = std::atoi(q[2].c_str());
                if (q.size() > 3) pg.doc = q[3];
                p.pags.push_back(pg);
            }
        } else
            throw std::invalid_argument("chave desconhecida: " + k);
    }
    if (p.itens.empty()) throw std::invalid_argument("venda sem itens");
    if (p.pags.empty()) throw std::invalid_argument("venda sem pag");
    return p;
}

// The batch of commands (see the top of this file). Exit status 0, 1 when a command failed.
int Lote(TEcf& ecf, OperadorLinha& op, std::istream& in, const std::string& operador) {
    auto responde = [](const std::string& json) { std::cout << json << "\n" << std::flush; };
    TCaixa caixa(ecf, op, true);
    auto sessao = [&]() {
        DM().AtualizaSis();
        ecf.SetDHA(DM().SisDHA());
        ecf.SetIdCod(operador);
        ecf.SetTip("V");
        return !DM().SisDHA().empty();
    };
    int falhas = 0;
    int ultima = 0;  // the last sale concluded by this run
    // A sale left open by a previous run (killed in the middle of it) is taken up and
    // cancelled, as the cashier would; the documents left pending go out.
    if (sessao()) {
        const int aberta = ecf.RetomaCaixa();
        if (aberta != 0) {
            const int r = CancelaAtual(ecf);
            responde("{\"op\":\"retomada\",\"trn\":" + std::to_string(aberta) +
                     ",\"cancelada\":" + (r == 0 ? "1" : "0") + "}");
        }
        const int emitidos = ecf.EmitePendentes(1000);
        responde("{\"op\":\"partida\",\"emitidos\":" + std::to_string(emitidos) +
                 ",\"pendentes\":" + std::to_string(ecf.ContaDocumentosPendentes()) + "}");
    }
    std::string linha;
    while (std::getline(in, linha)) {
        if (auto h = linha.find('#'); h != std::string::npos) linha.erase(h);
        std::istringstream ss(linha);
        std::vector<std::string> w;
        for (std::string x; ss >> x;) w.push_back(x);
        if (w.empty()) continue;
        const auto t0 = std::chrono::steady_clock::now();
        const std::string& cmd = w[0];
        try {
            if (cmd == "fim") break;
            if (cmd == "abre") {
                if (w.size() < 3) throw std::invalid_argument("abre OPERADOR VALOR");
                bool ok = sessao();
                if (!ok) ok = ecf.IdOper(w[1], "PDV-VENDA", 9, valor(w[2]), true) == 0 && sessao();
                falhas += !ok;
                responde("{\"op\":\"abre\",\"ok\":" + std::string(ok ? "1" : "0") +
                         ",\"dha\":" + Aspas(ecf.DHA()) + "}");
            } else if (cmd == "venda") {
                if (w.size() < 2) throw std::invalid_argument("venda ID ...");
                const TPedidoVenda p = LePedido(w);
                responde("{\"op\":\"inicio\",\"id\":" + Aspas(w[1]) + "}");
                const TResultadoVenda r = caixa.Vende(p);
                const TDocVenda d = LeDocumento(ecf.DHA(), r.trn);
                if (r.concluida) ultima = r.trn;
                falhas += !r.concluida;
                responde("{\"op\":\"venda\",\"id\":" + Aspas(w[1]) + ",\"ok\":" + (r.concluida ? "1" : "0") +
                         ",\"trn\":" + std::to_string(r.trn) + ",\"numero\":" + std::to_string(d.numero) +
                         ",\"chave\":" + Aspas(d.chave) + ",\"status\":" + Aspas(d.sta) +
                         ",\"total\":" + Aspas(r.total.ToString()) + ",\"doc\":" + std::to_string(r.doc) +
                         ",\"tef_recusas\":" + std::to_string(r.tefRecusas) +
                         ",\"ms\":" + std::to_string(Ms(t0)) + ",\"erro\":" + Aspas(r.erro) + "}");
            } else if (cmd == "cancela") {
                // The last sale concluded, as the menu cancels a sale by its transaction.
                const int trn = ultima;
                ecf.SetTrn(trn);
                const int r = trn == 0 ? 1 : ecf.CncCup(1, 0);
                static_cast<void>(ecf.LimparCupomVenda());
                if (r == 0) ultima = 0;
                falhas += r != 0;
                responde("{\"op\":\"cancela\",\"ok\":" + std::string(r == 0 ? "1" : "0") +
                         ",\"trn\":" + std::to_string(trn) + ",\"ms\":" + std::to_string(Ms(t0)) + "}");
            } else if (cmd == "sangria" || cmd == "suprimento") {
                if (w.size() < 2) throw std::invalid_argument(cmd + " VALOR");
                const TIdOper aut{operador, "PDV-VENDA", 9};
                const int r = cmd == "sangria" ? ecf.FazSangria("DIA DE LOJA", valor(w[1]), aut)
                                               : ecf.FazSuprimento("DIA DE LOJA", valor(w[1]), aut);
                falhas += r != 0;
                responde("{\"op\":" + Aspas(cmd) + ",\"ok\":" + (r == 0 ? "1" : "0") +
                         ",\"valor\":" + Aspas(valor(w[1]).ToString()) + "}");
            } else if (cmd == "recebe") {
                if (w.size() < 3) throw std::invalid_argument("recebe CLIENTE VALOR");
                const int cli = std::atoi(w[1].c_str());
                const Currency v = valor(w[2]);
                bool ok = false;
                auto cli_ =
                    DM().dbPDV->Consulta("select CliNom,CliCpf,CliSal from cdcli000 where CliCod=?", {cli});
                if (!cli_->IsEmpty()) {
                    ecf.SetTip("R");
                    ecf.SetTotPag(Currency());
                    ok = ecf.LimparCupomVenda() == 0 && ecf.ImpCab(5, "N") == TResAbertura::Aberta;
                    if (ok) {
                        ecf.SetTotCup(v);
                        ecf.SetConsCod(cli);
                        ecf.SetConsNom(cli_->Field(0).AsString());
                        ecf.SetConsCpf(cli_->Field(1).AsString());
                        const Currency saldo = Currency::FromDouble(cli_->Field(2).AsFloat()) + v;
                        ok = ecf.IniciaPag(5) == TResIniciaPag::Iniciado &&
                             ecf.RegistraRecebimento(Tender("DIN", v)) == TResRecebimento::Gravado &&
                             ecf.ConcluiRecebimento(saldo) == TResRecebimento::Gravado;
                    }
                    ecf.SetTip("V");
                    static_cast<void>(ecf.LimparCupomVenda());
                }
                falhas += !ok;
                responde("{\"op\":\"recebe\",\"ok\":" + std::string(ok ? "1" : "0") +
                         ",\"cliente\":" + std::to_string(cli) + ",\"valor\":" + Aspas(v.ToString()) + "}");
            } else if (cmd == "emite" || cmd == "contingencia") {
                const auto limite = t0 + std::chrono::seconds(w.size() > 1 ? std::atoi(w[1].c_str()) : 0);
                int emitidos = 0, pendentes = 0, contingencia = 0;
                for (;;) {
                    emitidos += ecf.EmitePendentes(1000);
                    const int t = ecf.TransfContingencia();
                    pendentes = ecf.ContaDocumentosPendentes();
                    contingencia = ecf.ContingenciaSemEnviar();
                    if (cmd == "emite" || (pendentes == 0 && contingencia == 0 && t != -1) ||
                        std::chrono::steady_clock::now() >= limite)
                        break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                responde("{\"op\":" + Aspas(cmd) + ",\"emitidos\":" + std::to_string(emitidos) +
                         ",\"pendentes\":" + std::to_string(pendentes) + ",\"contingencia\":" +
                         std::to_string(contingencia) + ",\"ms\":" + std::to_string(Ms(t0)) + "}");
            } else if (cmd == "fecha") {
                if (w.size() < 2) throw std::invalid_argument("fecha VALOR");
                const int r = ecf.IdOper("", "", 0, Currency::FromDouble(std::atof(w[1].c_str())), true);
                falhas += r != 0;
                responde("{\"op\":\"fecha\",\"ok\":" + std::string(r == 0 ? "1" : "0") +
                         ",\"dha\":" + Aspas(ecf.DHA()) + "}");
            } else {
                throw std::invalid_argument("comando desconhecido: " + cmd);
            }
        } catch (const std::invalid_argument& e) {
            ++falhas;
            responde("{\"op\":\"erro\",\"erro\":" + Aspas(e.what()) + "}");
        }
    }
    return falhas == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Item> itens;
    std::vector<Pag> pags;
    std::string cpf, nome, xmlSaida, operador = "001", lote;
    bool carga = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto proximo = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " sem valor");
                return argv[++i];
            };
            if (a == "--raiz")
                Caminhos::DefineRaiz(proximo());
            else if (a == "--item") {
                auto p = partes(proximo());
                Item it{p[0], 1};
                if (p.size() > 1) it.qtd = valor(p[1]).ToDouble();
                itens.push_back(it);
            } else if (a == "--pag") {
                auto p = partes(proximo());
                if (p.size() < 2) throw std::invalid_argument("--pag ESPECIE:VALOR");
                Pag pg;
                pg.esp = p[0];
                pg.val = valor(p[1]);
                if (p.size() > 2) pg.bco = std::atoi(p[2].c_str());
                if (p.size() > 3) pg.doc = p[3];
                pags.push_back(pg);
            } else if (a == "--cpf")
                cpf = proximo();
            else if (a == "--nome")
                nome = proximo();
            else if (a == "--xml")
                xmlSaida = proximo();
            else if (a == "--operador")
                operador = proximo();
            else if (a == "--lote")
                lote = proximo();
            else if (a == "--carga")
                carga = true;
            else if (a == "--help" || a == "-h")
                return uso("ajuda");
            else
                throw std::invalid_argument("argumento desconhecido: " + a);
        }
        if (lote.empty() && !carga) {
            if (itens.empty()) throw std::invalid_argument("nenhum --item");
            if (pags.empty()) throw std::invalid_argument("nenhum --pag");
        }
    } catch (const std::exception& e) {
        return uso(e.what());
    }

    auto op = std::make_shared<OperadorLinha>();
    DefineOperador(op);
    try {
        Instalacao::CriaSeNecessario();
        TAtualizaBanco atualiza;
        if (!atualiza.AtualizaDat() || !atualiza.AtualizaIte()) {
            std::cerr << "pdv-venda: bancos de dados não atualizados\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "pdv-venda: " << e.what() << "\n";
        return 1;
    }

    if (carga) {
        CriaDM();
        struct Fim {
            ~Fim() { LiberaDM(); }
        } fim;
        TIniFile ini(Caminhos::ConfigIni());
        TelaCarga tela;
        TCrgIni c(tela, DM());
        c.crg = kCrgCompleta;
        c.fil = ini.ReadInteger("SISTEMA", "FILIAL", 1);
        c.ecf = ini.ReadInteger("SISTEMA", "PDV", 1);
        std::string marca = ini.ReadString("ECF", "MARCA", "");
        for (auto& ch : marca) ch = char(std::toupper((unsigned char)ch));
        c.DspFiscal = (marca == "SAT" || marca == "NFC") ? marca : "";
        const int r = c.Executa();
        if (r != 0) std::cerr << "pdv-venda: carga: " << c.OQueFalhou() << " " << c.Motivo() << "\n";
        return r == 0 ? 0 : 1;
    }

    CriaDM();
    struct Fim {
        ~Fim() { LiberaDM(); }
    } fim;
    // The fiscal core on what this program owns: its root, its operator, the machine's
    // clock, the real devices and the data module.
    TDependenciasEcf deps;
    deps.raiz = Caminhos::Raiz();
    deps.operador = op;
    deps.sistema = std::make_shared<ISistema>();
    deps.dispositivos = FabricaDoPrograma(TPastas(deps.raiz));
    LigaAoDM(deps, DM());
    TEcf ecf(std::move(deps));
    if (int r = ecf.IdEcf(); r != 0) {
        std::cerr << "pdv-venda: configuração do terminal recusada (" << r << ")\n";
        return 1;
    }
    if (!lote.empty()) {
        if (lote == "-") return Lote(ecf, *op, std::cin, operador);
        std::ifstream f(lote);
        if (!f) return uso("lote não encontrado: " + lote);
        return Lote(ecf, *op, f, operador);
    }
    // The cash session: the one open, or one opened now for the operator given.
    DM().AtualizaSis();
    if (DM().SisDHA().empty()) {
        if (ecf.IdOper(operador, "PDV-VENDA", 9, Currency(), true) != 0) {
            std::cerr << "pdv-venda: sessão de caixa não aberta\n";
            return 1;
        }
        DM().AtualizaSis();
    }
    ecf.SetDHA(DM().SisDHA());
    ecf.SetIdCod(operador);
    ecf.SetTip("V");
    TPedidoVenda pedido;
    pedido.itens = itens;
    pedido.pags = pags;
    pedido.cpf = cpf;
    pedido.nome = nome;
    TCaixa caixa(ecf, *op, false);
    const TResultadoVenda r = caixa.Vende(pedido);
    if (!r.concluida) {
        std::cerr << "pdv-venda: " << r.erro << "\n";
        return 1;
    }
    const int doc = r.doc;

    // What the records now say of the sale and its document.
    const TDocVenda d = LeDocumento(ecf.DHA(), r.trn);
    std::cout << "transacao=" << r.trn << "\n";
    std::cout << "numero=" << d.numero << "\n";
    std::cout << "chave=" << d.chave << "\n";
    std::cout << "status=" << d.sta << "\n";
    if (!xmlSaida.empty() && !d.xml.empty()) {
        std::ofstream f(xmlSaida, std::ios::binary | std::ios::trunc);
        f << d.xml;
        std::cout << "xml=" << xmlSaida << "\n";
    }
    std::cout << "resultado=" << doc << "\n";
    return doc == 0 ? 0 : 1;
}
