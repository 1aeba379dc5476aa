#include "tests/support/Instalacao.h"

#include "entities/tavri.controller.entity.AtualizaDB.h"
#include "entities/tavri.controller.entity.factory.h"
#include "entities/uAtualizaBanco.h"
#include "store/uMigracoes.h"

InstalacaoTeste::InstalacaoTeste(bool migrada) : dir_("zorbal-inst") {
    Caminhos::DefineRaiz(dir_.path() + "/pdv");
    operador = std::make_shared<OperadorScript>();
    DefineOperador(operador);
    Instalacao::CriaSeNecessario();
    if (migrada) {
        TAtualizaBanco a;
        a.AtualizaDat();
        a.AtualizaIte();
        operador->textos.clear();
    }
}

InstalacaoTeste::~InstalacaoTeste() {
    DefineOperador(nullptr);
    Caminhos::DefineRaiz("");
}

void LevaAteVersao(const std::string& versaoDat, const std::string& versaoIte) {
    auto a = TControllerEntityFactory::New()->AtualizaDB();
    std::vector<std::string> linhas;
    for (const auto& p : MigracoesDat()) {
        if (p.versao > versaoDat) break;
        linhas = p.linhas;
        if (a->Script(&linhas).Versao(p.versao).PulaColunasExistentes(p.pulaColunasExistentes).AtualizarDat() != 0)
            throw std::runtime_error("step " + p.versao + " failed: " + a->UltimoErro());
    }
    for (const auto& p : MigracoesIte()) {
        if (p.versao > versaoIte) break;
        linhas = p.linhas;
        if (a->Script(&linhas).Versao(p.versao).AtualizarIte() != 0)
            throw std::runtime_error("step " + p.versao + " failed: " + a->UltimoErro());
    }
    a->Script(nullptr);
}
