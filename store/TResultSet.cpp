#include "store/TResultSet.h"

#include <stdexcept>

namespace {
unsigned char minuscula(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
}  // namespace

size_t TCampos::Hash::operator()(std::string_view s) const noexcept {
    size_t h = 1469598103934665603ULL;  // FNV-1a over the lower-cased bytes
    for (unsigned char c : s) h = (h ^ minuscula(c)) * 1099511628211ULL;
    return h;
}

bool TCampos::Igual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (minuscula(static_cast<unsigned char>(a[i])) != minuscula(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

TCampos::TCampos(std::vector<std::string> nomes) : nomes_(std::move(nomes)) {
    for (size_t i = 0; i < nomes_.size(); ++i) indice_.emplace(nomes_[i], int(i));  // first of a name wins
}

int TCampos::indice(std::string_view nome) const {
    auto it = indice_.find(nome);
    return it == indice_.end() ? -1 : it->second;
}

TResultSet::TResultSet() : campos_(std::make_shared<TCampos>(std::vector<std::string>{})) {}
TResultSet::TResultSet(std::vector<std::string> campos)
    : campos_(std::make_shared<TCampos>(std::move(campos))) {}

int TResultSet::FieldIndex(const std::string& nome) const { return campos_->indice(nome); }

const Valor& TResultSet::FieldByName(const std::string& nome) const {
    int i = FieldIndex(nome);
    if (i < 0) throw std::runtime_error("Campo '" + nome + "' não encontrado");
    return Field(i);
}

const Valor& TResultSet::Field(int i) const {
    if (pos_ >= linhas_.size()) throw std::runtime_error("Fim do conjunto de registros");
    return linhas_[pos_].at(size_t(i));
}
