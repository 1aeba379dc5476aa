#include "backoffice/tavri.model.conexao.servicos.componentes.h"

#include <algorithm>
#include <cctype>

#include "common/Paths.h"

using rest::TDirecao;
using rest::TDWEvento;
using rest::TTipoValor;

namespace {
rest::TDWParamDef P(const char* nome, TDirecao d, TTipoValor t = TTipoValor::String, bool enc = true) {
    return {nome, d, t, enc};
}
constexpr auto In = TDirecao::In;
constexpr auto Out = TDirecao::Out;

TDWEvento Servidor() { return {"Servidor", true, {P("DataHora", Out), P("Versao", Out)}}; }

// The load events; the comandas module holds copies without "Result".
void DeclaraCargas(rest::TDWClientEvents& ev, bool comResult) {
    auto carga = [&](const char* nome, const char* token) {
        TDWEvento e{nome, false, {P(token, In)}};
        if (comResult) e.params.push_back(P("Result", Out));
        e.params.push_back(P("lista", Out, TTipoValor::DataSet));
        ev.Add(e);
    };
    carga("ProdutosCargaInicialPDV", "token");
    carga("ICMSCargaInicialPDV", "Token");
    carga("UnidadesCargaInicialPDV", "Token");
    carga("ClientesCargaInicialPDV", "Token");
    carga("UsuariosCargaInicialPDV", "Token");
    carga("CartoesCargaInicialPDV", "Token");
    carga("MotivosCargaInicialPDV", "Token");
    TDWEvento ja{"ProdutosCargaInicialPDVJA", false, {P("Token", In)}};
    if (comResult) ja.params.push_back(P("Result", Out));
    ev.Add(ja);
}
}  // namespace

TModelServiceData::TModelServiceData() : dwce(dwcp) {
    // Design-time settings shared by the five modules; host, path and
    // credentials are placeholders until EndHost.
    dwcp.Cfg.DataCompression = true;
    dwcp.Cfg.Encoding = rest::TEncoding::ASCII;
    dwcp.Cfg.RequestTimeOut = 10000;
    dwcp.Cfg.AutenticacaoBasica = false;
    dwcp.Cfg.ArquivoLog = Caminhos::Log() + "servicos.log";
}

TModelServiceDataLogin::TModelServiceDataLogin() {
    dwce.Add({"LoginIOT", false, {P("Sistema", In), P("Identif", In), P("Token", Out)}});
    dwce.Add({"Logout",
              false,
              {P("Token", In, TTipoValor::String, false), P("Mensagem", Out, TTipoValor::String, false)}});
    dwce.Add(Servidor());
}

TModelServiceDataCargas::TModelServiceDataCargas() {
    dwcp.Cfg.UserAgent = kUserAgentNavegador;
    DeclaraCargas(dwce, true);
    dwce.Add(Servidor());
}

TModelServiceDataSistema::TModelServiceDataSistema() {
    dwcp.Cfg.UserAgent = kUserAgentNavegador;
    dwce.Add(Servidor());
}

TModelServiceDataClientes::TModelServiceDataClientes() {
    dwce.Add({"ClientesSaldoCC",
              false,
              {P("Token", In), P("Filial", In, TTipoValor::Integer), P("Cliente", In, TTipoValor::Integer),
               P("Data", In), P("Saldo", Out, TTipoValor::Currency)}});
    dwce.Add(Servidor());
}

TModelServiceDataComandas::TModelServiceDataComandas() {
    DeclaraCargas(dwce, false);
    // Comanda lookup: branch and comanda number in; the order behind it, its
    // date-time and its lines out.
    dwce.Add({"ComandaPDV",
              false,
              {P("Token", In), P("Filial", In, TTipoValor::Integer), P("Comanda", In, TTipoValor::Integer),
               P("Result", Out), P("Pedido", Out, TTipoValor::Integer), P("Data", Out),
               P("EmUso", Out, TTipoValor::Integer), P("lista", Out, TTipoValor::DataSet)}});
    dwce.Add(Servidor());
}

TServicoBase::TServicoBase(std::unique_ptr<TModelServiceData> data) : FData(std::move(data)) {}

iModelServicoParametros& TServicoBase::Nome(const std::string& v) {
    FNome = v;
    return *this;
}
iModelServicoParametros& TServicoBase::JSonMode(const std::string& v) {
    FJSonMode = v;
    return *this;
}
iModelServicoParametros& TServicoBase::Encoding(const std::string& v) {
    FEncoding = v;
    return *this;
}
iModelServicoParametros& TServicoBase::Encodar(const std::string& v) {
    FEncodar = v;
    return *this;
}
iModelServicoParametros& TServicoBase::RequestTimeOut(int ms) {
    FReqTime = ms;
    return *this;
}

iModelServicoComponent& TServicoBase::EndParametros(std::unique_ptr<rest::TDWParams>& params) {
    FWelcome = "#E" + FEncodar + "#" + FJSonMode + "#SS<" + FNome + ">";
    auto& cfg = FData->dwcp.Cfg;
    cfg.RequestTimeOut = FReqTime;
    cfg.WelcomeMessage = FWelcome;
    cfg.Encoding = rest::EncodingDeNome(FEncoding);
    cfg.UrlPath = FPath;
    params = FData->dwce.CriaParams(FNome);
    return *this;
}

iModelServicoHost& TServicoBase::Path(const std::string& v) {
    FPath = v;
    return *this;
}
iModelServicoHost& TServicoBase::User(const std::string& v) {
    FUser = v;
    FAutentica = v.empty() ? "N" : "S";
    return *this;
}
iModelServicoHost& TServicoBase::Senha(const std::string& v) {
    FSenha = v;
    return *this;
}
iModelServicoHost& TServicoBase::Server(const std::string& v) {
    FServer = v;
    return *this;
}
iModelServicoHost& TServicoBase::Porta(int v) {
    FPorta = v;
    return *this;
}
iModelServicoHost& TServicoBase::Protocolo(const std::string& v) {
    FProtocolo = v;
    std::transform(FProtocolo.begin(), FProtocolo.end(), FProtocolo.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return *this;
}
iModelServicoHost& TServicoBase::VerificaCertificado(bool v) {
    FVerificaCertificado = v;
    return *this;
}
iModelServicoHost& TServicoBase::ArquivoCA(const std::string& v) {
    FArquivoCA = v;
    return *this;
}

iModelServicoComponent& TServicoBase::EndHost() {
    auto& cfg = FData->dwcp.Cfg;
    cfg.UrlPath = FPath;
    cfg.UserName = FUser;
    cfg.AutenticacaoBasica = FAutentica == "S";
    cfg.Password = FSenha;
    cfg.Host = FServer;
    cfg.Porta = FPorta;
    cfg.TipoRequest = FProtocolo == "https" ? rest::TTipoRequest::Https : rest::TTipoRequest::Http;
    cfg.VerificaCertificado = FVerificaCertificado;
    cfg.ArquivoCA = FArquivoCA;
    return *this;
}

bool TServicoBase::Execute(rest::TDWParams* params, std::string& erro, std::string& native) {
    erro.clear();
    if (!params) {
        erro = "Evento \"" + FNome + "\" não declarado";
        return false;
    }
    if (FData->dwce.SendEvent(FNome, *params, erro, native)) AposExecutar(*params, native);
    return erro.empty();
}

TServicoLogin::TServicoLogin() : TServicoBase(std::make_unique<TModelServiceDataLogin>()) {}
TServicoCargas::TServicoCargas() : TServicoBase(std::make_unique<TModelServiceDataCargas>()) {}
TServicoSistema::TServicoSistema() : TServicoBase(std::make_unique<TModelServiceDataSistema>()) {}
TServicoClientes::TServicoClientes() : TServicoBase(std::make_unique<TModelServiceDataClientes>()) {}
TServicoComandas::TServicoComandas() : TServicoBase(std::make_unique<TModelServiceDataComandas>()) {}

void TServicoCargas::AposExecutar(rest::TDWParams& params, std::string& native) {
    if (auto* r = params.ItemsString("Result")) native = r->AsString();
}
