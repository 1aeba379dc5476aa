#pragma once
// Identification of a person by the password typed at the till: the login
// (one attempt per showing) and the responsible person of a withdrawal or
// supply (three attempts, then the operation is dropped).
#include <functional>
#include <optional>
#include <string>

#include "common/uStructs.h"

// Finds who owns a typed password; nullopt when nobody does (or the lookup failed).
using TIdentificador = std::function<std::optional<TIdOper>(const std::string& senhaDigitada)>;

// The users table of the data module (DM().IdentificaUsuario).
TIdentificador IdentificaPeloCadastro();

namespace MsgSenha {
inline constexpr const char* kInvalidos = "Usuário/Senha inválidos";
inline constexpr const char* kNaoConhecido = "Usuário não conhecido,\r\nA Operação será desconsiderada";
inline constexpr const char* kDesconsiderada = "A Operação será desconsiderada";
}  // namespace MsgSenha

enum class TRespSenha {
    Aceito,          // aut() holds the person
    Invalido,        // wrong password, another try is allowed
    Desconsiderada,  // wrong password for the last time: drop the operation
    Vazio,           // nothing typed: drop the operation
};

// The responsible person of a cash withdrawal or supply.
class TSenhaResponsavel {
  public:
    static constexpr int kMaxTentativas = 3;

    explicit TSenhaResponsavel(TIdentificador id = IdentificaPeloCadastro()) : id_(std::move(id)) {}

    // A new showing: attempts back to 0, nobody responsible.
    void Reinicia();
    // The password as typed (blanks around are dropped). Any level is accepted.
    TRespSenha Confere(const std::string& digitada);

    int tentativas() const { return tentativas_; }
    const TIdOper& aut() const { return aut_; }

  private:
    TIdentificador id_;
    int tentativas_ = 0;
    TIdOper aut_;
};

// Blanks at both ends removed.
std::string TrimBrancos(const std::string& s);
