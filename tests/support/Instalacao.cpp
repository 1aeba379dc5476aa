#include "tests/support/Instalacao.h"

#include <filesystem>
#include <fstream>
#include <iterator>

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
        if (a->Script(&linhas)
                .Versao(p.versao)
                .PulaColunasExistentes(p.pulaColunasExistentes)
                .AtualizarDat() != 0)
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

void ApontaRetaguarda(const std::string& raiz, int porta) {
    const std::string dat = raiz + "/dat";
    std::filesystem::create_directories(dat);
    const std::string arq = dat + "/config.ini";
    std::string texto;
    if (std::filesystem::exists(arq)) {
        std::ifstream f(arq, std::ios::binary);
        texto.assign(std::istreambuf_iterator<char>(f), {});
    } else {
        texto = Instalacao::ConfigIniPadrao();
    }
    // The keys of section "SERVER" written active: the installer's text has them commented.
    auto troca = [&](const std::string& de, const std::string& para) {
        const auto p = texto.find(de);
        if (p != std::string::npos) texto.replace(p, de.size(), para);
        return p != std::string::npos;
    };
    const std::string host = "PRIMARIO=127.0.0.1", port = "PORTA=" + std::to_string(porta);
    if (texto.find("\n" + host + "\n") != std::string::npos &&
        texto.find("\n" + port + "\n") != std::string::npos)
        return;  // already pointed there
    const bool a = troca(";PRIMARIO=LocalHost", host);
    const bool b = troca(";PORTA=55407", port);
    if (!a || !b) {
        // A file of the test's own: its own "SERVER" section comes first, where it is read.
        texto = "[SERVER]\n" + host + "\n" + port + "\n" + texto;
    }
    std::ofstream(arq, std::ios::binary | std::ios::trunc) << texto;
}
