#pragma once
// Access tokens of the back office. A token belongs to one task, lives only in
// memory and is released by that task when it ends (when not empty).
#include <stdexcept>
#include <string>

// An error of a back-office call; the message is the text the operator or the log gets.
class EServico : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "<FIL>" + branch "000" + "<PDV>" + terminal "000" + device kind ("SAT", "NFC", "ECF" or "").
std::string IdentifTerminal(int filial, int pdv, const std::string& dspFiscal);

// Logs in (system "REZARA") and returns the token. Raises EServico with
// "Erro de Conexão : " + error + " - " + native on failure.
std::string PegaToken(int filial, int pdv, const std::string& dspFiscal);

// Logs the token out; 0, or -1 when the call raised (the answer itself is not examined).
int Deslogar(const std::string& token);
