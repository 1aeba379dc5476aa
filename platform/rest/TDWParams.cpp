#include "platform/rest/TDWParams.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace rest {

namespace {
bool MesmoNome(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}
}  // namespace

const char* NomeDirecao(TDirecao d) {
    switch (d) {
        case TDirecao::In:
            return "in";
        case TDirecao::Out:
            return "out";
        case TDirecao::InOut:
            return "inout";
    }
    return "in";
}

const char* NomeTipo(TTipoValor t) {
    switch (t) {
        case TTipoValor::String:
            return "string";
        case TTipoValor::Integer:
            return "integer";
        case TTipoValor::LargeInt:
            return "largeint";
        case TTipoValor::Float:
            return "float";
        case TTipoValor::Currency:
            return "currency";
        case TTipoValor::Boolean:
            return "boolean";
        case TTipoValor::DateTime:
            return "datetime";
        case TTipoValor::DataSet:
            return "dataset";
    }
    return "string";
}

TJSONParam::TJSONParam(TDWParamDef def) : def_(std::move(def)) {}

int TJSONParam::AsInteger() const { return TValor(TValor::Tipo::Texto, valor_).AsInteger(); }
double TJSONParam::AsFloat() const { return TValor(TValor::Tipo::Texto, valor_).AsFloat(); }
Currency TJSONParam::AsCurrency() const {
    return TValor(numerico_ ? TValor::Tipo::Numero : TValor::Tipo::Texto, valor_).AsCurrency();
}

TJSONParam& TJSONParam::SetString(const std::string& v) {
    valor_ = v;
    nulo_ = false;
    numerico_ = false;
    return *this;
}
TJSONParam& TJSONParam::SetInteger(long long v) {
    valor_ = std::to_string(v);
    nulo_ = false;
    numerico_ = true;
    return *this;
}
TJSONParam& TJSONParam::SetFloat(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.17g", v);
    valor_ = b;
    nulo_ = false;
    numerico_ = true;
    return *this;
}
TJSONParam& TJSONParam::SetCurrency(Currency v) {
    valor_ = v.ToString();
    nulo_ = false;
    numerico_ = true;
    return *this;
}
TJSONParam& TJSONParam::SetBoolean(bool v) {
    valor_ = v ? "true" : "false";
    nulo_ = false;
    numerico_ = false;
    return *this;
}
TJSONParam& TJSONParam::SetDataSet(std::string objetoJson) {
    valor_ = std::move(objetoJson);
    nulo_ = false;
    numerico_ = false;
    return *this;
}
void TJSONParam::SetNull() {
    valor_.clear();
    nulo_ = true;
    numerico_ = false;
}
void TJSONParam::SetRecebido(const std::string& texto, bool numero) {
    valor_ = texto;
    nulo_ = false;
    numerico_ = numero;
    recebido_ = true;
}

TDWParams::TDWParams(const std::vector<TDWParamDef>& defs) {
    for (const auto& d : defs) itens_.push_back(std::make_unique<TJSONParam>(d));
}

TJSONParam* TDWParams::ItemsString(const std::string& nome) {
    for (auto& p : itens_)
        if (MesmoNome(p->ParamName(), nome)) return p.get();
    return nullptr;
}

TJSONParam& TDWParams::ParamByName(const std::string& nome) {
    TJSONParam* p = ItemsString(nome);
    if (!p) throw std::runtime_error("Parâmetro \"" + nome + "\" não declarado");
    return *p;
}

}  // namespace rest
