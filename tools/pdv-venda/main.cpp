// pdv-venda: rings up one sale on an installation, with no screen, through the same
// fiscal core the checkout uses (item lookup, sale records, payments, closing, the
// fiscal document), and prints what came of it. Installers use it to try a fiscal
// set-up (homologation) before the shop opens; it works in every "MARCA" mode of
// config.ini: the non-fiscal receipt, a fiscal printer, NFC-e, SAT.
//
//   pdv-venda [--raiz DIR] --item CODIGO[:QTD] ... --pag ESPECIE:VALOR[:BANDEIRA:DOC] ...
//             [--cpf DOC] [--nome NOME] [--xml ARQUIVO] [--operador COD]
//
// ESPECIE is a payment kind code ("DIN", "CHQ", "CRE", "DEB", "CRT", "TKT", "COR" …);
// VALOR with a point or a comma. Cash beyond what is due becomes the change.
// Output (stdout), one "key=value" per line: transacao, numero, chave, status, xml,
// resultado. Exit status 0 when the sale was concluded and its document issued (or
// printed), 1 otherwise, 2 on bad arguments. Messages the core shows the operator go
// to stderr.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "entities/uAtualizaBanco.h"
#include "fiscal/produto/uProduto.h"
#include "fiscal/uEcf.h"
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

struct Item {
    std::string cod;
    double qtd = 1;
};
struct Pag {
    std::string esp;
    Currency val;
    int bco = 0;
    std::string doc;
};

Currency valor(std::string s) {
    for (auto& c : s)
        if (c == ',') c = '.';
    char* fim = nullptr;
    const double d = std::strtod(s.c_str(), &fim);
    if (!fim || *fim != '\0' || d <= 0) throw std::invalid_argument("valor inválido: " + s);
    return Currency::FromDouble(d);
}

std::vector<std::string> partes(const std::string& s) {
    std::vector<std::string> r;
    size_t i = 0;
    for (;;) {
        auto f = s.find(':', i);
        r.push_back(s.substr(i, f == std::string::npos ? std::string::npos : f - i));
        if (f == std::string::npos) break;
        i = f + 1;
    }
    return r;
}

int uso(const std::string& erro) {
    std::cerr
        << "pdv-venda: " << erro << "\n"
        << "uso: pdv-venda [--raiz DIR] --item CODIGO[:QTD] ... --pag ESPECIE:VALOR[:BANDEIRA:DOC] ...\n"
        << "                [--cpf DOC] [--nome NOME] [--xml ARQUIVO] [--operador COD]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Item> itens;
    std::vector<Pag> pags;
    std::string cpf, nome, xmlSaida, operador = "001";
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
                Pag pg{p[0], valor(p[1])};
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
            else if (a == "--help" || a == "-h")
                return uso("ajuda");
            else
                throw std::invalid_argument("argumento desconhecido: " + a);
        }
        if (itens.empty()) throw std::invalid_argument("nenhum --item");
        if (pags.empty()) throw std::invalid_argument("nenhum --pag");
    } catch (const std::exception& e) {
        return uso(e.what());
    }

    auto op = std::make_shared<OperadorLinha>();
    DefineOperador(op);
    InstalaDispositivosDoPrograma();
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

    TEcf ecf;
    CriaDM();
    struct Fim {
        ~Fim() { LiberaDM(); }
    } fim;
    if (int r = ecf.IdEcf(); r != 0) {
        std::cerr << "pdv-venda: configuração do terminal recusada (" << r << ")\n";
        return 1;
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
    TVendaEcf venda(ecf);
    if (!cpf.empty()) venda.SetConsCpf(cpf);
    if (!nome.empty()) venda.SetConsNom(nome);

    TProduto produto;
    produto.Setecf_model(ecf.ImpNow());
    for (const auto& it : itens) {
        produto.limpa();
        produto.cod = it.cod;
        produto.Setqtd(it.qtd);
        op->quantidade = it.qtd;
        const int r = produto.busca();
        if (r != ResultadoProduto::Pronto) {
            std::cerr << "pdv-venda: item " << it.cod << ": " << TProduto::TraduzErroProduto(r) << "\n";
            return 1;
        }
        if (venda.Estado() == "Livre" && venda.ImpCab(1, "N") != TResAbertura::Aberta) {
            std::cerr << "pdv-venda: venda não aberta\n";
            return 1;
        }
        if (venda.vender(produto) != TResVenda::Registrada ||
            venda.SalvarItemNoCupom() != TResItem::Gravado) {
            std::cerr << "pdv-venda: item " << it.cod << " não registrado\n";
            return 1;
        }
    }
    const int trn = ecf.Trn();
    if (ecf.IniciaPag(2) != TResIniciaPag::Iniciado) {
        std::cerr << "pdv-venda: pagamento não iniciado\n";
        return 1;
    }
    for (const auto& p : pags) {
        if (ecf.JaPago(2) == TResJaPago::Pago) break;
        TEcf::TPagVenda pv;
        pv.esp = p.esp;
        pv.val = p.val;
        pv.bco = p.bco;
        pv.doc = p.doc;
        if (ecf.RegistraPagamento(pv, 2) != TResRegistraPag::Aceito) {
            std::cerr << "pdv-venda: pagamento " << p.esp << " recusado\n";
            return 1;
        }
    }
    if (ecf.JaPago(2) != TResJaPago::Pago) {
        std::cerr << "pdv-venda: pagamentos não cobrem o total\n";
        return 1;
    }
    if (!ecf.UltTrc().IsZero() && ecf.GravaPagamento({"TRC", ecf.UltTrc()}) != TResGravaPag::Gravado)
        return 1;
    if (ecf.FechaCupom(2) != TResFechamento::Fechado || ecf.ConcluirVenda() != TResConclusao::Concluida) {
        std::cerr << "pdv-venda: venda não concluída\n";
        return 1;
    }
    const int doc = CodigoResultado(ecf.ReImprime(trn, 1, "S"));

    // What the records now say of the sale and its document.
    auto cab = DM().dbPDV->Consulta("select PagCup,PagSta from cdcup00c where PagDHA=?   and PagTrn=?",
                                    {ecf.DHA(), trn});
    auto x = DM().dbPDV->Consulta("select CupChv,CupXML from cdcup00x where CupDHA=?   and CupTrn=?",
                                  {ecf.DHA(), trn});
    std::cout << "transacao=" << trn << "\n";
    std::cout << "numero=" << (cab->IsEmpty() ? 0 : cab->Field(0).AsInteger()) << "\n";
    std::cout << "chave=" << (x->IsEmpty() ? "" : x->Field(0).AsString()) << "\n";
    std::cout << "status=" << (cab->IsEmpty() ? "" : cab->Field(1).AsString()) << "\n";
    if (!xmlSaida.empty() && !x->IsEmpty()) {
        std::ofstream f(xmlSaida, std::ios::binary | std::ios::trunc);
        f << x->Field(1).AsString();
        std::cout << "xml=" << xmlSaida << "\n";
    }
    std::cout << "resultado=" << doc << "\n";
    return doc == 0 ? 0 : 1;
}
