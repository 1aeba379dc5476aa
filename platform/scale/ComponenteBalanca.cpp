/*
 * Holds one driver, created again on each Ativar, and passes every reading to OnLePeso before
 * returning its weight.
 */
#include "platform/scale/ComponenteBalanca.h"

void TBalanca::Ativar() {
    driver_.reset();
    IBalancaPtr novo = CriaBalanca(Config.modelo);
    novo->Ativar(Config);
    // The driver is stored only after its port opened, so an Ativar that throws leaves the
    // component inactive.
    driver_ = std::move(novo);
}

void TBalanca::Desativar() {
    if (driver_) driver_->Desativar();
    driver_.reset();
}

bool TBalanca::Ativo() const { return driver_ && driver_->Ativo(); }

std::string TBalanca::Modelo() const { return driver_ ? driver_->Modelo() : std::string(); }

double TBalanca::LePeso(int timeoutMs) {
    if (!Ativo()) throw ErroBalanca("balança não está ativa (porta " + Config.porta + ")");
    ultima_ = driver_->LePeso(timeoutMs > 0 ? timeoutMs : Config.timeOutMs);
    if (OnLePeso) OnLePeso(ultima_.peso, ultima_.resposta);
    return ultima_.peso;
}
