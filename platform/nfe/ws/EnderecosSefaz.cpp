#include "platform/nfe/ws/EnderecosSefaz.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/nfe/dados/Dados.h"

namespace nfe::ws {

namespace {

std::string apara(const std::string& s) {
    size_t i = 0, j = s.size();
    while (i < j && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    while (j > i && std::isspace(static_cast<unsigned char>(s[j - 1]))) --j;
    return s.substr(i, j - i);
}

std::string maiusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

std::string secao(const std::string& uf, int ambiente) {
    return maiusculas(uf) + "-" + std::to_string(ambiente);
}

}  // namespace

const char* NomeServico(TServicoSefaz s) {
    switch (s) {
        case TServicoSefaz::Autorizacao:
            return "NFeAutorizacao4";
        case TServicoSefaz::ConsultaProtocolo:
            return "NFeConsultaProtocolo4";
        case TServicoSefaz::StatusServico:
            return "NFeStatusServico4";
        case TServicoSefaz::RecepcaoEvento:
            return "NFeRecepcaoEvento4";
        case TServicoSefaz::Inutilizacao:
            return "NFeInutilizacao4";
    }
    return "";
}

const char* MetodoServico(TServicoSefaz s) {
    switch (s) {
        case TServicoSefaz::Autorizacao:
            return "nfeAutorizacaoLote";
        case TServicoSefaz::ConsultaProtocolo:
            return "nfeConsultaNF";
        case TServicoSefaz::StatusServico:
            return "nfeStatusServicoNF";
        case TServicoSefaz::RecepcaoEvento:
            return "nfeRecepcaoEvento";
        case TServicoSefaz::Inutilizacao:
            return "nfeInutilizacaoNF";
    }
    return "";
}

bool TEnderecosSefaz::Carrega(const std::string& arquivo) {
    std::ifstream in(arquivo);
    if (!in) return false;
    CarregaTexto(in);
    return true;
}

void TEnderecosSefaz::CarregaTexto(std::istream& in) {
    std::string linha, atual;
    while (std::getline(in, linha)) {
        linha = apara(linha);
        if (linha.empty() || linha[0] == ';' || linha[0] == '#') continue;
        if (linha.front() == '[' && linha.back() == ']') {
            atual = maiusculas(apara(linha.substr(1, linha.size() - 2)));
            continue;
        }
        const auto igual = linha.find('=');
        if (atual.empty() || igual == std::string::npos) continue;
        std::string valor = apara(linha.substr(igual + 1));
        // A comment after the value (" ; source ...").
        if (auto c = valor.find(" ;"); c != std::string::npos) valor = apara(valor.substr(0, c));
        secoes_[atual][apara(linha.substr(0, igual))] = valor;
    }
}

TEnderecosSefaz TEnderecosSefaz::DoPrograma() {
    TEnderecosSefaz t;
    if (const char* texto = nfe::ArquivoEmbutido("nfce-ws.ini")) {
        std::istringstream in(texto);
        t.CarregaTexto(in);
    }
    return t;
}

TEnderecosSefaz TEnderecosSefaz::DaInstalacao(const std::string& pastaDat) {
    TEnderecosSefaz t = DoPrograma();
    (void)t.Carrega(pastaDat + "nfce-ws.ini");
    (void)t.Carrega(pastaDat + "nfce-ws.local.ini");
    return t;
}

void TEnderecosSefaz::Define(const std::string& uf, int ambiente, TServicoSefaz s, const std::string& url) {
    secoes_[secao(uf, ambiente)][NomeServico(s)] = url;
}

TEnderecosSefaz::TResolvido TEnderecosSefaz::Resolve(const std::string& uf, int ambiente,
                                                     TServicoSefaz s) const {
    std::string autoridade = maiusculas(uf);
    // USA= chains are short (a state to its shared authority); the bound stops a loop.
    for (int passo = 0; passo < 4; ++passo) {
        auto it = secoes_.find(secao(autoridade, ambiente));
        if (it == secoes_.end()) return {};
        if (auto u = it->second.find(NomeServico(s)); u != it->second.end() && !u->second.empty())
            return {autoridade, u->second};
        auto usa = it->second.find("USA");
        if (usa == it->second.end() || usa->second.empty()) return {};
        autoridade = maiusculas(usa->second);
    }
    return {};
}

std::string TEnderecosSefaz::Url(const std::string& uf, int ambiente, TServicoSefaz s) const {
    return Resolve(uf, ambiente, s).url;
}

std::string TEnderecosSefaz::Autoridade(const std::string& uf, int ambiente, TServicoSefaz s) const {
    return Resolve(uf, ambiente, s).autoridade;
}

}  // namespace nfe::ws
