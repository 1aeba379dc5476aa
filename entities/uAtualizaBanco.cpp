#include "entities/uAtualizaBanco.h"

#include <algorithm>
#include <cctype>

#include "common/ports/IOperador.h"
#include "entities/tavri.controller.entity.factory.h"
#include "store/uMigracoes.h"

namespace {
constexpr const char* kCarregando = "Aguarde, Carregando o Sistema...";

bool temErro(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s.find("ERRO") != std::string::npos;
}
}  // namespace

TAtualizaBanco::TAtualizaBanco() {
    Atualize = TControllerEntityFactory::New()->AtualizaDB();
    Atualize->Info();
    Atualize->getVersaoIte(FVersaoIte);
    Atualize->getVersaoDat(FVersaoDat);
}

void TAtualizaBanco::Fala(const std::string& oque) {
    auto& op = Operador();
    op.Status(oque);
    if (temErro(oque)) ParouComErro();
    op.ProcessMessages();
}

bool TAtualizaBanco::ParouComErro() {
    auto& op = Operador();
    op.MostraErro();
    while (!op.KeyIsDown(Tecla::Escape)) {
        op.Espera(100);
        op.ProcessMessages();
    }
    return false;
}

bool TAtualizaBanco::AtualizaDat() {
    bool ok = true;
    std::vector<std::string> sentenca;
    try {
        Fala("Aguarde, Atualizando Banco de Dados de Sistema...");
        for (const auto& passo : MigracoesDat()) {
            if (!(FVersaoDat < passo.versao)) continue;
            Fala("Aguarde, Atualizando Banco de Dados de Sistema para " + passo.versao);
            sentenca = passo.linhas;
            Atualize->Script(&sentenca).Versao(passo.versao).PulaColunasExistentes(passo.pulaColunasExistentes);
            if (Atualize->AtualizarDat() < 0) {
                Fala("Erro Atualizando Banco de Dados de Sistema para " + passo.versao);
                ok = false;
                break;
            }
        }
    } catch (...) {
        Atualize->Script(nullptr);
        Fala(kCarregando);
        throw;
    }
    Atualize->Script(nullptr);
    Fala(kCarregando);
    return ok;
}

bool TAtualizaBanco::AtualizaIte() {
    bool ok = true;
    std::vector<std::string> sentenca;
    try {
        Fala("Aguarde, Atualizando Banco de Dados de Ítens...");
        for (const auto& passo : MigracoesIte()) {
            if (!(FVersaoIte < passo.versao)) continue;
            Fala("Aguarde, Atualizando Banco de Dados de Itens para " + passo.versao);
            sentenca = passo.linhas;
            Atualize->Script(&sentenca).Versao(passo.versao).PulaColunasExistentes(passo.pulaColunasExistentes);
            if (Atualize->AtualizarIte() < 0) {
                Fala("Erro Atualizando Banco de Dados de Itens para " + passo.versao +
                     (passo.versao == "01050523" ? " <ESC>" : ""));
                ok = false;
                break;
            }
        }
    } catch (...) {
        Atualize->Script(nullptr);
        Fala(kCarregando);
        throw;
    }
    Atualize->Script(nullptr);
    Fala(kCarregando);
    return ok;
}
