#include "platform/sat/SatResposta.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace zorbal::sat {

namespace {

struct TInfoFuncao {
    TFuncaoSat f;
    const char* nome;
    int prefixo;
};
constexpr std::array<TInfoFuncao, 15> kFuncoes{{
    {TFuncaoSat::AtivarSAT, "AtivarSAT", 4},
    {TFuncaoSat::ComunicarCertificadoICPBRASIL, "ComunicarCertificadoICPBRASIL", 5},
    {TFuncaoSat::EnviarDadosVenda, "EnviarDadosVenda", 6},
    {TFuncaoSat::CancelarUltimaVenda, "CancelarUltimaVenda", 7},
    {TFuncaoSat::ConsultarSAT, "ConsultarSAT", 8},
    {TFuncaoSat::TesteFimAFim, "TesteFimAFim", 9},
    {TFuncaoSat::ConsultarStatusOperacional, "ConsultarStatusOperacional", 10},
    {TFuncaoSat::ConsultarNumeroSessao, "ConsultarNumeroSessao", 11},
    {TFuncaoSat::ConfigurarInterfaceDeRede, "ConfigurarInterfaceDeRede", 12},
    {TFuncaoSat::AssociarAssinatura, "AssociarAssinatura", 13},
    {TFuncaoSat::AtualizarSoftwareSAT, "AtualizarSoftwareSAT", 14},
    {TFuncaoSat::ExtrairLogs, "ExtrairLogs", 15},
    {TFuncaoSat::BloquearSAT, "BloquearSAT", 16},
    {TFuncaoSat::DesbloquearSAT, "DesbloquearSAT", 17},
    {TFuncaoSat::TrocarCodigoDeAtivacao, "TrocarCodigoDeAtivacao", 18},
}};

const TInfoFuncao& info(TFuncaoSat f) {
    for (const auto& i : kFuncoes)
        if (i.f == f) return i;
    return kFuncoes[4];
}

// The common head and the fields each layout adds (SAT requirements, application interface).
const std::vector<std::string> kCabecalho{"numeroSessao", "EEEEE", "mensagem", "cod", "mensagemSEFAZ"};
const std::vector<std::string> kVenda{"numeroSessao",  "EEEEE",         "CCCC",          "mensagem",
                                      "cod",           "mensagemSEFAZ", "arquivoCFeSAT", "timeStamp",
                                      "chaveConsulta", "valorTotalCFe", "CPFCNPJValue",  "assinaturaQRCODE"};
const std::vector<std::string> kStatus{
    "numeroSessao",    "EEEEE",           "mensagem",       "cod",        "mensagemSEFAZ",
    "NSERIE",          "TIPO_LAN",        "LAN_IP",         "LAN_MAC",    "LAN_MASK",
    "LAN_GW",          "LAN_DNS_1",       "LAN_DNS_2",      "STATUS_LAN", "NIVEL_BATERIA",
    "MT_TOTAL",        "MT_USADA",        "DH_ATUAL",       "VER_SB",     "VER_LAYOUT",
    "ULTIMO_CF-E-SAT", "LISTA_INICIAL",   "LISTA_FINAL",    "DH_CFe",     "DH_ULTIMA",
    "CERT_EMISSAO",    "CERT_VENCIMENTO", "ESTADO_OPERACAO"};
const std::vector<std::string> kLogs{"numeroSessao", "EEEEE",         "mensagem",
                                     "cod",          "mensagemSEFAZ", "arquivoLog"};
const std::vector<std::string> kTeste{"numeroSessao", "EEEEE",         "mensagem",
                                      "cod",          "mensagemSEFAZ", "arquivoCFeBase64",
                                      "timeStamp",    "numDocFiscal",  "chaveConsulta"};
const std::vector<std::string> kAtivar{"numeroSessao", "EEEEE", "mensagem", "cod", "mensagemSEFAZ", "CSR"};

bool todosDigitos(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<int> inteiro(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (!todosDigitos(s) || s.size() > 9) return std::nullopt;
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

std::vector<std::string> separa(std::string_view texto) {
    std::vector<std::string> campos;
    size_t ini = 0;
    for (;;) {
        size_t p = texto.find('|', ini);
        campos.emplace_back(
            texto.substr(ini, p == std::string_view::npos ? std::string_view::npos : p - ini));
        if (p == std::string_view::npos) break;
        ini = p + 1;
    }
    return campos;
}

}  // namespace

int PrefixoCodigo(TFuncaoSat f) { return info(f).prefixo; }
const char* NomeFuncao(TFuncaoSat f) { return info(f).nome; }

std::vector<std::string> LayoutResposta(TFuncaoSat f, int codigo) {
    const bool sucesso = codigo % 1000 == 0;
    switch (f) {
        case TFuncaoSat::EnviarDadosVenda:
        case TFuncaoSat::CancelarUltimaVenda:
            // On failure only the first six come.
            return sucesso ? kVenda : std::vector<std::string>(kVenda.begin(), kVenda.begin() + 6);
        case TFuncaoSat::ConsultarStatusOperacional:
            return sucesso ? kStatus : kCabecalho;
        case TFuncaoSat::ExtrairLogs:
            return sucesso ? kLogs : kCabecalho;
        case TFuncaoSat::TesteFimAFim:
            return sucesso ? kTeste : kCabecalho;
        case TFuncaoSat::AtivarSAT:
            return sucesso ? kAtivar : kCabecalho;
        default:
            return kCabecalho;
    }
}

TRespostaSat TRespostaSat::Ler(TFuncaoSat f, std::string_view texto) {
    TRespostaSat r;
    r.funcao_ = f;
    // A C library answer may carry a line end or padding at its end.
    while (!texto.empty() &&
           (texto.back() == '\0' || texto.back() == '\r' || texto.back() == '\n' || texto.back() == ' '))
        texto.remove_suffix(1);
    r.texto_ = std::string(texto);
    if (texto.empty()) {
        r.erro_ = "resposta vazia";
        return r;
    }
    r.campos_ = separa(texto);
    if (r.campos_.size() < 2) {
        r.erro_ = "resposta sem código";
        return r;
    }
    auto sessao = inteiro(r.campos_[0]);
    auto codigo = inteiro(r.campos_[1]);
    if (!sessao || !codigo || r.campos_[1].size() != 5) {
        r.erro_ = "resposta sem sessão ou código";
        return r;
    }
    r.sessao_ = *sessao;
    r.codigo_ = *codigo;
    r.erro_.clear();
    if (r.codigo_ / 1000 != PrefixoCodigo(f)) {
        r.erro_ = "código " + r.campos_[1] + " não é de " + NomeFuncao(f);
        return r;
    }
    r.nomes_ = LayoutResposta(f, r.codigo_);
    // Sale and cancellation failures: some units answer them in the common layout (no
    // CCCC). The third field tells: CCCC is four digits, a message is not.
    if ((f == TFuncaoSat::EnviarDadosVenda || f == TFuncaoSat::CancelarUltimaVenda) &&
        r.codigo_ % 1000 != 0 &&
        (r.campos_.size() < 3 || !(r.campos_[2].size() == 4 && todosDigitos(r.campos_[2]))))
        r.nomes_ = kCabecalho;
    if ((r.codigo_ % 1000 == 0) && r.campos_.size() < r.nomes_.size()) {
        r.erro_ = "resposta de " + std::string(NomeFuncao(f)) + " com " + std::to_string(r.campos_.size()) +
                  " campos, esperados " + std::to_string(r.nomes_.size());
        // Still readable by name as far as it goes.
    }
    r.mensagem_ = r.Campo("mensagem");
    r.codSefaz_ = r.Campo("cod");
    r.mensagemSefaz_ = r.Campo("mensagemSEFAZ");
    return r;
}

TRespostaSat TRespostaSat::Falha(TFuncaoSat f, std::string motivo) {
    TRespostaSat r;
    r.funcao_ = f;
    r.erro_ = std::move(motivo);
    return r;
}

TRespostaSat TRespostaSat::LerConsultaSessao(TFuncaoSat f, std::string_view texto) {
    TRespostaSat r = Ler(f, texto);
    if (r.Valida() || r.codigo_ / 1000 != PrefixoCodigo(TFuncaoSat::ConsultarNumeroSessao)) return r;
    // The query's own answer: the session is unknown, the unit is busy ...
    return Ler(TFuncaoSat::ConsultarNumeroSessao, texto);
}

std::string TRespostaSat::Campo(std::string_view nome) const {
    for (size_t i = 0; i < nomes_.size() && i < campos_.size(); ++i)
        if (nomes_[i] == nome) return campos_[i];
    return {};
}

bool TRespostaSat::TemCampo(std::string_view nome) const {
    for (size_t i = 0; i < nomes_.size() && i < campos_.size(); ++i)
        if (nomes_[i] == nome) return true;
    return false;
}

std::optional<TDataHoraSat> LerDataHoraSat(std::string_view t) {
    if ((t.size() != 14 && t.size() != 8) || !todosDigitos(t)) return std::nullopt;
    auto n = [&](size_t p, size_t l) { return *inteiro(t.substr(p, l)); };
    TDataHoraSat d;
    d.ano = n(0, 4);
    d.mes = n(4, 2);
    d.dia = n(6, 2);
    if (t.size() == 14) {
        d.hora = n(8, 2);
        d.minuto = n(10, 2);
        d.segundo = n(12, 2);
    }
    if (d.mes < 1 || d.mes > 12 || d.dia < 1 || d.dia > 31 || d.hora > 23 || d.minuto > 59 || d.segundo > 59)
        return std::nullopt;
    return d;
}

std::optional<std::string> DecodificaBase64(std::string_view texto) {
    std::string limpo;
    limpo.reserve(texto.size());
    for (unsigned char c : texto)
        if (!std::isspace(c)) limpo.push_back(char(c));
    if (limpo.size() % 4 != 0) return std::nullopt;
    for (size_t i = 0; i < limpo.size(); ++i) {
        unsigned char c = limpo[i];
        bool ok = std::isalnum(c) || c == '+' || c == '/' || (c == '=' && i + 2 >= limpo.size());
        if (!ok) return std::nullopt;
    }
    std::string saida(limpo.size() / 4 * 3, '\0');
    if (limpo.empty()) return saida;
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                            reinterpret_cast<const unsigned char*>(limpo.data()), int(limpo.size()));
    if (n < 0) return std::nullopt;
    size_t pad = 0;
    if (limpo.back() == '=') ++pad;
    if (limpo.size() >= 2 && limpo[limpo.size() - 2] == '=') ++pad;
    saida.resize(size_t(n) - pad);
    return saida;
}

std::string CodificaBase64(std::string_view dados) {
    std::string saida(4 * ((dados.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saida.data()),
                            reinterpret_cast<const unsigned char*>(dados.data()), int(dados.size()));
    saida.resize(size_t(n));
    return saida;
}

}  // namespace zorbal::sat
