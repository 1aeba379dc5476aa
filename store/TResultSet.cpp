#include "store/TResultSet.h"

#include <stdexcept>
#include <strings.h>

int TResultSet::FieldIndex(const std::string& nome) const {
    for (size_t i = 0; i < campos_.size(); ++i)
        if (strcasecmp(campos_[i].c_str(), nome.c_str()) == 0) return int(i);
    return -1;
}

const Valor& TResultSet::FieldByName(const std::string& nome) const {
    int i = FieldIndex(nome);
    if (i < 0) throw std::runtime_error("Campo '" + nome + "' não encontrado");
    return Field(i);
}

const Valor& TResultSet::Field(int i) const {
    if (pos_ >= linhas_.size()) throw std::runtime_error("Fim do conjunto de registros");
    return linhas_[pos_].at(size_t(i));
}
