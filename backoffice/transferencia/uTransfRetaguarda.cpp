#include "backoffice/transferencia/uTransfRetaguarda.h"

#include <map>

#include "backoffice/Token.h"
#include "backoffice/tavri.controller.conexao.servicos.factory.h"
#include "backoffice/tavri.model.conexao.servicos.componentes.h"
#include "backoffice/tavri.model.servicos.base.h"
#include "backoffice/uAuth.h"

namespace Transf {

namespace {

using nlohmann::json;
using rest::TDirecao;
using rest::TTipoValor;

class TModelServiceDataTransf : public TModelServiceData {
  public:
    TModelServiceDataTransf() {
        auto P = [](const char* n, TDirecao d, TTipoValor t = TTipoValor::String) {
            return rest::TDWParamDef{n, d, t, true};
        };
        rest::TDWEvento e{kEventoMovimento,
                          false,
                          {P("Token", TDirecao::In), P("Filial", TDirecao::In, TTipoValor::Integer),
                           P("Pdv", TDirecao::In, TTipoValor::Integer)}};
        for (int c = 0; c < kConjuntos; ++c)
            e.params.push_back(P(NomeConjunto(TConjunto(c)), TDirecao::In, TTipoValor::DataSet));
        e.params.push_back(P("Result", TDirecao::Out));
        e.params.push_back(P("Recibos", TDirecao::Out, TTipoValor::DataSet));
        dwce.Add(std::move(e));
    }
};

class TServicoTransf : public TServicoBase {
  public:
    TServicoTransf() : TServicoBase(std::make_unique<TModelServiceDataTransf>()) {}
};

// The transfer service, addressed as every service client is (DEBUG: LocalHost, path root).
iModelServicoComponentPtr Servico() {
    const TCfgServidor cfg = CfgServidor();
    std::string host, path, user, pass, prot;
    TControllerServicoConexaoFactory::Endereco(cfg, kPathTransf, host, path);
    UserPassAuth(user, pass, prot);
    auto c = std::make_shared<TServicoTransf>();
    c->Host()
        .Path(path)
        .User(user)
        .Senha(pass)
        .Server(host)
        .Protocolo(prot)
        .Porta(cfg.Porta)
        .VerificaCertificado(cfg.VerificaCertificado)
        .ArquivoCA(cfg.ArquivoCA)
        .EndHost();
    return c;
}

class TModelServicoTransf : public TModelServicoBase {
  public:
    using TModelServicoBase::TModelServicoBase;
    iModelServico& Execute() override { return *this; }
    bool Chama(const std::string& token, int filial, int pdv, const std::vector<std::string>& conjuntos,
               rest::TTabela& recibos) {
        return TModelServicoBase::Chama(
            kEventoMovimento, "S", kTimeoutLoteMs,
            [&](rest::TDWParams& p) {
                p.ParamByName("Token").SetString(token);
                p.ParamByName("Filial").SetInteger(filial);
                p.ParamByName("Pdv").SetInteger(pdv);
                for (int c = 0; c < kConjuntos; ++c)
                    if (!conjuntos[c].empty())
                        p.ParamByName(NomeConjunto(TConjunto(c))).SetDataSet(conjuntos[c]);
                p.ParamByName("Recibos").SetSink(&recibos);
            },
            nullptr);
    }
};

const char* TipoCampo(const json& v) {
    if (v.is_number_integer()) return "largeint";
    if (v.is_number()) return "float";
    if (v.is_boolean()) return "boolean";
    return "string";
}

// The rows of one set as the wire format's dataset object, 7-bit clean.
std::string DataSet(const std::vector<const TRegistro*>& regs) {
    std::vector<std::string> nomes;
    std::map<std::string, size_t> indice;
    json campos = json::array();
    for (const TRegistro* r : regs)
        for (const auto& [k, v] : r->dados.items())
            if (indice.emplace(k, nomes.size()).second) {
                nomes.push_back(k);
                campos.push_back({{"name", k}, {"type", TipoCampo(v)}, {"size", 0}});
            } else if (!v.is_null() && campos[indice[k]]["type"] == "string" && !v.is_string()) {
                campos[indice[k]]["type"] = TipoCampo(v);
            }
    json linhas = json::array();
    for (const TRegistro* r : regs) {
        json l = json::array();
        for (const auto& n : nomes) {
            auto it = r->dados.find(n);
            l.push_back(it == r->dados.end() ? json(nullptr) : *it);
        }
        linhas.push_back(std::move(l));
    }
    json ds = {{"fields", std::move(campos)}, {"count", regs.size()}, {"rows", std::move(linhas)}};
    return ds.dump(-1, ' ', true, json::error_handler_t::replace);
}

}  // namespace

TRetaguardaTransf::TRetaguardaTransf(int filial, int pdv, std::string dspFiscal)
    : FFilial(filial), FPdv(pdv), FDsp(std::move(dspFiscal)) {}

TRetaguardaTransf::~TRetaguardaTransf() { Sai(); }

bool TRetaguardaTransf::Entra(std::string& erro) {
    try {
        FToken = PegaToken(FFilial, FPdv, FDsp);
    } catch (const std::exception& e) {
        erro = e.what();
        return false;
    }
    if (FToken.empty()) {
        erro = "token vazio";
        return false;
    }
    return true;
}

void TRetaguardaTransf::Sai() {
    if (FToken.empty()) return;
    // A logout that fails (-1) leaves a token the back office drops on its own; nothing
    // of the transfer waits on it.
    Deslogar(FToken);
    FToken.clear();
}

bool TRetaguardaTransf::Envia(const std::vector<const TRegistro*>& lote,
                              std::vector<std::optional<TRecibo>>& recibos, std::string& erro) {
    recibos.assign(lote.size(), std::nullopt);
    // The records of each set, and where each sits in the batch.
    std::vector<std::vector<const TRegistro*>> porConjunto(kConjuntos);
    std::vector<std::vector<size_t>> posicao(kConjuntos);
    for (size_t i = 0; i < lote.size(); ++i) {
        porConjunto[int(lote[i]->conjunto)].push_back(lote[i]);
        posicao[int(lote[i]->conjunto)].push_back(i);
    }
    std::vector<std::string> conjuntos(kConjuntos);
    for (int c = 0; c < kConjuntos; ++c)
        if (!porConjunto[c].empty()) conjuntos[c] = DataSet(porConjunto[c]);

    rest::TTabela tabela;
    TModelServicoTransf s(Servico());
    try {
        if (!s.Chama(FToken, FFilial, FPdv, conjuntos, tabela)) {
            std::string e, n;
            s.Erro(e);
            s.Native(n);
            erro = e.empty() ? "resposta " + n : e;
            return false;
        }
        for (size_t i = 0; i < tabela.RecordCount(); ++i) {
            const rest::TLinha l = tabela.Row(i);
            const std::string nome = l.FieldByName("Conjunto").AsString();
            const int64_t linha = l.FieldByName("Linha").AsLargeInt();
            for (int c = 0; c < kConjuntos; ++c) {
                if (nome != NomeConjunto(TConjunto(c)) || linha < 0 || size_t(linha) >= posicao[c].size())
                    continue;
                const std::string sit = l.FieldByName("Situacao").AsString();
                TRecibo r;
                if (sit == "OK")
                    r.situacao = TSituacao::Gravado;
                else if (sit == "JA")
                    r.situacao = TSituacao::JaTinha;
                else if (sit == "RECUSADO")
                    r.situacao = TSituacao::Recusado;
                else
                    continue;  // a word this terminal does not know: no answer for that record
                if (const rest::TValor* m = l.FindField("Motivo")) r.motivo = m->AsString();
                recibos[posicao[c][size_t(linha)]] = std::move(r);
            }
        }
    } catch (const std::exception& e) {
        erro = std::string("resposta inválida: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace Transf
