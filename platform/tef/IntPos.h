#pragma once
// The files of the payment manager's file exchange ("IntPos.001", "IntPos.Sts").
//
// A file is a list of lines "NNN-NNN = value" (field number, a hyphen, the field's
// occurrence, the value up to the end of the line) ending with "999-999 = 0". The
// fields the terminal uses:
//   000-000 command (ATV, CRT, ADM, CNC, CNF, NCN)   001-000 operation id (echoed)
//   002-000 fiscal document number                  003-000 amount (cents or "260,70")
//   009-000 status, 0 approved                      010-000 network / card brand
//   011-000 transaction kind (1x credit, 2x debit)  012-000 NSU
//   013-000 authorisation code                      014-000 batch
//   017-000 instalment kind                         018-000 instalments
//   022-000 host date "ddmmyyyy"                    023-000 host time "hhmmss"
//   027-000 finalisation                            028-000 voucher line count
//   029-NNN voucher lines                           030-000 operator message
//   040-000 card administrator                      708-000 cash-back amount
// Unknown fields are kept and ignored; a line that is not a field is skipped.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Currency.h"
#include "platform/tef/ITef.h"

namespace zorbal::tef {

inline constexpr const char* kFim = "999-999";

using TFormatoValor = ::TTefFormatoValor;

struct TIntPos {
    std::vector<std::pair<std::string, std::string>> campos;  // in file order
    int linhasIgnoradas = 0;                                  // lines that were not fields

    // The value of the first occurrence of the field, or empty.
    std::string Campo(std::string_view chave) const;
    bool Tem(std::string_view chave) const;
    void Define(const std::string& chave, const std::string& valor);
    // The values of every field with the number `numero` ("029"), in file order.
    std::vector<std::string> Ocorrencias(std::string_view numero) const;
    // The file's text, "\r\n" line ends, the final "999-999 = 0" added.
    std::string Texto() const;
};

// Parses a file. nullopt while the file is not complete (no "999-999" line yet) or
// when it is larger than any manager writes. Never throws.
std::optional<TIntPos> LeIntPos(std::string_view texto);

// Amount in the family's format; nullopt when the text is not an amount.
std::string ValorTexto(Currency v, TFormatoValor f);
std::optional<Currency> ValorDeTexto(std::string_view s, TFormatoValor f);

}  // namespace zorbal::tef
