#pragma once
// A result set read in full from one query: field names and rows of values,
// with a cursor (First/Next/Eof) in the manner the entities read them.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/Valor.h"

// The field names of a statement's rows, with an index by name that ignores
// case. Built once per compiled statement and shared by every result of it.
class TCampos {
  public:
    explicit TCampos(std::vector<std::string> nomes);
    const std::vector<std::string>& nomes() const { return nomes_; }
    int indice(std::string_view nome) const;

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept;
    };
    struct Igual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    std::vector<std::string> nomes_;
    std::unordered_map<std::string, int, Hash, Igual> indice_;
};
using TCamposPtr = std::shared_ptr<const TCampos>;

class TResultSet {
  public:
    TResultSet();
    explicit TResultSet(std::vector<std::string> campos);
    explicit TResultSet(TCamposPtr campos) : campos_(std::move(campos)) {}

    int FieldCount() const { return int(campos_->nomes().size()); }
    const std::string& FieldName(int i) const { return campos_->nomes().at(size_t(i)); }
    // Index of a field by name, without regard to case; -1 when absent.
    int FieldIndex(const std::string& nome) const;
    bool HasField(const std::string& nome) const { return FieldIndex(nome) >= 0; }

    int RecordCount() const { return int(linhas_.size()); }
    bool IsEmpty() const { return linhas_.empty(); }
    bool Eof() const { return pos_ >= linhas_.size(); }
    void First() { pos_ = 0; }
    void Next() {
        if (pos_ < linhas_.size()) ++pos_;
    }
    size_t RecNo() const { return pos_; }

    // Value of a field in the current row; throws when the field does not exist
    // or the cursor is past the end.
    const Valor& FieldByName(const std::string& nome) const;
    const Valor& Field(int i) const;

    void AddRow(Valores linha) { linhas_.push_back(std::move(linha)); }
    const std::vector<Valores>& Rows() const { return linhas_; }

  private:
    TCamposPtr campos_;
    std::vector<Valores> linhas_;
    size_t pos_ = 0;
};

using TResultSetPtr = std::shared_ptr<TResultSet>;
