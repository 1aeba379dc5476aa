/*
 * Runs the pending migration steps of the system and item databases in order, reporting each
 * through the operator port, then applies their support indexes. The constructor reads both stored
 * versions once; roda compares each step's version with them, feeds its lines to the controller
 * through Script, and stops at the first step whose run returns a negative value.
 */
#include "entities/uAtualizaBanco.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "common/Paths.h"
#include "common/ports/IOperador.h"
#include "entities/tavri.controller.entity.factory.h"
#include "store/SQLiteConexao.h"
#include "store/uMigracoes.h"

namespace {
constexpr const char* kCarregando = "Aguarde, Carregando o Sistema...";

// Takes the text by value so it can be upper-cased in place, which makes "Erro", "erro" and "ERRO"
// all count.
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
    // Escape must be held while the state is polled every 100 ms, with messages processed so the
    // screen keeps responding.
    while (!op.KeyIsDown(Tecla::Escape)) {
        op.Espera(100);
        op.ProcessMessages();
    }
    return false;
}

bool TAtualizaBanco::roda(const Textos& t, const std::vector<TPassoMigracao>& passos, const std::string& lida,
                          int (iControllerEntityAtualizaDB::*atualiza)()) {
    bool ok = true;
    std::vector<std::string> sentenca;
    // The statement list is released and the closing text shown however the run ends.
    struct Fim {
        TAtualizaBanco* a;
        ~Fim() {
            a->Atualize->Script(nullptr);
            Fala(kCarregando);
        }
    } fim{this};
    Fala(t.abertura);
    for (const auto& passo : passos) {
        // Versions compare as strings: with "01050522" read, a step "01050523" runs and "01050522"
        // or lower is skipped, which holds for texts of equal length.
        if (!(lida < passo.versao)) continue;
        Fala(t.passo + passo.versao);
        // Script receives the vector's address, so the lines are kept in a local that lives until
        // Fim clears it.
        sentenca = passo.linhas;
        Atualize->Script(&sentenca).Versao(passo.versao).PulaColunasExistentes(passo.pulaColunasExistentes);
        if (((*Atualize).*atualiza)() < 0) {
            // The text holds "Erro", so Fala waits here for Escape before the loop ends.
            Fala(t.erro + passo.versao + (passo.versao == t.versaoComEsc ? " <ESC>" : ""));
            ok = false;
            break;
        }
    }
    return ok;
}

bool TAtualizaBanco::AtualizaDat() {
    static const Textos t{"Aguarde, Atualizando Banco de Dados de Sistema...",
                          "Aguarde, Atualizando Banco de Dados de Sistema para ",
                          "Erro Atualizando Banco de Dados de Sistema para ", ""};
    if (!roda(t, MigracoesDat(), FVersaoDat, &iControllerEntityAtualizaDB::AtualizarDat)) return false;
    // A missing index only costs speed: a failure here is logged, not fatal.
    try {
        TSQLiteConexao c(Caminhos::TavriDat());
        for (const auto& sql : IndicesDeApoioDat()) c.Executa(sql);
    } catch (const std::exception& e) {
        std::ofstream(Caminhos::Log() + "pdv.log", std::ios::app) << "Indices de apoio: " << e.what() << "\n";
    }
    return true;
}

bool TAtualizaBanco::AtualizaIte() {
    // Only the item table's last step ends its failure text with the key to press.
    static const Textos t{"Aguarde, Atualizando Banco de Dados de Ítens...",
                          "Aguarde, Atualizando Banco de Dados de Itens para ",
                          "Erro Atualizando Banco de Dados de Itens para ", "01050523"};
    if (!roda(t, MigracoesIte(), FVersaoIte, &iControllerEntityAtualizaDB::AtualizarIte)) return false;
    try {
        TSQLiteConexao c(Caminhos::TavriIte());
        for (const auto& sql : IndicesDeApoioIte()) c.Executa(sql);
    } catch (const std::exception& e) {
        std::ofstream(Caminhos::Log() + "pdv.log", std::ios::app) << "Indices de apoio: " << e.what() << "\n";
    }
    return true;
}
