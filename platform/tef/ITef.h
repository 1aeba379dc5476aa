#pragma once
// The card-payment route (TEF) as the fiscal core sees it: the file-exchange client lives
// beside this file; the core only holds this interface.
#include <memory>
#include <string>

// ---- card payments (TEF) --------------------------------------------------------------

enum class TTefRota { Nenhuma, TefDial, TefDisc, CliDTEF, CliSiTef };

struct TTefParametros {
    TTefRota rota = TTefRota::Nenhuma;
    bool multiplosCartoes = true;
    bool autoFinalizarCupom = false;
    bool autoEfetuarPagamento = false;
    bool autoAtivarGP = true;
    std::string nomeAplicacao = "REZARA/ZORBAL";
    std::string softwareHouse = "TAVRI Tecnologia Ltda ME";
    std::string versaoAplicacao;
    bool suportaSaque = false;
    bool suportaDesconto = false;
};

class ITef {
public:
    virtual ~ITef() = default;
    virtual bool Disponivel() const = 0;
    virtual void Configura(const TTefParametros& p) = 0;
    virtual const TTefParametros& Parametros() const = 0;
};
using ITefPtr = std::shared_ptr<ITef>;
