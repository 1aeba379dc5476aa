#pragma once
// Datasets received from the back office, consumed row by row.
//
// A dataset out-parameter is never held as one big text: the answer is parsed
// as it arrives and every row is handed to an IDataSetSink, so a catalogue of a
// million items needs the memory of one row. TTabela is the sink that keeps
// everything, for the small tables (units, tax rows, reasons) and for tests.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/Currency.h"

namespace rest {

// One field definition: name as the server sent it, type word of the wire
// format ("string", "integer", "largeint", "float", "currency", "boolean",
// "date", "datetime") and the declared size (0 when not given).
struct TCampoDef {
    std::string nome;
    std::string tipo = "string";
    int tamanho = 0;
};

// The field definitions of one dataset, with a lookup that ignores letter case.
class TCampos {
  public:
    explicit TCampos(std::vector<TCampoDef> defs);
    const std::vector<TCampoDef>& Defs() const { return defs_; }
    size_t Count() const { return defs_.size(); }
    // Index of the field, or -1.
    int IndexOf(const std::string& nome) const;

  private:
    std::vector<TCampoDef> defs_;
    std::unordered_map<std::string, int> porNome_;  // lower-case name -> index
};
using TCamposPtr = std::shared_ptr<const TCampos>;

// One cell. Numbers keep the text they travelled as, so currency amounts are
// read exactly (never through a double).
class TValor {
  public:
    enum class Tipo { Nulo, Texto, Numero, Logico };

    TValor() = default;
    TValor(Tipo t, std::string texto) : tipo_(t), texto_(std::move(texto)) {}

    Tipo tipo() const { return tipo_; }
    bool IsNull() const { return tipo_ == Tipo::Nulo; }
    const std::string& Texto() const { return texto_; }

    // Conversions follow the usual dataset rules: null reads as empty or zero,
    // text is converted, a text that is not a number raises an error naming it.
    std::string AsString() const;
    int AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;

  private:
    Tipo tipo_ = Tipo::Nulo;
    std::string texto_;
};

// Exact decimal text ("-12.345", "7", "1e3" not accepted) to Currency, rounded
// half away from zero to four places. Throws std::invalid_argument.
Currency CurrencyDeTexto(const std::string& s);

// One row, valid during the sink's Linha() call.
class TLinha {
  public:
    TLinha(const TCampos& campos, const std::vector<TValor>& valores) : campos_(campos), valores_(valores) {}
    size_t Count() const { return valores_.size(); }
    const TValor& Field(size_t i) const { return valores_.at(i); }
    // Raises "Campo \"X\" não encontrado" when the dataset has no such field.
    const TValor& FieldByName(const std::string& nome) const;
    // Null-valued stand-in when absent.
    const TValor* FindField(const std::string& nome) const;
    const TCampos& Campos() const { return campos_; }

  private:
    const TCampos& campos_;
    const std::vector<TValor>& valores_;
};

// Receives one dataset. Inicio() comes once, before any row; total is the row
// count announced by the server, or -1. An exception thrown by the sink ends
// the call and reaches the caller of the service unchanged.
class IDataSetSink {
  public:
    virtual ~IDataSetSink() = default;
    virtual void Inicio(const TCamposPtr& campos, int64_t total) = 0;
    virtual void Linha(const TLinha& linha) = 0;
    // The whole dataset arrived (not called when the answer broke off).
    virtual void Fim() {}
};

// A dataset held in memory.
class TTabela : public IDataSetSink {
  public:
    void Inicio(const TCamposPtr& campos, int64_t total) override;
    void Linha(const TLinha& linha) override;

    void Clear();
    bool Vazia() const { return !campos_; }
    const TCamposPtr& Campos() const { return campos_; }
    size_t RecordCount() const { return linhas_.size(); }
    TLinha Row(size_t i) const { return TLinha(*campos_, linhas_.at(i)); }
    // The table as the wire format's dataset object: {"fields":[...],"rows":[...]}.
    std::string ToJSON() const;

  private:
    TCamposPtr campos_;
    std::vector<std::vector<TValor>> linhas_;
};

}  // namespace rest
