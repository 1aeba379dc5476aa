#pragma once
// A result set read in full from one query: field names and rows of values,
// with a cursor (First/Next/Eof) in the manner the entities read them.
#include <memory>
#include <string>
#include <vector>

#include "store/Valor.h"

class TResultSet {
public:
    TResultSet() = default;
    explicit TResultSet(std::vector<std::string> campos) : campos_(std::move(campos)) {}

    int FieldCount() const { return int(campos_.size()); }
    const std::string& FieldName(int i) const { return campos_.at(i); }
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
    std::vector<std::string> campos_;
    std::vector<Valores> linhas_;
    size_t pos_ = 0;
};

using TResultSetPtr = std::shared_ptr<TResultSet>;
