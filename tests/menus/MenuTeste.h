#pragma once
// TMenuCmd over a real installation, the data module and the real TEcf (the non-fiscal
// receipt to a file, or the virtual fiscal printer): a main screen that records what the
// menu asks of it, an operator that also records the labels of the withdrawal dialog, and
// a helper that runs an entry only as the menu lists it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/ports/ISistema.h"
#include "frontend/menus/core/uMenuCmd.h"
#include "store/uDM.h"
#include "tests/caixa/CaixaTeste.h"

namespace menus_teste {

using namespace caixa_teste;
using Lista = std::vector<std::string>;

// The main screen as the menus see it: every call in order.
class TelaGrava : public IMenuTela {
  public:
    int modo = 0;
    Lista eventos;
    int Modo() override { return modo; }
    void DefineModo(int m) override {
        modo = m;
        eventos.push_back("modo " + std::to_string(m));
    }
    void MostraOperador() override { eventos.push_back("operador"); }
    void Timer(bool ligado) override { eventos.push_back(ligado ? "timer on" : "timer off"); }
    void Mensagem(const std::string& t) override { eventos.push_back("msg " + t); }
    void LimpaTrocoAnterior() override { eventos.push_back("troco"); }
    void FimDoComando() override { eventos.push_back("fim"); }
};

// The scripted operator, also keeping the labels the withdrawal dialog was opened with.
class OperadorMenu : public OperadorTeste {
  public:
    Lista dialogosSangria;  // "label|reason"
    TRespSangria PedeSangria(const std::string& lab, const std::string& mot) override {
        dialogosSangria.push_back(lab + "|" + mot);
        return OperadorScript::PedeSangria(lab, mot);
    }
};

class MenuTeste : public Caixa {
  protected:
    void SetUp() override {
        Caixa::SetUp();
        opm = std::make_shared<OperadorMenu>();
        op = opm;
        DefineOperador(op);
        CriaDM();
    }
    void TearDown() override {
        menu.reset();
        ecf.reset();
        LiberaDM();
        Caixa::TearDown();
    }
    void MenuNaoFiscal(const std::string& extra = "") {
        NaoFiscal(extra);
        menu = std::make_unique<TMenuCmd>(*ecf, tela, DM(), Sistema(), ecf->Pastas());
    }
    void MenuFiscal(const std::string& extra = "") {
        Fiscal(extra);
        menu = std::make_unique<TMenuCmd>(*ecf, tela, DM(), Sistema(), ecf->Pastas());
    }
    // Runs an entry as the operator would: it must be in the list the menu shows now.
    bool Roda(int oque, const std::string& entrada) {
        const Lista l = menu->FazSubMenu(oque, tela.modo);
        EXPECT_NE(std::find(l.begin(), l.end(), entrada), l.end()) << entrada << " not listed";
        return menu->Executa(entrada);
    }
    // Opens a shift through "ABRIR CAIXA" and comes back to the idle mode.
    void AbreCaixa(const std::string& cod, const std::string& nom, Currency valor) {
        opm->usuarios.push_back(TIdOper{cod, nom, 2});
        opm->precos.push_back(valor);
        ASSERT_TRUE(Roda(1, "ABRIR CAIXA"));
        ASSERT_EQ(ecf->IdCod(), cod);
        tela.modo = 0;
        tela.eventos.clear();
        opm->prompts.clear();
        opm->OperadorScript::mensagens.clear();
    }
    // The yes/no boxes and withdrawal confirmations shown.
    Lista& Caixas() { return opm->OperadorScript::mensagens; }
    // The two-line message boxes shown (first line only).
    Lista Avisos() {
        Lista l;
        for (auto& m : opm->mensagens) l.push_back(m.first);
        return l;
    }
    bool Teve(const std::string& evento) {
        return std::find(tela.eventos.begin(), tela.eventos.end(), evento) != tela.eventos.end();
    }
    // Makes every write of the statement kind on the table fail, as a store that refuses it.
    void Recusa(const std::string& tabela, const std::string& oque) {
        Db().Executa("create trigger recusa_" + tabela + " before " + oque + " on " + tabela +
                     " begin select raise(abort, 'recusado'); end");
    }

    TelaGrava tela;
    std::shared_ptr<OperadorMenu> opm;
    std::unique_ptr<TMenuCmd> menu;
};

}  // namespace menus_teste
