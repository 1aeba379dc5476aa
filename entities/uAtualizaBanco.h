#pragma once
// The start-up migration runs of both databases, as the splash drives them.
// Status texts go to the operator port; a text holding "ERRO" (any case) shows
// the error picture and waits until Escape is held down.
#include <string>

#include "entities/tavri.controller.entity.AtualizaDB.h"
#include "store/uMigracoes.h"

class TAtualizaBanco {
  public:
    // Reads the stored versions once; they are not re-read while steps run.
    // Throws the connection layer's "Erro : ..." when the system table cannot be read.
    TAtualizaBanco();

    // Shows a status text; on an error text waits for Escape.
    static void Fala(const std::string& oque);
    // Waits (polling the key state) until Escape is down; always false.
    static bool ParouComErro();

    bool AtualizaDat();
    bool AtualizaIte();

    const std::string& VersaoDat() const { return FVersaoDat; }
    const std::string& VersaoIte() const { return FVersaoIte; }

  private:
    struct Textos {
        std::string abertura, passo, erro, versaoComEsc;
    };
    bool roda(const Textos& t, const std::vector<TPassoMigracao>& passos, const std::string& lida,
              int (iControllerEntityAtualizaDB::*atualiza)());

    iControllerEntityAtualizaDBPtr Atualize;
    std::string FVersaoDat, FVersaoIte;
};
