#pragma once
// The customer search's query over cdcli000, without a window (TFCliPsq drives it).
//
// The query has three lines; the search replaces the third, the condition:
//
//   select CliCod,CliNom,CliFan,CliEnd,CliBai,CliCpf,CliLim
//   from cdcli000
//   where CliNom like ? escape '\'          (or CliFan, CliCpf's digits; or CliCod=?; or empty)
//
// What the operator typed is always a bound value. In the "like" searches the
// characters "%", "_" and "\" typed by the operator are escaped, so they match
// themselves: "50%" finds names containing "50%", not every name containing "50".
// An apostrophe is an ordinary character too ("D'ÁVILA").
//
//   TextoMudou  every change of the search text: a text starting with a letter
//               lists the customers whose name (or trade name) starts with it;
//               an empty text closes the query; anything else leaves it alone.
//   Enter       a letter first: the name (or trade name) contains the text;
//               anything else: the CPF contains the digits typed, whatever
//               the punctuation on either side ("CPF" search), or the code
//               equals it; an empty text lists every customer.
//
// Only the first character decides between the text and the numeric search.
#include <memory>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "store/uDM.h"

// One row of the result.
struct TCliPsqLinha {
    int CliCod = 0;
    std::string CliNom, CliFan, CliEnd, CliBai, CliCpf;
    Currency CliLim;
    // What the grid shows: the name ("N") or the trade name, cut to 40 characters.
    std::string CliPsq;
};

class TCliPsqBusca {
  public:
    static constexpr int kTamCliPsq = 40;

    // On the data module's connection to the transaction database when none is given.
    explicit TCliPsqBusca(TSQLiteConexaoPtr conexao = nullptr);

    // "N": the name; anything else: the trade name.
    std::string mstQual = "N";
    // "CPF": the numeric search looks in the CPF; anything else: the code.
    std::string PsqNumCli;

    void TextoMudou(const std::string& texto);
    // True when the search found rows (the screen then moves to the grid).
    bool Enter(const std::string& texto);
    void Fecha();

    bool Aberta() const { return FAberta; }
    const std::vector<TCliPsqLinha>& Linhas() const { return FLinhas; }
    // The query as it stands (three lines) and its bound values.
    const TDMQuery& Query() const { return qrCli; }

    // "like" pattern of a typed text: its own %, _ and \ escaped with \.
    static std::string EscapaLike(const std::string& texto);
    // The first n characters of a UTF-8 text.
    static std::string Corta(const std::string& texto, int n);

  private:
    bool busca(const std::string& condicao, Valores valores);
    std::string campoTexto() const;

    TDMQuery qrCli;
    bool FAberta = false;
    std::vector<TCliPsqLinha> FLinhas;
};
