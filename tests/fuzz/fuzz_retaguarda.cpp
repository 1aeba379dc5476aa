// Any bytes as the back office's answer to one of the terminal's calls: the first byte picks
// the call (login, clock, customer balance, the item download streamed row by row, a comanda),
// the rest is the answer body, read by the same reader the HTTP client uses. What the terminal
// then does with the values (the token, the server's date-time, the balance, every cell of
// every row as the download stores it) must not crash, hang or read out of bounds; a refusal
// is an answer too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "backoffice/tavri.model.conexao.servicos.componentes.h"
#include "backoffice/uDMServicos.h"
#include "platform/rest/DWDataSet.h"
#include "platform/rest/TRESTClientPooler.h"

namespace {

// Reads every cell the way the download's destinations do.
class Leitor : public rest::IDataSetSink {
  public:
    void Inicio(const rest::TCamposPtr& campos, int64_t) override {
        if (!campos) std::abort();
        for (const auto& d : campos->Defs())
            if (campos->IndexOf(d.nome) < 0) std::abort();
        (void)campos->IndexOf("PreCod");
    }
    void Linha(const rest::TLinha& l) override {
        if (l.Count() != l.Campos().Count()) std::abort();
        for (size_t i = 0; i < l.Count(); ++i) {
            const rest::TValor& v = l.Field(i);
            (void)v.AsString();
            try {
                (void)v.AsInteger();
            } catch (const std::exception&) {
            }
            try {
                (void)v.AsLargeInt();
            } catch (const std::exception&) {
            }
            try {
                (void)v.AsFloat();
            } catch (const std::exception&) {
            }
            try {
                (void)v.AsCurrency();
            } catch (const std::exception&) {
            }
            try {
                (void)v.AsBoolean();
            } catch (const std::exception&) {
            }
        }
        (void)l.FindField("PreDsc");
        if (++linhas_ > 1000000) std::abort();
    }

  private:
    long linhas_ = 0;
};

struct Chamada {
    const char* evento;
    int modulo;  // 0 login, 1 loads, 2 system, 3 customers, 4 comandas
};
constexpr Chamada kChamadas[] = {
    {"LoginIOT", 0},
    {"Logout", 0},
    {"Servidor", 2},
    {"ClientesSaldoCC", 3},
    {"ProdutosCargaInicialPDV", 1},
    {"ProdutosCargaInicialPDVJA", 1},
    {"ComandaPDV", 4},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, size_t n) {
    if (n == 0) return 0;
    static TModelServiceDataLogin login;
    static TModelServiceDataCargas cargas;
    static TModelServiceDataSistema sistema;
    static TModelServiceDataClientes clientes;
    static TModelServiceDataComandas comandas;
    const TModelServiceData* modulos[] = {&login, &cargas, &sistema, &clientes, &comandas};

    const Chamada& c = kChamadas[dados[0] % (sizeof kChamadas / sizeof kChamadas[0])];
    auto params = modulos[c.modulo]->dwce.CriaParams(c.evento);
    if (!params) std::abort();
    Leitor leitor;
    if (auto* lista = params->ItemsString("lista")) lista->SetSink(&leitor);
    if (dados[0] & 0x80) params->AntesDosDados = [] { return rest::TAntesDosDados::Para; };

    const std::string_view corpo(reinterpret_cast<const char*>(dados + 1), n - 1);
    std::string result, erro;
    if (!rest::LeResposta(corpo, *params, result, erro)) {
        if (erro.empty()) std::abort();
        return 0;
    }
    for (size_t i = 0; i < params->Count(); ++i) {
        rest::TJSONParam& p = params->Items(i);
        (void)p.AsString();
        try {
            (void)p.AsInteger();
        } catch (const std::exception&) {
        }
        try {
            (void)p.AsFloat();
        } catch (const std::exception&) {
        }
        try {
            (void)p.AsCurrency();
        } catch (const std::exception&) {
        }
    }
    if (auto* dh = params->ItemsString("DataHora")) (void)DataHoraServidor(dh->AsString());
    if (auto* t = params->ItemsString("lista"); t && !t->Recebido() && t->Tabela().RecordCount() != 0)
        std::abort();
    return 0;
}
