#pragma once
// A complete installation in a temp folder, made the way the installer makes it,
// with the process's root pointed at it for the test's life.
#include <memory>

#include "common/Paths.h"
#include "store/uInstalacao.h"
#include "tests/support/OperadorScript.h"
#include "tests/support/TempDir.h"

class InstalacaoTeste {
  public:
    // migrada: also bring both databases to the current version.
    explicit InstalacaoTeste(bool migrada = true);
    ~InstalacaoTeste();
    const std::string& raiz() const { return dir_.path(); }
    std::shared_ptr<OperadorScript> operador;

  private:
    TempDir dir_;
};

// Brings the databases of the current root up to the given versions (steps at or
// below each), recording them, without the splash texts.
void LevaAteVersao(const std::string& versaoDat, const std::string& versaoIte);

// Points config.ini below `raiz` (the installer's text, when there is none yet) at a back
// office on 127.0.0.1:porta, so a terminal started by a test talks to the test's own
// stand-in and never to whatever answers on the services' default port.
void ApontaRetaguarda(const std::string& raiz, int porta);
