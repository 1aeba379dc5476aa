#pragma once
#include <stdexcept>
#include <string>

// Every database failure of the connection layer: the message is "Erro : "
// followed by the database's own message.
class EDatabaseError : public std::runtime_error {
  public:
    explicit EDatabaseError(const std::string& mensagemDoBanco)
        : std::runtime_error("Erro : " + mensagemDoBanco), nativo_(mensagemDoBanco) {}
    const std::string& nativo() const { return nativo_; }

  private:
    std::string nativo_;
};
