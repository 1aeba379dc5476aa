#include "platform/rest/DWDataSet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace rest {

namespace {
std::string Minusculas(std::string s) {
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

std::string Aparado(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

[[noreturn]] void NaoNumero(const std::string& s, const char* oque) {
    throw std::invalid_argument("'" + s + "' não é um valor " + oque + " válido");
}
}  // namespace

TCampos::TCampos(std::vector<TCampoDef> defs) : defs_(std::move(defs)) {
    for (size_t i = 0; i < defs_.size(); ++i) porNome_.emplace(Minusculas(defs_[i].nome), int(i));
}

int TCampos::IndexOf(const std::string& nome) const {
    auto it = porNome_.find(Minusculas(nome));
    return it == porNome_.end() ? -1 : it->second;
}

std::string TValor::AsString() const {
    if (tipo_ == Tipo::Logico) return texto_ == "true" ? "True" : "False";
    return texto_;
}

int64_t TValor::AsLargeInt() const {
    if (tipo_ == Tipo::Nulo) return 0;
    if (tipo_ == Tipo::Logico) return texto_ == "true" ? 1 : 0;
    std::string s = Aparado(texto_);
    if (s.empty()) return 0;
    int64_t v = 0;
    const char* ini = s.data();
    if (*ini == '+') ++ini;
    auto r = std::from_chars(ini, s.data() + s.size(), v);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return v;
    // A number sent with a zero fraction ("12.0") still reads as an integer.
    size_t ponto = s.find('.');
    if (ponto != std::string::npos && s.find_first_not_of('0', ponto + 1) == std::string::npos) {
        r = std::from_chars(ini, s.data() + ponto, v);
        if (r.ec == std::errc() && r.ptr == s.data() + ponto) return v;
    }
    NaoNumero(texto_, "inteiro");
}

int TValor::AsInteger() const {
    int64_t v = AsLargeInt();
    if (v < INT32_MIN || v > INT32_MAX) NaoNumero(texto_, "inteiro");
    return int(v);
}

double TValor::AsFloat() const {
    if (tipo_ == Tipo::Nulo) return 0.0;
    if (tipo_ == Tipo::Logico) return texto_ == "true" ? 1.0 : 0.0;
    std::string s = Aparado(texto_);
    if (s.empty()) return 0.0;
    char* fim = nullptr;
    double v = std::strtod(s.c_str(), &fim);
    if (fim != s.c_str() + s.size()) NaoNumero(texto_, "de ponto flutuante");
    return v;
}

Currency TValor::AsCurrency() const {
    if (tipo_ == Tipo::Nulo) return Currency();
    std::string s = Aparado(texto_);
    if (s.empty()) return Currency();
    try {
        return CurrencyDeTexto(s);
    } catch (const std::invalid_argument&) {
        // Numbers in exponent form are legal JSON; fall back to the double reading.
        char* fim = nullptr;
        double v = std::strtod(s.c_str(), &fim);
        if (tipo_ == Tipo::Numero && fim == s.c_str() + s.size()) return Currency::FromDouble(v);
        NaoNumero(texto_, "monetário");
    }
}

bool TValor::AsBoolean() const {
    if (tipo_ == Tipo::Nulo) return false;
    std::string s = Minusculas(Aparado(texto_));
    if (s == "true" || s == "s" || s == "1") return true;
    if (s == "false" || s == "n" || s == "0" || s.empty()) return false;
    NaoNumero(texto_, "lógico");
}

Currency CurrencyDeTexto(const std::string& texto) {
    std::string s = Aparado(texto);
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int64_t inteiro = 0;
    size_t digitos = 0;
    for (; i < s.size() && std::isdigit((unsigned char)s[i]); ++i, ++digitos) {
        if (inteiro > (INT64_MAX / Currency::kScale - 9) / 10)
            throw std::invalid_argument("valor fora da faixa: " + texto);
        inteiro = inteiro * 10 + (s[i] - '0');
    }
    int64_t frac = 0;
    int casas = 0;
    bool arredonda = false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size() && std::isdigit((unsigned char)s[i]); ++i, ++digitos) {
            if (casas < 4) {
                frac = frac * 10 + (s[i] - '0');
                ++casas;
            } else if (casas == 4) {
                arredonda = s[i] >= '5';  // half away from zero: only the fifth digit decides
                ++casas;
            }
        }
    }
    if (digitos == 0 || i != s.size())
        throw std::invalid_argument("'" + texto + "' não é um valor monetário válido");
    for (int c = std::min(casas, 4); c < 4; ++c) frac *= 10;
    int64_t raw = inteiro * Currency::kScale + frac + (arredonda ? 1 : 0);
    return Currency::FromRaw(neg ? -raw : raw);
}

const TValor* TLinha::FindField(const std::string& nome) const {
    int i = campos_.IndexOf(nome);
    if (i < 0 || size_t(i) >= valores_.size()) return nullptr;
    return &valores_[size_t(i)];
}

const TValor& TLinha::FieldByName(const std::string& nome) const {
    const TValor* v = FindField(nome);
    if (!v) throw std::runtime_error("Campo \"" + nome + "\" não encontrado");
    return *v;
}

void TTabela::Inicio(const TCamposPtr& campos, int64_t total) {
    campos_ = campos;
    linhas_.clear();
    if (total > 0 && total < 10'000'000) linhas_.reserve(size_t(total));
}

void TTabela::Linha(const TLinha& linha) {
    std::vector<TValor> v;
    v.reserve(linha.Count());
    for (size_t i = 0; i < linha.Count(); ++i) v.push_back(linha.Field(i));
    linhas_.push_back(std::move(v));
}

void TTabela::Clear() {
    campos_.reset();
    linhas_.clear();
}

std::string TTabela::ToJSON() const {
    nlohmann::json j = nlohmann::json::object();
    j["fields"] = nlohmann::json::array();
    j["rows"] = nlohmann::json::array();
    if (!campos_) return j.dump();
    for (const auto& c : campos_->Defs())
        j["fields"].push_back({{"name", c.nome}, {"type", c.tipo}, {"size", c.tamanho}});
    for (const auto& l : linhas_) {
        nlohmann::json r = nlohmann::json::array();
        for (const auto& v : l) {
            switch (v.tipo()) {
                case TValor::Tipo::Nulo:
                    r.push_back(nullptr);
                    break;
                case TValor::Tipo::Texto:
                    r.push_back(v.Texto());
                    break;
                case TValor::Tipo::Logico:
                    r.push_back(v.Texto() == "true");
                    break;
                case TValor::Tipo::Numero:
                    r.push_back(nlohmann::json::parse(v.Texto()));
                    break;
            }
        }
        j["rows"].push_back(std::move(r));
    }
    return j.dump();
}

}  // namespace rest
