#pragma once
// Parameters of one event call, built from the event's declaration.
//
// An ordered list of named parameters, each with a direction, a value kind,
// an encoded flag and a value. Lookups by name ignore letter case. A dataset
// out-parameter delivers its rows to a sink (by default an in-memory TTabela).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "platform/rest/DWDataSet.h"

namespace rest {

enum class TDirecao { In, Out, InOut };
enum class TTipoValor { String, Integer, LargeInt, Float, Currency, Boolean, DateTime, DataSet };

// Wire words ("in", "out", "inout"; "string", "integer", ...).
const char* NomeDirecao(TDirecao d);
const char* NomeTipo(TTipoValor t);

// One declared parameter of an event.
struct TDWParamDef {
    std::string nome;
    TDirecao direcao = TDirecao::In;
    TTipoValor tipo = TTipoValor::String;
    bool encoded = true;
};

class TJSONParam {
  public:
    explicit TJSONParam(TDWParamDef def);

    const std::string& ParamName() const { return def_.nome; }
    TDirecao Direcao() const { return def_.direcao; }
    TTipoValor Tipo() const { return def_.tipo; }
    bool Encoded() const { return def_.encoded; }
    bool Entrada() const { return def_.direcao != TDirecao::Out; }
    bool Saida() const { return def_.direcao != TDirecao::In; }

    // Value as text; numbers keep the decimal-point text they travelled as.
    bool IsNull() const { return nulo_; }
    const std::string& AsString() const { return valor_; }
    int AsInteger() const;
    double AsFloat() const;
    Currency AsCurrency() const;

    TJSONParam& SetString(const std::string& v);
    TJSONParam& SetInteger(long long v);
    TJSONParam& SetFloat(double v);
    TJSONParam& SetCurrency(Currency v);
    TJSONParam& SetBoolean(bool v);
    // A dataset in-parameter: the wire format's dataset object ({"fields":[...],"rows":[...]})
    // as JSON text, sent as it is (an encoded parameter must hold 7-bit text).
    TJSONParam& SetDataSet(std::string objetoJson);
    void SetNull();
    // Set by the answer reader: the value and whether it came as a JSON number.
    void SetRecebido(const std::string& texto, bool numero);
    bool Numerico() const { return numerico_; }

    // Dataset parameters: where the rows go. Without a sink of its own the
    // parameter fills Tabela().
    void SetSink(IDataSetSink* sink) { sink_ = sink; }
    IDataSetSink& Sink() { return sink_ ? *sink_ : tabela_; }
    TTabela& Tabela() { return tabela_; }
    bool Recebido() const { return recebido_; }
    void MarcaRecebido() { recebido_ = true; }

  private:
    TDWParamDef def_;
    std::string valor_;
    bool nulo_ = true;
    bool numerico_ = false;
    bool recebido_ = false;
    IDataSetSink* sink_ = nullptr;
    TTabela tabela_;
};

// What the reader does when a dataset is about to start.
enum class TAntesDosDados { Segue, Para, Erro };

class TDWParams {
  public:
    explicit TDWParams(const std::vector<TDWParamDef>& defs);
    TDWParams(const TDWParams&) = delete;
    TDWParams& operator=(const TDWParams&) = delete;

    size_t Count() const { return itens_.size(); }
    TJSONParam& Items(size_t i) { return *itens_.at(i); }
    // nullptr when absent (letter case ignored).
    TJSONParam* ItemsString(const std::string& nome);
    // Raises "Parâmetro \"X\" não declarado" when absent.
    TJSONParam& ParamByName(const std::string& nome);

    // Called by the answer reader once the scalar out-parameters that precede
    // the first dataset have been read, before any row reaches a sink. Para
    // ends the reading quietly (the call's own result says why); Erro ends it
    // as a malformed answer. Unset: always Segue.
    std::function<TAntesDosDados()> AntesDosDados;

  private:
    std::vector<std::unique_ptr<TJSONParam>> itens_;
};

}  // namespace rest
